#pragma once
// The customer list with which the customer windows refill the main window's grid
// after a save: form A leaves out the reserved dine-in customer, form B lists it.

#include <QString>
#include <QVariantList>

enum class CustomerListForm { WithoutDineIn, All };

struct CustomerListQuery {
    bool allowed = false; // false: the operator has no record scope, no list is formed
    QString sql;
    QVariantList values;
};

namespace CustomerList
{
// The 16 columns of the main window's customer grid, newest first, in the operator's
// record scope.
CustomerListQuery query(CustomerListForm form);
// Hands the query to the main window's DataGridFresh and redraws it, when the main
// window is there and the operator has a record scope. Leaves SelectFun and
// CustomerListQuery alone.
void refreshMainWindow(CustomerListForm form);
// The key of the reserved dine-in customer.
inline const char *const kDineInKey = "堂吃";
}
