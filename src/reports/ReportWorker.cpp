#include "ReportWorker.h"

#include "core/Database.h"

ReportWorker::ReportWorker(QObject *parent)
    : QObject(parent)
{
}

ReportWorker::~ReportWorker()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ReportWorker::launch(
    const QString &databasePath, std::function<void(const QSqlDatabase &)> work, std::function<void()> done)
{
    m_thread = QThread::create([databasePath, work] {
        try {
            work(Db::open(databasePath));
        } catch (const DbError &e) {
            // The result stays empty, as a query that cannot run leaves the list.
            qWarning("report not read: %s", qPrintable(e.message()));
        }
        Db::closeAll();
    });
    connect(m_thread, &QThread::finished, this, [this, done] {
        m_thread->deleteLater();
        m_thread = nullptr;
        done();
    });
    m_thread->start();
}
