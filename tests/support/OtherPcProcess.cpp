/*
 * Starts the lock helper as a process and talks with it in lines over its pipes: "locked" comes
 * back once it holds the lock, "release" asks it to let go, "released" confirms it. m_held follows
 * this exchange, so waitReleased() knows whether there is still a lock to wait for.
 */
#include "OtherPcProcess.h"

#include <QElapsedTimer>

OtherPcProcess::OtherPcProcess(const QString &databaseFile, Hold hold, int releaseAfterMs)
{
    const QString how = hold == Hold::Write ? QStringLiteral("write")
        : hold == Hold::LogIndex            ? QStringLiteral("index")
                                            : QStringLiteral("exclusive");
    QStringList arguments { databaseFile, how };
    if (releaseAfterMs >= 0)
        arguments.append(QString::number(releaseAfterMs));
    m_process.start(QStringLiteral(TAVDESK_TEST_LOCK_HELPER), arguments);
    m_held = m_process.waitForStarted(10000) && readLine("locked", 15000);
    if (!m_held)
        m_failure = QString::fromUtf8(m_process.readAllStandardError()) + m_process.errorString();
}

OtherPcProcess::~OtherPcProcess()
{
    release();
}

bool OtherPcProcess::readLine(const QByteArray &line, int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        // Buffered lines are read before the state is checked, so the last line of a helper that
        // has just ended still counts.
        while (m_process.canReadLine()) {
            if (m_process.readLine().trimmed() == line)
                return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // Kept at 1 or more: the time may run out since the loop's test, and Qt takes -1 as no
        // limit.
        m_process.waitForReadyRead(int(qMax<qint64>(1, waitMs - waited.elapsed())));
    }
    return false;
}

void OtherPcProcess::release()
{
    if (m_process.state() == QProcess::NotRunning) {
        m_held = false;
        return;
    }
    m_process.write("release\n");
    m_process.closeWriteChannel();
    (void)readLine("released", 10000);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    m_held = false;
}

bool OtherPcProcess::waitReleased(int waitMs)
{
    if (!m_held)
        return true;
    if (!readLine("released", waitMs))
        return false;
    m_process.waitForFinished(10000);
    m_held = false;
    return true;
}
