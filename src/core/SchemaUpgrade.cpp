#include "SchemaUpgrade.h"

#include "Database.h"
#include "SchemaScript.h"

namespace SchemaUpgrade
{

bool hasSalesTotals(const QSqlDatabase &db)
{
    try {
        return Db::scalar(db,
                   QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'SalesDayDish'"))
                   .toInt()
            > 0;
    } catch (const DbError &) {
        return false;
    }
}

Status upgrade(const QSqlDatabase &db)
{
    if (hasSalesTotals(db))
        return {};
    try {
        Db::Transaction tx(db);
        // Another PC may have upgraded the file meanwhile.
        if (hasSalesTotals(db))
            return {};
        for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/salestotals.sql")))
            Db::run(db, s);
        tx.commit();
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

}
