/*
 * Lets code join a transaction that is already open or begin its own. When it joins, m_own stays
 * null and commit() does nothing.
 */
#include "OrderTransaction.h"

#include "core/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

bool inTransaction(const QSqlDatabase &db)
{
    // SQLite turns autocommit off while a transaction is open, so 0 means open.
    if (sqlite3 *h = Db::handleOf(db))
        return sqlite3_get_autocommit(h) == 0;
    return false;
}

JoinOrBeginTransaction::JoinOrBeginTransaction(const QSqlDatabase &db)
{
    if (!inTransaction(db))
        m_own = std::make_unique<Db::Transaction>(db);
}

// Defined here because unique_ptr needs the complete Db::Transaction to delete it.
JoinOrBeginTransaction::~JoinOrBeginTransaction() = default;

void JoinOrBeginTransaction::commit()
{
    if (m_own)
        m_own->commit();
}
