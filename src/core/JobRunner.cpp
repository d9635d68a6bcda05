#include "JobRunner.h"

#include "Database.h"

#include <utility>

JobRunner::JobRunner(QObject *parent)
    : QObject(parent)
{
    m_progressTimer.setInterval(kProgressMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &JobRunner::tellProgress);
}

JobRunner::~JobRunner()
{
    // Before anything of this object goes: the work stops where it stands and its end is
    // not told.
    m_worker.join();
}

void JobRunner::cancel()
{
    // A cancel after the work returned cancels nothing: what it gave is whole.
    if (!m_worker.running() || m_worker.workDone())
        return;
    m_cancelled = true;
    m_worker.stop();
}

void JobRunner::tellProgress()
{
    // A runner let go of by the program's end hears no more of its work.
    if (!m_worker.running() && m_progressTimer.isActive()) {
        m_progressTimer.stop();
        return;
    }
    if (const bool waiting = m_worker.control().lockWaitMs() >= kLockToldAfterMs; waiting != m_lockTold) {
        m_lockTold = waiting;
        emit waitingForLock(waiting);
    }
    const JobControl::Progress p = m_worker.control().progress();
    if (p.serial == m_progressTold)
        return;
    m_progressTold = p.serial;
    emit progressed(p.done, p.total, p.stage);
}

void JobRunner::launch(const QString &databasePath, std::function<void(const QSqlDatabase &, JobControl &)> work,
    std::function<void(const QString &failure)> done)
{
    m_cancelled = false;
    m_progressTold = 0;
    m_lockTold = false;
    auto failure = std::make_shared<QString>(); // written by the work's thread before it returns
    m_worker.start(
        [databasePath, work, failure](JobControl &control) {
            try {
                const QSqlDatabase db = databasePath.isEmpty() ? QSqlDatabase() : Db::connection(databasePath);
                work(db, control);
            } catch (const DbError &e) {
                // Told to the window, which shows it rather than an empty result.
                *failure = e.message();
            }
        },
        this,
        [this, done, failure] {
            m_progressTimer.stop();
            tellProgress();
            if (std::exchange(m_lockTold, false))
                emit waitingForLock(false);
            emit ended();
            done(*failure);
        });
    m_progressTimer.start();
}
