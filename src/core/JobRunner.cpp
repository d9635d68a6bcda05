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
    if (!m_thread)
        return;
    // The window goes: its work stops after the statement or batch it is in.
    m_control.stop();
    m_thread->wait();
    delete m_thread;
}

void JobRunner::cancel()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    m_control.stop();
}

void JobRunner::tellProgress()
{
    const JobControl::Progress p = m_control.progress();
    if (p.serial == m_progressTold)
        return;
    m_progressTold = p.serial;
    emit progressed(p.done, p.total, p.stage);
}

void JobRunner::launch(const QString &databasePath, bool always,
    std::function<void(const QSqlDatabase &, JobControl &)> work, std::function<void()> done)
{
    m_cancelled = false;
    m_failure.clear();
    m_control = JobControl();
    m_progressTold = 0;
    auto failure = std::make_shared<QString>(); // written by the work's thread before it finishes
    JobControl control = m_control;
    m_thread = QThread::create([databasePath, always, work, control, failure]() mutable {
        try {
            // A reading that cannot open the file fails with the reason. A rule that has
            // something to finish or announce gets a connection on which every statement
            // fails with the reason instead, and says so as it says any failure.
            const QSqlDatabase db = always ? Db::connection(databasePath) : Db::open(databasePath);
            control.attach(Db::handleOf(db));
            if (always || !control.stopped())
                work(db, control);
        } catch (const DbError &e) {
            // Told to the window, which shows it rather than an empty result.
            *failure = e.message();
        }
        control.attach(nullptr);
        Db::closeAll();
#ifdef __GLIBC__
        // The connection's page cache and the statement's sorting went back to this thread's
        // heap, which the allocator keeps: handed back to the system, they do not stand
        // beside the rows the window now makes of the result.
        malloc_trim(0);
#endif
    });
    connect(m_thread, &QThread::finished, this, [this, done, failure] {
        m_progressTimer.stop();
        tellProgress();
        m_thread->deleteLater();
        m_thread = nullptr;
        // A statement stopped by a cancel fails too: that is no failure of the work.
        m_failure = m_cancelled ? QString() : *failure;
        done();
    });
    m_progressTimer.start();
    m_thread->start();
}
