#pragma once
// The one place where a database failure becomes words for the operator: what happened
// (disk full, read-only, locked by another PC, damaged, ...) and what to do, in Chinese,
// with the driver's own text kept as the detail for whoever mends it.

#include <QString>

class QSqlError;

namespace DbErrorText
{
enum class Kind { Other, DiskFull, ReadOnly, Locked, Damaged, CannotOpen, IoError, Conflict };

// From SQLite's result code (primary or extended), else from the driver's text.
Kind classify(const QSqlError &error);
Kind classify(int sqliteCode, const QString &driverText);

// The operator's sentence for a kind of failure.
QString sentence(Kind kind);
// Said while work waits for such a lock and goes on waiting (a progress box).
QString lockWaitSentence();
// The sentence followed by the driver text as detail: "…\n（详情：database or disk is full）".
QString describe(Kind kind, const QString &driverText);
QString describe(const QSqlError &error);
}
