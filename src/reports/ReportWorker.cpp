#include "ReportWorker.h"

#include "core/Database.h"

#include <QMutex>
#include <QSqlDriver>
#include <sqlite3.h>

struct ReportWorker::Running {
    QMutex lock;
    sqlite3 *handle = nullptr; // the work's connection while it is open
    bool cancelled = false;
};

namespace
{
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.data());
    return nullptr;
}
}

ReportWorker::ReportWorker(QObject *parent)
    : QObject(parent)
{
}

ReportWorker::~ReportWorker()
{
    if (m_thread) {
        // A window closing does not wait for a year's totals.
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void ReportWorker::cancel()
{
    if (!m_running)
        return;
    QMutexLocker hold(&m_running->lock);
    m_running->cancelled = true;
    if (m_running->handle)
        sqlite3_interrupt(m_running->handle);
}

bool ReportWorker::cancelled() const
{
    if (!m_running)
        return false;
    QMutexLocker hold(&m_running->lock);
    return m_running->cancelled;
}

void ReportWorker::launch(
    const QString &databasePath, std::function<void(const QSqlDatabase &)> work, std::function<void()> done)
{
    m_running = std::make_shared<Running>();
    const std::shared_ptr<Running> running = m_running;
    m_thread = QThread::create([databasePath, work, running] {
        try {
            const QSqlDatabase db = Db::open(databasePath);
            bool go = false;
            {
                QMutexLocker hold(&running->lock);
                go = !running->cancelled;
                if (go)
                    running->handle = handleOf(db);
            }
            if (go)
                work(db);
        } catch (const DbError &e) {
            // The result stays empty, as a query that cannot run leaves the list.
            qWarning("report not read: %s", qPrintable(e.message()));
        }
        {
            QMutexLocker hold(&running->lock);
            running->handle = nullptr;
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
