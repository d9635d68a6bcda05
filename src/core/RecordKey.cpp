/*
 * Forms record keys as plain digit strings from a moment and a random number, and for keys that
 * must be unique asks the database before handing one out.
 */
#include "RecordKey.h"

#include "Database.h"
#include "Seams.h"

QString NewRecordKeyAt(const QDateTime &moment, qint64 random)
{
    // Numbers are joined unpadded: 2024-03-05 09:07:02 with 12345 gives 20243597212345.
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) + QString::number(t.hour())
        + QString::number(t.minute()) + QString::number(t.second()) + QString::number(random);
}

QString NewRecordKey()
{
    return NewRecordKeyAt(appClock().now(), randomSource().bounded(10000, 99999));
}

QString NewUniqueRecordKey(const QSqlDatabase &db, const QString &table, const QString &column)
{
    return NewUniqueRecordKey(db, table, column, appClock());
}

QString NewUniqueRecordKey(const QSqlDatabase &db, const QString &table, const QString &column, const Clock &clock)
{
    const QString sql = QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(table, column);
    // Every try reads the clock and draws again; after 1000 clashes it throws.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString key = NewRecordKeyAt(clock.now(), randomSource().bounded(10000, 99999));
        if (!Db::run(db, sql, { key }).next())
            return key;
    }
    throw DbError(QStringLiteral("无法生成新的记录编号"));
}
