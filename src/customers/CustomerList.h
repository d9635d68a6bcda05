#pragma once
// The customer list of the main window's grid: its columns, and the operator's customers
// newest first (the start-up and toolbar list leaves out the reserved dine-in customer,
// the menu's list shows it) or in the order of a clicked column.

#include "core/GridColumn.h"
#include "core/ListQuery.h"
#include "core/Rights.h"

#include <QList>

enum class CustomerListForm { WithoutDineIn, All };

namespace CustomerList
{
// The sixteen columns: caption, field, width; the row id first.
const QList<GridColumn> &columns();
// The customers within the operator's record scope, newest first.
ListQuery query(const Operator &op, CustomerListForm form);
// Every customer of the scope ordered by the clicked column's field, descending;
// "客户分类" (column 2) and the hidden id column order by id.
ListQuery sortedBy(const Operator &op, int column);
}
