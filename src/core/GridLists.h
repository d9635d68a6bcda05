#pragma once
// The list windows that show one table in a grid and delete its current row: their query,
// columns and table, so each window binds and deletes the same way.

#include "ListGrid.h"

#include <QList>
#include <QString>

struct GridList {
    QString window; // the window's class name
    QString caption; // its caption
    QString query; // returns the row id first
    QList<GridColumn> columns;
    QString table; // the table the delete acts on
    QString idColumn; // its key column
};

namespace GridLists
{
const QList<GridList> &all();
// The list of this window; nullptr when none.
const GridList *find(const QString &window);
// Binds the window's grid to its list; false when the query cannot run.
bool bind(ListGrid *grid, const GridList &list);
// Deletes the grid's current row of the list's table, then rebinds (see DeleteGridRow).
GridDelete deleteCurrent(
    ListGrid *grid, const GridList &list, const std::function<bool(const QSqlRecord &row)> &refuse = {});
}
