#pragma once
// The main window's list of orders waiting for dispatch (ckflag "0") created since its
// since-date, in the operator's record scope. Both new-order saves show it after saving.

#include <QDate>
#include <QString>
#include <QVariantList>

struct PendingOrdersQuery {
    bool allowed = false; // false when the operator has no record scope
    QString sql;
    QVariantList values;
};

namespace PendingOrders
{
// The list query: the order list's columns, newest creation day first, then by the
// customer's address descending. The date and the operator's name are bound.
PendingOrdersQuery query(const QDate &since);

// Sets the list kind "SalesList", shows the query through the main window's SalesList
// and redraws it. Nothing happens without a main window or a record scope.
void RefreshPendingOrders();
}
