#include "OrderTransaction.h"

#include "core/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

bool inTransaction(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data()))
            return sqlite3_get_autocommit(h) == 0;
    }
    return false;
}

JoinOrBeginTransaction::JoinOrBeginTransaction(const QSqlDatabase &db)
{
    if (!inTransaction(db))
        m_own = std::make_unique<Db::Transaction>(db);
}

JoinOrBeginTransaction::~JoinOrBeginTransaction() = default;

void JoinOrBeginTransaction::commit()
{
    if (m_own)
        m_own->commit();
}
