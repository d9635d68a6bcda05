#pragma once
// The main window's list of orders waiting for dispatch (ckflag "0") created since its
// since-date, in the operator's record scope: what it shows after a new order is saved.

#include "core/ListQuery.h"
#include "core/Rights.h"

#include <QDate>

namespace PendingOrders
{
// The order list's columns, newest creation day first, then by the customer's address
// descending. The date and the operator's name are bound.
ListQuery query(const Operator &op, const QDate &since);
}
