#pragma once
// The rest a long writer (import, rename, purge) takes between two of its transactions.
// Another PC's writer that found the lock taken sleeps in SQLite's busy handler and
// tries again only when it wakes: a rest shorter than its sleep may pass unseen, and
// then it waits through the next transaction too, and the next, up to its busy timeout.

#include "Result.h"

#include <QSqlDatabase>

namespace Db
{
// After a long writer's transaction, outside the lock: its pages go back into the file, so
// that the log stays short and no later commit (another PC's call among them) has to copy
// a long run of batches back first. Nothing to do under a rollback journal.
void copyLogBack(const QSqlDatabase &db);

// What a long writer committed is on the disk: after its last batch and before its end is
// told. Its batches' commits did not wait for the disk (BatchWrites), and the copy back
// after each syncs the log only when it copies something, which it cannot while another
// connection reads an older state of the file: the log itself is synced here. The failure,
// in the operator's words, when the disk refuses. Nothing to do under a rollback journal,
// whose commits wait for the disk.
[[nodiscard]] Status syncLog(const QSqlDatabase &db);

// What a long writer's batches change at the connection, as long as it lives. In WAL a
// batch's commit does not wait for the disk (synchronous=NORMAL): the log is still written
// whole, the next commit of any other writer or the copy back after the batch syncs it, and
// a batch that a power cut takes back is as if it had not run (the writers mark their
// progress in the batch itself). Nor is the log copied back into the file within the
// commit (wal_autocheckpoint=0), but after it, outside the lock (copyBack). Under a
// rollback journal nothing changes.
class BatchWrites
{
public:
    explicit BatchWrites(const QSqlDatabase &db);
    ~BatchWrites();
    BatchWrites(const BatchWrites &) = delete;
    BatchWrites &operator=(const BatchWrites &) = delete;
    void copyBack() const;

private:
    QSqlDatabase m_db;
    bool m_wal = false;
    qint64 m_sync = 2;
    qint64 m_copyBack = 1000;
};

class WriterRest
{
public:
    // How long SQLite's own busy handler (sqlite3_busy_timeout) sleeps before its next try
    // once it has waited `waitedMs`: 1, 2, 5 … 25 ms at first, then 50, then 100 ms.
    static int busySleepAfter(double waitedMs);

    // The rest after a transaction that held the lock `heldMs`: longer than the sleep of
    // any writer that began to wait during it or during the rest before it.
    int after(double heldMs);
    // Lets a call waiting to be logged go first, then rests after(heldMs).
    void take(double heldMs);

private:
    int m_last = 0;
};
}
