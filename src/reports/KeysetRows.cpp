#include "KeysetRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

KeysetRows::KeysetRows(const QSqlDatabase &db, const QString &table, const QString &keyColumn, const QString &orderBy)
    : m_connection(db.connectionName())
    , m_table(table)
    , m_key(keyColumn)
{
    if (!db.isOpen())
        return;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select * from %1 where 0").arg(table)))
            return;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m_fields.append(r.fieldName(i));
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select %1 from %2 order by %3").arg(keyColumn, table, orderBy))) {
        m_fields.clear();
        return;
    }
    while (q.next())
        m_keys.append(q.value(0));
    if (q.lastError().isValid()) {
        // Part of the keys would print part of the table as if it were all of it.
        m_keys.clear();
        m_fields.clear();
        return;
    }
    m_valid = true;
}

QList<ReportRow> KeysetRows::read(int first, int n)
{
    QList<ReportRow> out;
    first = qMax(0, first);
    const int last = qMin(int(m_keys.size()), first + qMax(0, n));
    if (first >= last)
        return out;
    out.resize(last - first);

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return out;
    // Few enough keys for one statement: a page holds a few dozen rows at most.
    constexpr int chunk = 500;
    for (int from = first; from < last; from += chunk) {
        const int to = qMin(last, from + chunk);
        QHash<QString, int> slot; // key text -> place in `out`
        QStringList marks;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        for (int i = from; i < to; ++i) {
            slot.insert(m_keys.at(i).toString(), i - first);
            marks.append(QStringLiteral("?"));
        }
        q.prepare(
            QStringLiteral("select * from %1 where %2 in (%3)").arg(m_table, m_key, marks.join(QLatin1Char(','))));
        for (int i = from; i < to; ++i)
            q.addBindValue(m_keys.at(i));
        if (!q.exec()) {
            qWarning("report rows not read: %s", qPrintable(q.lastError().text())); // they print empty
            continue;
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
        if (q.lastError().isValid())
            qWarning("report rows not read: %s", qPrintable(q.lastError().text()));
    }
    return out;
}
