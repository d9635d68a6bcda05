/*
 * Counts a table's rows, gathers their keys in order as far as needed, and fills each page by
 * looking its rows up by those keys. The constructor fixes the field names, the count and a first
 * stretch of keys; read() then has readKeys() extend m_keys to the page's end before it fetches
 * the rows. The keys stay between calls, so paging back reads no key again. read() changes these
 * members without locking, so calls on one object must come one at a time.
 */
#include "KeysetRows.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/ListPaging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

KeysetRows::KeysetRows(const QSqlDatabase &db, const QString &table, const QString &keyColumn, const QString &orderBy)
    : m_table(table)
    , m_key(keyColumn)
    , m_orderBy(orderBy)
{
    if (!db.isOpen()) {
        m_setUpFailure = Db::openFailure(db);
        if (m_setUpFailure.isEmpty())
            m_setUpFailure = DbErrorText::sentence(DbErrorText::Kind::CannotOpen);
        return;
    }
    try {
        // "where 0" matches no row, yet the result still carries the column names, so an empty
        // table has its fields too.
        const QSqlRecord r = Db::run(db, QStringLiteral("select * from %1 where 0").arg(table)).record();
        for (int i = 0; i < r.count(); ++i)
            m_fields.append(r.fieldName(i));
        QSqlQuery q = Db::run(db, QStringLiteral("select count(*) from %1").arg(table));
        const bool counted = q.next();
        Db::checkRead(q);
        m_count = counted ? q.value(0).toInt() : 0;
    } catch (const DbError &e) {
        m_setUpFailure = e.message();
        m_fields.clear();
        return;
    }
    m_valid = true;
    // The first stretch now: the rows listed are those of this moment.
    if (!readKeys(db, 1))
        m_setUpFailure = m_readFailure;
}

bool KeysetRows::readKeys(const QSqlDatabase &db, int rows)
{
    rows = qMin(rows, m_count);
    // A stretch at a time: a preview paging on reads the next stretch once.
    constexpr int stretch = 1000;
    const ListPaging paging(QStringLiteral("select %1 from %2 order by %3").arg(m_key, m_table, m_orderBy), {});
    if (!paging.pageable())
        return true;
    while (m_keys.size() < rows) {
        // With 1000 keys held, a page ending at row 1020 lacks 20, but a full stretch of 1000 is
        // asked for; a jump that lacks 3000 asks for all 3000 at once.
        const int wanted = qMax(stretch, rows - int(m_keys.size()));
        int got = 0;
        // The statements are built once, from m_lastTerms as it stands here; moving it on inside
        // the loop affects only the next round. Together they share one limit, each getting what
        // the earlier ones left.
        for (const ListPaging::Statement &st : paging.pageAfter(m_lastTerms, false)) {
            if (got >= wanted)
                break;
            QVariantList values = st.values;
            values.append(qint64(wanted - got));
            QSqlQuery q;
            try {
                q = Db::run(db, st.sql + QStringLiteral(" limit ?"), values);
            } catch (const DbError &e) {
                m_readFailure = e.message();
                return false;
            }
            const int columns = q.record().count();
            // Capped at the count, so rows added since the set-up cannot lengthen the report.
            while (q.next() && m_keys.size() < m_count) {
                m_keys.append(q.value(0));
                QVariantList terms;
                for (int i = columns - paging.keyCount(); i < columns; ++i)
                    terms.append(q.value(i));
                // Moves on with each key appended, so after a read that breaks off midway the next
                // call resumes behind the last key held.
                m_lastTerms = terms;
                ++got;
            }
            // Keys past a failed read are not guessed.
            if (q.lastError().isValid()) {
                m_readFailure = DbErrorText::describe(q.lastError());
                return false;
            }
        }
        // The rows counted are fewer now: the places past the last key stay empty.
        if (got == 0)
            return true;
    }
    return true;
}

QList<ReportRow> KeysetRows::read(const QSqlDatabase &db, int first, int n)
{
    QList<ReportRow> out;
    m_readFailure.clear();
    first = qMax(0, first);
    if (!m_valid)
        return out;
    if (!db.isOpen()) {
        m_readFailure = Db::openFailure(db);
        if (m_readFailure.isEmpty())
            m_readFailure = DbErrorText::sentence(DbErrorText::Kind::CannotOpen);
        return out;
    }
    const int end = qMin(m_count, first + qMax(0, n));
    if (first >= end)
        return out;
    if (!readKeys(db, end))
        return out;
    const int last = qMin(int(m_keys.size()), end);
    // Sized before the fetch: a row deleted since its key was read leaves an empty ReportRow in
    // its place, and the rows after it do not move up.
    out.resize(end - first);
    if (first >= last)
        return out;
    // Few enough keys for one statement: a page holds a few dozen rows at most.
    constexpr int chunk = 500;
    for (int from = first; from < last; from += chunk) {
        const int to = qMin(last, from + chunk);
        QHash<QString, int> slot; // key text -> place in `out`
        QStringList marks;
        QVariantList keys;
        for (int i = from; i < to; ++i) {
            // "in" promises no order, so each row finds its place by its key's text. Places count
            // from the page's start, not the chunk's: with first = 40, key 45 goes to place 5.
            slot.insert(m_keys.at(i).toString(), i - first);
            marks.append(QStringLiteral("?"));
            keys.append(m_keys.at(i));
        }
        QSqlQuery q;
        try {
            q = Db::run(db,
                QStringLiteral("select * from %1 where %2 in (%3)").arg(m_table, m_key, marks.join(QLatin1Char(','))),
                keys);
        } catch (const DbError &e) {
            m_readFailure = e.message();
            // Rows of earlier chunks are dropped too: a failed page comes back empty rather than
            // half filled.
            return {};
        }
        while (q.next()) {
            const QSqlRecord r = q.record();
            const auto it = slot.constFind(r.value(m_key).toString());
            if (it == slot.constEnd())
                continue;
            ReportRow row;
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i), r.value(i));
            out[*it] = row;
            ++m_rowsRead;
        }
        if (q.lastError().isValid()) {
            m_readFailure = DbErrorText::describe(q.lastError());
            return {};
        }
    }
    return out;
}
