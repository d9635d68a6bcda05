/*
 * Turns the two date notations of import sources into UTC moments, one function for each; input
 * that is no acceptable date gives nullopt.
 */
#include "JetDate.h"

#include <QRegularExpression>
#include <cmath>

namespace JetDate
{

std::optional<QDateTime> fromDayNumber(double days)
{
    // 100-01-01 and 9999-12-31 as day numbers; anything beyond is no Access date.
    constexpr double kFirst = -657434.0;
    constexpr double kLast = 2958465.0;
    if (!std::isfinite(days) || days < kFirst || days >= kLast + 1.0)
        return std::nullopt;
    // trunc() cuts toward zero, so 2.75 splits into day 2 and 0.75: 1900-01-01 plus 64800 seconds,
    // 18:00.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
    // A fraction such as 0.999999 rounds up to 86400 seconds, which is no time of day; it becomes
    // midnight of the next day.
    if (seconds >= 86400) {
        day = day.addDays(1);
        seconds -= 86400;
    }
    // That carry can lead from 9999-12-31 into year 10000, which the range test above cannot see.
    if (day.year() < 100 || day.year() > 9999)
        return std::nullopt;
    return QDateTime(day, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

std::optional<QDateTime> fromYearFirstText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!day.isValid() || day.year() < 100)
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(5)) {
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.hasCaptured(7) ? m.captured(7).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(day, time, Qt::UTC);
}

}
