#include "ListGridModel.h"

#include "Database.h"
#include "SharedHelpers.h"

#include <QSqlRecord>

namespace
{
// The query without its final ORDER BY: the order changes no count, and a count over an
// ordered subquery makes SQLite read every row of it first.
QString countQuery(const QString &sql)
{
    int depth = 0;
    bool quoted = false;
    int orderAt = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && sql.mid(i, 10).compare(QLatin1String(" order by "), Qt::CaseInsensitive) == 0)
            orderAt = i;
    }
    QString body = sql;
    if (orderAt >= 0 && !sql.mid(orderAt).contains(QLatin1String(" limit "), Qt::CaseInsensitive))
        body = sql.left(orderAt);
    return QStringLiteral("select count(*) from (%1)").arg(body);
}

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
    // The first page comes first: a list shorter than a page needs no count query.
    QVariantList pageValues = m_values;
    pageValues << kPageSize << 0;
    QSqlQuery q = Db::run(db, QStringLiteral("select * from (%1) limit ? offset ?").arg(m_sql), pageValues);
    // The field list comes with the first page, also when the list is empty.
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
    q.finish();
    m_rows = first.size() < kPageSize ? int(first.size()) : Db::scalar(db, countQuery(m_sql), m_values, 0).toInt();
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
    // Stored dates read as the program's short date; what is edited stays as stored.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return shownDateText(v.toString());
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

Qt::ItemFlags ListGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_writer && index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ListGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_writer || role != Qt::EditRole || !index.isValid() || index.column() <= 0 || index.row() >= m_rows
        || index.column() >= m_fields.size())
        return false;
    if (value == this->value(index.row(), index.column()))
        return false;
    if (!m_writer(this->value(index.row(), 0), m_fields.at(index.column()), value))
        return false;
    auto it = m_pages.find(index.row() / kPageSize);
    const int at = index.row() % kPageSize;
    if (it != m_pages.end() && at < it->size())
        (*it)[at][index.column()] = value;
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}
