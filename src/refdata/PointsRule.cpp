/*
 * Loads and stores the two rule columns of the JSQ row with the lowest id. save first needs an
 * OpenedRow that was read, then checks the amount if points are on, then updates. A DbError
 * becomes a failed result.
 */
#include "PointsRule.h"

#include "core/Database.h"
#include "core/NumberText.h"

#include <algorithm>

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
        // Only the exact text "1" reads as on; a null reads as off.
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
    // With points off, the amount is stored unchecked, just as it was passed in.
    QString amount = rule.moneyPerPoint;
    if (rule.on) {
        // Digits alone, as the order save reads the amount; full-width ones as the digits they are.
        const Result<std::optional<qint64>> read = NumberBox::read(amountBox(), amount, NumberBox::Kind::Whole);
        // Too large an amount gets its own message; other unreadable texts fall through to
        // amountMessage below.
        if (!read && read.error() == NumberBox::tooLargeMessage(amountBox()))
            return Status::failure(read.error());
        amount = plainNumberText(amount);
        if (!read || !*read || **read <= 0 || !std::all_of(amount.cbegin(), amount.cend(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            return Status::failure(amountMessage());
    }
    try {
        // Only the two rule columns, so the serial numbers written meanwhile by order saves stay.
        QSqlQuery q = Db::run(db,
            QStringLiteral("update JSQ set isJiFen = ?, JFDW = ? "
                           "where id = (select id from JSQ order by id limit 1)"),
            { rule.on ? QStringLiteral("1") : QStringLiteral("0"), amount });
        // SQLite counts matched rows even when their values stay the same, so zero means JSQ has
        // no row. None is created here.
        if (q.numRowsAffected() < 1)
            return Status::failure(failedMessage());
    } catch (const DbError &e) {
        return Status::failure(failedMessage() + QLatin1Char('\n') + e.message());
    }
    return {};
}
}
