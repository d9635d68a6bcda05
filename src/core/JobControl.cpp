#include "JobControl.h"

#include "Database.h"
#include "WriterRest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

namespace
{
// How long a wait for another PC's lock may last now.
int waitLimitMs(const JobControl::State &state)
{
    if (state.interrupting())
        return 0;
    if (state.stop.load(std::memory_order_relaxed))
        return JobControl::kFinishingWaitMs;
    return Db::kBusyMs;
}

// SQLite's own busy wait (the same sleeps, the same timeout), which a stop ends: a batch
// waiting for another PC's write would otherwise hold the stop up to the busy timeout.
int busyUnlessStopped(void *state, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    const auto &s = *static_cast<const JobControl::State *>(state);
    const double ms = waited.nsecsElapsed() / 1e6;
    const int limit = waitLimitMs(s);
    if (ms >= limit)
        return 0;
    QThread::msleep(ulong(qMin(Db::WriterRest::busySleepAfter(ms), int(limit - ms) + 1)));
    return waitLimitMs(s) > 0 ? 1 : 0;
}

// Checked every few thousand steps of a statement: an interrupt reaches only the
// statements running when it comes, this one every statement while the job is stopped.
int stopWhenStopped(void *state)
{
    return static_cast<const JobControl::State *>(state)->interrupting() ? 1 : 0;
}

constexpr int kStepsBetweenChecks = 1000;
}

JobControl::JobControl()
    : m_state(std::make_shared<State>())
{
}

void JobControl::report(qint64 done, qint64 total, const QString &stage)
{
    QMutexLocker locked(&m_state->lock);
    Progress &p = m_state->progress;
    p.done = done;
    p.total = total;
    if (!stage.isEmpty())
        p.stage = stage;
    ++p.serial;
}

JobControl::Progress JobControl::progress() const
{
    QMutexLocker locked(&m_state->lock);
    return m_state->progress;
}

bool JobControl::pause(int ms)
{
    QMutexLocker locked(&m_state->lock);
    const QDeadlineTimer until(ms);
    while (!m_state->stop.load() && m_state->stopped.wait(&m_state->lock, until)) { }
    return !m_state->stop.load();
}

void JobControl::onStop(std::function<void()> heard)
{
    {
        QMutexLocker locked(&m_state->lock);
        if (!m_state->stop.load()) {
            m_state->listeners.append(std::move(heard));
            return;
        }
    }
    heard();
}

void JobControl::stop()
{
    m_state->stop.store(true);
    QList<std::function<void()>> listeners;
    {
        QMutexLocker locked(&m_state->lock);
        if (m_state->interrupting())
            for (sqlite3 *c : std::as_const(m_state->connections))
                sqlite3_interrupt(c);
        m_state->stopped.wakeAll();
        listeners = m_state->listeners;
    }
    // Outside the lock: a listener may take locks of its own that the work holds.
    for (const auto &heard : std::as_const(listeners))
        heard();
}

void JobControl::abandon()
{
    m_state->abandoned.store(true);
    stop();
}

void JobControl::attach(sqlite3 *connection)
{
    if (!connection)
        return;
    // Set before the connection is known to stop(), on the work's thread.
    sqlite3_busy_handler(connection, busyUnlessStopped, m_state.get());
    sqlite3_progress_handler(connection, kStepsBetweenChecks, stopWhenStopped, m_state.get());
    QMutexLocker locked(&m_state->lock);
    if (!m_state->connections.contains(connection))
        m_state->connections.append(connection);
}

void JobControl::detach(sqlite3 *connection)
{
    if (!connection)
        return;
    {
        QMutexLocker locked(&m_state->lock);
        if (!m_state->connections.removeOne(connection))
            return;
    }
    sqlite3_progress_handler(connection, 0, nullptr, nullptr);
    sqlite3_busy_timeout(connection, Db::kBusyMs);
}

void JobControl::detachAll()
{
    QList<sqlite3 *> all;
    {
        QMutexLocker locked(&m_state->lock);
        all = m_state->connections;
    }
    for (sqlite3 *c : std::as_const(all))
        detach(c);
}

JobControl::Finishing::Finishing(JobControl &job)
    : m_state(job.m_state)
{
    m_state->finishing.fetch_add(1);
}

JobControl::Finishing::~Finishing()
{
    m_state->finishing.fetch_sub(1);
}
