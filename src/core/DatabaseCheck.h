#pragma once
// The start-up check of a database file before anything is written to it. It costs the
// same at every size: the file's header (what it is, its page size, its page count
// against the file's length, the first page of its free list), its schema readable and
// the program's tables there. A file that fails gets one message that names it and says
// what to do. The check writes nothing (a crash's own journal is still rolled back by
// SQLite, as on any open). Damage deeper in the file is the background check's
// (IntegrityWatch).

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
// What is wrong with the file, in the operator's words; "" when it passed. When another
// program (another PC) holds the file's lock so that it cannot be checked now, `locked` is
// set and the reason is the lock's: that is no finding about the file.
QString problem(const QString &path, const QStringList &requiredTables, bool *locked = nullptr);

// The message for a file that failed, with the reason as detail.
QString damagedMessage(const QString &path, const QString &reason);
}
