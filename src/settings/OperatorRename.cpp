#include "OperatorRename.h"

#include "PasswordChange.h"
#include "core/Database.h"
#include "core/UrgentWrite.h"
#include "core/WriterRest.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace
{
bool journalExists(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
               { QStringLiteral("operator_rename") }, 0)
               .toInt()
        > 0;
}
}

void OperatorRename::record(const QSqlDatabase &db, const QString &from, const QString &to)
{
    // Made where it is first needed: a home from before it holds no rename to finish.
    Db::exec(db,
        QStringLiteral("create table if not exists operator_rename (id integer primary key, "
                       "old_name text not null, new_name text not null)"));
    Db::exec(db, QStringLiteral("insert into operator_rename (old_name, new_name) values (?, ?)"), { from, to });
}

QList<OperatorRename::Pending> OperatorRename::pending(const QSqlDatabase &db)
{
    QList<Pending> out;
    if (!journalExists(db))
        return out;
    QSqlQuery q = Db::run(db, QStringLiteral("select id, old_name, new_name from operator_rename order by id"));
    while (q.next())
        out.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString() });
    Db::checkRead(q);
    return out;
}

qint64 OperatorRename::remaining(const QSqlDatabase &db, const Pending &rename)
{
    qint64 rows = 0;
    for (const auto &[table, column] : PasswordChange::ownerColumns())
        rows += Db::scalar(
            db, QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), { rename.from }, 0)
                    .toLongLong();
    return rows;
}

Status OperatorRename::finishPending(const QSqlDatabase &db, Steps steps, JobControl job)
{
    try {
        qint64 carried = 0, total = 0;
        // In the order they were made: "a" to "b" and then "b" to "c" end under "c".
        for (const Pending &p : pending(db)) {
            total += remaining(db, p);
            job.report(carried, total);
            OperatorRename rename(db, p, steps);
            Db::WriterRest rest;
            while (!job.stopped() && rename.step()) {
                job.report(carried + rename.rows(), total);
                if (steps.restBetween && rename.lastLockMs() > 0)
                    rest.take(rename.lastLockMs());
            }
            carried += rename.rows();
            if (!rename.finished())
                return Status::failure(job.stopped() ? QStringLiteral("转移记录已停止") : rename.error());
        }
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return Db::syncLog(db);
}

OperatorRename::OperatorRename(const QSqlDatabase &db, const Pending &rename, Steps steps)
    : m_db(db)
    , m_rename(rename)
    , m_steps(steps)
{
}

bool OperatorRename::step()
{
    if (m_done || !m_error.isEmpty())
        return false;
    m_lastLockMs = 0;
    try {
        if (!m_ahead.isEmpty())
            write();
        else
            readAhead();
    } catch (const DbError &e) {
        m_error = e.message();
        return false;
    }
    return !m_done;
}

void OperatorRename::readAhead()
{
    const auto &owners = PasswordChange::ownerColumns();
    if (m_table >= owners.size()) {
        Db::exec(m_db, QStringLiteral("delete from operator_rename where id = ?"), { m_rename.id });
        m_done = true;
        return;
    }
    const auto &[table, column] = owners.at(m_table);
    // Through the owner index, with the column's own comparison, as one update over the
    // whole table would choose its rows; onwards from the last row read, for a new name
    // that differs only in letter case still compares equal to the old one.
    QSqlQuery q = Db::run(m_db,
        QStringLiteral("select rowid from %1 where %2 = ? and rowid > ? order by rowid limit ?").arg(table, column),
        { m_rename.from, m_after, m_steps.readSpan });
    while (q.next())
        m_ahead.append(q.value(0).toLongLong());
    Db::checkRead(q);
    q.finish();
    if (m_ahead.isEmpty()) {
        ++m_table;
        m_after = 0;
    } else {
        m_after = m_ahead.last();
    }
}

void OperatorRename::write()
{
    const auto &[table, column] = PasswordChange::ownerColumns().at(m_table);
    if (m_updateTable != m_table) {
        m_update = std::make_shared<Db::Statement>(
            m_db, QStringLiteral("update %1 set %2 = ? where rowid = ? and %2 = ?").arg(table, column));
        m_updateTable = m_table;
    }
    int done = 0;
    qint64 renamed = 0;
    QElapsedTimer held;
    Db::yieldToUrgentWrites();
    held.start();
    {
        Db::Transaction tx(m_db);
        const Db::LongWriteBatch batch;
        // Row by row against the clock: the batch ends when it has held the lock long
        // enough, however cold the file or slow the machine, or when a call waits to be
        // logged.
        while (done < m_ahead.size()) {
            // A row whose owner changed since it was read stays as it is.
            renamed += m_update->exec({ m_rename.to, m_ahead.at(done), m_rename.from }).numRowsAffected();
            ++done;
            if (held.elapsed() >= m_steps.lockTargetMs || Db::urgentWriteWaiting())
                break;
        }
        tx.commit();
    }
    m_lastLockMs = held.nsecsElapsed() / 1e6;
    m_longestLockMs = qMax(m_longestLockMs, m_lastLockMs);
    m_ahead.remove(0, done);
    m_rows += renamed;
    Db::copyLogBack(m_db);
}
