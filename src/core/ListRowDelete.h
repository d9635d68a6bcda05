#pragma once
// The delete of a list window's current row: the row found by its id (for the window's
// check before it goes) and the row removed. Table and id column come from code, never
// from the user; a name that is no plain SQL name finds no row.

#include "Result.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

namespace ListRowDelete
{
// The row; nothing when no row has the id; the database's message when it cannot be read.
Result<std::optional<QSqlRecord>> find(
    const QSqlDatabase &db, const QString &table, const QString &idColumn, const QVariant &id);
// What the operator reads when the row to delete could not be read: nothing was deleted.
QString notReadMessage(const QString &reason);
Status remove(const QSqlDatabase &db, const QString &table, const QString &idColumn, const QVariant &id);
}
