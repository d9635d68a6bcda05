#pragma once
// The points rule in the one JSQ row: whether delivery orders earn points (isJiFen) and
// the money amount that earns one point (JFDW). The order counter columns of that row
// belong to the order save and are never touched here.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct PointsRuleValues {
    bool on = true; // a missing row reads as on
    QString moneyPerPoint = QStringLiteral("10"); // a missing row or a null value reads as "10"
};

namespace PointsRule
{
// The stored rule, with the defaults where a value is null; nothing when there is no row;
// the database's message when it cannot be read.
Result<std::optional<PointsRuleValues>> load(const QSqlDatabase &db);
// Stores the rule into the first row. With points on, the amount must be a whole number
// above zero in digits (full-width ones stored as the ASCII digits they are): any other
// text would make every later order silently earn nothing. Refused
// for a rule the window could not read: it shows the defaults, not the stored rule.
Status save(const QSqlDatabase &db, const OpenedRow &row, const PointsRuleValues &rule);

inline QString savedMessage()
{
    return QStringLiteral("设置成功");
}
inline QString amountBox()
{
    return QStringLiteral("积分金额");
}
inline QString amountMessage()
{
    return QStringLiteral("积分金额必须是大于0的整数");
}
inline QString failedMessage()
{
    return QStringLiteral("设置失败，积分规则未保存");
}
}
