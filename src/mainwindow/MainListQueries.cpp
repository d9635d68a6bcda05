/*
 * Builds the query behind each list of the main window and runs none of them. Customer lists come
 * from CustomerList, and the plain record lists from RecordLists::list(). Lists with conditions of
 * their own start from RecordLists::base(), which is given the operator, and add their conditions
 * and order to it. afterDelete() picks among these by record kind.
 */
#include "MainListQueries.h"

#include "core/RecordLists.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerList.h"

namespace MainListQueries
{

ListQuery toolbarCustomers(const Operator &op)
{
    return CustomerList::query(op, CustomerListForm::WithoutDineIn);
}

ListQuery scopedCustomers(const Operator &op)
{
    return CustomerList::query(op, CustomerListForm::All);
}

ListQuery category(const Operator &op, const QString &categoryText)
{
    // The category text is bound rather than joined into the statement, so a quote mark in it
    // cannot break the SQL.
    return RecordLists::base(ListKind::Cust, op)
        .where(QStringLiteral("company_client_type = ?"), { categoryText })
        .orderBy(QStringLiteral("id desc"));
}

ListQuery interactions(const Operator &op)
{
    return RecordLists::list(ListKind::Action, op);
}

ListQuery services(const Operator &op)
{
    return RecordLists::list(ListKind::Service, op);
}

ListQuery redemptions(const Operator &op)
{
    return RecordLists::list(ListKind::Chance, op);
}

ListQuery allOrders(const Operator &op)
{
    return RecordLists::list(ListKind::Sales, op);
}

ListQuery undelivered(const Operator &op, const QDate &since)
{
    // Both conditions narrow the operator's base query, and the ISO form of the date puts year
    // before month before day.
    return RecordLists::base(ListKind::Sales, op)
        .where(QStringLiteral("b.ckflag = '0'"))
        .where(QStringLiteral("b.Createtime >= ?"), { isoDate(since) })
        .orderBy(QStringLiteral("a.company_address desc"));
}

ListQuery delivered(const Operator &op, const QDate &since)
{
    return RecordLists::base(ListKind::Sales, op)
        .where(QStringLiteral("b.ckflag = '1'"))
        .where(QStringLiteral("b.Createtime >= ?"), { isoDate(since) })
        .orderBy(QStringLiteral("b.id desc"));
}

ListQuery ordersSince(const Operator &op, const QDate &since)
{
    // Only OwnAndPublic is narrowed, to Own; another scope passes through unchanged. The scope is
    // handed to base() explicitly, unlike in the neighbouring lists.
    const RecordScope scope = op.scope() == RecordScope::OwnAndPublic ? RecordScope::Own : op.scope();
    return RecordLists::base(ListKind::Sales, op, scope)
        .where(QStringLiteral("b.Createtime >= ?"), { isoDate(since) })
        .orderBy(QStringLiteral("b.Createtime desc, a.company_address desc"));
}

ListQuery undeliveredAnyDate(const Operator &op)
{
    return RecordLists::base(ListKind::Sales, op)
        .where(QStringLiteral("b.ckflag = '0'"))
        .orderBy(QStringLiteral("a.company_address desc"));
}

ListQuery afterDelete(const QString &kind, const Operator &op)
{
    if (kind == ListKind::Cust)
        return scopedCustomers(op);
    // Deleting an order leads to the undispatched orders of every date, not to the full order
    // list.
    if (kind == ListKind::Sales)
        return undeliveredAnyDate(op);
    if (kind == ListKind::Action || kind == ListKind::Chance || kind == ListKind::Service)
        return RecordLists::list(kind, op);
    ListQuery none;
    // A kind that matches none of the tests gives a query marked as not allowed, so the caller has
    // to check that flag before using it.
    none.allowed = false;
    return none;
}

}
