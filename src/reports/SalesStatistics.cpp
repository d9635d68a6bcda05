/*
 * Groups and sums a date range in SQL, one statement per kind of statistic, and turns the grouped
 * rows into display keys, money and whole quantities. The statement builder and the two readers,
 * one filling a result with grand totals and one feeding a sink row by row, agree on column
 * positions: key, amount, quantity, then two optional payment sums. Every statement takes the same
 * two date values in the same order. Money leaves SQL as whole ten-thousandths and becomes Money
 * only on reading. A database error becomes a failed result in the first reader and passes through
 * the second as an exception.
 */
#include "SalesStatistics.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QDateTime>
#include <QSqlQuery>

namespace
{

// Sums of money in ten-thousandths as whole numbers, so SQL adds exactly (a sum of
// binary fractions would not).
QString units(const QString &column)
{
    // Each row is rounded before it is summed: 12.5 becomes 125000 and 0.1 becomes 1000, so the
    // total is a sum of integers.
    return QStringLiteral("sum(cast(round(%1 * 10000) as integer))").arg(column);
}

// SQL's sum gives NULL when a group holds no value but NULL; that reads as zero money.
Money moneyOf(const QVariant &v)
{
    return v.isNull() ? Money() : Money::fromUnits(v.toLongLong());
}

// Quantities are whole; a fraction that got into the table rounds half to even.
qint64 quantityOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    // SQLite's sum turns to floating point as soon as one value in the group is not an integer, so
    // the column's type can differ from row to row.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const auto m = Money::fromVariant(v);
        return m ? m->toWholeHalfEven() : 0;
    }
    return v.toLongLong();
}

// The order matches the two placeholders of each statement: lower bound, then upper. For
// 2008-05-01 to 2008-05-31 the upper bound is midnight of 2008-06-01.
QVariantList bounds(const QDate &from, const QDate &to)
{
    // The bare from-date sorts before every moment of that day; the upper bound is
    // midnight at the end of the to-date, itself included.
    return { isoDate(from), isoMoment(QDateTime(to.addDays(1), QTime(0, 0))) };
}

// How many leading characters of the ISO moment make the group key.
int keyLength(SalesStatistic kind)
{
    // From 2008-05-14 12:30:00, four characters give 2008, seven give 2008-05 and ten give
    // 2008-05-14.
    switch (kind) {
    case SalesStatistic::ByYear:
        return 4;
    case SalesStatistic::ByMonth:
        return 7;
    default:
        return 10;
    }
}

QString keyText(SalesStatistic kind, const QString &key)
{
    switch (kind) {
    case SalesStatistic::ByYear:
        return key.isEmpty() ? key : key + QStringLiteral("年");
    case SalesStatistic::ByMonth: {
        // A month key needs a day to parse as a date: 2008-05 is read as 2008-05-01 and shown as
        // 2008-5月. A key that does not parse is shown as stored, so its sums stay in the list.
        const QDate d = QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QStringLiteral("%1-%2月").arg(d.year()).arg(d.month()) : key;
    }
    case SalesStatistic::ByDay: {
        const QDate d = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? FormatShortDate(d) : key;
    }
    default:
        return key;
    }
}

bool byDate(SalesStatistic kind)
{
    return kind == SalesStatistic::ByYear || kind == SalesStatistic::ByMonth || kind == SalesStatistic::ByDay;
}

// key, amount in units, quantity [, HT in units, received in units]
QString statisticSql(SalesStatistic kind, bool withPayments)
{
    // The text starts with its own comma, so it can follow the quantity column directly or vanish
    // without leaving a broken select list.
    const QString payments = withPayments
        ? QStringLiteral(", %1, %2").arg(units(QStringLiteral("HT")), units(QStringLiteral("receivemoney")))
        : QString();
    switch (kind) {
    case SalesStatistic::ByYear:
    case SalesStatistic::ByMonth:
    case SalesStatistic::ByDay:
        // Keys are cut from ISO text, so descending text order is also newest first. The first arg
        // call fills %1, the second fills %2 and %3 together.
        return QStringLiteral("select substr(Sal_DATE, 1, %1) as k, %2, sum(TotalNum)%3 from sales "
                              "where Sal_DATE >= ? and Sal_DATE <= ? group by k order by k desc")
            .arg(keyLength(kind))
            .arg(units(QStringLiteral("totlemoney")), payments);
    case SalesStatistic::ByDeliveryPerson:
        return QStringLiteral("select sales_connect, %1, sum(TotalNum)%2 from sales "
                              "where Sal_DATE >= ? and Sal_DATE <= ? group by sales_connect order by 1")
            .arg(units(QStringLiteral("totlemoney")), payments);
    case SalesStatistic::ByDish:
        return QStringLiteral("select productname, %1, sum(num) from SalesMX "
                              "where Sal_DATE >= ? and Sal_DATE <= ? group by productname order by 1")
            .arg(units(QStringLiteral("unitprice")));
    // The outer grouping is by name, so two customer numbers with the same company name share one
    // row. KH_ID needs its null test because NULL <> 1 is not true in SQL and would drop those
    // customers.
    case SalesStatistic::ByCustomer:
        // An order counts for the customer with its customer number; an empty number
        // names nobody, and customers marked with KH_ID 1 are left out. The orders are
        // totalled per number first, so each customer is looked up once.
        return QStringLiteral("select b.company_name, sum(t.amount), sum(t.quantity) from company b "
                              "join (select KH_NO, %1 as amount, sum(TotalNum) as quantity from sales "
                              "where Sal_DATE >= ? and Sal_DATE <= ? and KH_NO <> '' group by KH_NO) t "
                              "on t.KH_NO = b.KH_NO "
                              "where (b.KH_ID is null or b.KH_ID <> 1) group by b.company_name order by 1")
            .arg(units(QStringLiteral("totlemoney")));
    }
    return {};
}

QVariant sheetMoney(const Money &m)
{
    return m.toVariant();
}

}

SalesStatistics::SalesStatistics(const QSqlDatabase &db)
    : m_db(db)
{
}

QString SalesStatistics::keyHeader(SalesStatistic kind)
{
    switch (kind) {
    case SalesStatistic::ByYear:
        return QStringLiteral("年份");
    case SalesStatistic::ByMonth:
        return QStringLiteral("月份");
    case SalesStatistic::ByDay:
        return QStringLiteral("日期");
    case SalesStatistic::ByDeliveryPerson:
        return QStringLiteral("送水员");
    case SalesStatistic::ByDish:
        return QStringLiteral("品种");
    case SalesStatistic::ByCustomer:
        return QStringLiteral("客户");
    }
    return {};
}

QString SalesStatistics::caption(SalesStatistic kind)
{
    switch (kind) {
    case SalesStatistic::ByYear:
        return QStringLiteral("按年统计");
    case SalesStatistic::ByMonth:
        return QStringLiteral("按月统计");
    case SalesStatistic::ByDay:
        return QStringLiteral("按日统计");
    case SalesStatistic::ByDeliveryPerson:
        return QStringLiteral("按配送员统计");
    case SalesStatistic::ByDish:
        return QStringLiteral("按菜品统计");
    case SalesStatistic::ByCustomer:
        return QStringLiteral("按客户统计");
    }
    return {};
}

// A missing date and an invalid one get the same message; when both dates are bad, the start is
// the one reported.
QString SalesStatistics::dateProblem(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    if (!from || !from->isValid())
        return QStringLiteral("开始日期非法");
    if (!to || !to->isValid())
        return QStringLiteral("结束日期非法");
    return {};
}

Result<SalesStatisticResult> SalesStatistics::run(SalesStatistic kind, const QDate &from, const QDate &to) const
{
    SalesStatisticResult out;
    try {
        QSqlQuery q = Db::run(m_db, statisticSql(kind, false), bounds(from, to));
        while (q.next()) {
            SalesStatisticRow row;
            const QString key = q.value(0).isNull() ? QString() : q.value(0).toString();
            row.key = byDate(kind) ? keyText(kind, key) : key;
            row.amount = moneyOf(q.value(1));
            row.quantity = quantityOf(q.value(2));
            // A sum that does not fit leaves the grand amount as it was; the row itself is still
            // listed.
            out.grandAmount = out.grandAmount.plus(row.amount).value_or(out.grandAmount);
            out.grandQuantity += row.quantity;
            out.rows.append(row);
        }
        // next() returns false at the end and on an error alike, so only this check tells a
        // complete list from one cut short.
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<SalesStatisticResult>::failure(e.message());
    }
    return out;
}

void SalesStatistics::exportRows(SalesStatistic kind, const QDate &from, const QDate &to,
    const std::function<bool(const QVariantList &)> &sink) const
{
    // Only these two kinds carry the payment columns; the same flag must steer both the statement
    // and the reading of columns 3 and 4 below.
    const bool payments = kind == SalesStatistic::ByDay || kind == SalesStatistic::ByDeliveryPerson;
    QSqlQuery q = Db::run(m_db, statisticSql(kind, payments), bounds(from, to));
    while (q.next()) {
        const QString key = q.value(0).isNull() ? QString() : q.value(0).toString();
        QVariantList row { byDate(kind) ? keyText(kind, key) : key, sheetMoney(moneyOf(q.value(1))),
            qlonglong(quantityOf(q.value(2))) };
        if (payments)
            row << sheetMoney(moneyOf(q.value(3))) << sheetMoney(moneyOf(q.value(4)));
        // A sink that returns false ends the export early without an error of its own; the check
        // after the loop still reports a failed read.
        if (!sink(row))
            break;
    }
    Db::checkRead(q);
    // Releases the statement at once, so it does not stay active on the connection.
    q.finish();
}
