#include "OtherPcProcess.h"

#include "core/Database.h"

#include <QSqlQuery>

OtherPcProcess::OtherPcProcess(const TestHome &home)
{
    home.exec(QStringLiteral("pragma busy_timeout = 20"));
    m_process.start(QStringLiteral(TAVDESK_OTHER_PC_HELPER), { home.file(QStringLiteral("tavio/tavio.tvd")) });
    if (!m_process.waitForStarted(30000)) {
        m_failure = QStringLiteral("the other PC did not start: ") + m_process.errorString();
        return;
    }
    QByteArray said;
    while (!said.contains('\n') && m_process.waitForReadyRead(30000))
        said += m_process.readAllStandardOutput();
    if (said.trimmed() != "locked")
        m_failure = QStringLiteral("the other PC took no lock: ") + QString::fromUtf8(said)
            + QString::fromUtf8(m_process.readAllStandardError());
}

OtherPcProcess::~OtherPcProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        (void)release();
}

QString OtherPcProcess::release()
{
    QString failure;
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(30000);
            failure = QStringLiteral("the other PC did not end");
        } else if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
            failure = QStringLiteral("the other PC failed: ") + QString::fromUtf8(m_process.readAllStandardError());
        }
    }
    QSqlQuery(Db::main()).exec(QStringLiteral("pragma busy_timeout = %1").arg(Db::kBusyMs));
    return failure;
}
