/*
 * Narrows the base sales list for an operator to undispatched orders created on or after a given
 * day.
 */
#include "PendingOrders.h"

#include "core/RecordLists.h"
#include "core/SharedHelpers.h"

namespace PendingOrders
{

ListQuery query(const Operator &op, const QDate &since)
{
    ListQuery q = RecordLists::base(ListKind::Sales, op);
    q.where(QStringLiteral("b.ckflag = '0'"));
    // ISO dates sort as text in date order, so this comparison works on the stored strings.
    q.where(QStringLiteral("b.Createtime >= ?"), { isoDate(since) });
    return q.orderBy(QStringLiteral("b.Createtime desc, a.company_address desc"));
}

}
