#pragma once
// Keys of new customers (`company_key`) and orders (`indexflag`): the digits of year,
// month, day, hour, minute and second without zero padding, then a random 10000-99999.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class Clock;

QString NewRecordKeyAt(const QDateTime &moment, qint64 random);
// A key from the clock and random seams.
QString NewRecordKey();
// A key that no row of `table` holds in `column` yet (redrawn on a clash). Call inside
// the saving transaction. Table and column come from code. Throws DbError.
QString NewUniqueRecordKey(const QSqlDatabase &db, const QString &table, const QString &column);
// The same with the moment of `clock` (a rule's own clock).
QString NewUniqueRecordKey(const QSqlDatabase &db, const QString &table, const QString &column, const Clock &clock);

// The reserved customer of dine-in orders: its company_key and its company_name, seeded
// in every new database and left out of the customer list.
inline const QString kDineInCustomer = QStringLiteral("堂吃");
