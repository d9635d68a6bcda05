#include "DeliveryDetailModel.h"

#include "core/Database.h"

DeliveryDetailModel::DeliveryDetailModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

const QList<DeliveryDetailModel::Column> &DeliveryDetailModel::columns()
{
    static const QList<Column> c {
        { QStringLiteral("序号"), 500 },
        { QStringLiteral("配送时间"), 1900 },
        { QStringLiteral("单号"), 1700 },
        { QStringLiteral("送餐地址"), 3200 },
        { QStringLiteral("菜品"), 1000 },
        { QStringLiteral("单价"), 1000 },
        { QStringLiteral("数量"), 1000 },
        { QStringLiteral("小计"), 1000 },
        { QStringLiteral("配送员"), 800 },
    };
    return c;
}

void DeliveryDetailModel::show(
    const DeliveryDetailFilter &filter, const DeliveryDetailTotals &totals, DeliveryDetailPage first)
{
    beginResetModel();
    m_filter = filter;
    m_totals = totals;
    m_pages.clear();
    m_after.clear();
    m_after.insert(0, {});
    if (!first.lines.isEmpty())
        m_after.insert(1, first.lastKey);
    m_pages.insert(0, std::move(first.lines));
    m_shown = true;
    m_totalling = false;
    endResetModel();
}

void DeliveryDetailModel::showFirstPage(const DeliveryDetailFilter &filter, DeliveryDetailPage first)
{
    m_firstLines = int(first.lines.size());
    DeliveryDetailTotals none;
    none.lines = m_firstLines;
    show(filter, none, std::move(first));
    beginResetModel();
    m_totalling = true;
    endResetModel();
}

void DeliveryDetailModel::setTotals(const DeliveryDetailTotals &totals)
{
    if (!m_shown)
        return;
    // The first page's rows stay where they are; the rest and the totals row follow them.
    if (m_totalling && totals.lines >= m_firstLines) {
        beginInsertRows({}, m_firstLines, int(totals.lines));
        m_totals = totals;
        m_totalling = false;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_totals = totals;
    m_totalling = false;
    endResetModel();
}

int DeliveryDetailModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_shown)
        return 0;
    return m_totalling ? m_firstLines : int(m_totals.lines) + 1;
}

int DeliveryDetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_shown ? 0 : int(columns().size());
}

const DeliveryDetailLine *DeliveryDetailModel::line(int row) const
{
    const int number = row / kPageSize;
    auto it = m_pages.constFind(number);
    if (it == m_pages.constEnd()) {
        // Only the pages around the screen stay: a long scroll keeps what one screen needs.
        constexpr int kept = 8;
        if (m_pages.size() >= kept)
            m_pages.clear();
        QList<DeliveryDetailLine> lines;
        try {
            const DeliveryDetailQuery query(Db::main());
            QVariantList after = m_after.value(number);
            if (number > 0 && !m_after.contains(number))
                after = query.keyAt(m_filter, qint64(number) * kPageSize - 1);
            if (number == 0 || !after.isEmpty()) {
                DeliveryDetailPage page = query.page(m_filter, after, kPageSize);
                m_after.insert(number, after);
                if (!page.lines.isEmpty())
                    m_after.insert(number + 1, page.lastKey);
                lines = std::move(page.lines);
            }
        } catch (const DbError &e) {
            // A page that cannot be read shows empty rows; the totals stand.
            qWarning("delivery detail page not read: %s", qPrintable(e.message()));
        }
        it = m_pages.insert(number, std::move(lines));
    }
    const int at = row % kPageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

QString DeliveryDetailModel::cellText(int row, int column) const
{
    if (!m_shown || row < 0 || row >= rowCount())
        return {};
    if (column == 0)
        return QString::number(row + 1);
    if (row == m_totals.lines) {
        switch (column) {
        case 5:
            return totalsCaption();
        case 6:
            return m_totals.quantityTotal.toText();
        case 7:
            return m_totals.amountTotal.toText();
        default:
            return {};
        }
    }
    const DeliveryDetailLine *found = line(row);
    if (!found)
        return {};
    const DeliveryDetailLine &l = *found;
    switch (column) {
    case 1:
        return DeliveryDetailQuery::shownMoment(l.salesDate);
    case 2:
        return l.orderNo;
    case 3:
        return l.address;
    case 4:
        return l.dish;
    case 5:
        return ::cellText(l.price);
    case 6:
        return ::cellText(l.quantity);
    case 7:
        return ::cellText(l.amount);
    case 8:
        return l.deliveryPerson;
    default:
        return {};
    }
}

QVariant DeliveryDetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cellText(index.row(), index.column());
}

QVariant DeliveryDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns().size())
        return {};
    return columns().at(section).caption;
}
