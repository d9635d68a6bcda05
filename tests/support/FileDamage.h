#pragma once
// Damage done to a database file as a disk fault would do it, for the tests of what the
// program makes of a damaged file.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace FileDamage
{
// Overwrites `length` bytes at `offset` of the file; false when it cannot.
bool garble(const QString &path, qint64 offset, qint64 length);
// Runs statements on a connection of its own, closed afterwards (a file in WAL mode is
// then whole again); the first column of the last statement's first row.
QVariant onOwnConnection(const QString &path, const QStringList &statements);
// Garbles the header of one leaf page of `table`'s rows (the middle one, or the last):
// the file opens and its schema reads, but a read of those rows, and SQLite's check of
// the whole file, fail. Close the program's connections first. False when it cannot.
enum class Page { Middle, Last };
bool damageRows(const QString &path, const QString &table, Page page = Page::Middle);
}
