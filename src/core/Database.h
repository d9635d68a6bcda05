#pragma once
// Access to the SQLite files. Each thread keeps one named connection per file;
// every value from outside goes in as a bound parameter.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace Db
{
// The database in use (data source of app().ConnectionString, else the local file).
QString mainPath();
QString smsPath(); // SMS.mdb beside the database in use
QString mobilPath(); // MobilDB.mdb in the program folder

// An open connection to an existing file; throws DbError when it cannot be opened.
// A missing file is never created here.
QSqlDatabase open(const QString &path);
QSqlDatabase main();
QSqlDatabase sms();
QSqlDatabase mobil();

// Closes and forgets every connection of this thread (a test's home goes away).
void closeAll();

// Runs one statement with bound values; throws DbError on failure.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// First column of the first row, or `fallback` when there is no row.
QVariant scalar(
    const QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, const QVariant &fallback = {});
// LIKE pattern that matches `text` literally somewhere inside; use with ESCAPE '\'.
QString likeContains(const QString &text);
QString likeEscape(const QString &text);

// All of it or nothing: BEGIN IMMEDIATE at construction, ROLLBACK unless commit() ran.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
}
