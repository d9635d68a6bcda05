/*
 * Calls SchemaUpgrade::fillBatch() in a loop on a low-priority worker thread until nothing is left
 * to fill or the job is stopped. The worker opens its own connection and reports through atomic
 * counters shared with the object.
 */
#include "SchemaFillRun.h"

#include "Database.h"
#include "SchemaUpgrade.h"
#include "WriterRest.h"

SchemaFillRun &SchemaFillRun::instance()
{
    static SchemaFillRun run;
    return run;
}

SchemaFillRun::~SchemaFillRun()
{
    stop();
}

bool SchemaFillRun::running() const
{
    return m_worker.running() && !m_worker.workDone();
}

void SchemaFillRun::start(const QString &path)
{
    stop();
    try {
        if (!SchemaUpgrade::fillPending(Db::open(path)))
            return;
    } catch (const DbError &) {
        return;
    }
    // The worker holds its own share of these new counters. They are replaced only after the
    // pending check, so a start with nothing to fill leaves the last run's figures.
    m_longestLockMs = std::make_shared<std::atomic<double>>(0);
    m_batches = std::make_shared<std::atomic<int>>(0);
    const bool started = m_worker.start(
        [path, longest = m_longestLockMs, batches = m_batches](JobControl &job) {
            try {
                const QSqlDatabase db = Db::open(path);
                Db::WriterRest rest;
                while (!job.stopped()) {
                    double heldMs = 0;
                    const Result<bool> more = SchemaUpgrade::fillBatch(db, &heldMs);
                    if (!more.ok()) {
                        // A stop also ends a wait for the lock, which comes back as a failure and
                        // needs no warning.
                        if (job.stopped())
                            break;
                        // Another PC holding the file: tried again after a while, else at the next start.
                        qWarning("kept totals not filled: %s", qPrintable(more.error()));
                        (void)job.pause(5000);
                        continue;
                    }
                    ++*batches;
                    // The worker is the only writer, so a separate load and store lose no update.
                    if (heldMs > longest->load())
                        longest->store(heldMs);
                    if (!more.value())
                        break;
                    rest.take(heldMs);
                }
            } catch (const DbError &e) {
                qWarning("kept totals not filled: %s", qPrintable(e.message()));
            }
        },
        nullptr, {}, QThread::LowPriority);
    Q_ASSERT(started); // the run before was stopped
    Q_UNUSED(started);
}

void SchemaFillRun::stop()
{
    m_worker.join();
}
