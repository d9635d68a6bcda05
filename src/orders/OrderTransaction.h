#pragma once
// The order rules write inside the caller's save transaction. Called on their own
// (a window's load, a test), they open one themselves.

#include <QSqlDatabase>
#include <memory>

namespace Db
{
class Transaction;
}

// True while `db` has an open transaction.
bool inTransaction(const QSqlDatabase &db);

// Beginning and committing throw DbError, for the save that holds it to turn into its message.
class JoinOrBeginTransaction
{
public:
    explicit JoinOrBeginTransaction(const QSqlDatabase &db);
    ~JoinOrBeginTransaction();
    // Commits only the transaction begun here; a joined one is the caller's to commit.
    void commit();

private:
    std::unique_ptr<Db::Transaction> m_own;
};
