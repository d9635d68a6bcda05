#include "ReportWorker.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/Database.h"

#include <QMutex>
#include <QSqlDriver>
#include <sqlite3.h>

struct ReportWorker::Running {
    QMutex lock;
    sqlite3 *handle = nullptr;
    bool cancelled = false;
    QString failure; // written by the work's thread before it finishes
};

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

void ReportWorker::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    QMutexLocker locked(&m_running->lock);
    m_running->cancelled = true;
    if (m_running->handle)
        sqlite3_interrupt(m_running->handle);
}

void ReportWorker::launch(
    const QString &databasePath, std::function<void(const QSqlDatabase &)> work, std::function<void()> done)
{
    m_cancelled = false;
    m_failure.clear();
    auto running = std::make_shared<Running>();
    m_running = running;
    m_thread = QThread::create([databasePath, work, running] {
        try {
            const QSqlDatabase db = Db::open(databasePath);
            bool go = true;
            {
                QMutexLocker locked(&running->lock);
                running->handle = Db::handleOf(db);
                go = !running->cancelled;
            }
            if (go)
                work(db);
        } catch (const DbError &e) {
            // Told to the window, which shows it rather than an empty result.
            running->failure = e.message();
        }
        {
            QMutexLocker locked(&running->lock);
            running->handle = nullptr;
        }
        Db::closeAll();
#ifdef __GLIBC__
        // The connection's page cache and the statement's sorting went back to this thread's
        // heap, which the allocator keeps: handed back to the system, they do not stand
        // beside the rows the window now makes of the result.
        malloc_trim(0);
#endif
    });
    connect(m_thread, &QThread::finished, this, [this, done, running] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_running.reset();
        // A statement stopped by a cancel fails too: that is no failure of the reading.
        m_failure = m_cancelled ? QString() : running->failure;
        done();
    });
    m_thread->start();
}
