#include "JobControl.h"

#include "Database.h"
#include "WriterRest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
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

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A sleep between two tries for the lock longer than this apart from the last is a new wait.
constexpr qint64 kLockWaitGapMs = 200;

// The work sleeps `sleepMs` before its next try for the lock.
void noteLockSleep(JobControl::State &state, qint64 sleepMs)
{
    const qint64 now = nowMs();
    if (now > state.lockSleepsUntil.load(std::memory_order_relaxed) + kLockWaitGapMs)
        state.lockWaitSince.store(now, std::memory_order_relaxed);
    state.lockSleepsUntil.store(now + sleepMs, std::memory_order_relaxed);
}

// SQLite's own busy wait (the same sleeps, the same timeout), which a stop ends: a batch
// waiting for another PC's write would otherwise hold the stop up to the busy timeout.
int busyUnlessStopped(void *state, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    auto &s = *static_cast<JobControl::State *>(state);
    const double ms = waited.nsecsElapsed() / 1e6;
    const int limit = waitLimitMs(s);
    if (ms >= limit)
        return 0;
    const int sleep = qMin(Db::WriterRest::busySleepAfter(ms), int(limit - ms) + 1);
    noteLockSleep(s, sleep);
    QThread::msleep(ulong(sleep));
    return waitLimitMs(s) > 0 ? 1 : 0;
}

// SQLite's sleeps between its tries for the write-ahead log's read lock (another process
// holds the log's index): as long as SQLite waits, ended by a stop.
int logLockSleepLimit(JobControl::State &state, int sleepUs)
{
    if (state.interrupting())
        return 0;
    noteLockSleep(state, sleepUs / 1000);
    return state.stop.load(std::memory_order_relaxed) ? JobControl::kFinishingWaitMs : -1;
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

qint64 JobControl::lockWaitMs() const
{
    const qint64 until = m_state->lockSleepsUntil.load(std::memory_order_relaxed);
    const qint64 now = nowMs();
    if (until == 0 || now > until + kLockWaitGapMs)
        return 0;
    return now - m_state->lockWaitSince.load(std::memory_order_relaxed);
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
    Db::setSleepLimit([state = m_state](int sleepUs) { return logLockSleepLimit(*state, sleepUs); });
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
        if (m_state->connections.isEmpty())
            Db::setSleepLimit({});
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
