#include "AnalysisRange.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "orders/OrderPurge.h"

#include <QDateTime>
#include <sqlite3.h>

namespace
{
// Whether a stored value names a moment, as the sales kept per day tell it (their views
// keep a moment under its date, anything else under the text itself): yyyy-MM-dd,
// optionally followed by " " or "T" and HH:mm or HH:mm:ss, each part read by SQLite's
// own date and time functions. The same test, word for word, as schema/salestotals.sql.
QString datedSql(const QString &column)
{
    return QStringLiteral("((length(%1) = 10 and date(%1) is %1) or (length(%1) in (16, 19) and date(substr(%1, 1, "
                          "10)) is substr(%1, 1, 10) and substr(%1, 11, 1) in (' ', 'T') and time(substr(%1, 12)) is "
                          "substr(%1, 12) || case length(%1) when 16 then ':00' else '' end))")
        .arg(column);
}

// A quick yes for the moments the program writes: a real calendar day (years 1 to 9999)
// and a real time of day in one of the forms above, which SQLite reads back unchanged in
// every version. Anything else is left to datedSql(), so the two together say what
// datedSql() says, at a fraction of its cost per order.
bool surelyDated(const unsigned char *t, int n)
{
    if (n != 10 && n != 16 && n != 19)
        return false;
    const auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9'; };
    const auto number = [t](int at, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i)
            v = v * 10 + (t[at + i] - '0');
        return v;
    };
    for (const int i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (!digit(i))
            return false;
    if (t[4] != '-' || t[7] != '-')
        return false;
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    if (n == 10)
        return true;
    if ((t[10] != ' ' && t[10] != 'T') || !digit(11) || !digit(12) || t[13] != ':' || !digit(14) || !digit(15))
        return false;
    if (number(11, 2) > 23 || number(14, 2) > 59)
        return false;
    if (n == 16)
        return true;
    return t[16] == ':' && digit(17) && digit(18) && number(17, 2) <= 59;
}

void surelyDatedFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const bool dated = sqlite3_value_type(argv[0]) == SQLITE_TEXT
        && surelyDated(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(context, dated ? 1 : 0);
}

QString datedCondition(const QString &column)
{
    return QStringLiteral("(analysis_surely_dated(%1) or %2)").arg(column, datedSql(column));
}
}

Result<AnalysisRange> AnalysisRange::read(const QString &startText, const QString &endText)
{
    AnalysisRange range;
    if (!startText.trimmed().isEmpty()) {
        range.from = OrderPurge::parseDay(startText);
        if (!range.from)
            return Result<AnalysisRange>::failure(badStartMessage());
    }
    if (!endText.trimmed().isEmpty()) {
        range.to = OrderPurge::parseDay(endText);
        if (!range.to)
            return Result<AnalysisRange>::failure(badEndMessage());
    }
    return range;
}

QString AnalysisRange::condition(const QString &column, QVariantList &values) const
{
    QStringList terms;
    if (from) {
        terms << column + QStringLiteral(" >= ?");
        values << isoDate(*from);
    }
    if (to) {
        // The whole last day, and midnight at its end, count.
        terms << column + QStringLiteral(" <= ?");
        values << isoMoment(QDateTime(to->addDays(1), QTime(0, 0)));
    }
    if (!terms.isEmpty())
        terms << datedCondition(column);
    return terms.join(QStringLiteral(" and "));
}

void AnalysisRange::prepare(const QSqlDatabase &db)
{
    // A connection that cannot be used fails in its statement, with its reason.
    if (sqlite3 *h = Db::handleOf(db))
        sqlite3_create_function_v2(h, "analysis_surely_dated", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            surelyDatedFunction, nullptr, nullptr, nullptr);
}

QString AnalysisRange::shown() const
{
    if (from && to)
        return FormatShortDate(*from) + QStringLiteral(" 至 ") + FormatShortDate(*to);
    if (from)
        return FormatShortDate(*from) + QStringLiteral(" 起");
    if (to)
        return FormatShortDate(*to) + QStringLiteral(" 及以前");
    return {};
}

QString AnalysisRange::noSalesText() const
{
    const QString range = shown();
    if (range.isEmpty())
        return QStringLiteral("没有销售记录");
    return QStringLiteral("所选时间范围（%1）内没有销售记录").arg(range);
}

QString AnalysisRange::dayCondition(QVariantList &values) const
{
    QStringList terms;
    if (from) {
        terms << QStringLiteral("day >= ?");
        values << isoDate(*from);
    }
    if (to) {
        // The moments of the next day up to its midnight are told by endCondition().
        terms << QStringLiteral("day < ?");
        values << isoDate(to->addDays(1));
    }
    // A kept day is a date exactly when its rows hold moments.
    if (!terms.isEmpty())
        terms << datedCondition(QStringLiteral("day"));
    return terms.join(QStringLiteral(" and "));
}

QString AnalysisRange::endCondition(const QString &column, QVariantList &values) const
{
    if (!to)
        return {};
    // One lower bound, the later of the range's start and the closing day: given both, the
    // planner may walk the index from the start and read the whole range to find one day.
    const QDate closing = to->addDays(1);
    values << isoDate(from && *from > closing ? *from : closing) << isoMoment(QDateTime(closing, QTime(0, 0)));
    return column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ? and ") + datedCondition(column);
}

namespace
{
// Reads `count` digits at `at`; -1 when any is not a digit. A hand-written reader: the
// trend analysis reads every order's moment, and format-driven parsing costs far more.
int digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
}

QDateTime storedMoment(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    const QStringView t(text);
    // yyyy-MM-dd, optionally followed by " HH:mm" or " HH:mm:ss" (or "T" in between).
    if (t.size() != 10 && t.size() != 16 && t.size() != 19)
        return {};
    if (t[4] != u'-' || t[7] != u'-')
        return {};
    const QDate day(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    if (!day.isValid())
        return {};
    QTime time(0, 0);
    if (t.size() > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || (t.size() == 19 && t[16] != u':'))
            return {};
        time = QTime(digits(t, 11, 2), digits(t, 14, 2), t.size() == 19 ? digits(t, 17, 2) : 0);
        if (!time.isValid())
            return {};
    }
    // A plain clock reading (UTC), so no local daylight-saving gap can lose a moment.
    return QDateTime(day, time, Qt::UTC);
}
