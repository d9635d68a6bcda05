#include "SalesTrend.h"

#include "AnalysisNumbers.h"
#include "core/Database.h"
#include "core/SchemaUpgrade.h"
#include "core/SharedHelpers.h"

#include <QHash>
#include <functional>

namespace SalesTrend
{
namespace
{

    using namespace AnalysisNumbers;

    struct YearMonth {
        int year;
        int month;
    };
    // The year and month of a text that begins with a date as SQLite reads one: yyyy-MM-dd
    // with a month from 1 to 12 and a day from 1 to 31.
    std::optional<YearMonth> yearMonthOf(QStringView t)
    {
        if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
            return std::nullopt;
        int n[3] = { 0, 0, 0 };
        const int at[3] = { 0, 5, 8 };
        const int count[3] = { 4, 2, 2 };
        for (int part = 0; part < 3; ++part)
            for (int i = 0; i < count[part]; ++i) {
                const char16_t c = t[at[part] + i].unicode();
                if (c < u'0' || c > u'9')
                    return std::nullopt;
                n[part] = n[part] * 10 + (c - u'0');
            }
        if (n[1] < 1 || n[1] > 12 || n[2] < 1 || n[2] > 31)
            return std::nullopt;
        return YearMonth { n[0], n[1] };
    }

    // Group keys of rows in date order. Neighbouring rows mostly share their moment or
    // their day, so the last key and the last day's short date are kept.
    class KeyReader
    {
    public:
        explicit KeyReader(Grouping grouping)
            : m_grouping(grouping)
        {
        }

        const QString &keyOf(const QVariant &salesdate)
        {
            const QString text = salesdate.toString();
            if (m_any && text == m_lastText)
                return m_lastKey;
            m_any = true;
            m_lastText = text;
            m_lastKey = compute(text);
            return m_lastKey;
        }

    private:
        QString compute(const QString &text)
        {
            if (m_grouping != Grouping::Day) {
                // Years and months from the date part alone, as the sales kept per day
                // hold it: an order counts in the same year and month read either way.
                const QString trimmed = text.trimmed();
                if (const std::optional<YearMonth> ym = yearMonthOf(trimmed)) {
                    if (m_grouping == Grouping::Year)
                        return QString::number(ym->year);
                    return QStringLiteral("%1-%2").arg(ym->year).arg(ym->month);
                }
                return trimmed; // shown as stored rather than lost
            }
            const QDateTime moment = storedMoment(text);
            if (!moment.isValid())
                return text.trimmed(); // shown as stored rather than lost
            const QDate day = moment.date();
            if (day != m_lastDay) {
                m_lastDay = day;
                m_lastDayText = FormatShortDate(day);
            }
            if (moment.time() == QTime(0, 0))
                return m_lastDayText;
            return m_lastDayText + QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
        }

        Grouping m_grouping;
        bool m_any = false;
        QString m_lastText;
        QString m_lastKey;
        QDate m_lastDay;
        QString m_lastDayText;
    };

    QString header(Grouping grouping)
    {
        switch (grouping) {
        case Grouping::Year:
            return QStringLiteral("年份\t销售数金额\t销售数量\t未付金额");
        case Grouping::Month:
            return QStringLiteral("  月 份 \t销售金额\t销售数量\t未付金额");
        case Grouping::Day:
            break;
        }
        return QStringLiteral("   日 期  \t销售金额\t销售数量\t未付金额");
    }

    QString title(Grouping grouping, bool oneDish)
    {
        switch (grouping) {
        case Grouping::Year:
            return QStringLiteral("按年份统计");
        case Grouping::Month:
            return QStringLiteral("按月份统计");
        case Grouping::Day:
            break;
        }
        return oneDish ? QStringLiteral("按天分析图表") : QStringLiteral("按天统计");
    }

    // Rows of one table within the range, in date order when asked.
    QSqlQuery rangeQuery(const QSqlDatabase &db, const QString &columns, const QString &table,
        const AnalysisRange &range, bool inDateOrder, const QString &extraCondition = {},
        const QVariantList &extraValues = {})
    {
        QVariantList values = extraValues;
        QStringList terms;
        if (!extraCondition.isEmpty())
            terms << extraCondition;
        if (const QString c = range.condition(QStringLiteral("salesdate"), values); !c.isEmpty())
            terms << c;
        QString sql = QStringLiteral("select %1 from %2").arg(columns, table);
        if (!terms.isEmpty())
            sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
        if (inDateOrder)
            sql += QStringLiteral(" order by salesdate, id");
        return Db::run(db, sql, values);
    }

    // Runs of equal keys: the rows arrive in date order, so one key's rows follow each other.
    template <class Group> class Runs
    {
    public:
        Runs(AnalysisResult &result, std::function<QString(const QString &key, const Group &)> line,
            std::function<double(const Group &)> amount)
            : m_result(result)
            , m_line(std::move(line))
            , m_amount(std::move(amount))
        {
        }
        Group &groupFor(const QString &key)
        {
            if (!m_any) {
                m_any = true;
                m_key = key;
            } else if (key != m_key) {
                close();
                m_key = key;
                m_group = Group();
            }
            return m_group;
        }
        // Closes the last group; false when no row came.
        bool finish()
        {
            if (m_any)
                close();
            return m_any;
        }

    private:
        void close()
        {
            m_result.rows.append({ m_key, m_amount(m_group) });
            m_result.appendLine(m_line(m_key, m_group));
        }
        AnalysisResult &m_result;
        std::function<QString(const QString &, const Group &)> m_line;
        std::function<double(const Group &)> m_amount;
        bool m_any = false;
        QString m_key;
        Group m_group;
    };

    QString tabbed(const QStringList &columns)
    {
        return columns.join(QLatin1Char('\t'));
    }

    void allOrders(const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, AnalysisResult &r)
    {
        QSqlQuery orders = rangeQuery(
            db, QStringLiteral("salesdate, totlemoney, receivemoney, indexflag"), QStringLiteral("sales"), range, true);
        // An order's quantity counts only its lines dated within the range.
        QHash<QString, qint64> quantityByOrder;
        QSqlQuery lines = rangeQuery(db, QStringLiteral("indexflag, num"), QStringLiteral("SalesMX"), range, false);
        while (lines.next())
            quantityByOrder[lines.value(0).toString()] += wholeQuantity(lines.value(1));
        Db::checkRead(lines);
        struct Group {
            Money amount;
            qint64 quantity = 0;
            Money unpaid;
        };
        Runs<Group> runs(
            r,
            [](const QString &key, const Group &g) {
                return tabbed({ key, plain(g.amount), plain(g.quantity), plain(g.unpaid) });
            },
            [](const Group &g) { return g.amount.toDouble(); });
        Money grandTotal;
        Money unpaidTotal;
        qint64 totalQuantity = 0;
        KeyReader keys(grouping);
        while (orders.next()) {
            const Money total = fixed(orders.value(1));
            const Money unpaid = total.minus(fixed(orders.value(2))).value_or(Money());
            const qint64 quantity = quantityByOrder.value(orders.value(3).toString());
            add(grandTotal, total);
            add(unpaidTotal, unpaid);
            totalQuantity += quantity;
            Group &g = runs.groupFor(keys.keyOf(orders.value(0)));
            add(g.amount, total);
            add(g.unpaid, unpaid);
            g.quantity += quantity;
        }
        // Read in part: a failure, never taken for the whole.
        Db::checkRead(orders);
        if (!runs.finish())
            return;
        r.appendLine(tabbed({ QStringLiteral("总计："), plain(grandTotal), plain(totalQuantity) + QLatin1Char(' ') }));
        r.label3 += plain(grandTotal);
        r.label4 += plain(unpaidTotal);
    }

    void oneDish(
        const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, const QString &dish, AnalysisResult &r)
    {
        QSqlQuery lines = rangeQuery(db, QStringLiteral("salesdate, price, num, zk"), QStringLiteral("SalesMX"), range,
            true, QStringLiteral("productname = ?"), { dish });
        // By year the group quantity keeps the quantities as entered; the other groupings
        // and the total count whole quantities.
        struct Group {
            double amount = 0;
            Money quantityAsEntered;
            qint64 quantity = 0;
        };
        const QString fourth = grouping == Grouping::Year ? QStringLiteral("未知")
            : grouping == Grouping::Month                 ? QString()
                                                          : QStringLiteral(" ");
        Runs<Group> runs(
            r,
            [grouping, fourth](const QString &key, const Group &g) {
                const QString quantity = grouping == Grouping::Year ? plain(g.quantityAsEntered) : plain(g.quantity);
                return tabbed({ key, plain(g.amount), quantity, fourth });
            },
            [](const Group &g) { return g.amount; });
        double grandTotal = 0;
        qint64 totalQuantity = 0;
        KeyReader keys(grouping);
        while (lines.next()) {
            const double amount = lineAmount(lines.value(1), lines.value(2), lines.value(3));
            const qint64 quantity = wholeQuantity(lines.value(2));
            grandTotal += amount;
            totalQuantity += quantity;
            Group &g = runs.groupFor(keys.keyOf(lines.value(0)));
            g.amount += amount;
            g.quantity += quantity;
            add(g.quantityAsEntered, fixed(lines.value(2)));
        }
        Db::checkRead(lines);
        if (!runs.finish())
            return;
        r.appendLine(tabbed({ QStringLiteral("总计："), plain(grandTotal), plain(totalQuantity) + QLatin1Char(' ') }));
        r.label3 += plain(grandTotal);
        r.label4 += plain(totalQuantity);
    }

    // The kept days of the range and the moments at its closing midnight that they leave
    // out, summed by day in day order. `kept` and `edge` select the same columns, from the
    // kept table and from its view over the stored rows.
    QSqlQuery byDay(const QSqlDatabase &db, const AnalysisRange &range, const QString &columns, const QStringList &kept,
        const QStringList &edge, const QString &extraCondition = {}, const QVariantList &extraValues = {})
    {
        QVariantList values;
        QStringList parts;
        for (const QString &part : kept) {
            QStringList terms;
            if (!extraCondition.isEmpty()) {
                terms << extraCondition;
                values << extraValues;
            }
            if (const QString days = range.dayCondition(values); !days.isEmpty())
                terms << days;
            parts << part
                    + (terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and ")));
        }
        for (const QString &part : edge) {
            QVariantList endValues = extraValues;
            const QString end = range.endCondition(QStringLiteral("salesdate"), endValues);
            if (end.isEmpty())
                continue;
            values << endValues;
            parts << part + QStringLiteral(" where ")
                    + (extraCondition.isEmpty() ? end : extraCondition + QStringLiteral(" and ") + end);
        }
        return Db::run(db,
            QStringLiteral("select day, sum(n), %1 from (%2) group by day order by day")
                .arg(columns, parts.join(QStringLiteral(" union all "))),
            values);
    }

    // By year or by month from the sales kept per day: the orders' amounts by their day,
    // and the quantities of the lines that carry their order's key and moment. Where a
    // line of the range carries none (a line without its order, or dated apart from
    // it) the kept quantities cannot tell which order it counts for: false, nothing shown.
    bool allOrdersFromDays(const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, AnalysisResult &r)
    {
        const QString matched
            = QStringLiteral("from SalesLineUnits l where l.indexflag = o.indexflag and l.indexflag = "
                             "o.indexflag collate binary and l.salesdate = o.salesdate");
        QSqlQuery days = byDay(db, range,
            QStringLiteral("sum(amount), sum(unpaid), sum(quantity), sum(matched), sum(lines)"),
            { QStringLiteral("select day, orders as n, amount, unpaid, quantity, matched, 0 as lines from SalesDay"),
                QStringLiteral("select day, 0, 0, 0, 0, 0, lines from SalesDayDish") },
            { QStringLiteral("select o.day, 1 as n, o.amount, o.unpaid, (select coalesce(sum(l.quantity), 0) %1), "
                             "(select count(*) %1), 0 as lines from SalesOrderUnits o")
                    .arg(matched),
                QStringLiteral("select day, 0, 0, 0, 0, 0, lines from SalesLineUnits") });
        struct Group {
            Money amount;
            qint64 quantity = 0;
            Money unpaid;
        };
        AnalysisResult kept = r;
        Runs<Group> runs(
            kept,
            [](const QString &key, const Group &g) {
                return tabbed({ key, plain(g.amount), plain(g.quantity), plain(g.unpaid) });
            },
            [](const Group &g) { return g.amount.toDouble(); });
        Money grandTotal;
        Money unpaidTotal;
        qint64 totalQuantity = 0;
        qint64 matchedLines = 0;
        qint64 lines = 0;
        KeyReader keys(grouping);
        while (days.next()) {
            matchedLines += days.value(5).toLongLong();
            lines += days.value(6).toLongLong();
            if (days.value(1).toLongLong() == 0)
                continue; // lines of a day without orders
            const Money total = Money::fromUnits(days.value(2).toLongLong());
            const Money unpaid = Money::fromUnits(days.value(3).toLongLong());
            const qint64 quantity = days.value(4).toLongLong();
            add(grandTotal, total);
            add(unpaidTotal, unpaid);
            totalQuantity += quantity;
            Group &g = runs.groupFor(keys.keyOf(days.value(0)));
            add(g.amount, total);
            add(g.unpaid, unpaid);
            g.quantity += quantity;
        }
        Db::checkRead(days);
        if (matchedLines != lines)
            return false;
        if (runs.finish()) {
            kept.appendLine(
                tabbed({ QStringLiteral("总计："), plain(grandTotal), plain(totalQuantity) + QLatin1Char(' ') }));
            kept.label3 += plain(grandTotal);
            kept.label4 += plain(unpaidTotal);
        }
        r = kept;
        return true;
    }

    void oneDishFromDays(
        const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, const QString &dish, AnalysisResult &r)
    {
        // The dish is matched as the lines' own column matches it: without regard to case.
        QSqlQuery days = byDay(db, range, QStringLiteral("sum(amount), sum(quantity), sum(num)"),
            { QStringLiteral("select day, lines as n, amount, quantity, num from SalesDayDish") },
            { QStringLiteral("select day, lines as n, amount, quantity, num from SalesLineUnits") },
            QStringLiteral("productname = ? collate nocase"), { dish });
        struct Group {
            qint64 amountUnits = 0;
            Money quantityAsEntered;
            qint64 quantity = 0;
        };
        const QString fourth = grouping == Grouping::Year ? QStringLiteral("未知") : QString();
        Runs<Group> runs(
            r,
            [grouping, fourth](const QString &key, const Group &g) {
                const QString quantity = grouping == Grouping::Year ? plain(g.quantityAsEntered) : plain(g.quantity);
                return tabbed({ key, plain(keptAmount(g.amountUnits)), quantity, fourth });
            },
            [](const Group &g) { return keptAmount(g.amountUnits); });
        qint64 grandUnits = 0;
        qint64 totalQuantity = 0;
        KeyReader keys(grouping);
        while (days.next()) {
            const qint64 units = days.value(2).toLongLong();
            const qint64 quantity = days.value(3).toLongLong();
            grandUnits += units;
            totalQuantity += quantity;
            Group &g = runs.groupFor(keys.keyOf(days.value(0)));
            g.amountUnits += units;
            g.quantity += quantity;
            add(g.quantityAsEntered, Money::fromUnits(days.value(4).toLongLong()));
        }
        Db::checkRead(days);
        if (!runs.finish())
            return;
        r.appendLine(tabbed(
            { QStringLiteral("总计："), plain(keptAmount(grandUnits)), plain(totalQuantity) + QLatin1Char(' ') }));
        r.label3 += plain(keptAmount(grandUnits));
        r.label4 += plain(totalQuantity);
    }

}

QString groupKey(Grouping grouping, const QVariant &salesdate)
{
    return KeyReader(grouping).keyOf(salesdate);
}

Result<AnalysisResult> analyse(
    const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, const std::optional<QString> &dish)
{
    AnalysisResult r;
    r.appendLine(header(grouping));
    r.title = title(grouping, dish.has_value());
    r.label3 = QStringLiteral("总金额：");
    r.label4 = dish ? QStringLiteral("总数量：") : QStringLiteral("未付金额：");
    if (dish && dish->isEmpty())
        return r;
    try {
        AnalysisRange::prepare(db);
        // By moment the groups are the stored moments themselves, which no day keeps.
        const bool kept = grouping != Grouping::Day && SchemaUpgrade::hasSalesTotals(db);
        if (dish && kept)
            oneDishFromDays(db, grouping, range, *dish, r);
        else if (dish)
            oneDish(db, grouping, range, *dish, r);
        else if (!kept || !allOrdersFromDays(db, grouping, range, r))
            allOrders(db, grouping, range, r);
    } catch (const DbError &e) {
        return Result<AnalysisResult>::failure(e.message());
    }
    return r;
}

}
