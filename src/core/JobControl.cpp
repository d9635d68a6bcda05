#include "JobControl.h"

#include "Database.h"
#include "WriterRest.h"

#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

namespace
{
// SQLite's own busy wait (the same sleeps, the same timeout), which a stop ends: a batch
// waiting for another PC's write would otherwise hold the stop up to the busy timeout.
int busyUnlessStopped(void *flag, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    const auto *stop = static_cast<const std::atomic_bool *>(flag);
    const double ms = waited.nsecsElapsed() / 1e6;
    if (stop->load() || ms >= Db::kBusyMs)
        return 0;
    QThread::msleep(ulong(qMin(Db::WriterRest::busySleepAfter(ms), int(Db::kBusyMs - ms) + 1)));
    return stop->load() ? 0 : 1;
}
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

void JobControl::stop()
{
    m_state->stop.store(true);
    QMutexLocker locked(&m_state->lock);
    if (m_state->connection)
        sqlite3_interrupt(m_state->connection);
}

void JobControl::attach(sqlite3 *connection)
{
    // The handler is set before the connection is known to stop(), on the work's thread.
    if (connection)
        sqlite3_busy_handler(connection, busyUnlessStopped, &m_state->stop);
    QMutexLocker locked(&m_state->lock);
    m_state->connection = connection;
}
