#pragma once
// Exchanging a customer's available points for a gift: the checks, the deduction and the
// redemption row (chance), written together.

#include "FollowUpOutcome.h"

#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct RedemptionForm {
    QString customerKey; // KH_ID
    QString customerName; // CustName
    QString points; // Chance_No as typed
    QString gift; // chance_title
    QString date; // salesdate box
    QString remarks; // QtContent
    bool isPublic = false; // GK
};

namespace PointsRedemption
{
// The points a typed text asks for: a number rounded halves to even, within 16 bits
// signed; nullopt for no number, and an out-of-range value for one beyond 16 bits.
std::optional<qint64> requestedPoints(const QString &typed);
// Deducts the points and adds the row for the logged-in operator, in one transaction.
FollowUpOutcome redeem(const QSqlDatabase &db, const Operator &op, const RedemptionForm &form);
}
