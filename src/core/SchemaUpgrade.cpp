#include "SchemaUpgrade.h"

#include "Database.h"
#include "SchemaScript.h"
#include "UrgentWrite.h"
#include "WriterRest.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>

#include <atomic>
#include <optional>

namespace SchemaUpgrade
{

namespace
{
    const QString kDays = QStringLiteral("SalesDay");
    const QString kCustomerless = QStringLiteral("SalesWithoutCustomer");
    const QString kCustomerCount = QStringLiteral("CompanyCount");

    bool hasTable(const QSqlDatabase &db, const QString &name)
    {
        return Db::scalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
                   { name }, 0)
                   .toInt()
            > 0;
    }

    // A part is filled when the file keeps it and no mark says it is still to fill.
    bool filled(const QSqlDatabase &db, const QString &table, const QString &part)
    {
        try {
            if (!hasTable(db, table))
                return false;
            return !hasTable(db, QStringLiteral("SchemaFill"))
                || Db::scalar(db, QStringLiteral("select count(*) from SchemaFill where part = ?"), { part }, 0).toInt()
                == 0;
        } catch (const DbError &) {
            return false;
        }
    }

    void runScript(const QSqlDatabase &db, const QString &resource, const QString &part)
    {
        for (const QString &s : SchemaScript::statements(resource))
            Db::exec(db, s);
        Db::exec(db,
            QStringLiteral("create table if not exists SchemaFill (part TEXT PRIMARY KEY, next, started INTEGER NOT "
                           "NULL DEFAULT 0)"));
        Db::exec(db, QStringLiteral("insert into SchemaFill (part) values (?)"), { part });
    }

    // Rows per batch of each part (days, orders, customers), sized by the time the last
    // batch held the write lock toward kFillBatchMs; the first batches are small, for the
    // machine may be busy.
    std::atomic<int> g_ordersPerBatch[3] { 250, 1000, 1000 };
    std::atomic<int> g_fixedOrders { 0 };

    void resize(std::atomic<int> &size, qint64 ms)
    {
        if (g_fixedOrders.load() > 0)
            return;
        const int n = size.load();
        // Grows slowly, shrinks at once: a batch on a busy machine may take twice its last.
        if (ms < kFillBatchMs / 2)
            size = qMin(n + n / 4 + 1, 1 << 20);
        else if (ms > kFillBatchMs)
            size = qMax(100, int(qint64(n) * kFillBatchMs * 3 / (4 * ms)));
    }

    // A range of the fill: from `lo` (none before the first batch) up to `hi` (none in the
    // last batch), as a condition on `column`.
    struct Range {
        bool started = false;
        QVariant lo;
        QVariant hi; // null: to the end
        QString on(const QString &column, QVariantList &values, bool nullsFirst) const
        {
            QStringList terms;
            if (started) {
                terms << column + QStringLiteral(" >= ?");
                values << lo;
            }
            if (!hi.isNull()) {
                terms << (started || !nullsFirst ? QStringLiteral("%1 < ?").arg(column)
                                                 : QStringLiteral("(%1 is null or %1 < ?)").arg(column));
                values << hi;
            }
            return terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" and "));
        }
    };

    // The days of orders and lines whose moment text lies in the range, recomputed whole.
    // A day's rows share the first ten characters of their moment (the day itself, or the
    // whole text where that is no moment), so a bound of at most ten characters never
    // splits a day: the kept rows of the range are exactly the days of its orders and lines.
    void fillDays(const QSqlDatabase &db, const Range &r)
    {
        const auto run = [&](const QString &sql, const QString &column, bool nullsFirst = true) {
            QVariantList values;
            const QString cond = r.on(column, values, nullsFirst);
            Db::exec(db, QString(sql).replace(QStringLiteral("<range>"), cond), values);
        };
        run(QStringLiteral("delete from SalesDayDish where <range>"), QStringLiteral("day"));
        run(QStringLiteral("insert into SalesDayDish (day, productname, lines, amount, quantity, num) select day, "
                           "productname, count(*), sum(amount), sum(quantity), sum(num) from SalesLineUnits where "
                           "<range> group by day, productname"),
            QStringLiteral("salesdate"));
        run(QStringLiteral("delete from SalesDay where <range>"), QStringLiteral("day"));
        run(QStringLiteral("insert into SalesDay (day, orders, amount, unpaid) select day, count(*), sum(amount), "
                           "sum(unpaid) from SalesOrderUnits where <range> group by day"),
            QStringLiteral("salesdate"));
        run(QStringLiteral("update SalesDay set quantity = u.q, matched = u.n from (select o.day, sum(l.quantity) as "
                           "q, count(*) as n from SalesOrderUnits o join SalesLineUnits l on l.indexflag = "
                           "o.indexflag and l.indexflag = o.indexflag collate binary and l.salesdate = o.salesdate "
                           "where <range> group by o.day) as u where SalesDay.day = u.day"),
            QStringLiteral("o.salesdate"));
    }

    Range nextDays(const QSqlDatabase &db, bool started, const QVariant &next, int orders)
    {
        Range r { started, next, {} };
        QSqlQuery q = started ? Db::run(db,
                          QStringLiteral("select substr(salesdate, 1, 10) from sales where salesdate >= ? "
                                         "order by salesdate limit 1 offset ?"),
                          { next, orders })
                              : Db::run(db,
                                  QStringLiteral("select substr(salesdate, 1, 10) from sales where salesdate is not "
                                                 "null order by salesdate limit 1 offset ?"),
                                  { orders });
        if (q.next()) {
            QString hi = q.value(0).toString();
            // One day of more orders than a batch: the batch takes every text that starts with it.
            if (started && hi <= next.toString())
                hi = next.toString() + QString::fromUcs4(U"\U0010FFFF");
            r.hi = hi;
        }
        return r;
    }

    // The condition on id of the rows after `lo` up to `hi`, its values added to `values`.
    QString idsOf(const Range &r, QVariantList &values)
    {
        QStringList terms { QStringLiteral("1") };
        if (r.started) {
            terms << QStringLiteral("id > ?");
            values << r.lo;
        }
        if (!r.hi.isNull()) {
            terms << QStringLiteral("id <= ?");
            values << r.hi;
        }
        return terms.join(QStringLiteral(" and "));
    }

    // The orders of ids after `lo` up to `hi` that lack their customer, read before the
    // batch takes the write lock (a read, which under WAL holds off no writer).
    QVariantList customerlessAhead(const QSqlDatabase &db, const Range &r)
    {
        QVariantList values;
        const QString cond = idsOf(r, values);
        QVariantList ids;
        Db::readRows(db,
            QStringLiteral("select id from sales b where %1 and not exists (select 1 from company a where "
                           "a.company_key = b.company_key)")
                .arg(cond),
            values, [&ids](const Db::RawRow &row) {
                ids.append(row.value(0));
                return true;
            });
        return ids;
    }

    // Within the lock: those orders kept that still lack their customer. Every other order
    // of the range is kept as it stands already: from the upgrade on, the triggers set each
    // order they touch in or out of the table as its customer then stands, so an order
    // that lost its customer since the read is in, and one written since is as written.
    void fillCustomerless(const QSqlDatabase &db, const QVariantList &ahead)
    {
        if (ahead.isEmpty())
            return;
        QJsonArray ids;
        for (const QVariant &id : ahead)
            ids.append(id.toLongLong());
        Db::exec(db,
            QStringLiteral("insert or ignore into SalesWithoutCustomer (id) select id from sales b where b.id in "
                           "(select value from json_each(?)) and not exists (select 1 from company a where "
                           "a.company_key = b.company_key)"),
            { QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)) });
    }

    // The ids of `table` after `next`, from the first one there up to `rows` ids on (fewer
    // rows where ids are missing); to the end when that passes the last id. Found by the
    // ids alone: an offset would step through every row of the batch once more, within the
    // lock, and a customer's row is long.
    Range nextIds(const QSqlDatabase &db, const QString &table, bool started, const QVariant &next, int rows)
    {
        Range r { started, next, {} };
        const QVariant first = started
            ? Db::scalar(db, QStringLiteral("select min(id) from %1 where id > ?").arg(table), { next })
            : Db::scalar(db, QStringLiteral("select min(id) from %1").arg(table));
        const QVariant last = Db::scalar(db, QStringLiteral("select max(id) from %1").arg(table));
        if (first.isNull() || last.isNull())
            return r;
        const qint64 from = first.toLongLong();
        if (from <= last.toLongLong() - rows)
            r.hi = from + rows - 1;
        return r;
    }

    // The customers of ids after `lo` up to `hi` added to the counts of their groups; the
    // triggers keep them from then on. A group is found as the triggers find it (IS, the
    // owner without letter case), so each customer counts in exactly one kept row.
    void fillCustomerCount(const QSqlDatabase &db, const Range &r)
    {
        QVariantList values;
        const QString cond = idsOf(r, values);
        Db::exec(db,
            QStringLiteral("insert into CompanyCount (KH_CZZ, KH_GK, n) select KH_CZZ, KH_GK, 0 from company c where "
                           "%1 and not exists (select 1 from CompanyCount k where k.KH_CZZ is c.KH_CZZ and k.KH_GK is "
                           "c.KH_GK) group by KH_CZZ, KH_GK")
                .arg(cond),
            values);
        Db::exec(db,
            QStringLiteral(
                "update CompanyCount set n = CompanyCount.n + g.c from (select KH_CZZ, KH_GK, count(*) as c from "
                "company where %1 group by KH_CZZ, KH_GK) as g where CompanyCount.KH_CZZ is g.KH_CZZ and "
                "CompanyCount.KH_GK is g.KH_GK")
                .arg(cond),
            values);
        if (r.hi.isNull())
            Db::exec(db, QStringLiteral("delete from CompanyCountFill"));
        else
            Db::exec(db, QStringLiteral("update CompanyCountFill set upto = ?"), { r.hi });
    }
}

void setFillBatchOrders(int orders)
{
    g_fixedOrders = orders;
}

bool hasSalesTotals(const QSqlDatabase &db)
{
    return filled(db, QStringLiteral("SalesDayDish"), kDays);
}

bool keepsOrdersWithoutCustomer(const QSqlDatabase &db)
{
    return filled(db, kCustomerless, kCustomerless);
}

bool keepsCustomerCount(const QSqlDatabase &db)
{
    return filled(db, kCustomerCount, kCustomerCount);
}

bool fillPending(const QSqlDatabase &db)
{
    try {
        return hasTable(db, QStringLiteral("SchemaFill"))
            && Db::scalar(db, QStringLiteral("select count(*) from SchemaFill"), {}, 0).toInt() > 0;
    } catch (const DbError &) {
        return false;
    }
}

bool hasImportRuns(const QSqlDatabase &db)
{
    try {
        return Db::scalar(db,
                   QStringLiteral(
                       "select count(*) from sqlite_master where type = 'table' and name = 'import_run_kept'"))
                   .toInt()
            > 0;
    } catch (const DbError &) {
        return false;
    }
}

Status install(const QSqlDatabase &db)
{
    try {
        if (hasTable(db, QStringLiteral("SalesDayDish")) && hasTable(db, kCustomerless) && hasTable(db, kCustomerCount)
            && hasImportRuns(db))
            return {};
        Db::Transaction tx(db);
        // Another PC may have upgraded the file meanwhile.
        if (!hasTable(db, QStringLiteral("SalesDayDish")))
            runScript(db, QStringLiteral(":/schema/salestotals.sql"), kDays);
        if (!hasTable(db, kCustomerless))
            runScript(db, QStringLiteral(":/schema/customerless.sql"), kCustomerless);
        if (!hasTable(db, kCustomerCount)) {
            runScript(db, QStringLiteral(":/schema/customercount.sql"), kCustomerCount);
            Db::exec(db, QStringLiteral("insert into CompanyCountFill (upto) values (null)"));
        }
        // Made "if not exists": a file may hold part of it.
        for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/importruns.sql")))
            Db::exec(db, s);
        tx.commit();
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

namespace
{
    // Under WAL the orders without their customer are read for this many times as long as
    // a batch may hold the lock.
    constexpr qint64 kReadsPerBatch = 4;

    // Where the fill stands: the part it fills now (the orders without their customer
    // first, which the order lists count with) and the mark within it.
    struct Mark {
        QString part; // "" when nothing is left
        QVariant next;
        bool started = false;
        bool operator==(const Mark &o) const { return part == o.part && next == o.next && started == o.started; }
    };

    Mark readMark(const QSqlDatabase &db)
    {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select part, next, started from SchemaFill order by part = ? desc, part limit 1"),
            { kCustomerless });
        Mark m;
        if (q.next()) {
            m.part = q.value(0).toString();
            m.next = q.value(1);
            m.started = q.value(2).toInt() != 0;
        }
        return m;
    }

    std::atomic<int> &batchSize(const QString &part)
    {
        return g_ordersPerBatch[part == kDays ? 0 : part == kCustomerCount ? 2 : 1];
    }

    int batchRows(const QString &part)
    {
        return g_fixedOrders.load() > 0 ? g_fixedOrders.load() : batchSize(part).load();
    }
}

Result<bool> fillBatch(const QSqlDatabase &db, double *lockHeldMs)
{
    try {
        if (!hasTable(db, QStringLiteral("SchemaFill")))
            return false;
        // The orders without their customer are found before the lock is taken, and only
        // those few are written within it. The read is sized by its own time: under WAL it
        // holds off no one, so it may take longer than a batch may hold the lock.
        const bool wal = Db::scalar(db, QStringLiteral("pragma journal_mode"))
                             .toString()
                             .compare(QLatin1String("wal"), Qt::CaseInsensitive)
            == 0;
        const Mark before = readMark(db);
        std::optional<std::pair<Range, QVariantList>> ahead;
        qint64 readMs = 0;
        if (before.part == kCustomerless) {
            QElapsedTimer reading;
            reading.start();
            const Range r = nextIds(db, QStringLiteral("sales"), before.started, before.next, batchRows(kCustomerless));
            ahead.emplace(r, customerlessAhead(db, r));
            readMs = reading.elapsed() / (wal ? kReadsPerBatch : 1);
        }
        // A batch is one statement: a call waiting to be logged goes first.
        Db::yieldToUrgentWrites();
        const Db::BatchWrites writes(db);
        QElapsedTimer held;
        bool more = true;
        std::atomic<int> *size = nullptr;
        {
            Db::Transaction tx(db);
            held.start();
            const Db::LongWriteBatch batch;
            // The mark read again inside the transaction: another PC may fill beside this one.
            const Mark mark = readMark(db);
            if (mark.part.isEmpty()) {
                more = false;
            } else if (mark.part != kCustomerless || (ahead && mark == before)) {
                const bool customerless = mark.part == kCustomerless;
                const bool days = mark.part == kDays;
                size = &batchSize(mark.part);
                const int rows = batchRows(mark.part);
                const Range r = customerless ? ahead->first
                    : days                   ? nextDays(db, mark.started, mark.next, rows)
                                             : nextIds(db, QStringLiteral("company"), mark.started, mark.next, rows);
                if (customerless)
                    fillCustomerless(db, ahead->second);
                else if (days)
                    fillDays(db, r);
                else
                    fillCustomerCount(db, r);
                if (r.hi.isNull())
                    Db::exec(db, QStringLiteral("delete from SchemaFill where part = ?"), { mark.part });
                else
                    Db::exec(db, QStringLiteral("update SchemaFill set next = ?, started = 1 where part = ?"),
                        { r.hi, mark.part });
                more = Db::scalar(db, QStringLiteral("select count(*) from SchemaFill"), {}, 0).toInt() > 0;
            }
            // (Orders read ahead of a mark that moved meanwhile are read again next time.)
            if (!more)
                Db::exec(db, QStringLiteral("drop table SchemaFill"));
            tx.commit();
        }
        const double heldMs = held.nsecsElapsed() / 1e6;
        if (lockHeldMs)
            *lockHeldMs = heldMs;
        writes.copyBack();
        if (size)
            resize(*size, ahead ? readMs : qint64(heldMs));
        return more;
    } catch (const DbError &e) {
        return Result<bool>::failure(e.message());
    }
}

Status upgrade(const QSqlDatabase &db)
{
    if (const Status installed = install(db); !installed)
        return installed;
    for (;;) {
        const Result<bool> more = fillBatch(db);
        if (!more.ok())
            return Status::failure(more.error());
        if (!more.value())
            return {};
    }
}

namespace
{
    // Index texts compared without letter case and spacing: SQLite keeps the text as written.
    QString normalised(const QString &sql)
    {
        QString out;
        for (const QChar c : sql)
            if (!c.isSpace())
                out += c.toLower();
        return out;
    }
}

QStringList indexStatements(const QSqlDatabase &db, const QString &schemaResource)
{
    static const QRegularExpression index(QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &statement : SchemaScript::statements(schemaResource)) {
        const QRegularExpressionMatch m = index.match(statement);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(2);
        QSqlQuery q
            = Db::run(db, QStringLiteral("select sql from sqlite_master where type = 'index' and name = ?"), { name });
        const bool present = q.next();
        const QString stored = present ? q.value(0).toString() : QString();
        q.finish();
        // A table the file lacks is not made here: its indexes wait with it.
        if (!present
            && !Db::scalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
                { m.captured(3) }, 0)
                    .toBool())
            continue;
        if (present && normalised(stored) == normalised(statement))
            continue;
        if (present)
            out.append(QStringLiteral("drop index %1").arg(name));
        out.append(statement);
    }
    return out;
}

Status bringIndexesUpToDate(const QSqlDatabase &db, const QString &schemaResource)
{
    try {
        const QStringList statements = indexStatements(db, schemaResource);
        if (statements.isEmpty())
            return {};
        Db::exec(db, QStringLiteral("begin immediate"));
        try {
            for (const QString &s : statements)
                Db::exec(db, s);
            Db::exec(db, QStringLiteral("commit"));
        } catch (const DbError &) {
            QSqlQuery rollback(db);
            (void)rollback.exec(QStringLiteral("rollback")); // the first failure is the one told
            throw;
        }
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

}
