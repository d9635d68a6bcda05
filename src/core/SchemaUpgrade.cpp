#include "SchemaUpgrade.h"

#include "Database.h"
#include "SchemaScript.h"
#include "UrgentWrite.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>

#include <atomic>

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

    // Rows per batch, sized by the last batch's time toward kFillBatchMs.
    // Rows per batch of each part (days, orders, customers).
    std::atomic<int> g_ordersPerBatch[3] { 250, 5000, 5000 };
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

    // The orders of ids after `lo` up to `hi`, compared with the customers as they stand.
    void fillCustomerless(const QSqlDatabase &db, const Range &r)
    {
        QVariantList values;
        const QString cond = idsOf(r, values);
        Db::exec(db, QStringLiteral("delete from SalesWithoutCustomer where ") + cond, values);
        Db::exec(db,
            QStringLiteral("insert or ignore into SalesWithoutCustomer (id) select id from sales b where %1 and not "
                           "exists (select 1 from company a where a.company_key = b.company_key)")
                .arg(cond),
            values);
    }

    // The next `rows` ids of `table` after `next`.
    Range nextIds(const QSqlDatabase &db, const QString &table, bool started, const QVariant &next, int rows)
    {
        Range r { started, next, {} };
        QSqlQuery q = started
            ? Db::run(db, QStringLiteral("select id from %1 where id > ? order by id limit 1 offset ?").arg(table),
                { next, rows - 1 })
            : Db::run(db, QStringLiteral("select id from %1 order by id limit 1 offset ?").arg(table), { rows - 1 });
        if (q.next())
            r.hi = q.value(0);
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

Result<bool> fillBatch(const QSqlDatabase &db)
{
    try {
        if (!hasTable(db, QStringLiteral("SchemaFill")))
            return false;
        // A batch is one statement: a call waiting to be logged goes first.
        Db::yieldToUrgentWrites();
        QElapsedTimer clock;
        clock.start();
        Db::Transaction tx(db);
        const Db::LongWriteBatch batch;
        // The mark read inside the transaction: another PC may fill beside this one.
        QSqlQuery mark = Db::run(db,
            QStringLiteral("select part, next, started from SchemaFill order by part = ? desc, part limit 1"),
            { kCustomerless });
        if (!mark.next()) {
            Db::exec(db, QStringLiteral("drop table SchemaFill"));
            tx.commit();
            return false;
        }
        const QString part = mark.value(0).toString();
        const QVariant next = mark.value(1);
        const bool started = mark.value(2).toInt() != 0;
        mark.finish();
        const bool days = part == kDays;
        const bool customers = part == kCustomerCount;
        std::atomic<int> &size = g_ordersPerBatch[days ? 0 : customers ? 2 : 1];
        const int rows = g_fixedOrders.load() > 0 ? g_fixedOrders.load() : size.load();
        const Range r = days ? nextDays(db, started, next, rows)
            : customers      ? nextIds(db, QStringLiteral("company"), started, next, rows)
                             : nextIds(db, QStringLiteral("sales"), started, next, rows);
        if (days)
            fillDays(db, r);
        else if (customers)
            fillCustomerCount(db, r);
        else
            fillCustomerless(db, r);
        if (r.hi.isNull())
            Db::exec(db, QStringLiteral("delete from SchemaFill where part = ?"), { part });
        else
            Db::exec(db, QStringLiteral("update SchemaFill set next = ?, started = 1 where part = ?"), { r.hi, part });
        const bool more = Db::scalar(db, QStringLiteral("select count(*) from SchemaFill"), {}, 0).toInt() > 0;
        if (!more)
            Db::exec(db, QStringLiteral("drop table SchemaFill"));
        tx.commit();
        resize(size, clock.elapsed());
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
