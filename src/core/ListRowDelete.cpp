/*
 * Finds and deletes one row by its id, with the database's exceptions turned into results. Names
 * cannot be bound as values, so table and column are checked before they go into the text; the id
 * is bound. A bad name gives find() an empty result but remove() a failure.
 */
#include "ListRowDelete.h"

#include "Database.h"

#include <QRegularExpression>

namespace ListRowDelete
{

namespace
{
    bool plainName(const QString &name)
    {
        static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        return re.match(name).hasMatch();
    }
}

Result<std::optional<QSqlRecord>> find(
    const QSqlDatabase &db, const QString &table, const QString &idColumn, const QVariant &id)
{
    if (!plainName(table) || !plainName(idColumn))
        return std::optional<QSqlRecord>();
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select * from %1 where %2 = ?").arg(table, idColumn), { id });
        std::optional<QSqlRecord> row;
        if (q.next())
            row = q.record();
        // next() is false both when no row is left and when reading fails, so this check must come
        // before "no row" is reported.
        Db::checkRead(q);
        return row;
    } catch (const DbError &e) {
        return Result<std::optional<QSqlRecord>>::failure(e.message());
    }
}

QString notReadMessage(const QString &reason)
{
    return QStringLiteral("当前记录没有读出，没有删除。\n") + reason;
}

Status remove(const QSqlDatabase &db, const QString &table, const QString &idColumn, const QVariant &id)
{
    if (!plainName(table) || !plainName(idColumn))
        return Status::failure(QStringLiteral("记录不存在，可能已经被删除"));
    try {
        Db::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(table, idColumn), { id });
        return {};
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
}

}
