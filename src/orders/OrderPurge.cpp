#include "OrderPurge.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/SharedHelpers.h"

#include <QLocale>
#include <QSqlQuery>

QDate OrderPurge::defaultDay(const QDate &today)
{
    return today.addYears(-1);
}

QString OrderPurge::dayText(const QDate &day)
{
    return FormatShortDate(day, true);
}

std::optional<QDate> OrderPurge::parseDay(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The shown form first: the short-date pattern with its year widened to four digits.
    QString pattern = ShortDatePattern();
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QDate d = QLocale().toDate(t, pattern);
    if (d.isValid())
        return d;
    for (const char *p : { "yyyy-M-d", "yyyy/M/d", "yyyy.M.d" }) {
        d = QDate::fromString(t, QLatin1String(p));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

Result<OrderPurge::Outcome> OrderPurge::run(const QSqlDatabase &db, const Operator &op, const QDate &day)
{
    if (!op.may(QStringLiteral("per")))
        return Result<Outcome>::failure(noRightMessage());
    if (!day.isValid())
        return Result<Outcome>::failure(badDateMessage());
    // Midnight at the start of the day: an order stamped then goes, one stamped later stays.
    const QString cutOff = isoMoment(QDateTime(day, QTime(0, 0)));
    Outcome out;
    try {
        Db::Transaction tx(db);
        // Headers and lines each by their own date; a row without a date is kept.
        out.orders
            = Db::run(db, QStringLiteral("delete from sales where salesdate <> '' and salesdate <= ?"), { cutOff })
                  .numRowsAffected();
        out.lines
            = Db::run(db, QStringLiteral("delete from SalesMX where salesdate <> '' and salesdate <= ?"), { cutOff })
                  .numRowsAffected();
        tx.commit();
    } catch (const DbError &) {
        return Result<Outcome>::failure(failedMessage());
    }
    return out;
}
