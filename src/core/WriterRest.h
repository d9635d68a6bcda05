#pragma once
// The rest a long writer (import, rename, purge) takes between two of its transactions.
// Another PC's writer that found the lock taken sleeps in SQLite's busy handler and
// tries again only when it wakes: a rest shorter than its sleep may pass unseen, and
// then it waits through the next transaction too, and the next, up to its busy timeout.

class QSqlDatabase;

namespace Db
{
// After a long writer's transaction, outside the lock: its pages go back into the file, so
// that the log stays short and no later commit (another PC's call among them) has to copy
// a long run of batches back first. Nothing to do under a rollback journal.
void copyLogBack(const QSqlDatabase &db);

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
