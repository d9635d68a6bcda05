#pragma once
// A file made by an older program gets the indexes of the schema compiled into this one:
// each index of the schema that the file lacks, or holds on other columns, is made (again)
// at the start, before anything reads the file, in one transaction.

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace SchemaUpgrade
{
// The statements that bring the file's indexes to those of `schemaResource` (drop and
// create); none when they match. Throws DbError.
QStringList indexStatements(const QSqlDatabase &db, const QString &schemaResource);
// Runs them; a failure is told with the database's message and leaves the file as it was.
Status bringIndexesUpToDate(const QSqlDatabase &db, const QString &schemaResource);
}
