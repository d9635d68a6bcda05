#include "ImportRuns.h"

#include "Database.h"
#include "SchemaScript.h"
#include "SchemaUpgrade.h"
#include "UrgentWrite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace
{
// A run of another PC that has written nothing for this long is taken for gone.
constexpr qint64 kSilentSeconds = 600;
// The ids removed in one statement.
constexpr qint64 kRemoveChunk = 256;

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString host()
{
    return QSysInfo::machineHostName();
}

// The process of a run of this PC still runs. This process runs no import when it
// clears up at its start, so a run of its own id is an earlier process's.
bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void ensureTables(const QSqlDatabase &db)
{
    if (SchemaUpgrade::hasImportRuns(db))
        return;
    for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/importruns.sql")))
        Db::exec(db, s);
}

qint64 lastId(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("select coalesce(max(id), 0) from %1").arg(table)).toLongLong();
}
}

const QStringList &ImportRuns::tables()
{
    // Lines before their orders, customers last: as the program deletes them.
    static const QStringList t { QStringLiteral("SalesMX"), QStringLiteral("sales"), QStringLiteral("client_type"),
        QStringLiteral("product"), QStringLiteral("company") };
    return t;
}

ImportRuns::ImportRuns(const QSqlDatabase &db, Limits limits)
    : m_db(db)
    , m_limits(limits)
{
    m_ranges.resize(tables().size());
}

ImportRuns::~ImportRuns()
{
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
    }
}

void ImportRuns::begin()
{
    if (const QString stopped = Db::writesStopped(m_db.databaseName()); !stopped.isEmpty())
        throw DbError(stopped, DbErrorText::Kind::Damaged);
    // Read once before the lock too: on a cold file the pages of the last ids come from
    // the disk here, not while the lock is held.
    for (const QString &t : tables())
        lastId(m_db, t);
    Db::yieldToUrgentWrites();
    Db::exec(m_db, QStringLiteral("begin immediate"));
    m_open = true;
    m_batch.emplace();
    m_rows = 0;
    m_since.start();
    try {
        if (m_run == 0) {
            ensureTables(m_db);
            Db::exec(m_db, QStringLiteral("insert into import_run(started, host, beat) values(?, ?, ?)"),
                { now(), QStringLiteral("%1/%2").arg(host()).arg(QCoreApplication::applicationPid()), now() });
            m_run = Db::scalar(m_db, QStringLiteral("select last_insert_rowid()")).toLongLong();
        }
        m_before.clear();
        for (const QString &t : tables())
            m_before.append(lastId(m_db, t));
    } catch (const DbError &) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
        m_open = false;
        m_batch.reset();
        if (m_commits == 0)
            m_run = 0;
        throw;
    }
}

void ImportRuns::commit(bool last)
{
    QElapsedTimer committing;
    committing.start();
    if (beforeCommit)
        beforeCommit();
    // No other connection writes while this transaction is open: every id above the
    // last one before it is this run's.
    QList<std::pair<qint64, qint64>> added;
    for (int i = 0; i < tables().size(); ++i) {
        const qint64 to = lastId(m_db, tables().at(i));
        added.append({ m_before.at(i) + 1, to });
        if (to > m_before.at(i) && !last)
            Db::exec(m_db,
                QStringLiteral("insert into import_run_rows(run, tbl, first_id, last_id) values(?, ?, ?, ?)"),
                { m_run, tables().at(i), m_before.at(i) + 1, to });
    }
    // A finished run's rows are the shop's like any other: its ranges are no longer needed.
    if (last)
        Db::exec(m_db, QStringLiteral("delete from import_run_rows where run = ?"), { m_run });
    Db::exec(m_db, QStringLiteral("update import_run set beat = ? where id = ?"), { now(), m_run });
    Db::exec(m_db, QStringLiteral("commit"));
    m_commitMs = qMax(committing.nsecsElapsed() / 1e6, m_commitMs * 0.75);
    const double held = m_since.nsecsElapsed() / 1e6;
    m_open = false;
    m_batch.reset();
    Db::copyLogBack(m_db);
    for (int i = 0; i < added.size(); ++i)
        if (added.at(i).second >= added.at(i).first)
            m_ranges[i].append(added.at(i));
    ++m_commits;
    if (committed)
        committed(m_commits);
    if (!last && m_limits.rest)
        m_rest.take(held);
}

void ImportRuns::write()
{
    if (!m_open)
        begin();
    m_rowSince = m_since.nsecsElapsed();
}

void ImportRuns::written()
{
    ++m_rows;
    const double at = m_since.nsecsElapsed() / 1e6;
    m_rowMs = qMax((m_since.nsecsElapsed() - m_rowSince) / 1e6, m_rowMs * 0.9);
    // Ends before the next row would take it past its time, with its commit: a row whose
    // pages are not in the cache may take tens of milliseconds. A call waiting to be
    // logged ends the transaction at once: it is written next.
    if (m_open
        && (m_rows >= m_limits.rows || at + m_rowMs + m_commitMs >= m_limits.milliseconds || Db::urgentWriteWaiting()))
        commit();
}

void ImportRuns::pause()
{
    if (m_open)
        commit();
}

void ImportRuns::finish()
{
    write();
    Db::exec(m_db, QStringLiteral("update import_run set finished = ? where id = ?"), { now(), m_run });
    commit(true);
}

void ImportRuns::undo()
{
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
        m_open = false;
        m_batch.reset();
    }
    if (m_run > 0 && m_commits > 0)
        remove(m_db, m_run, m_limits);
}

bool ImportRuns::added(const QString &table, qint64 id) const
{
    const int i = tables().indexOf(table);
    if (i < 0)
        return false;
    if (m_open && id > m_before.at(i))
        return true;
    for (const auto &[first, last] : m_ranges.at(i))
        if (id >= first && id <= last)
            return true;
    return false;
}

void ImportRuns::remove(const QSqlDatabase &db, qint64 run, Limits limits)
{
    struct Range {
        QString table;
        qint64 first;
        qint64 last;
    };
    QList<Range> ranges;
    for (const QString &t : tables()) {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select first_id, last_id from import_run_rows where run = ? and tbl = ? order by first_id"),
            { run, t });
        while (q.next())
            ranges.append({ t, q.value(0).toLongLong(), q.value(1).toLongLong() });
        Db::checkRead(q);
    }
    // Deletes through the tables' own triggers, so the kept totals and the phone index
    // follow. A removal cut short is taken up again by the next start.
    std::optional<Db::Transaction> tx;
    std::optional<Db::LongWriteBatch> batch;
    QElapsedTimer since;
    Db::WriterRest rest;
    for (const Range &r : std::as_const(ranges)) {
        for (qint64 from = r.first; from <= r.last; from += kRemoveChunk) {
            if (!tx) {
                Db::yieldToUrgentWrites();
                tx.emplace(db);
                batch.emplace();
                since.start();
            }
            Db::exec(db, QStringLiteral("delete from %1 where id between ? and ?").arg(r.table),
                { from, qMin(r.last, from + kRemoveChunk - 1) });
            if (since.elapsed() >= limits.milliseconds || Db::urgentWriteWaiting()) {
                tx->commit();
                tx.reset();
                batch.reset();
                Db::copyLogBack(db);
                if (limits.rest)
                    rest.take(since.nsecsElapsed() / 1e6);
            }
        }
    }
    if (!tx)
        tx.emplace(db);
    Db::exec(db, QStringLiteral("delete from import_run_rows where run = ?"), { run });
    Db::exec(db, QStringLiteral("delete from import_run where id = ?"), { run });
    tx->commit();
}

Result<int> ImportRuns::undoUnfinished(const QSqlDatabase &db, Limits limits)
{
    try {
        if (!SchemaUpgrade::hasImportRuns(db))
            return 0;
        struct Run {
            qint64 id;
            QString host;
            QString beat;
        };
        QList<Run> runs;
        QSqlQuery q = Db::run(db, QStringLiteral("select id, host, beat from import_run where finished is null"));
        while (q.next())
            runs.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString() });
        Db::checkRead(q);
        q.finish();
        int removed = 0;
        const QDateTime at = QDateTime::currentDateTimeUtc();
        for (const Run &r : std::as_const(runs)) {
            const qsizetype slash = r.host.lastIndexOf(QLatin1Char('/'));
            const QString machine = r.host.left(slash);
            bool gone = false;
            if (machine == host()) {
                gone = !processRuns(r.host.mid(slash + 1).toLongLong());
            } else {
                const QDateTime beat = QDateTime::fromString(r.beat, Qt::ISODate);
                gone = !beat.isValid() || beat.secsTo(at) > kSilentSeconds;
            }
            if (!gone)
                continue;
            remove(db, r.id, limits);
            ++removed;
        }
        return removed;
    } catch (const DbError &e) {
        return Result<int>::failure(e.message());
    }
}
