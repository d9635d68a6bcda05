#pragma once
// Keys of new customers (`company_key`) and orders (`indexflag`): the digits of year,
// month, day, hour, minute and second without zero padding, then a random 10000-99999.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

QString NewRecordKeyAt(const QDateTime &moment, qint64 random);
// A key from the clock and random seams.
QString NewRecordKey();
// A key that no row of `table` holds in `column` yet (redrawn on a clash). Call inside
// the saving transaction. Table and column come from code.
QString NewUniqueRecordKey(const QSqlDatabase &db, const QString &table, const QString &column);
