#pragma once
// The duplicate-telephone test of the new-customer save.

#include <QSqlDatabase>
#include <QString>

// True when some customer's telephone equals `tel` or some customer's mobile equals
// `mobil`, exactly and with case. Both texts are trimmed first; an empty box never
// matches. Every customer counts, not only the first one found. Throws DbError: the
// new-customer check turns it into its failure.
bool FindDuplicatePhone(const QSqlDatabase &db, const QString &tel, const QString &mobil);
