#pragma once
// The start-up check of a database file before anything is written to it: a file that
// is empty, is not a database, cannot be read, lacks the program's tables or fails
// SQLite's quick check gets one message that names it and says what to do. The check
// writes nothing (a crash's own journal is still rolled back by SQLite, as on any open).

#include "Result.h"

#include <QString>
#include <QStringList>

namespace DatabaseCheck
{
// The tables a file must have to be the program's main database, or its SMS file.
QStringList mainTables();
QStringList smsTables();

// Ok, or the operator's message naming `path`.
Status check(const QString &path, const QStringList &requiredTables);

// The message for a file that failed, with the reason as detail.
QString damagedMessage(const QString &path, const QString &reason);
}
