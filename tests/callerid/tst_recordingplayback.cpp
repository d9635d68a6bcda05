// Playing a call recording with the real player (not the double): on a machine without
// sound, with a media backend that is missing, or on a file that is missing or is not a
// recording, the operator reads why nothing plays and the program stays up; "正在播放"
// is shown only while the recording really plays.
#include "Shots.h"
#include "TestHome.h"

#include "callerid/SimulatedTelephoneBox.h"
#include "core/AppState.h"
#include "core/ProcessRecordingPlayer.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/RecordingPlayerPanel.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/WindowOpeners.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using State = RecordingPlayer::State;
Q_DECLARE_METATYPE(RecordingPlayer::State)

namespace
{
// A recording as the telephone box writes it: an answered call of half a second.
QString boxRecording(const QString &folder)
{
    SimulatedTelephoneBox box(1, 0);
    box.GX_InitializeSystem();
    const QString path = QDir(folder).filePath(QStringLiteral("261214093000-13812345678-0.wav"));
    if (box.GX_StartRecordWaveFile(0, path, 0, -1, 0) != 0)
        return {};
    box.GX_StopRecordVoice(0);
    return path;
}

// Sets an environment variable for the helpers started inside one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (!value.isNull())
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

const QString kNoOutput = QStringLiteral("录音文件无法播放：没有可用的声音输出设备");
const QString kNoBackend = QStringLiteral("录音文件无法播放：播放组件出错");
const QString kMissing = QStringLiteral("录音文件无法播放：文件不存在");
const QString kUnreadable = QStringLiteral("录音文件无法播放：文件无法读取");
const QString kNotARecording = QStringLiteral("录音文件无法播放：文件已损坏或不是可播放的录音");
}

class TestRecordingPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void realPlayerOutcome_data();
    void realPlayerOutcome();
    void stopEndsPlaybackAndLetsTheFileGo();
    void callWindowSaysWhyNothingPlays_data();
    void callWindowSaysWhyNothingPlays();

private:
    QTemporaryDir m_files;
    QString m_recording;
};

void TestRecordingPlayback::initTestCase()
{
    // No sound server answers here, whatever the machine has: the tests see a PC without sound.
    qputenv("PULSE_SERVER", "unix:/nonexistent/tavdesk-test-no-sound");
    m_recording = boxRecording(m_files.path());
    QVERIFY(QFileInfo(m_recording).size() > 44);
    QVERIFY(QFileInfo(ProcessRecordingPlayer::installedHelper()).isExecutable());
}

void TestRecordingPlayback::realPlayerOutcome_data()
{
    QTest::addColumn<QString>("file"); // "recording", "missing", "text", "folder"
    QTest::addColumn<bool>("requireOutput");
    QTest::addColumn<bool>("noBackend");
    QTest::addColumn<State>("last");
    QTest::addColumn<QString>("failure");

    QTest::newRow("recording, no audio output") << "recording" << true << false << State::Failed << kNoOutput;
    QTest::newRow("recording, backend's fallback sink") << "recording" << false << false << State::Finished << "";
    QTest::newRow("recording, no media backend") << "recording" << false << true << State::Failed << kNoBackend;
    QTest::newRow("missing file") << "missing" << false << false << State::Failed << kMissing;
    QTest::newRow("text file") << "text" << false << false << State::Failed << kNotARecording;
    QTest::newRow("folder") << "folder" << false << false << State::Failed << kUnreadable;
}

void TestRecordingPlayback::realPlayerOutcome()
{
    QFETCH(QString, file);
    QFETCH(bool, requireOutput);
    QFETCH(bool, noBackend);
    QFETCH(State, last);
    QFETCH(QString, failure);

    QString path = m_recording;
    if (file == "missing") {
        path = QDir(m_files.path()).filePath("261214093000-13900000000-0.wav");
    } else if (file == "text") {
        path = QDir(m_files.path()).filePath("261214093000-13900000001-0.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a recording\n");
    } else if (file == "folder") {
        path = QDir(m_files.path()).filePath("261214093000-13900000002-0.wav");
        QVERIFY(QDir().mkpath(path));
    }

    // A backend without its plugins: the helper finds no GStreamer elements.
    QTemporaryDir noPlugins;
    ScopedEnv pluginPath("GST_PLUGIN_SYSTEM_PATH_1_0", noBackend ? noPlugins.path().toUtf8() : QByteArray());
    ScopedEnv registry("GST_REGISTRY_1_0", noBackend ? noPlugins.filePath("registry.bin").toUtf8() : QByteArray());

    ProcessRecordingPlayer player({ {}, requireOutput });
    QList<State> seen;
    player.stateChanged = [&] { seen.append(player.state()); };
    player.play(path);
    QTRY_VERIFY_WITH_TIMEOUT(player.state() == State::Failed || player.state() == State::Finished, 15000);
    QCOMPARE(player.state(), last);
    QCOMPARE(player.failure(), failure);
    // Playing is told only of a recording that played.
    QCOMPARE(seen.contains(State::Playing), last == State::Finished);
}

void TestRecordingPlayback::stopEndsPlaybackAndLetsTheFileGo()
{
    ProcessRecordingPlayer player({ {}, false });
    player.play(m_recording);
    QCOMPARE(player.state(), State::Starting);
    player.stop();
    QCOMPARE(player.state(), State::Idle);
    QTest::qWait(300);
    QCOMPARE(player.state(), State::Idle); // nothing more comes from the helper that was ended
    QVERIFY(QFile::remove(m_recording));
    m_recording = boxRecording(m_files.path());
}

void TestRecordingPlayback::callWindowSaysWhyNothingPlays_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("message");
    QTest::newRow("recording on a PC without sound") << true << kNoOutput;
    QTest::newRow("recording gone") << false << kMissing;
}

void TestRecordingPlayback::callWindowSaysWhyNothingPlays()
{
    QFETCH(bool, fileThere);
    QFETCH(QString, message);
    TestHome home;
    const QString wav = "261214093000-13812345678-0.wav";
    if (fileThere) {
        QDir().mkpath(app().RecordingFolder);
        QVERIFY(QFile::copy(m_recording, QDir(app().RecordingFolder).filePath(wav)));
    }
    auto real = std::make_shared<ProcessRecordingPlayer>();
    services().player = real;
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 30)), "13812345678", { { "WavFile", wav } });
    app().SelectedCallerNumber.clear();
    app().CurrentRecordId = static_cast<qint32>(id);
    auto *w = qobject_cast<frmComeing *>(WindowOpeners::open("frmComeing"));
    QVERIFY(w);
    QLabel *state = w->WindowsMediaPlayer1->state;
    // Every text the player's state line shows from here on.
    QStringList shown { state->text() };
    const std::function<void()> panelListener = real->stateChanged;
    QVERIFY(panelListener);
    real->stateChanged = [&] {
        panelListener();
        shown << state->text();
    };
    QTRY_VERIFY_WITH_TIMEOUT(real->state() == State::Failed, 15000);
    QCOMPARE(state->text(), message);
    QVERIFY2(!shown.contains("正在播放"), qPrintable(shown.join('|')));
    QVERIFY(!w->WindowsMediaPlayer1->isPlaying());
    QVERIFY(home.prompts->asked.isEmpty());
    saveShot(w, fileThere ? "frmComeing-no-sound" : "frmComeing-recording-gone", ShotShow::ShowFirst);

    // The window goes on working: the note still saves.
    w->Text1->setText("回电");
    w->image1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "来电内容已加入" });
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { id }).toString(), QString("回电"));
}

QTEST_MAIN(TestRecordingPlayback)
#include "tst_recordingplayback.moc"
