/*
 * Turns an order into the plain text of its ticket and reads the two database rows that text
 * depends on. The loaders give the customer and the shop settings as stored strings, and compose
 * joins them with the order's lines in the layout of the chosen form. Columns are lined up with
 * spaces, so the padding and the address wrap rest on charWidth, which counts one or two columns
 * for each character. Numbers stay text until they are needed: compose parses the total, while
 * copies and fontSize parse their own setting. Unreadable numbers leave something out or fall back
 * to a default instead of failing.
 */
#include "TicketComposer.h"

#include "Money.h"
#include "core/Database.h"
#include "core/NumberText.h"
#include "core/SettingsRow.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerRecords.h"

#include <QDateTime>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>
#include <limits>

namespace
{

// Characters above U+007F that code page 936 (GBK) writes in two bytes, as closed ranges.
// Everything else, also what the code page cannot write at all, takes one column.
struct Range {
    char16_t first;
    char16_t last;
};
// Keep the rows sorted by first and free of overlaps, because charWidth searches them by halving.
// A row put in the wrong place can make other characters come out with the wrong width.
constexpr Range kDoubleByte[] = {
    { 0x00A4, 0x00A4 },
    { 0x00A7, 0x00A8 },
    { 0x00B0, 0x00B1 },
    { 0x00B7, 0x00B7 },
    { 0x00D7, 0x00D7 },
    { 0x00E0, 0x00E1 },
    { 0x00E8, 0x00EA },
    { 0x00EC, 0x00ED },
    { 0x00F2, 0x00F3 },
    { 0x00F7, 0x00F7 },
    { 0x00F9, 0x00FA },
    { 0x00FC, 0x00FC },
    { 0x0101, 0x0101 },
    { 0x0113, 0x0113 },
    { 0x011B, 0x011B },
    { 0x012B, 0x012B },
    { 0x0144, 0x0144 },
    { 0x0148, 0x0148 },
    { 0x014D, 0x014D },
    { 0x016B, 0x016B },
    { 0x01CE, 0x01CE },
    { 0x01D0, 0x01D0 },
    { 0x01D2, 0x01D2 },
    { 0x01D4, 0x01D4 },
    { 0x01D6, 0x01D6 },
    { 0x01D8, 0x01D8 },
    { 0x01DA, 0x01DA },
    { 0x01DC, 0x01DC },
    { 0x0251, 0x0251 },
    { 0x0261, 0x0261 },
    { 0x02C7, 0x02C7 },
    { 0x02C9, 0x02CB },
    { 0x02D9, 0x02D9 },
    { 0x0391, 0x03A1 },
    { 0x03A3, 0x03A9 },
    { 0x03B1, 0x03C1 },
    { 0x03C3, 0x03C9 },
    { 0x0401, 0x0401 },
    { 0x0410, 0x044F },
    { 0x0451, 0x0451 },
    { 0x2010, 0x2010 },
    { 0x2013, 0x2016 },
    { 0x2018, 0x2019 },
    { 0x201C, 0x201D },
    { 0x2025, 0x2026 },
    { 0x2030, 0x2030 },
    { 0x2032, 0x2033 },
    { 0x2035, 0x2035 },
    { 0x203B, 0x203B },
    { 0x2103, 0x2103 },
    { 0x2105, 0x2105 },
    { 0x2109, 0x2109 },
    { 0x2116, 0x2116 },
    { 0x2121, 0x2121 },
    { 0x2160, 0x216B },
    { 0x2170, 0x2179 },
    { 0x2190, 0x2193 },
    { 0x2196, 0x2199 },
    { 0x2208, 0x2208 },
    { 0x220F, 0x220F },
    { 0x2211, 0x2211 },
    { 0x2215, 0x2215 },
    { 0x221A, 0x221A },
    { 0x221D, 0x2220 },
    { 0x2223, 0x2223 },
    { 0x2225, 0x2225 },
    { 0x2227, 0x222B },
    { 0x222E, 0x222E },
    { 0x2234, 0x2237 },
    { 0x223D, 0x223D },
    { 0x2248, 0x2248 },
    { 0x224C, 0x224C },
    { 0x2252, 0x2252 },
    { 0x2260, 0x2261 },
    { 0x2264, 0x2267 },
    { 0x226E, 0x226F },
    { 0x2295, 0x2295 },
    { 0x2299, 0x2299 },
    { 0x22A5, 0x22A5 },
    { 0x22BF, 0x22BF },
    { 0x2312, 0x2312 },
    { 0x2460, 0x2469 },
    { 0x2474, 0x249B },
    { 0x2500, 0x254B },
    { 0x2550, 0x2573 },
    { 0x2581, 0x258F },
    { 0x2593, 0x2595 },
    { 0x25A0, 0x25A1 },
    { 0x25B2, 0x25B3 },
    { 0x25BC, 0x25BD },
    { 0x25C6, 0x25C7 },
    { 0x25CB, 0x25CB },
    { 0x25CE, 0x25CF },
    { 0x25E2, 0x25E5 },
    { 0x2605, 0x2606 },
    { 0x2609, 0x2609 },
    { 0x2640, 0x2640 },
    { 0x2642, 0x2642 },
    { 0x3000, 0x3003 },
    { 0x3005, 0x3017 },
    { 0x301D, 0x301E },
    { 0x3021, 0x3029 },
    { 0x3041, 0x3093 },
    { 0x309B, 0x309E },
    { 0x30A1, 0x30F6 },
    { 0x30FC, 0x30FE },
    { 0x3105, 0x3129 },
    { 0x3220, 0x3229 },
    { 0x3231, 0x3231 },
    { 0x32A3, 0x32A3 },
    { 0x338E, 0x338F },
    { 0x339C, 0x339E },
    { 0x33A1, 0x33A1 },
    { 0x33C4, 0x33C4 },
    { 0x33CE, 0x33CE },
    { 0x33D1, 0x33D2 },
    { 0x33D5, 0x33D5 },
    { 0x4E00, 0x9FA5 },
    { 0xE000, 0xE765 },
    { 0xF92C, 0xF92C },
    { 0xF979, 0xF979 },
    { 0xF995, 0xF995 },
    { 0xF9E7, 0xF9E7 },
    { 0xF9F1, 0xF9F1 },
    { 0xFA0C, 0xFA0F },
    { 0xFA11, 0xFA11 },
    { 0xFA13, 0xFA14 },
    { 0xFA18, 0xFA18 },
    { 0xFA1F, 0xFA21 },
    { 0xFA23, 0xFA24 },
    { 0xFA27, 0xFA29 },
    { 0xFE30, 0xFE31 },
    { 0xFE33, 0xFE44 },
    { 0xFE49, 0xFE52 },
    { 0xFE54, 0xFE57 },
    { 0xFE59, 0xFE66 },
    { 0xFE68, 0xFE6B },
    { 0xFF01, 0xFF5E },
    { 0xFFE0, 0xFFE5 },
};

const QLatin1Char kLf('\n');

QString spaces(int count)
{
    // The count may be negative: itemLine asks for 23 minus the name's width, so a name of 26
    // columns gives -3, no padding, and a quantity that follows at once.
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

QString text(const QSqlRecord &row, int column)
{
    // A NULL column becomes an empty string.
    return row.value(column).toString();
}

// Multi-line boxes may hand over Windows line ends; the ticket has line feeds only.
QString lineFeedsOnly(QString t)
{
    // The pairs have to go first. Replacing single carriage returns first would turn each Windows
    // line end into two line feeds.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), kLf);
    return t;
}

} // namespace

Result<std::optional<TicketCustomer>> TicketCustomer::load(const QSqlDatabase &db, const QString &companyKey)
{
    using R = Result<std::optional<TicketCustomer>>;
    // The reader prepares its own statement, which on a file not opened fails without the reason.
    if (const QString why = Db::openFailure(db); !why.isEmpty())
        return R::failure(why);
    try {
        // The order of these names fixes the column indexes 0 to 3 used below, which in turn
        // follow the field order of TicketCustomer.
        const std::optional<QSqlRecord> row = CustomerRecords::byKey(db, companyKey,
            { QStringLiteral("company_name"), QStringLiteral("company_tel"), QStringLiteral("company_mobil"),
                QStringLiteral("company_address") });
        if (!row)
            return std::optional<TicketCustomer>();
        return std::optional<TicketCustomer>(
            TicketCustomer { text(*row, 0), text(*row, 1), text(*row, 2), text(*row, 3) });
    } catch (const DbError &e) {
        return R::failure(e.message());
    }
}

QString TicketCustomer::ticketNotPrintedMessage(const QString &reason)
{
    return QStringLiteral("订单已保存，但客户资料没有读出，单据没有打印。请稍后打开这张订单重新打印。\n") + reason;
}

QString TicketCustomer::ticketNotCopiedMessage(const QString &reason)
{
    return QStringLiteral("订单已保存，但客户资料没有读出，单据没有复制到剪贴板，剪贴板已清空。\n") + reason;
}

Result<TicketSettings> TicketSettings::load(const QSqlDatabase &db)
{
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(db);
    // There are two levels to test: the Result tells whether the row could be read, the optional
    // inside it whether there is one. A missing row is a success with empty settings, which gives
    // a ticket without footer lines and one copy.
    if (!row)
        return Result<TicketSettings>::failure(row.error());
    if (!*row)
        return TicketSettings {};
    const SettingsRow::Values &v = **row;
    // The values are matched by position, so this list must follow the order in which
    // TicketSettings declares its fields.
    return TicketSettings { v.kh_name, v.kh_add, v.kh_tel, v.des1, v.des2, v.Prtfontsize, v.Serno };
}

QString TicketSettings::ticketNotPrintedMessage(const QString &reason)
{
    return QStringLiteral("订单已保存，单据没有打印：打印设置没有读出。请稍后打开这张订单重新打印。\n") + reason;
}

QString TicketSettings::ticketNotCopiedMessage(const QString &reason)
{
    return QStringLiteral("订单已保存，单据没有复制到剪贴板，剪贴板已清空：打印设置没有读出。\n") + reason;
}

std::optional<double> TicketSettings::fontSize() const
{
    const std::optional<double> size = ReadNumber(Prtfontsize);
    // Written as "not greater than zero" so that a NaN is turned away too; a test for "zero or
    // less" would let it through.
    if (!size || !(*size > 0))
        return std::nullopt;
    return size;
}

int TicketSettings::copies() const
{
    const std::optional<Money> n = Money::parse(Serno);
    if (!n)
        return 1;
    // Zero and negative numbers are settled before the division, and fractions below one come to 0
    // by it: "2.9" prints 2 copies, "0.5" none, "-1" none, and "abc" has already returned 1.
    if (n->units() <= 0)
        return 0;
    const qint64 whole = n->units() / Money::kScale;
    // The limit is applied while the value is still 64 bits wide, since a larger one would not
    // survive the cast to int.
    return int(std::min<qint64>(whole, std::numeric_limits<int>::max()));
}

int TicketComposer::charWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 1;
    const auto *end = std::end(kDoubleByte);
    // Finds the first range that starts after the character, so only the range before it can hold
    // it. For 0x00A5 the search stops at 0x00A7; one step back is 0x00A4 to 0x00A4, which ends too
    // early, so the width is 1. For 0x4E2D the step back gives 0x4E00 to 0x9FA5 and the width is
    // 2.
    const auto *it = std::upper_bound(
        std::begin(kDoubleByte), end, u, [](char16_t value, const Range &r) { return value < r.first; });
    // Characters from 0x0080 to 0x00A3 come before the first range, and stepping back from there
    // would leave the table.
    if (it == std::begin(kDoubleByte))
        return 1;
    --it;
    return u <= it->last ? 2 : 1;
}

int TicketComposer::displayWidth(const QString &text)
{
    int width = 0;
    // The loop goes by UTF-16 units. A character stored as a surrogate pair counts one column for
    // each half, two in all.
    for (const QChar c : text)
        width += charWidth(c);
    return width;
}

QString TicketComposer::trimSpaces(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // For a text of spaces only, this loop runs to the end and the next one does nothing, so the
    // result is empty. Tabs and full-width spaces are kept.
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

int TicketComposer::CheckStringLength(QString &txt)
{
    txt = trimSpaces(txt);
    return displayWidth(txt);
}

QString TicketComposer::changLine(const QString &txt)
{
    QString t = trimSpaces(txt);
    if (displayWidth(t) <= 22)
        return t;
    // The limit is in columns but the cut is in characters: 11 Chinese characters fill exactly 22
    // columns. The rest is not wrapped again, so 30 different Chinese characters give lines of 11
    // and 19.
    const QString head = t.left(11);
    return t.replace(head, head + kLf);
}

QString TicketComposer::itemLine(const OrderLine &line)
{
    QString name = line.name;
    const QString request = trimSpaces(line.request);
    if (!request.isEmpty())
        name += QLatin1Char('(') + request + QLatin1Char(')');
    // The width is taken from a copy because CheckStringLength trims its argument, and the printed
    // name keeps its spaces.
    QString measured = name;
    const int width = CheckStringLength(measured);
    // "红烧肉" with the request "少辣" is 6 + 6 = 12 columns wide, so 11 spaces follow; a quantity "2"
    // then gets 4 spaces before the price. A quantity of five or more characters runs straight
    // into the price.
    return name + spaces(23 - width) + line.quantity + spaces(5 - int(line.quantity.size())) + line.price + kLf;
}

QString TicketComposer::printTime(const QDateTime &moment)
{
    // The hour has no leading zero, as in 9:05:03.
    return FormatShortDate(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
}

// The parts are added strictly from top to bottom: heading, item table, total, print time, remark
// and footer. The dine-in form has its print time in the heading, the other three after the total.
QString TicketComposer::compose(TicketForm form, const TicketOrder &order, const TicketSettings &settings)
{
    const bool dineIn = form == TicketForm::DineIn;
    QString t(kLf);

    if (dineIn) {
        t += QStringLiteral("餐台号:") + order.tableNumber + kLf;
        t += QStringLiteral("订单号:") + order.orderNumber + kLf;
        t += QStringLiteral("打印时间:") + order.printTime + kLf;
        t += kLf;
        t += kLf;
    } else {
        t += QStringLiteral("配送员:") + order.deliveryPerson + kLf;
        t += QStringLiteral("订单号:") + order.orderNumber + kLf;
        if (order.customer) {
            const TicketCustomer &c = *order.customer;
            t += QStringLiteral("客户名称:") + c.name + kLf;
            // The forms differ in the order of the two numbers and in the gap between them, so the
            // branches cannot be merged without changing a ticket.
            if (form == TicketForm::Delivery)
                t += QStringLiteral("客户电话:") + c.tel + QStringLiteral("  ") + c.mobil + kLf;
            else if (form == TicketForm::Edit)
                t += QStringLiteral("客户电话:") + c.mobil + QLatin1Char(' ') + c.tel + kLf;
            else
                t += QStringLiteral("客户电话:") + c.tel + QLatin1Char(' ') + c.mobil + kLf;
        }
        const QString address = form == TicketForm::Delivery ? order.deliveryAddress
                                                             : (order.customer ? order.customer->address : QString());
        // The label takes 9 columns that changLine does not count, so a first line of 11 Chinese
        // characters is 31 columns wide.
        t += QStringLiteral("送餐地址:") + changLine(address) + kLf;
        t += kLf;
    }

    const QString rule(form == TicketForm::Edit || form == TicketForm::Dispatch ? 32 : 30, QLatin1Char('-'));
    t += QStringLiteral("  商品   ") + spaces(12) + QStringLiteral("数量 单价") + kLf;
    t += rule + kLf;
    for (const OrderLine &line : order.lines) {
        // Only the dispatch form prints grid rows that have no dish name.
        if (line.name.isEmpty() && form != TicketForm::Dispatch)
            continue;
        t += itemLine(line);
    }
    t += rule + kLf;

    // A total (or, for dine-in, a received amount) that is no number leaves its line out.
    std::optional<Money> total = Money::parse(order.total);
    if (total) {
        // Rounding comes before the subtraction so that the printed figures agree: a total of
        // 45.26 becomes 45.3, and 50 received gives 4.7 change, not 4.74.
        total = total->roundedTo(1);
        if (dineIn) {
            const std::optional<Money> received = Money::parse(order.received);
            const std::optional<Money> change = received ? received->minus(*total) : std::nullopt;
            if (change)
                t += QStringLiteral("总计:") + total->toText() + QStringLiteral("元   收款:") + order.received
                    + QStringLiteral("  找零:") + change->toText() + kLf;
        } else if (form == TicketForm::Dispatch) {
            t += QStringLiteral("总计:") + total->toText() + QStringLiteral("元    收款:    ") + kLf;
        } else {
            t += QStringLiteral("总计:") + total->toText() + QStringLiteral("元     收款:    ") + kLf;
        }
    }
    if (!dineIn)
        t += QStringLiteral("打印时间:") + order.printTime + kLf;

    // Trimming serves only the test: a remark of spaces alone prints no label, while any other
    // keeps its spaces.
    if (!trimSpaces(order.remark).isEmpty())
        t += QStringLiteral("注:") + lineFeedsOnly(order.remark) + kLf;
    if (!trimSpaces(settings.des1).isEmpty())
        t += settings.des1 + kLf;
    if (!trimSpaces(settings.des2).isEmpty())
        t += settings.des2 + kLf;
    return t;
}
