#pragma once
// The five record lists of the main window's grid (customers, interactions, points
// redemptions, orders, service feedback): per kind its column table, its select list with
// the record's customer joined (a record whose customer row is gone is never listed), and
// the operator's record scope as one condition. Every list of these records starts here:
// the list commands, the search, the tree, the lists shown after a save and the reload
// after a delete add their own conditions and order to it.

#include "ListPaging.h"
#include "ListQuery.h"
#include "Rights.h"
#include "core/GridColumn.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace RecordLists
{
struct Kind {
    QString name; // the list kind, as SelectFun holds it
    QString table; // the record table
    bool joined = false; // the record table as b with its customer `company` as a
    QString ownerColumn; // qualified as the query names it
    QString publicColumn;
    QList<GridColumn> columns; // the grid's column table, the row id first
    QStringList selectFields; // the select list, in the order of `columns`
};

// The kind for a SelectFun text (compared exactly); nullptr for any other text.
const Kind *kind(const QString &name);
// The column table of a kind; empty for an unknown kind.
QList<GridColumn> columns(const QString &name);

// The kind's select list and tables with the scope of the operator; no order. Not allowed
// when the operator has no record scope (or the kind is unknown).
ListQuery base(const QString &name, const Operator &op);
// The same with the scope given (a list that narrows the operator's own scope).
ListQuery base(const QString &name, const Operator &op, RecordScope scope);
// base() newest first by row id: the plain list of a kind.
ListQuery list(const QString &name, const Operator &op);

// The customer list's condition that leaves out the customers named `name` (the dine-in
// customer); a customer without a name stays.
ListQuery customersNotNamed(const QString &name);

// The least statement that counts a list whose count is `count` (ListPaging's): a list
// of orders joined with their customer, with no condition on the customer, counts its
// orders over the index of its conditions and takes away those kept as lacking their
// customer; the customer list with no condition but its scope (and customersNotNamed)
// sums the customers kept counted per owner and public flag in that scope, less those of
// the name left out. Any other count, or a file that does not keep those yet, is left as
// it is. Both give the same number.
ListPaging::Statement leastCount(const QSqlDatabase &db, const ListPaging::Statement &count);
}
