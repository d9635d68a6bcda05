/*
 * Builds the queries and column tables of the record lists, and the tooltip texts for the spending
 * total and the call count. query() and columns() switch on the same tab number, so a tab's select
 * list, its column table and, for calls, the index in hiddenColumn() have to change together. The
 * query builders run no SQL themselves. spendingTooltipFor() does: it hands the amounts it reads
 * to spendingTooltip(), which adds them as whole millionths and turns the sum back into text.
 */
#include "CustomerTabs.h"

#include "core/Database.h"
#include "core/Rights.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace CustomerTabs
{
namespace
{
    // Sorting goes by row id and not by a date column, so a record entered late with an earlier
    // date still stands among the newest.
    ListQuery byKey(const QString &columns, const QString &table, const QString &key)
    {
        ListQuery q;
        q.select = QStringLiteral("select %1 from %2").arg(columns, table);
        return q.where(QStringLiteral("company_key = ?"), { key }).orderBy(QStringLiteral("id desc"));
    }

    // Above this many characters the pieces of the numbers grow too many to look up one
    // by one; the list then compares every call instead.
    constexpr int kMaxPieceSource = 60;

    // Amounts are summed exactly as fixed-point millionths, so 0.1 + 0.2 shows 0.3.
    constexpr int kScale = 6;
    using Fixed = __int128;

    // Reads plain decimal text into millionths: "12.5" becomes 12500000 and ".5" becomes 500000.
    // Text with an exponent, a thousands separator or no digit at all gives nothing, which is not
    // the same as zero.
    std::optional<Fixed> fixedFrom(QString text)
    {
        static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
        text = text.trimmed();
        const QRegularExpressionMatch m = number.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const QString whole = m.captured(2);
        QString fraction = m.captured(3);
        if (whole.isEmpty() && fraction.isEmpty())
            return std::nullopt;
        // 24 whole digits and six decimals make at most 30 digits. __int128 holds every 38-digit
        // number, which leaves room to add over a hundred million of the largest amounts before
        // the sum could overflow.
        if (whole.size() > 24)
            return std::nullopt;
        // The seventh decimal decides the rounding and the sign is put on last, so halves go away
        // from zero: "-0.1234565" is cut to 123456, raised to 123457 and returned as -123457.
        bool roundUp = fraction.size() > kScale && fraction.at(kScale) >= QLatin1Char('5');
        fraction = fraction.left(kScale).leftJustified(kScale, QLatin1Char('0'));
        Fixed v = 0;
        for (QChar c : whole + fraction)
            v = v * 10 + (c.unicode() - '0');
        if (roundUp)
            ++v;
        return m.captured(1) == QLatin1String("-") ? -v : v;
    }

    // The 'f' format matters for doubles: fixedFrom() refuses an exponent, so a large amount
    // written as 1e+21 would drop out of the total.
    std::optional<Fixed> amountOf(const QVariant &value)
    {
        // A stored double as the shortest text that reads back as it; anything else by its text.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return fixedFrom(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest));
        return fixedFrom(value.toString());
    }

    QString fixedText(Fixed v)
    {
        const bool negative = v < 0;
        if (negative)
            v = -v;
        QString digits;
        do {
            digits.prepend(QChar(char('0' + int(v % 10))));
            v /= 10;
        } while (v > 0);
        // Padding to seven digits keeps one digit before the point: 300000 becomes "0300000",
        // splits into "0" and "300000", and shows as 0.3 once the trailing zeros are gone.
        digits = digits.rightJustified(kScale + 1, QLatin1Char('0'));
        QString whole = digits.left(digits.size() - kScale);
        QString fraction = digits.right(kScale);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        QString out = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
        if (negative && out != QLatin1String("0"))
            out.prepend(QLatin1Char('-'));
        return out;
    }
}

ListQuery interactions(const QString &key, bool newestFirst)
{
    ListQuery q;
    q.select = QStringLiteral(
        "select id, BeginTime, ActionTitle, ActionType, Action_Connect, Action_Discription from KH_ACT");
    q.where(QStringLiteral("company_key = ?"), { key });
    return q.orderBy(newestFirst ? QStringLiteral("id desc") : QStringLiteral("id"));
}

ListQuery redemptions(const Operator &op)
{
    ListQuery q;
    // Columns carry their table's alias because both tables have an id and a company_key. The
    // inner join leaves out a redemption whose company_key matches no customer.
    q.select = QStringLiteral("select c.id, c.createtime, k.company_name, c.chance_title, c.Chance_No, c.description,"
                              " c.chance_CZZ from chance c join company k on k.company_key = c.company_key");
    const ListQuery scope = op.scopeClause(QStringLiteral("c.chance_CZZ"), QStringLiteral("c.chance_GK"));
    // Without a scope the tab shows an empty list rather than none.
    if (scope.allowed)
        q.where(scope);
    else
        q.where(QStringLiteral("0 = 1"));
    return q.orderBy(QStringLiteral("c.id desc"));
}

ListQuery orders(const QString &key)
{
    return byKey(
        QStringLiteral("id, salesdate, orderno, sales_connect, totlemoney, receivemoney, description"), "sales", key);
}

ListQuery orderLines(const QString &key)
{
    return byKey(QStringLiteral("id, salesdate, productname, price, num, zk, unitprice"), "SalesMX", key);
}

ListQuery feedback(const QString &key)
{
    return byKey(QStringLiteral("id, service_Begintime, service_title, service_type, service_end, service_endtime,"
                                " description"),
        "service", key);
}

// Takes every start and every length from it, keeping first occurrences in order: "121" gives "",
// "1", "12", "121", "2" and "21", the second "1" being dropped. The count grows with the square of
// the length, so callers should limit the text.
QStringList pieces(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QSet<QString> seen;
    out.append(QStringLiteral("")); // not a null string: that would bind as NULL
    for (int from = 0; from < text.size(); ++from) {
        for (int length = 1; from + length <= text.size(); ++length) {
            const QString piece = text.mid(from, length);
            if (!seen.contains(piece)) {
                seen.insert(piece);
                out.append(piece);
            }
        }
    }
    return out;
}

ListQuery calls(const Operator &op, const QString &tel, const QString &mobil)
{
    // Without the right the column is still selected under its own name, as null, so the result
    // keeps six columns and the Calls column table fits both cases.
    const QString recording
        = op.may(QStringLiteral("b_work")) ? QStringLiteral("WavFile") : QStringLiteral("null as WavFile");
    ListQuery q;
    q.select = QStringLiteral("select id, DateTime, CallerID, UserNO, Contant, %1 from Tv_Cidlist").arg(recording);
    const QString joined = tel.trimmed() + mobil.trimmed();
    if (joined.isEmpty())
        return q.where(QStringLiteral("0 = 1"));
    q.orderBy(QStringLiteral("id desc"));
    // A text of n characters has at most n(n+1)/2 distinct pieces plus the empty one: two 11-digit
    // numbers bind up to 254 values, 60 characters up to 1831. From 61 characters on, instr()
    // tests each row instead. It finds an empty CallerID at position 1, so such calls are listed
    // there too, as the empty piece lists them below.
    if (joined.size() > kMaxPieceSource)
        return q.where(QStringLiteral("instr(?, CallerID) > 0"), { joined });
    // Each piece of the joined numbers is one look-up in the number index, where
    // comparing every logged call would read the whole log.
    const QStringList all = pieces(joined);
    QStringList marks;
    QVariantList values;
    for (const QString &p : all) {
        marks.append(QStringLiteral("?"));
        values.append(p);
    }
    return q.where(QStringLiteral("CallerID in (%1)").arg(marks.join(QLatin1Char(','))), values);
}

ListQuery query(int tab, const Operator &op, const Source &source)
{
    switch (tab) {
    case Interactions:
        return interactions(source.key);
    case Redemptions:
        return redemptions(op);
    case Orders:
        return orders(source.key);
    case OrderLines:
        return orderLines(source.key);
    case Feedback:
        return feedback(source.key);
    case Calls:
        return calls(op, source.tel, source.mobil);
    default:
        return {};
    }
}

QList<GridColumn> columns(int tab)
{
    using Usual = UsualContent;
    // Captions hold Chinese text and are decoded as UTF-8. The field names are plain ASCII and
    // follow the order of the select list of the same tab.
    const auto c = [](const char *caption, const char *field, int width, Usual usual = Usual::None) {
        return GridColumn { QString::fromUtf8(caption), QString::fromLatin1(field), width, usual };
    };
    switch (tab) {
    case Interactions:
        return { c("id", "id", 0), c("交往时间", "BeginTime", 1000, Usual::Moment), c("交往主题", "ActionTitle", 2000),
            c("交往类型", "ActionType", 1000), c("联系人", "Action_Connect", 1000),
            c("细节", "Action_Discription", 3000) };
    case Redemptions:
        return { c("id", "id", 0), c("兑换时间", "createtime", 1000, Usual::Date), c("客户姓名", "company_name", 1500),
            c("兑换奖品", "chance_title", 1500), c("消耗积分", "Chance_No", 1000, Usual::Total),
            c("备注", "description", 3000), c("操作者", "chance_CZZ", 1500) };
    case Orders:
        return { c("id", "id", 0), c("销售时间", "salesdate", 1000, Usual::Moment),
            c("流水号", "orderno", 1000, Usual::OrderNumber), c("联系人", "sales_connect", 2000),
            c("总金额", "totlemoney", 1000, Usual::Total), c("已收金额", "receivemoney", 1000, Usual::Total),
            c("备注", "description", 3000) };
    case OrderLines:
        return { c("id", "id", 0), c("销售日期", "salesdate", 1000, Usual::Moment), c("菜名", "productname", 2000),
            c("单价", "price", 1000), c("数量", "num", 1000), c("折扣", "zk", 1000), c("小计", "unitprice", 1000) };
    case Feedback:
        return { c("id", "id", 0), c("反馈时间", "service_Begintime", 1000, Usual::Moment),
            c("服务主题", "service_title", 2000), c("服务类型", "service_type", 1000),
            c("结束服务", "service_end", 1000), c("结束时间", "service_endtime", 3000, Usual::Moment),
            c("细节", "description", 3000) };
    case Calls:
        return { c("id", "id", 0), c("来电时间", "DateTime", 2000, Usual::Moment),
            c("来电号码", "CallerID", 1500, Usual::Mobile), c("对方姓名", "UserNO", 800),
            c("来电内容", "Contant", 3000), c("录音文件", "WavFile", 1500, Usual::Recording) };
    default:
        return {};
    }
}

int hiddenColumn(const Operator &op, int tab)
{
    // 5 is the place of WavFile, counted from id at 0, in the Calls column table and in the select
    // of calls(). A column put in before it moves this number.
    return tab == Calls && !op.may(QStringLiteral("b_work")) ? 5 : -1;
}

// The values 0.1, "abc" and 0.2 add 100000 and 200000 and show 0.3. An empty list shows 0, whereas
// a single null, even after other amounts were added, gives the label alone.
QString spendingTooltip(const QVariantList &amounts)
{
    const QString label = QStringLiteral("消费累计:");
    Fixed total = 0;
    for (const QVariant &amount : amounts) {
        if (amount.isNull())
            return label; // an empty amount leaves the total empty
        if (const std::optional<Fixed> v = amountOf(amount))
            total += *v;
    }
    return label + fixedText(total);
}

Result<QString> spendingTooltipFor(const QSqlDatabase &db, int tab, const QString &key)
{
    // Tabs without a total succeed with a null string before the database is touched, so an empty
    // text here is not a failure.
    QString sql;
    if (tab == Orders)
        sql = QStringLiteral("select totlemoney from sales where company_key = ? order by id desc");
    else if (tab == OrderLines)
        sql = QStringLiteral("select unitprice from SalesMX where company_key = ? order by id desc");
    else
        return QString();
    try {
        QSqlQuery q = Db::run(db, sql, { key });
        QVariantList amounts;
        while (q.next())
            amounts.append(q.value(0));
        // next() returns false at the end of the rows and on a read error alike. Without this
        // check a read that broke off would show a partial sum as the total.
        Db::checkRead(q);
        return spendingTooltip(amounts);
    } catch (const DbError &e) {
        return Result<QString>::failure(e.message());
    }
}

QString callCountTooltip(int count)
{
    return QStringLiteral("来电次数:") + QString::number(count);
}
}
