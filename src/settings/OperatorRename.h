#pragma once
// Carrying an operator's records over to a new name in short steps, so that the write lock
// is never held long and other PCs, the telephone poll and the intake go on between them.
//
// The rename is decided in one small transaction that renames the operator's row and
// records the rename (old and new name) in `operator_rename`; the owner columns follow in
// batches, each a transaction of its own that commits once it has held the lock about
// `lockTargetMs`. The record is removed once the last batch is in. A rename interrupted part way (a
// failure, a stop, the program killed) is finished by finishPending(), which the program
// runs at start-up before the login window: the outcome is always the one of a single
// transaction that committed. The operator's row is renamed first, so the login always
// takes the new name once the rename is decided.

#include "core/JobControl.h"
#include "core/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace Db
{
class Statement;
}

struct OperatorRenameSteps {
    int readSpan = 2000; // row ids read ahead by one read of an owner column
    int lockTargetMs = 60; // a batch commits once it has held the lock this long
    // finishPending rests after each batch (Db::WriterRest), so that the other PCs'
    // writes, asleep in their busy waits, find the lock free between batches.
    bool restBetween = true;
};

class OperatorRename
{
public:
    using Steps = OperatorRenameSteps;

    struct Pending {
        qint64 id = 0;
        QString from;
        QString to;
    };

    // Records a rename inside the caller's transaction (which also renames the operator's
    // row). Throws DbError.
    static void record(const QSqlDatabase &db, const QString &from, const QString &to);
    // The renames recorded and not finished, oldest first. Throws DbError.
    static QList<Pending> pending(const QSqlDatabase &db);

    // Carries every recorded rename through, oldest first, telling `job` the records
    // carried of those counted, and stopping between two batches when it says so. A
    // failure (or the stop) is the message of the database; what is not done stays recorded
    // for the next attempt.
    static Status finishPending(const QSqlDatabase &db, Steps steps = {}, JobControl job = {});
    // The records still under a rename's old name.
    static qint64 remaining(const QSqlDatabase &db, const Pending &rename);

    explicit OperatorRename(const QSqlDatabase &db, const Pending &rename, Steps steps = {});
    // One batch; false once there is nothing more to do (done, or failed: see error()).
    bool step();
    // How long the last step held the write lock, in milliseconds (0 for a read).
    double lastLockMs() const { return m_lastLockMs; }
    bool finished() const { return m_done; }
    QString error() const { return m_error; }
    // Owner stamps carried over so far.
    qint64 rows() const { return m_rows; }
    // The longest write transaction so far, in milliseconds.
    double longestLockMs() const { return m_longestLockMs; }

private:
    void readAhead();
    void write();

    QSqlDatabase m_db;
    Pending m_rename;
    Steps m_steps;
    int m_table = 0; // index into the owned tables
    QList<qint64> m_ahead; // row ids of the table that still hold the old name
    qint64 m_after = 0; // the last row id of the table read so far
    bool m_done = false;
    QString m_error;
    qint64 m_rows = 0;
    double m_longestLockMs = 0;
    double m_lastLockMs = 0;
    // The update of the table being renamed, prepared once: it compiles the table's
    // triggers, which costs many times the update of one row.
    std::shared_ptr<Db::Statement> m_update;
    int m_updateTable = -1;
};
