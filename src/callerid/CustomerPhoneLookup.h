#pragma once
// Finds the customer of a caller number: the first customer (lowest id) whose telephone
// or mobile (and, for the call-content window's "→", second address) contains the
// number, letter case ignored.
//
// A number of five characters or more is looked up through the index of every ending of
// the stored telephone and mobile texts: a text contains the number exactly when one of
// its endings starts with it, which is one index seek. Shorter numbers, and a database
// made before that index, are answered by reading the columns. The answer for a number
// is remembered for the life of the object (one list refresh, or one call).

#include "core/Result.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct PhoneMatch {
    qint64 id = 0;
    QString key; // company_key
    QString name; // company_name
};

// A stored customer's row id and the telephones a caller number is matched against.
struct CustomerPhones {
    qint64 id = 0;
    QString tel; // company_tel
    QString mobil; // company_mobil
};

class CustomerPhoneLookup
{
public:
    enum class Columns {
        TelAndMobile, // company_tel, company_mobil
        TelSecondAddressAndMobile, // company_tel, company_fax, company_mobil
    };

    explicit CustomerPhoneLookup(const QSqlDatabase &db, Columns columns = Columns::TelAndMobile);

    // The match, or nothing. An empty number matches nobody. Fails with the database's
    // message when the customers cannot be read.
    Result<std::optional<PhoneMatch>> find(const QString &number);
    // The matches of many numbers at once (a day of calls): one statement for all of them.
    // Fails like find.
    Result<QHash<QString, std::optional<PhoneMatch>>> findAll(const QStringList &numbers);

    // The customer holding `key` as stored now; nothing when none does. Fails like find.
    static Result<std::optional<CustomerPhones>> phonesOf(const QSqlDatabase &db, const QString &key);

    // Shortest number that the index of endings answers.
    static constexpr int kIndexedLength = 5;

private:
    bool indexed();
    // find and findAll; these throw DbError.
    std::optional<PhoneMatch> lookUp(const QString &number);
    QHash<QString, std::optional<PhoneMatch>> lookUpAll(const QStringList &numbers);
    std::optional<PhoneMatch> scan(const QString &number);

    QSqlDatabase m_db;
    Columns m_columns;
    std::optional<bool> m_indexed; // whether the index of the phone endings exists
    QHash<QString, std::optional<PhoneMatch>> m_known;
};
