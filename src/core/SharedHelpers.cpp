/*
 * Reads lookup tables and the call log through Db, and converts dates between their stored ISO
 * text, the short date shown and what an operator types. Both database readers turn a DbError into
 * a failure result, so it does not leave them as an exception. Formatting and reading take the
 * pattern as a parameter, and the plain versions pass in the default locale's. Reading tries the
 * fixed stored form first and falls back to patterns only when that fails. Nothing is kept between
 * calls but compiled expressions and a list of time patterns.
 */
#include "SharedHelpers.h"

#include "Database.h"
#include "Seams.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>

namespace
{
// A table name cannot be bound as a parameter, so it is put into the statement's text; only ASCII
// letters, digits and underscores, with no leading digit, get that far.
bool plainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
}

Result<QStringList> ListFromTable(const QString &table)
{
    // Table names come from code, never from the user.
    if (!plainName(table))
        return Result<QStringList>::failure(DbErrorText::describe(DbErrorText::Kind::Other, table));
    const QString column
        = table.compare(QLatin1String("sys_user"), Qt::CaseInsensitive) == 0 ? QStringLiteral("user_name") : table;
    QStringList out;
    try {
        QSqlQuery q = Db::run(Db::main(), QStringLiteral("select %1 from %2 order by rowid").arg(column, table));
        while (q.next())
            out.append(q.value(0).toString());
        // next() returns false at the end and on an error alike, so the list counts as complete
        // only after this check.
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QStringList>::failure(e.message());
    }
    return out;
}

Result<QList<TodayCall>> ReadTodayCalls(const QDate &today)
{
    QList<TodayCall> calls;
    try {
        // DateTime is compared as text: "2026-12-14 16:15:47" sorts after its own prefix
        // "2026-12-14", so the whole day is included. There is no upper bound, and id settles the
        // order of equal moments.
        QSqlQuery q = Db::run(Db::main(),
            QStringLiteral("select DateTime, CallerID, id from Tv_Cidlist where DateTime >= ? "
                           "order by DateTime desc, id desc"),
            { isoDate(today) });
        while (q.next()) {
            TodayCall call;
            call.rowId = q.value(2).toLongLong();
            call.stored = q.value(0).toString();
            call.moment = QDateTime::fromString(call.stored, Qt::ISODate);
            call.number = q.value(1).toString();
            calls.append(call);
        }
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QList<TodayCall>>::failure(e.message());
    }
    return calls;
}

void ReplaceText(QString &text, const QString &find, const QString &replacement)
{
    // An empty text is found at every position, so the loop below would never end.
    if (find.isEmpty())
        return;
    int at = text.indexOf(find, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        text.replace(at, find.size(), replacement);
        // Going on behind the inserted text is what lets "yy" become "yyyy" without finding itself
        // again.
        at = text.indexOf(find, at + replacement.size(), Qt::CaseInsensitive);
    }
}

QString ShortDatePattern()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString FormatShortDateWith(const QString &pattern, const QDate &date, bool fourDigitYear)
{
    QString p = pattern;
    // The longest run is looked for first: testing "y" first would turn "yy" into eight letters.
    // "yy/M/d" becomes "yyyy/M/d".
    if (fourDigitYear && !p.contains(QLatin1String("yyyy"))) {
        if (p.contains(QLatin1String("yyy")))
            ReplaceText(p, QStringLiteral("yyy"), QStringLiteral("yyyy"));
        else if (p.contains(QLatin1String("yy")))
            ReplaceText(p, QStringLiteral("yy"), QStringLiteral("yyyy"));
        else if (p.contains(QLatin1Char('y')))
            ReplaceText(p, QStringLiteral("y"), QStringLiteral("yyyy"));
    }
    // The pattern language of the short date: y, yy, yyyy; M..MMMM; d..dddd; 'quoted'.
    const QLocale locale = QLocale();
    QString out;
    for (int i = 0; i < p.size();) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes; a quote that is never closed runs to the
            // end of the pattern.
            int j = i + 1;
            while (j < p.size() && p.at(j) != QLatin1Char('\''))
                out += p.at(j++);
            i = j + 1;
            continue;
        }
        // n is the length of the run of equal letters and picks the form, so "MMM" is handled once
        // as a whole.
        int n = 1;
        while (i + n < p.size() && p.at(i + n) == c)
            ++n;
        if (c == QLatin1Char('y')) {
            // For 2005, "y" gives 5, "yy" gives 05 and a longer run gives 2005.
            if (n == 1)
                out += QString::number(date.year() % 100);
            else if (n == 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QString::number(date.year());
        } else if (c == QLatin1Char('M')) {
            // n doubles as the smallest width: March is 3 with "M" and 03 with "MM".
            if (n <= 2)
                out += QStringLiteral("%1").arg(date.month(), n, 10, QLatin1Char('0'));
            else
                out += locale.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (c == QLatin1Char('d')) {
            if (n <= 2)
                out += QStringLiteral("%1").arg(date.day(), n, 10, QLatin1Char('0'));
            else
                out += locale.dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

QString FormatShortDate(const QDate &date, bool fourDigitYear)
{
    return FormatShortDateWith(ShortDatePattern(), date, fourDigitYear);
}

QString shownDateText(const QString &stored)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QRegularExpressionMatch m = iso.match(stored);
    if (!m.hasMatch())
        return stored;
    // The expression checks only the shape: 2026-02-30 passes it but is no day, so it is shown as
    // stored.
    const QDate day = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!day.isValid())
        return stored;
    return FormatShortDate(day, true) + m.captured(2);
}

QString isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
QString isoMoment(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace
{
// Digits at [from, from + count) as a number; -1 when one of them is not a digit.
int digitsAt(const QString &t, qsizetype from, qsizetype count)
{
    if (from + count > t.size())
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

}

// Checks fixed positions by hand instead of using a pattern. The length is tested first, which
// keeps at(4) and at(7) in range; only 10 or 19 characters go on, so 2026-1-5 is refused here.
std::optional<std::pair<QDate, QTime>> readStoredDayAndTime(const QString &t)
{
    if ((t.size() != 10 && t.size() != 19) || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    QTime time(0, 0);
    if (t.size() == 19) {
        if (t.at(10) != QLatin1Char(' ') || t.at(13) != QLatin1Char(':') || t.at(16) != QLatin1Char(':'))
            return std::nullopt;
        const int h = digitsAt(t, 11, 2), mi = digitsAt(t, 14, 2), s = digitsAt(t, 17, 2);
        if (h < 0 || mi < 0 || s < 0)
            return std::nullopt;
        // Out-of-range numbers such as hour 25 get this far and are caught by isValid() below.
        time = QTime(h, mi, s);
    }
    const QDate day(y, m, d);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair { day, time };
}

std::optional<QDateTime> readStoredDateTime(const QString &t)
{
    if (const auto parts = readStoredDayAndTime(t))
        return QDateTime(parts->first, parts->second);
    return std::nullopt;
}

std::optional<QDateTime> readUserDateTimeWith(const QString &shortDatePattern, const QString &text)
{
    if (const std::optional<QDateTime> stored = readStoredDateTime(text))
        return stored;
    QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression isoT(QStringLiteral("^(\\d{4}-\\d{1,2}-\\d{1,2})T"));
    t.replace(isoT, QStringLiteral("\\1 "));

    QStringList datePatterns;
    // If the short date has no "yyyy", both its widened form and the pattern itself are tried.
    QString fourDigits = shortDatePattern;
    if (!fourDigits.contains(QLatin1String("yyyy")))
        ReplaceText(fourDigits, QStringLiteral("yy"), QStringLiteral("yyyy"));
    datePatterns << fourDigits << shortDatePattern << QStringLiteral("yyyy-M-d") << QStringLiteral("yyyy/M/d")
                 << QStringLiteral("yyyy.M.d") << QStringLiteral("yyyyMMdd");
    datePatterns.removeAll(QString());
    datePatterns.removeDuplicates();
    static const QStringList timePatterns { QStringLiteral("H:m:s"), QStringLiteral("H:m") };

    // Month names of the short date are read in the program's language and in English.
    const QLocale locales[] = { QLocale(), QLocale::c() };
    // A date form may hold blanks itself ("5 Jan 2026"), so try each split into date and time.
    const QStringList words = t.split(QLatin1Char(' '));
    // The longest date part is tried first. With a short date of "d MMM yyyy", "5 Jan 2026 12:30"
    // fails as four words, then splits into "5 Jan 2026" and "12:30".
    for (qsizetype n = words.size(); n >= 1; --n) {
        const QString datePart = words.mid(0, n).join(QLatin1Char(' '));
        const QString timePart = words.mid(n).join(QLatin1Char(' '));
        QTime time(0, 0);
        if (!timePart.isEmpty()) {
            time = QTime();
            for (const QString &tp : timePatterns) {
                time = QTime::fromString(timePart, tp);
                if (time.isValid())
                    break;
            }
            // A rest that is no time rules out this split, not the whole text; fewer words are
            // tried next as the date.
            if (!time.isValid())
                continue;
        }
        for (const QString &dp : std::as_const(datePatterns)) {
            QDate d;
            for (const QLocale &locale : locales) {
                d = locale.toDate(datePart, dp);
                if (d.isValid())
                    break;
            }
            if (!d.isValid())
                continue;
            // A two-digit year of the user's short date means this century.
            if (!dp.contains(QLatin1String("yyyy")) && d.year() < 2000)
                d = d.addYears(100);
            return QDateTime(d, time);
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> readUserDateTime(const QString &text)
{
    return readUserDateTimeWith(ShortDatePattern(), text);
}
