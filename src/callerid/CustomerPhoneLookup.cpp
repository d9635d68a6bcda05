#include "CustomerPhoneLookup.h"

#include "core/Database.h"
#include "customers/CustomerRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>

namespace
{
// Every ending that starts with the number lies in [number, number + the last character).
const char *const kFirstBySuffix = "(select min(s.id) from company_phone_suffix s where s.suffix >= lower(%1) "
                                   "and s.suffix < lower(%1) || char(1114111))";
// The second address holds a number rarely: its trigram index finds the few rows that do.
const char *const kFirstBySecondAddress
    = "(select min(c.id) from company c where c.id in (select rowid from company_text where company_text match %1) "
      "and instr(lower(c.company_fax), lower(%2)) > 0)";
const char *const kScanSql = "select id, company_key, company_name from company "
                             "where instr(lower(company_tel), ?) > 0 or instr(lower(company_mobil), ?) > 0 "
                             "order by id limit 1";
const char *const kScanWithSecondAddressSql
    = "select id, company_key, company_name from company "
      "where instr(lower(company_tel), ?) > 0 or instr(lower(company_fax), ?) > 0 "
      "or instr(lower(company_mobil), ?) > 0 "
      "order by id limit 1";

std::optional<PhoneMatch> matchOf(QSqlQuery &q, int at = 0)
{
    if (!q.next() || q.value(at).isNull())
        return std::nullopt;
    return PhoneMatch { q.value(at).toLongLong(), q.value(at + 1).toString(), q.value(at + 2).toString() };
}

bool tableExists(const QSqlDatabase &db, const char *name)
{
    // The connection's schema in memory answers at once (a lookup runs with every call);
    // the statement reads the whole schema table.
    if (sqlite3 *h = Db::handleOf(db))
        return sqlite3_table_column_metadata(h, "main", name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK;
    return Db::scalar(
               db, QStringLiteral("select count(*) from sqlite_master where name = ?"), { QString::fromLatin1(name) })
               .toInt()
        > 0;
}

QString secondAddressPhrase(const QString &number)
{
    QString p = number;
    p.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("{company_fax} : \"%1\"").arg(p);
}
}

CustomerPhoneLookup::CustomerPhoneLookup(const QSqlDatabase &db, Columns columns)
    : m_db(db)
    , m_columns(columns)
{
}

Result<std::optional<CustomerPhones>> CustomerPhoneLookup::phonesOf(const QSqlDatabase &db, const QString &key)
{
    // The reader prepares its own statement, which on a file not opened fails without the reason.
    if (const QString why = Db::openFailure(db); !why.isEmpty())
        return Result<std::optional<CustomerPhones>>::failure(why);
    std::optional<QSqlRecord> row;
    try {
        row = CustomerRecords::byKey(
            db, key, { QStringLiteral("id"), QStringLiteral("company_tel"), QStringLiteral("company_mobil") });
    } catch (const DbError &e) {
        return Result<std::optional<CustomerPhones>>::failure(e.message());
    }
    if (!row)
        return std::optional<CustomerPhones>();
    return std::optional<CustomerPhones>(
        CustomerPhones { row->value(0).toLongLong(), row->value(1).toString(), row->value(2).toString() });
}

bool CustomerPhoneLookup::indexed()
{
    if (!m_indexed) {
        m_indexed = tableExists(m_db, "company_phone_suffix")
            && (m_columns == Columns::TelAndMobile || tableExists(m_db, "company_text"));
    }
    return *m_indexed;
}

std::optional<PhoneMatch> CustomerPhoneLookup::scan(const QString &number)
{
    const QString lowered = number.toLower();
    QSqlQuery q = m_columns == Columns::TelAndMobile
        ? Db::run(m_db, QString::fromLatin1(kScanSql), { lowered, lowered })
        : Db::run(m_db, QString::fromLatin1(kScanWithSecondAddressSql), { lowered, lowered, lowered });
    return matchOf(q);
}

Result<std::optional<PhoneMatch>> CustomerPhoneLookup::find(const QString &number)
{
    try {
        return lookUp(number);
    } catch (const DbError &e) {
        return Result<std::optional<PhoneMatch>>::failure(e.message());
    }
}

Result<QHash<QString, std::optional<PhoneMatch>>> CustomerPhoneLookup::findAll(const QStringList &numbers)
{
    try {
        return lookUpAll(numbers);
    } catch (const DbError &e) {
        return Result<QHash<QString, std::optional<PhoneMatch>>>::failure(e.message());
    }
}

std::optional<PhoneMatch> CustomerPhoneLookup::lookUp(const QString &number)
{
    // An empty text is inside every telephone; a caller without a number has no customer.
    if (number.isEmpty())
        return std::nullopt;
    const auto known = m_known.constFind(number);
    if (known != m_known.constEnd())
        return *known;
    std::optional<PhoneMatch> match;
    if (number.size() >= kIndexedLength && indexed()) {
        QString first = QString::fromLatin1(kFirstBySuffix).arg(QStringLiteral("?"));
        QVariantList values { number, number };
        if (m_columns == Columns::TelSecondAddressAndMobile) {
            const QString byAddress
                = QString::fromLatin1(kFirstBySecondAddress).arg(QStringLiteral("?"), QStringLiteral("?"));
            first = QStringLiteral("min(coalesce(%1, 9223372036854775807), coalesce(%2, 9223372036854775807))")
                        .arg(first, byAddress);
            values << secondAddressPhrase(number) << number;
        }
        // Straight from the file (this runs with every call): the first row, if any.
        Db::readRows(m_db, QStringLiteral("select id, company_key, company_name from company where id = %1").arg(first),
            values, [&match](const Db::RawRow &row) {
                if (!row.isNull(0))
                    match = PhoneMatch { row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString() };
                return false;
            });
    } else {
        match = scan(number);
    }
    m_known.insert(number, match);
    return match;
}

QHash<QString, std::optional<PhoneMatch>> CustomerPhoneLookup::lookUpAll(const QStringList &numbers)
{
    QHash<QString, std::optional<PhoneMatch>> out;
    QStringList seek;
    out.reserve(numbers.size());
    for (const QString &n : numbers) {
        if (out.contains(n))
            continue;
        const auto known = m_known.constFind(n);
        if (known != m_known.constEnd()) {
            out.insert(n, *known);
        } else if (n.size() >= kIndexedLength && m_columns == Columns::TelAndMobile && indexed()) {
            out.insert(n, std::nullopt);
            seek.append(n);
        } else {
            out.insert(n, lookUp(n));
        }
    }
    if (seek.isEmpty())
        return out;
    // Near the index's order (numbers are digits), each seek finds the pages of the one
    // before it at hand; the order is only a help, the rows are keyed by number.
    std::sort(seek.begin(), seek.end());
    QJsonArray wanted;
    for (const QString &n : std::as_const(seek))
        wanted.append(n);
    // All numbers in one statement: each is one seek in the index of endings.
    QSqlQuery q = Db::run(m_db,
        QStringLiteral("select j.value, c.id, c.company_key, c.company_name from json_each(?) j "
                       "left join company c on c.id = %1")
            .arg(QString::fromLatin1(kFirstBySuffix).arg(QStringLiteral("j.value"))),
        { QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact)) });
    while (q.next()) {
        const QString n = q.value(0).toString();
        std::optional<PhoneMatch> m;
        if (!q.value(1).isNull())
            m = PhoneMatch { q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString() };
        out.insert(n, m);
        m_known.insert(n, m);
    }
    Db::checkRead(q);
    return out;
}
