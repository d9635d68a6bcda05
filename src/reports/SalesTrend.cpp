#include "SalesTrend.h"

#include "AnalysisNumbers.h"
#include "core/Database.h"
#include "core/SchemaUpgrade.h"
#include "core/SharedHelpers.h"

#include <QHash>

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

    // An amount as each reading sums it: the orders' stored totals, the lines' amounts
    // (floating point, as multiplied), or the kept sums of lines in ten-thousandths.
    struct KeptUnits {
        qint64 units = 0;
    };
    void sum(Money &total, const Money &amount)
    {
        add(total, amount);
    }
    void sum(double &total, double amount)
    {
        total += amount;
    }
    void sum(KeptUnits &total, KeptUnits amount)
    {
        total.units += amount.units;
    }
    double valueOf(const Money &amount)
    {
        return amount.toDouble();
    }
    double valueOf(double amount)
    {
        return amount;
    }
    double valueOf(KeptUnits amount)
    {
        return keptAmount(amount.units);
    }
    QString textOf(const Money &amount)
    {
        return plain(amount);
    }
    QString textOf(double amount)
    {
        return plain(amount);
    }
    QString textOf(KeptUnits amount)
    {
        return plain(keptAmount(amount.units));
    }

    // What one row adds to its group and to the totals.
    template <class Amount> struct Figures {
        Amount amount {};
        qint64 quantity = 0; // whole quantities
        Money unpaid; // orders only
        Money quantityAsEntered; // a dish's lines only
    };

    // The totalling of every reading: rows arrive in date order, so one key's rows follow
    // each other; each group gives one line, and the totals line closes the list. Over all
    // orders a line shows the unpaid amount; over one dish the quantity as entered by year.
    template <class Amount> class Totals
    {
    public:
        Totals(AnalysisResult &result, Grouping grouping, bool oneDish)
            : m_result(result)
            , m_grouping(grouping)
            , m_oneDish(oneDish)
        {
        }

        void add(const QString &key, const Figures<Amount> &row)
        {
            if (!m_any) {
                m_any = true;
                m_key = key;
            } else if (key != m_key) {
                close();
                m_key = key;
                m_group = {};
            }
            for (Figures<Amount> *f : { &m_group, &m_all }) {
                sum(f->amount, row.amount);
                f->quantity += row.quantity;
                sum(f->unpaid, row.unpaid);
                sum(f->quantityAsEntered, row.quantityAsEntered);
            }
        }

        // Closes the last group and writes the totals; nothing when no row came.
        void finish()
        {
            if (!m_any)
                return;
            close();
            m_result.appendLine(
                tabbed({ QStringLiteral("总计："), textOf(m_all.amount), plain(m_all.quantity) + QLatin1Char(' ') }));
            m_result.label3 += textOf(m_all.amount);
            m_result.label4 += m_oneDish ? plain(m_all.quantity) : plain(m_all.unpaid);
        }

    private:
        static QString tabbed(const QStringList &columns) { return columns.join(QLatin1Char('\t')); }

        void close()
        {
            m_result.rows.append({ m_key, valueOf(m_group.amount) });
            QStringList line { m_key, textOf(m_group.amount) };
            if (!m_oneDish)
                line << plain(m_group.quantity) << plain(m_group.unpaid);
            else if (m_grouping == Grouping::Year)
                line << plain(m_group.quantityAsEntered) << QStringLiteral("未知");
            else
                line << plain(m_group.quantity) << (m_grouping == Grouping::Month ? QString() : QStringLiteral(" "));
            m_result.appendLine(tabbed(line));
        }

        AnalysisResult &m_result;
        Grouping m_grouping;
        bool m_oneDish;
        bool m_any = false;
        QString m_key;
        Figures<Amount> m_group;
        Figures<Amount> m_all;
    };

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
        Totals<Money> totals(r, grouping, false);
        KeyReader keys(grouping);
        while (orders.next()) {
            Figures<Money> row;
            row.amount = fixed(orders.value(1));
            row.unpaid = row.amount.minus(fixed(orders.value(2))).value_or(Money());
            row.quantity = quantityByOrder.value(orders.value(3).toString());
            totals.add(keys.keyOf(orders.value(0)), row);
        }
        // Read in part: a failure, never taken for the whole.
        Db::checkRead(orders);
        totals.finish();
    }

    void oneDish(
        const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range, const QString &dish, AnalysisResult &r)
    {
        QSqlQuery lines = rangeQuery(db, QStringLiteral("salesdate, price, num, zk"), QStringLiteral("SalesMX"), range,
            true, QStringLiteral("productname = ?"), { dish });
        Totals<double> totals(r, grouping, true);
        KeyReader keys(grouping);
        while (lines.next()) {
            Figures<double> row;
            row.amount = lineAmount(lines.value(1), lines.value(2), lines.value(3));
            row.quantity = wholeQuantity(lines.value(2));
            row.quantityAsEntered = fixed(lines.value(2));
            totals.add(keys.keyOf(lines.value(0)), row);
        }
        Db::checkRead(lines);
        totals.finish();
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
                // A day's lines summed over its dishes first, along the table's key: the union
                // then sorts a row a day rather than one a dish and day.
                QStringLiteral("select day, 0, 0, 0, 0, 0, lines from (select day, sum(lines) as lines from "
                               "SalesDayDish group by day)") },
            { QStringLiteral("select o.day, 1 as n, o.amount, o.unpaid, (select coalesce(sum(l.quantity), 0) %1), "
                             "(select count(*) %1), 0 as lines from SalesOrderUnits o")
                    .arg(matched),
                QStringLiteral("select day, 0, 0, 0, 0, 0, lines from SalesLineUnits") });
        AnalysisResult kept = r;
        Totals<Money> totals(kept, grouping, false);
        qint64 matchedLines = 0;
        qint64 lines = 0;
        KeyReader keys(grouping);
        while (days.next()) {
            matchedLines += days.value(5).toLongLong();
            lines += days.value(6).toLongLong();
            if (days.value(1).toLongLong() == 0)
                continue; // lines of a day without orders
            Figures<Money> row;
            row.amount = Money::fromUnits(days.value(2).toLongLong());
            row.unpaid = Money::fromUnits(days.value(3).toLongLong());
            row.quantity = days.value(4).toLongLong();
            totals.add(keys.keyOf(days.value(0)), row);
        }
        Db::checkRead(days);
        if (matchedLines != lines)
            return false;
        totals.finish();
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
        Totals<KeptUnits> totals(r, grouping, true);
        KeyReader keys(grouping);
        while (days.next()) {
            Figures<KeptUnits> row;
            row.amount = { days.value(2).toLongLong() };
            row.quantity = days.value(3).toLongLong();
            row.quantityAsEntered = Money::fromUnits(days.value(4).toLongLong());
            totals.add(keys.keyOf(days.value(0)), row);
        }
        Db::checkRead(days);
        totals.finish();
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
