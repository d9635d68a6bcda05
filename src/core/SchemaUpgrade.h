#pragma once
// Brings a main database file made by an earlier version of the program up to this
// one's schema, at its first use by this version: the sales kept per day, the orders kept
// that lack their customer, the customers counted per owner and public flag, the record of
// imports under way and of what others built on their rows, and the indexes of the schema
// compiled into this one (each index that the file lacks, or holds on other columns, is
// made again before anything reads the file).
//
// What is kept is filled from the rows already stored in batches, each its own short
// transaction, so that no batch holds the write lock long at a large shop. The triggers
// come first, with a mark of what is still to fill: a row written meanwhile is kept by
// its trigger, and a batch recomputes its whole range from the rows as they stand (the
// customer count, a sum, is kept by its triggers only up to the last customer counted,
// and a batch adds the next ones as they stand), so every row counts once; a fill stopped half-way (a crash, the
// program's end) goes on from its mark at the next start. Until a fill is complete nothing reads what it keeps.

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace SchemaUpgrade
{
// Adds what the file lacks (tables, triggers, the marks of what is to fill) in one short
// transaction and fills none of it. Costs a few lookups when nothing is missing.
[[nodiscard]] Status install(const QSqlDatabase &db);
// One batch of what is still to fill, in its own transaction: true when more remains.
[[nodiscard]] Result<bool> fillBatch(const QSqlDatabase &db);
// True while part of what the file keeps is still to fill.
bool fillPending(const QSqlDatabase &db);
// install(), then every batch in turn.
[[nodiscard]] Status upgrade(const QSqlDatabase &db);

// True when the file keeps the sales per day, filled.
bool hasSalesTotals(const QSqlDatabase &db);
// True when the file can record the imports under way, and what others do meanwhile with
// the rows of one.
bool hasImportRuns(const QSqlDatabase &db);
// True when the file keeps its orders without a customer, filled.
bool keepsOrdersWithoutCustomer(const QSqlDatabase &db);
// True when the file keeps its customers counted per owner and public flag, filled.
bool keepsCustomerCount(const QSqlDatabase &db);

// How long one batch of the fill aims to take (it sizes the next batch by the last).
inline constexpr int kFillBatchMs = 100;
// Fixes the rows (orders, customers) of each batch (a test's small batches); 0 sizes them
// by time again.
void setFillBatchOrders(int orders);

// The statements that bring the file's indexes to those of `schemaResource` (drop and
// create); none when they match. Throws DbError.
QStringList indexStatements(const QSqlDatabase &db, const QString &schemaResource);
// Runs them; a failure is told with the database's message and leaves the file as it was.
[[nodiscard]] Status bringIndexesUpToDate(const QSqlDatabase &db, const QString &schemaResource);
}
