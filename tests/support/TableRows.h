#pragma once
// The rows of a statement as text, a line a row with its cells split by '|': for
// comparing whole tables before and after.

#include "core/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

inline QStringList tableRows(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = Db::run(db, sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
