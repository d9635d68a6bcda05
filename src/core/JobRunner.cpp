#include "JobRunner.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Database.h"

JobRunner::JobRunner(QObject *parent)
    : QObject(parent)
{
    m_progressTimer.setInterval(kProgressMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &JobRunner::tellProgress);
}

JobRunner::~JobRunner()
{
    letGo();
}

void JobRunner::cancel()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    m_control.stop();
}

void JobRunner::letGo()
{
    if (!m_thread)
        return;
    m_control.abandon();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    ++m_serial; // the end the thread has posted is no longer this runner's work
    m_progressTimer.stop();
    m_known.reset();
}

void JobRunner::tellProgress()
{
    const JobControl::Progress p = m_control.progress();
    if (p.serial == m_progressTold)
        return;
    m_progressTold = p.serial;
    emit progressed(p.done, p.total, p.stage);
}

void JobRunner::launch(const QString &databasePath, std::function<void(const QSqlDatabase &, JobControl &)> work,
    std::function<void(const QString &failure)> done)
{
    m_cancelled = false;
    m_control = JobControl();
    m_progressTold = 0;
    const quint64 serial = ++m_serial;
    auto failure = std::make_shared<QString>(); // written by the work's thread before it finishes
    JobControl control = m_control;
    m_thread = QThread::create([databasePath, work, control, failure]() mutable {
        // Every connection of this thread is the job's, from its open on.
        Db::setOpenHook([control](sqlite3 *connection) mutable { control.attach(connection); },
            [control](sqlite3 *connection) mutable { control.detach(connection); });
        try {
            const QSqlDatabase db = databasePath.isEmpty() ? QSqlDatabase() : Db::connection(databasePath);
            work(db, control);
        } catch (const DbError &e) {
            // Told to the window, which shows it rather than an empty result.
            *failure = e.message();
        }
        Db::setOpenHook({});
        control.detachAll();
        Db::closeAll();
#ifdef __GLIBC__
        // The connection's page cache and the statement's sorting went back to this thread's
        // heap, which the allocator keeps: handed back to the system, they do not stand
        // beside the rows the window now makes of the result.
        malloc_trim(0);
#endif
    });
    connect(m_thread, &QThread::finished, this, [this, serial, done, failure] {
        if (serial != m_serial)
            return;
        m_progressTimer.stop();
        tellProgress();
        m_thread->deleteLater();
        m_thread = nullptr;
        m_known.reset();
        done(*failure);
    });
    m_known.emplace([control]() mutable { control.abandon(); }, [this] { letGo(); });
    m_progressTimer.start();
    m_thread->start();
}
