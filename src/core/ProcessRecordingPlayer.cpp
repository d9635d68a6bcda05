/*
 * Plays a recording in a separate helper process and turns the lines that process prints into
 * states. play() checks the file and starts the helper, readHelper() takes its output as it comes,
 * and helperEnded() settles the state when it exits. m_process is set only while a helper is in
 * charge; endHelper() takes it away silently, so whoever calls it decides the next state. Each
 * change goes through setState(), which tells the listener.
 */
#include "ProcessRecordingPlayer.h"

#include "OwnFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace
{
const QString kCannotPlay = QStringLiteral("录音文件无法播放");

QString because(const QString &reason)
{
    return kCannotPlay + QStringLiteral("：") + reason;
}
}

ProcessRecordingPlayer::ProcessRecordingPlayer()
    : ProcessRecordingPlayer(Options {})
{
}

ProcessRecordingPlayer::ProcessRecordingPlayer(const Options &options)
    : m_options(options)
{
    if (m_options.helper.isEmpty())
        m_options.helper = installedHelper();
}

ProcessRecordingPlayer::~ProcessRecordingPlayer()
{
    // Done here because the slots use members that are already gone when QObject deletes its
    // children.
    endHelper();
}

QString ProcessRecordingPlayer::installedHelper()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavdesk-play"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(TAVDESK_PLAYBACK_HELPER);
}

// Only the first word decides: "decode bad header" gives the reason for "decode". Any unknown
// word, such as the "crashed" that helperEnded() passes, gets the general reason at the end.
QString ProcessRecordingPlayer::reasonFor(const QString &helperError)
{
    const QString word = helperError.section(QLatin1Char(' '), 0, 0);
    if (word == QLatin1String("unreadable"))
        return because(QStringLiteral("文件无法读取"));
    if (word == QLatin1String("no-output"))
        return because(QStringLiteral("没有可用的声音输出设备"));
    if (word == QLatin1String("decode"))
        return because(QStringLiteral("文件已损坏或不是可播放的录音"));
    if (word == QLatin1String("no-start"))
        return because(QStringLiteral("播放没有开始"));
    return because(QStringLiteral("播放组件出错"));
}

void ProcessRecordingPlayer::play(const QString &filePath)
{
    // Comes before the checks, so a refused or missing file also silences the recording that was
    // playing.
    endHelper();
    // Nothing here opens the file: a close() anywhere in the process ends SQLite's locks on
    // it, and a recording's name may lead to one of the program's own files.
    if (const QString refused = OwnFiles::refusal(filePath, OwnFiles::Use::Recording); !refused.isEmpty()) {
        setState(State::Failed, because(refused));
        return;
    }
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists()) {
        setState(State::Failed, because(QStringLiteral("文件不存在")));
        return;
    }
    // access() asks for the permission without opening the file.
    if (!info.isFile() || ::access(QFile::encodeName(filePath).constData(), R_OK) != 0) {
        setState(State::Failed, because(QStringLiteral("文件无法读取")));
        return;
    }
    if (!QFileInfo(m_options.helper).isExecutable()) {
        setState(State::Failed, because(QStringLiteral("找不到播放程序 tavdesk-play")));
        return;
    }

    // Half a line left by the previous helper would otherwise be joined to the first line of this
    // one.
    m_pending.clear();
    auto *process = new QProcess(this);
    m_process = process;
    process->setProgram(m_options.helper);
    QStringList args { info.absoluteFilePath() };
    if (!m_options.requireAudioOutput)
        args << QStringLiteral("--any-output");
    process->setArguments(args);
    // The backend's own warnings are of no use to the operator.
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &ProcessRecordingPlayer::readHelper);
    connect(process, &QProcess::finished, this, &ProcessRecordingPlayer::helperEnded);
    // A helper that fails to start never emits finished(), so helperEnded() would not run; after a
    // crash it does, so other errors are left to it.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            endHelper();
            setState(State::Failed, because(QStringLiteral("找不到播放程序 tavdesk-play")));
        }
    });
    // Set before start(), which may report FailedToStart at once; set afterwards, Starting would
    // cover that failure.
    setState(State::Starting);
    process->start();
}

void ProcessRecordingPlayer::readHelper()
{
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    qsizetype end;
    // Output comes in arbitrary pieces: "play" waits in m_pending until "ing\n" completes the
    // line.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (line == QLatin1String("playing")) {
            if (m_state == State::Starting)
                setState(State::Playing);
        } else if (line == QLatin1String("ended")) {
            setState(State::Finished);
        } else if (line.startsWith(QLatin1String("error "))) {
            setState(State::Failed, reasonFor(line.mid(6)));
        }
    }
}

void ProcessRecordingPlayer::helperEnded()
{
    // The last word may arrive together with the exit, and readHelper() reads nothing once
    // m_process is null.
    readHelper();
    if (m_process)
        m_process->deleteLater();
    m_process = nullptr;
    // Ended without its last word: the backend took the helper down with it.
    if (m_state == State::Starting || m_state == State::Playing)
        setState(State::Failed, reasonFor(QStringLiteral("crashed")));
}

void ProcessRecordingPlayer::endHelper()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    // Cut off before the kill, or waitForFinished() would deliver finished() to helperEnded() and
    // a deliberate stop would show as a failure.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    // Not deleted directly, since this can run inside one of the process's own signals.
    process->deleteLater();
}

void ProcessRecordingPlayer::stop()
{
    endHelper();
    setState(State::Idle);
}

void ProcessRecordingPlayer::setState(State state, const QString &failure)
{
    // A second play() of the same missing file therefore brings no new call of stateChanged.
    if (m_state == state && m_failure == failure)
        return;
    m_state = state;
    m_failure = state == State::Failed ? failure : QString();
    if (stateChanged)
        stateChanged();
}
