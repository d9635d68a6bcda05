#pragma once
// The lists that the main window's commands, tree leaves and delete show in its grid,
// each within the operator's record scope. The operator's name and the since-date are
// bound; the date is compared as an ISO day.

#include "core/ListQuery.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace MainListQueries
{
// The toolbar's customer list (and start-up's): without the dine-in customer, newest first.
ListQuery toolbarCustomers(const Operator &op);
// Every customer of the scope, the dine-in customer included, newest first.
ListQuery scopedCustomers(const Operator &op);
// The customers of one category (the tree's category leaves), bound; newest first.
ListQuery category(const Operator &op, const QString &categoryText);
ListQuery interactions(const Operator &op);
ListQuery services(const Operator &op);
ListQuery redemptions(const Operator &op);
// Every order of the scope, newest first.
ListQuery allOrders(const Operator &op);
// Orders not dispatched, created on or after `since`; by the customer's address descending.
ListQuery undelivered(const Operator &op, const QDate &since);
// Dispatched orders created on or after `since`, newest first.
ListQuery delivered(const Operator &op, const QDate &since);
// Every order created on or after `since`, newest creation day first, then by address
// descending. Only the operator's own orders, also for the scope of own and public rows.
ListQuery ordersSince(const Operator &op, const QDate &since);
// Orders not dispatched, of every date, by the customer's address descending.
ListQuery undeliveredAnyDate(const Operator &op);
// What the grid shows after a record of this kind is deleted; not allowed for an
// unknown kind.
ListQuery afterDelete(const QString &kind, const Operator &op);
}
