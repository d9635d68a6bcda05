#include "OrderPurge.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/SharedHelpers.h"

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
    if (const auto moment = readUserDateTime(text))
        return moment->date();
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
