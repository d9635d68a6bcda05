#include "PointsRule.h"

#include "core/Database.h"

#include <QRegularExpression>

namespace PointsRule
{

Result<std::optional<PointsRuleValues>> load(const QSqlDatabase &db)
{
    using Read = Result<std::optional<PointsRuleValues>>;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select isJiFen, JFDW from JSQ order by id limit 1"));
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        PointsRuleValues rule;
        rule.on = q.value(0).toString() == QLatin1String("1");
        if (!q.value(1).isNull())
            rule.moneyPerPoint = q.value(1).toString();
        return Read(rule);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

Status save(const QSqlDatabase &db, const OpenedRow &row, const PointsRuleValues &rule)
{
    if (!row.wasRead())
        return Status::failure(row.refusal());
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
