#pragma once
// Shared pieces of the follow-up tests: a list's rows, and a pick made in the customer
// picker that a record window's button opens.

#include "core/Database.h"
#include "core/ListQuery.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmSelectKH.h"

#include <QAbstractButton>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>

// One column of a list, top first.
inline QStringList column(const ListQuery &q, int c)
{
    QStringList out;
    QSqlQuery rows = Db::run(Db::main(), q.sql(), q.values);
    while (rows.next())
        out.append(rows.value(c).toString());
    return out;
}

// Opens the picker with `button` and picks the customer of this key.
inline bool pickCustomer(QAbstractButton *button, const QString &key)
{
    button->click();
    frmSelectKH *picker = WindowRegistry::instance().find<frmSelectKH>();
    if (!picker)
        return false;
    const QAbstractItemModel *rows = picker->DataGrid1->model();
    for (int r = 0; r < rows->rowCount(); ++r) {
        if (rows->index(r, 0).data().toString() == key) {
            picker->DataGrid1->setCurrentIndex(rows->index(r, 1));
            picker->command1->click();
            return true;
        }
    }
    return false;
}
