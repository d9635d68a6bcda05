#include "ListGridModel.h"

#include "Database.h"

#include <QSqlRecord>

namespace
{
QString bareQuery(const QString &sql)
{
    QString q = sql.trimmed();
    while (q.endsWith(QLatin1Char(';')))
        q = q.chopped(1).trimmed();
    return q;
}
}

ListGridModel::ListGridModel(
    const QString &sql, const QVariantList &values, const QStringList &captions, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sql(bareQuery(sql))
    , m_values(values)
    , m_captions(captions)
{
    QSqlDatabase db = Db::main();
    m_rows = Db::scalar(db, QStringLiteral("select count(*) from (%1)").arg(m_sql), m_values, 0).toInt();
    // The field list comes with the first page, also when the list is empty.
    QVariantList pageValues = m_values;
    pageValues << kPageSize << 0;
    QSqlQuery q = Db::run(db, QStringLiteral("select * from (%1) limit ? offset ?").arg(m_sql), pageValues);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields.append(rec.fieldName(i));
    Page first;
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.value(i));
        first.append(row);
    }
    m_pages.insert(0, first);
}

int ListGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}
int ListGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

ListGridModel::Page ListGridModel::readPage(int number) const
{
    Page out;
    try {
        QVariantList pageValues = m_values;
        pageValues << kPageSize << qint64(number) * kPageSize;
        QSqlQuery q = Db::run(Db::main(), QStringLiteral("select * from (%1) limit ? offset ?").arg(m_sql), pageValues);
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            out.append(row);
        }
    } catch (const DbError &) {
        // Rows that cannot be read show empty; the next bind reads the list again.
    }
    return out;
}

const ListGridModel::Page *ListGridModel::page(int number) const
{
    auto it = m_pages.constFind(number);
    if (it != m_pages.constEnd())
        return &*it;
    // Keep memory bounded on long scrolls: drop what was read before, except the first page.
    if (m_pages.size() > 50) {
        const Page first = m_pages.value(0);
        m_pages.clear();
        m_pages.insert(0, first);
    }
    return &*m_pages.insert(number, readPage(number));
}

QVariant ListGridModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_fields.size())
        return {};
    const Page *p = page(row / kPageSize);
    const int at = row % kPageSize;
    if (at >= p->size())
        return {};
    return p->at(at).value(column);
}

QVariant ListGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const QVariant v = value(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return v.isNull() ? QVariant() : QVariant(v.toString());
    return v;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return m_fields.value(section);
}
