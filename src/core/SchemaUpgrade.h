#pragma once
// Brings a main database file made by an earlier version of the program up to this
// one's schema, at its first use by this version: the sales kept per day, the record of
// imports under way, and the indexes of the schema compiled into this one (each index
// that the file lacks, or holds on other columns, is made again before anything reads
// the file).

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace SchemaUpgrade
{
// Adds what the file lacks: the sales kept per day (tables, their triggers, and their
// totals of the orders stored) and the import runs' tables, all in one transaction. Costs one lookup when nothing
// is missing.
[[nodiscard]] Status upgrade(const QSqlDatabase &db);

// True when the file keeps the sales per day.
bool hasSalesTotals(const QSqlDatabase &db);
// True when the file can record the imports under way.
bool hasImportRuns(const QSqlDatabase &db);

// The statements that bring the file's indexes to those of `schemaResource` (drop and
// create); none when they match. Throws DbError.
QStringList indexStatements(const QSqlDatabase &db, const QString &schemaResource);
// Runs them; a failure is told with the database's message and leaves the file as it was.
[[nodiscard]] Status bringIndexesUpToDate(const QSqlDatabase &db, const QString &schemaResource);
}
