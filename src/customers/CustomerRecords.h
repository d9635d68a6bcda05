#pragma once
// The customer row (`company`) by its key: the one place that reads a customer by key,
// tells whether a key is held and adds a new customer with its key, owner and creation
// date. Keys are unique (letter case ignored). The reads and the insert run inside the
// caller's transaction and throw DbError; findId() is a window's look-up and throws nothing.

#include "core/Database.h"
#include "core/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

class Clock;

namespace CustomerRecords
{
// The `columns` (names from code) of the customer holding `key`; nothing when none does.
std::optional<QSqlRecord> byKey(const QSqlDatabase &db, const QString &key, const QStringList &columns);
bool exists(const QSqlDatabase &db, const QString &key);
// The row id of the customer holding `key`; nothing when none does; the database's
// message when it cannot be read.
Result<std::optional<qint64>> findId(const QSqlDatabase &db, const QString &key);
// What the operator reads when a customer could not be read.
QString notReadMessage(const QString &reason);

// A key that no customer holds yet (redrawn on a clash). Call inside the saving transaction.
QString newKey(const QSqlDatabase &db, const Clock &clock);

struct [[nodiscard]] Added {
    qint64 id = 0;
    QString key;
};
// Adds a customer with `columns` (name from code, value), a new key, `owner` (KH_CZZ)
// and the clock's day (company_createtime). Call inside the saving transaction.
Added insert(const QSqlDatabase &db, const Clock &clock, const QString &owner,
    const QList<std::pair<QString, QVariant>> &columns);

// The reads by key of a long run (the import): one statement, prepared once. Throws DbError.
class Reader
{
public:
    Reader(const QSqlDatabase &db, const QStringList &columns);
    std::optional<QSqlRecord> byKey(const QString &key);

private:
    Db::Statement m_statement;
};
}
