#pragma once
// Brings a main database file made by an earlier version of the program up to this
// one's schema, at its first use by this version.

#include "Result.h"

#include <QSqlDatabase>

namespace SchemaUpgrade
{
// Adds what the file lacks: the sales kept per day (tables, their triggers, and their
// totals of the orders stored), all in one transaction. Costs one lookup when nothing
// is missing.
[[nodiscard]] Status upgrade(const QSqlDatabase &db);

// True when the file keeps the sales per day.
bool hasSalesTotals(const QSqlDatabase &db);
}
