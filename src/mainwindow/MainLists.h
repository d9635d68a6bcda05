#pragma once
// The main window's record lists: the list kinds, their column tables, the customer
// queries of the operator's record scope, and which commands the rights leave enabled.

#include "core/ListGrid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ListKind
{
inline const QString Cust = QStringLiteral("CustList");
inline const QString Action = QStringLiteral("ActionList");
inline const QString Chance = QStringLiteral("ChanceList");
inline const QString Sales = QStringLiteral("SalesList");
inline const QString Service = QStringLiteral("ServiceList");
}

// A list query with its bound values; not allowed when the operator has no record scope.
struct ListQuery {
    bool allowed = false;
    QString sql;
    QVariantList values;
};

namespace MainLists
{
const QList<GridColumn> &customerColumns();
const QList<GridColumn> &actionColumns();
const QList<GridColumn> &chanceColumns();
const QList<GridColumn> &salesColumns();
const QList<GridColumn> &serviceColumns();
// The column table of a list kind (compared exactly); empty for an unknown kind.
QList<GridColumn> columnsFor(const QString &kind);

// The detail window that a double-click on a row of this kind opens; "" for none.
QString detailWindowFor(const QString &kind);

// The start-up customer list: the operator's scope without the dine-in customer, newest first.
ListQuery startupCustomers();
// CompanyList: every customer of the operator's scope (the dine-in customer included), newest first.
ListQuery companyList();
// The header click: the scope's customers ordered by the clicked column's field, descending;
// "客户分类" (column 2) and the hidden id column order by id.
ListQuery customersSortedBy(int column);

// The menu items and toolbar controls that the load disables for these rights.
QStringList commandsDisabledFor(const QString &rights);

// "显示共 N 条记录"
QString countText(qint64 rows);
}
