/*
 * Picks the discount percent by comparing the present time with each stored period. Rows with an
 * unreadable time are skipped, and a database error becomes a failed Result.
 */
#include "PeriodDiscount.h"

#include "core/Database.h"

#include <QDateTime>

namespace PeriodDiscount
{

QTime readTime(const QString &text)
{
    // "2026-12-14 11:00:00" is cut after its last space to "11:00:00"; the dash test keeps other
    // text with a space whole.
    QString t = text.trimmed();
    // A moment: its time of day.
    if (const int space = t.lastIndexOf(QLatin1Char(' ')); space > 0 && t.left(space).contains(QLatin1Char('-')))
        t = t.mid(space + 1);
    for (const char *format : { "H:m", "H:m:s", "H:m:s.z" }) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

Result<QString> CurrentPeriodDiscount(const QSqlDatabase &db, const QTime &now)
{
    const QString nowText = now.toString(QStringLiteral("HH:mm"));
    QString result;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select fromtime, totime, ZK from programstate order by id"));
        while (q.next()) {
            const QTime from = readTime(q.value(0).toString());
            const QTime to = readTime(q.value(1).toString());
            if (!from.isValid() || !to.isValid())
                continue;
            // Zero-padded "HH:mm" texts compare like times. Seconds are dropped, so 14:00:59 still
            // falls within 11:00 to 14:00.
            if (from.toString(QStringLiteral("HH:mm")) <= nowText && to.toString(QStringLiteral("HH:mm")) >= nowText)
                result = q.value(2).toString();
        }
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QString>::failure(e.message());
    }
    // A later matching row with an empty percent replaces an earlier "90", and the result is then
    // "100".
    return result.isEmpty() ? noDiscount() : result;
}

}
