#pragma once
// The main window's record lists: their column tables, the window a row opens, and which
// commands the rights leave enabled. The queries are their records' owners'.

#include "core/GridColumn.h"
#include "core/ListQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace MainLists
{
const QList<GridColumn> &customerColumns();
const QList<GridColumn> &salesColumns();
// The column table of a list kind (compared exactly); empty for an unknown kind.
QList<GridColumn> columnsFor(const QString &kind);

// The detail window that a double-click on a row of this kind opens; "" for none.
QString detailWindowFor(const QString &kind);

// The window that adds a record of this kind; "" for none.
QString addWindowFor(const QString &kind);

// The menu items and toolbar controls that the load disables for these rights.
QStringList commandsDisabledFor(const QString &rights);

// "显示共 N 条记录"; while a long list is still being counted, says so.
QString countText(qint64 rows, bool counting = false);
// The count label of a list whose rows could not be read: never a count of none.
QString unreadableText();
}
