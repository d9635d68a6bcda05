#include "CustomerPhoneLookup.h"

#include "core/Database.h"

#include <QSqlError>
#include <QStringList>

namespace
{
// Telephone texts are compared without regard to letter case ("1234x" holds "1234X").
const char *const kIndexedSql = "select id, company_key, company_name from company "
                                "where id in (select rowid from company_phone where company_phone match ?) "
                                "and (instr(lower(company_tel), ?) > 0 or instr(lower(company_mobil), ?) > 0) "
                                "order by id limit 1";
const char *const kScanSql = "select id, company_key, company_name from company "
                             "where instr(lower(company_tel), ?) > 0 or instr(lower(company_mobil), ?) > 0 "
                             "order by id limit 1";
const char *const kScanWithSecondAddressSql
    = "select id, company_key, company_name from company "
      "where instr(lower(company_tel), ?) > 0 or instr(lower(company_fax), ?) > 0 "
      "or instr(lower(company_mobil), ?) > 0 "
      "order by id limit 1";

QSqlQuery prepared(const QSqlDatabase &db, const char *sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(sql)))
        throw DbError(q.lastError());
    return q;
}

QString quoted(const QString &text)
{
    QString p = text;
    p.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

// The index is asked for the rows holding every one of a few three-character pieces
// that together cover the number; the instr() test then confirms the number itself.
// Digit pieces are common, and this reads far fewer postings than one phrase of every
// overlapping piece would.
QString coveringPieces(const QString &number)
{
    QStringList pieces;
    for (qsizetype at = 0; at + 3 <= number.size(); at += 3)
        pieces.append(quoted(number.mid(at, 3)));
    if (number.size() % 3 != 0)
        pieces.append(quoted(number.right(3)));
    return pieces.join(QLatin1String(" AND "));
}
}

CustomerPhoneLookup::CustomerPhoneLookup(const QSqlDatabase &db, Columns columns)
    : m_db(db)
    , m_columns(columns)
{
}

std::optional<PhoneMatch> CustomerPhoneLookup::run(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw DbError(query.lastError());
    std::optional<PhoneMatch> match;
    if (query.next())
        match = PhoneMatch { query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString() };
    query.finish();
    return match;
}

std::optional<PhoneMatch> CustomerPhoneLookup::find(const QString &number)
{
    // An empty text is inside every telephone; a caller without a number has no customer.
    if (number.isEmpty())
        return std::nullopt;
    const auto known = m_known.constFind(number);
    if (known != m_known.constEnd())
        return *known;

    const QString lowered = number.toLower();
    std::optional<PhoneMatch> match;
    if (m_columns == Columns::TelSecondAddressAndMobile) {
        // The second address is not indexed; this lookup runs once per click.
        if (!m_scanQuery)
            m_scanQuery = prepared(m_db, kScanWithSecondAddressSql);
        match = run(*m_scanQuery, { lowered, lowered, lowered });
    } else {
        if (!m_indexed) {
            m_indexed = Db::scalar(m_db,
                            QStringLiteral("select count(*) from sqlite_master where type='table' "
                                           "and name='company_phone'"))
                            .toInt()
                > 0;
        }
        // The trigram index needs three characters; shorter numbers (and a database
        // made before the index) are answered by reading the columns.
        if (*m_indexed && number.size() >= 3) {
            if (!m_indexedQuery)
                m_indexedQuery = prepared(m_db, kIndexedSql);
            match = run(*m_indexedQuery, { coveringPieces(number), lowered, lowered });
        } else {
            if (!m_scanQuery)
                m_scanQuery = prepared(m_db, kScanSql);
            match = run(*m_scanQuery, { lowered, lowered });
        }
    }
    m_known.insert(number, match);
    return match;
}
