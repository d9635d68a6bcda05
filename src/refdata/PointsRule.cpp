#include "PointsRule.h"

#include "core/Database.h"

#include <QRegularExpression>

namespace PointsRule
{

PointsRuleValues load(const QSqlDatabase &db)
{
    PointsRuleValues rule;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select isJiFen, JFDW from JSQ order by id limit 1"));
        if (!q.next())
            return rule;
        rule.on = q.value(0).toString() == QLatin1String("1");
        if (!q.value(1).isNull())
            rule.moneyPerPoint = q.value(1).toString();
    } catch (const DbError &e) {
        // Unreadable: the window opens with the defaults.
        qWarning("points rule not read: %s", qPrintable(e.message()));
        rule = PointsRuleValues();
    }
    return rule;
}

Status save(const QSqlDatabase &db, const PointsRuleValues &rule)
{
    if (rule.on) {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
        if (!digits.match(rule.moneyPerPoint).hasMatch() || rule.moneyPerPoint.toLongLong() <= 0)
            return Status::failure(amountMessage());
    }
    try {
        // Only the two rule columns, so the serial numbers written meanwhile by order saves stay.
        QSqlQuery q = Db::run(db,
            QStringLiteral("update JSQ set isJiFen = ?, JFDW = ? "
                           "where id = (select id from JSQ order by id limit 1)"),
            { rule.on ? QStringLiteral("1") : QStringLiteral("0"), rule.moneyPerPoint });
        if (q.numRowsAffected() < 1)
            return Status::failure(failedMessage());
    } catch (const DbError &) {
        return Status::failure(failedMessage());
    }
    return {};
}
}
