/*
 * Reads and adds rows of the `company` table by their company_key. Look-ups go through a Reader,
 * whose statement is prepared once: the free byKey() builds one for a single read, and findId()
 * wraps that read so that a DbError becomes a failed Result. insert() draws its key through
 * newKey() and hands it back with the new row id.
 */
#include "CustomerRecords.h"

#include "core/Database.h"
#include "core/RecordKey.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QSqlError>

namespace CustomerRecords
{

std::optional<QSqlRecord> byKey(const QSqlDatabase &db, const QString &key, const QStringList &columns)
{
    return Reader(db, columns).byKey(key);
}

bool exists(const QSqlDatabase &db, const QString &key)
{
    return Db::run(db, QStringLiteral("select 1 from company where company_key = ? limit 1"), { key }).next();
}

Result<std::optional<qint64>> findId(const QSqlDatabase &db, const QString &key)
{
    // The reader prepares its own statement, which on a file not opened fails without the reason.
    if (const QString why = Db::openFailure(db); !why.isEmpty())
        return Result<std::optional<qint64>>::failure(why);
    try {
        if (const auto row = byKey(db, key, { QStringLiteral("id") }))
            return std::optional<qint64>(row->value(0).toLongLong());
        // No such customer is a success holding an empty optional, so a caller has to test the
        // Result first and the optional after it.
        return std::optional<qint64>();
    } catch (const DbError &e) {
        return Result<std::optional<qint64>>::failure(e.message());
    }
}

QString notReadMessage(const QString &reason)
{
    return QStringLiteral("客户资料暂时读不出。\n") + reason;
}

QString newKey(const QSqlDatabase &db, const Clock &clock)
{
    return NewUniqueRecordKey(db, QStringLiteral("company"), QStringLiteral("company_key"), clock);
}

Added insert(const QSqlDatabase &db, const Clock &clock, const QString &owner,
    const QList<std::pair<QString, QVariant>> &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[column, value] : columns) {
        names.append(column);
        marks.append(QStringLiteral("?"));
        values.append(value);
    }
    Added added;
    added.key = newKey(db, clock);
    // The three lists must grow in step, since the marks are bound by position. A single
    // company_name column gives company(company_name,company_key,KH_CZZ,company_createtime)
    // values(?,?,?,?). `columns` must leave out the last three, which would otherwise be named
    // twice.
    names << QStringLiteral("company_key") << QStringLiteral("KH_CZZ") << QStringLiteral("company_createtime");
    marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
    values << added.key << owner << isoDate(clock.today());
    const QSqlQuery q = Db::run(db,
        QStringLiteral("insert into company(%1) values(%2)")
            .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
    added.id = q.lastInsertId().toLongLong();
    return added;
}

Reader::Reader(const QSqlDatabase &db, const QStringList &columns)
    : m_statement(db,
        QStringLiteral("select %1 from company where company_key = ? order by id limit 1")
            .arg(columns.join(QStringLiteral(", "))))
{
}

std::optional<QSqlRecord> Reader::byKey(const QString &key)
{
    QSqlQuery &q = m_statement.exec({ key });
    std::optional<QSqlRecord> row;
    if (q.next())
        row = q.record();
    else
        Db::checkRead(q);
    // record() has already copied the row out, so the statement can be ended here and m_statement
    // is ready for the next key.
    q.finish();
    return row;
}

}
