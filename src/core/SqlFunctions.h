#pragma once
// SQL functions this program adds to each connection it opens.
//   shown_date(x): a stored ISO date or moment as the lists show it (shownDateText), so a
//                  search matches a date in the form the operator reads; other text as it is.

#include <QSqlDatabase>

namespace SqlFunctions
{
// Adds them to the open connection; a driver that is not SQLite gets none.
void add(const QSqlDatabase &db);
}
