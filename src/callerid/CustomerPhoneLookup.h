#pragma once
// Finds the customer of a caller number: the first customer (lowest id) whose telephone
// or mobile (and, for the call-content window's "→", second address) contains the
// number. One object per list refresh: the statement is prepared once and the answer
// for a number is remembered, so a day of calls costs one lookup per distinct number.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

struct PhoneMatch {
    qint64 id = 0;
    QString key; // company_key
    QString name; // company_name
};

class CustomerPhoneLookup
{
public:
    enum class Columns {
        TelAndMobile, // company_tel, company_mobil
        TelSecondAddressAndMobile, // company_tel, company_fax, company_mobil
    };

    explicit CustomerPhoneLookup(const QSqlDatabase &db, Columns columns = Columns::TelAndMobile);

    // The match, or nothing. An empty number matches nobody. Throws DbError when the
    // database cannot be read.
    std::optional<PhoneMatch> find(const QString &number);

private:
    QSqlDatabase m_db;
    Columns m_columns;
    std::optional<bool> m_indexed; // whether the trigram index of the phone columns exists
    std::optional<QSqlQuery> m_indexedQuery;
    std::optional<QSqlQuery> m_scanQuery;
    QHash<QString, std::optional<PhoneMatch>> m_known;

    std::optional<PhoneMatch> run(QSqlQuery &query, const QVariantList &values);
};
