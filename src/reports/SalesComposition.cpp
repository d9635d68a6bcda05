#include "SalesComposition.h"

#include "AnalysisNumbers.h"
#include "core/Database.h"
#include "core/SchemaUpgrade.h"

#include <sqlite3.h>

namespace SalesComposition
{
namespace
{

    using namespace AnalysisNumbers;

    // The query of one table within the range, sorted so that exactly equal keys (the text
    // as stored, letter case included) follow each other.
    QSqlQuery rangeQuery(const QSqlDatabase &db, const QString &columns, const QString &table, const QString &key,
        const AnalysisRange &range)
    {
        QVariantList values;
        const QString condition = range.condition(QStringLiteral("salesdate"), values);
        QString sql = QStringLiteral("select %1 from %2").arg(columns, table);
        if (!condition.isEmpty())
            sql += QStringLiteral(" where ") + condition;
        sql += QStringLiteral(" order by %1 collate binary, id").arg(key);
        return Db::run(db, sql, values);
    }

    // From the order lines themselves, for a file that keeps no totals per day.
    void byDishFromLines(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        QSqlQuery q = rangeQuery(db, QStringLiteral("productname, price, num, zk"), QStringLiteral("SalesMX"),
            QStringLiteral("productname"), range);
        bool any = false;
        QString key;
        double groupAmount = 0;
        qint64 groupQuantity = 0;
        double grandTotal = 0;
        qint64 totalQuantity = 0;
        auto closeGroup = [&] {
            r.rows.append({ key, groupAmount });
            r.appendLine(key + QLatin1Char('\t') + plain(groupAmount) + QLatin1Char('\t') + plain(groupQuantity));
        };
        while (q.next()) {
            const QString name = q.value(0).toString();
            const double amount = lineAmount(q.value(1), q.value(2), q.value(3));
            const qint64 quantity = wholeQuantity(q.value(2));
            grandTotal += amount;
            totalQuantity += quantity;
            if (!any) {
                any = true;
                key = name;
            } else if (name != key) {
                closeGroup();
                key = name;
                groupAmount = 0;
                groupQuantity = 0;
            }
            groupAmount += amount;
            groupQuantity += quantity;
        }
        // Read in part: a failure, never taken for the whole.
        Db::checkRead(q);
        if (!any)
            return;
        closeGroup();
        r.appendLine(QStringLiteral("总计：\t") + plain(grandTotal) + QLatin1Char('\t') + plain(totalQuantity)
            + QLatin1Char(' '));
        r.label3 += plain(grandTotal);
        r.label4 += plain(totalQuantity);
    }

    // The same sums from the sales kept per day, and the few lines at the range's closing
    // midnight that the kept days leave out; amounts are exact, so no order of adding
    // changes them.
    void byDishFromDays(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        QVariantList values;
        QString sql = QStringLiteral("select productname, sum(amount), sum(quantity) from (select productname, lines, "
                                     "amount, quantity from SalesDayDish");
        if (const QString days = range.dayCondition(values); !days.isEmpty())
            sql += QStringLiteral(" where ") + days;
        if (const QString end = range.endCondition(QStringLiteral("salesdate"), values); !end.isEmpty())
            sql += QStringLiteral(" union all select productname, lines, amount, quantity from SalesLineUnits where ")
                + end;
        sql += QStringLiteral(") group by productname having sum(lines) > 0 order by productname");
        QSqlQuery q = Db::run(db, sql, values);
        qint64 grandUnits = 0;
        qint64 totalQuantity = 0;
        bool any = false;
        while (q.next()) {
            any = true;
            const QString name = q.value(0).toString();
            const qint64 units = q.value(1).toLongLong();
            const qint64 quantity = q.value(2).toLongLong();
            grandUnits += units;
            totalQuantity += quantity;
            const double amount = keptAmount(units);
            r.rows.append({ name, amount });
            r.appendLine(name + QLatin1Char('\t') + plain(amount) + QLatin1Char('\t') + plain(quantity));
        }
        Db::checkRead(q);
        if (!any)
            return;
        const double grandTotal = keptAmount(grandUnits);
        r.appendLine(QStringLiteral("总计：\t") + plain(grandTotal) + QLatin1Char('\t') + plain(totalQuantity)
            + QLatin1Char(' '));
        r.label3 += plain(grandTotal);
        r.label4 += plain(totalQuantity);
    }

    void byDish(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        r.appendLine(QStringLiteral("  产品名称  \t销售金额\t销售数量"));
        r.title = QStringLiteral("按产品统计");
        r.label3 = QStringLiteral("总金额：");
        r.label4 = QStringLiteral("总数量：");
        if (SchemaUpgrade::hasSalesTotals(db))
            byDishFromDays(db, range, r);
        else
            byDishFromLines(db, range, r);
    }

    // The same column's value as the driver gives it to a query, for the numbers' own reading.
    QVariant variantOf(sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        }
    }

    // Sums in SQL with the analyses' own arithmetic (four-decimal fixed point, an amount
    // that would overflow adds nothing), given as fixed-point units.
    struct UnitSum {
        qint64 units;
    };
    void moneySumStep(sqlite3_context *context, int, sqlite3_value **argv)
    {
        if (auto *sum = static_cast<UnitSum *>(sqlite3_aggregate_context(context, sizeof(UnitSum)))) {
            Money m = Money::fromUnits(sum->units);
            add(m, fixed(variantOf(argv[0])));
            sum->units = m.units();
        }
    }
    // An order's unpaid part: its total less what was received (nothing when that overflows).
    void unpaidSumStep(sqlite3_context *context, int, sqlite3_value **argv)
    {
        if (auto *sum = static_cast<UnitSum *>(sqlite3_aggregate_context(context, sizeof(UnitSum)))) {
            if (const std::optional<Money> unpaid = fixed(variantOf(argv[0])).minus(fixed(variantOf(argv[1])))) {
                Money m = Money::fromUnits(sum->units);
                add(m, *unpaid);
                sum->units = m.units();
            }
        }
    }
    void unitSumFinal(sqlite3_context *context)
    {
        const auto *sum = static_cast<UnitSum *>(sqlite3_aggregate_context(context, 0));
        sqlite3_result_int64(context, sum ? sum->units : 0);
    }

    void byCustomer(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        r.appendLine(QStringLiteral("      客户名称    \t销售金额\t"));
        r.title = QStringLiteral("按客户统计");
        r.label3 = QStringLiteral("总金额：");
        r.label4 = QStringLiteral("未付金额：");

        // The range's orders summed per key (exactly equal keys, letter case included) over
        // the index of order dates, then only those keys' customers read, through the unique
        // index of keys. The index ignores letter case, the key's match does not.
        // A connection that cannot be used fails in the statement, with its reason.
        if (sqlite3 *h = Db::handleOf(db)) {
            sqlite3_create_function_v2(h, "analysis_money_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                moneySumStep, unitSumFinal, nullptr);
            sqlite3_create_function_v2(h, "analysis_unpaid_sum", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                nullptr, unpaidSumStep, unitSumFinal, nullptr);
        }
        QVariantList values;
        QString sql = QStringLiteral("select t.k, c.company_key, c.company_name, t.amount, t.unpaid from (select "
                                     "company_key as k, analysis_money_sum(totlemoney) as amount, "
                                     "analysis_unpaid_sum(totlemoney, receivemoney) as unpaid from sales");
        if (const QString condition = range.condition(QStringLiteral("salesdate"), values); !condition.isEmpty())
            sql += QStringLiteral(" where ") + condition;
        sql += QStringLiteral(" group by company_key collate binary) t left join company c on c.company_key = "
                              "t.k order by t.k collate binary");
        QSqlQuery q = Db::run(db, sql, values);
        bool any = false;
        QString key;
        QString label;
        Money groupAmount;
        Money grandTotal;
        Money unpaidTotal;
        auto closeGroup = [&] {
            r.rows.append({ label, groupAmount.toDouble() });
            r.appendLine(label + QLatin1Char('\t') + plain(groupAmount) + QLatin1Char('\t'));
        };
        while (q.next()) {
            // A key without its text (NULL) reads as the empty key: the two are one group.
            const QString orderKey = q.value(0).toString();
            const Money amount = Money::fromUnits(q.value(3).toLongLong());
            add(grandTotal, amount);
            add(unpaidTotal, Money::fromUnits(q.value(4).toLongLong()));
            // A key without a customer row (dine-in orders when no "堂吃" customer was made)
            // is shown by its key.
            const auto labelOf = [&] { return q.value(1).toString() == orderKey ? q.value(2).toString() : orderKey; };
            if (!any) {
                any = true;
                key = orderKey;
                label = labelOf();
            } else if (orderKey != key) {
                closeGroup();
                key = orderKey;
                label = labelOf();
                groupAmount = Money();
            }
            add(groupAmount, amount);
        }
        Db::checkRead(q);
        if (!any)
            return;
        closeGroup();
        r.appendLine(QStringLiteral("总计：\t") + plain(grandTotal) + QStringLiteral("\t "));
        r.label3 += plain(grandTotal);
        r.label4 += plain(unpaidTotal);
    }
}

Result<AnalysisResult> analyse(const QSqlDatabase &db, Mode mode, const AnalysisRange &range)
{
    AnalysisResult r;
    try {
        AnalysisRange::prepare(db);
        if (mode == Mode::ByCustomer)
            byCustomer(db, range, r);
        else
            byDish(db, range, r);
    } catch (const DbError &e) {
        return Result<AnalysisResult>::failure(e.message());
    }
    return r;
}

}
