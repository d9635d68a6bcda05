/*
 * Serves the delivery list to a view in two stages. showFirstPage() shows lines already at hand,
 * without totals; setReading() then supplies the full reading and adds the totals row, keeping the
 * rows on screen where it can. Cells come through cellText(), which asks line() for the row, and
 * line() reads pages of 200 on demand into a small cache. That cache and the record of failed
 * pages change inside const calls, since painting triggers the reads.
 */
#include "DeliveryDetailModel.h"

DeliveryDetailModel::DeliveryDetailModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// The order matters: cellText() picks its values by position in this list.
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

void DeliveryDetailModel::showFirstPage(QList<DeliveryDetailLine> first)
{
    beginResetModel();
    // Without a reading, line() takes its rows from the first page alone.
    m_reading.reset();
    m_pages.clear();
    m_failed.clear();
    m_told = false;
    m_first = std::move(first);
    m_shown = true;
    m_totalling = true;
    endResetModel();
}

void DeliveryDetailModel::setReading(std::shared_ptr<const DeliveryDetailReading> reading)
{
    if (!reading) {
        clear();
        return;
    }
    // Rows stay only if the first page is full or is the whole list. A shorter one, kept as page
    // 0, would leave that page's remaining rows without lines.
    const qint64 firstLines = m_first.size();
    // The first page shown came from this reading: its rows stay, the rest and the totals
    // row follow them.
    const bool follows = m_shown && m_totalling && reading->count() >= firstLines
        && (firstLines == kPageSize || firstLines == reading->count());
    // The last index is inclusive and covers the totals row: with 200 lines shown and 450 in the
    // reading, rows 200 to 450 are added, 250 lines and the totals.
    if (follows)
        beginInsertRows({}, int(firstLines), int(reading->count()));
    else
        beginResetModel();
    m_reading = std::move(reading);
    m_pages.clear();
    m_failed.clear();
    m_told = false;
    // The lines already shown become page 0 of the cache, so they are not read again.
    if (follows && !m_first.isEmpty())
        m_pages.insert(0, std::move(m_first));
    m_first.clear();
    m_shown = true;
    m_totalling = false;
    if (follows)
        endInsertRows();
    else
        endResetModel();
}

void DeliveryDetailModel::clear()
{
    beginResetModel();
    m_reading.reset();
    m_first.clear();
    m_pages.clear();
    m_failed.clear();
    m_told = false;
    m_shown = false;
    m_totalling = false;
    endResetModel();
}

DeliveryDetailTotals DeliveryDetailModel::totals() const
{
    return m_reading ? m_reading->totals() : DeliveryDetailTotals();
}

int DeliveryDetailModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_shown)
        return 0;
    if (m_totalling || !m_reading)
        return int(m_first.size());
    // The extra row holds the totals, so an empty reading still shows one row.
    return int(m_reading->count()) + 1;
}

int DeliveryDetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_shown ? 0 : int(columns().size());
}

// The pointer holds only until the next call, which may empty the cache. The totals row must not
// be asked for here.
const DeliveryDetailLine *DeliveryDetailModel::line(int row) const
{
    if (!m_reading)
        return row < m_first.size() ? &m_first.at(row) : nullptr;
    // Row 450 lies on page 2, at position 50.
    const int number = row / kPageSize;
    if (m_failed.contains(number))
        return nullptr;
    auto it = m_pages.constFind(number);
    if (it == m_pages.constEnd()) {
        // Only the pages around the screen stay: a long scroll keeps what one screen needs.
        constexpr int kept = 8;
        // The whole cache is dropped at eight pages, so at most 1600 lines are held.
        if (m_pages.size() >= kept)
            m_pages.clear();
        Result<QList<DeliveryDetailLine>> page = m_reading->lines(qint64(number) * kPageSize, kPageSize);
        if (!page) {
            // Remembering the failed page keeps each repaint from trying the read again.
            m_failed.insert(number);
            if (m_told)
                return nullptr;
            m_told = true;
            // Said after the paint that asked for it, not inside it.
            auto *self = const_cast<DeliveryDetailModel *>(this);
            // The model is also the context of the queued call, so the call is dropped if the
            // model is destroyed first.
            QMetaObject::invokeMethod(
                self, [self, message = page.error()] { emit self->readFailed(message); }, Qt::QueuedConnection);
            return nullptr;
        }
        it = m_pages.insert(number, std::move(page.value()));
    }
    const int at = row % kPageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

QString DeliveryDetailModel::cellText(int row, int column) const
{
    if (!m_shown || row < 0 || row >= rowCount())
        return {};
    // Needs no line, so the number shows on unread rows too, and on the totals row.
    if (column == 0)
        return QString::number(row + 1);
    if (m_reading && !m_totalling && row == m_reading->count()) {
        switch (column) {
        case 5:
            return totalsCaption();
        case 6:
            return m_reading->totals().quantityTotal.toText();
        case 7:
            return m_reading->totals().amountTotal.toText();
        default:
            return {};
        }
    }
    const DeliveryDetailLine *found = line(row);
    // One column carries the notice for an unread row; the others stay blank.
    if (!found)
        return column == 1 ? unreadText() : QString();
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
        // The leading :: reaches the free function, which the member of the same name would
        // otherwise hide.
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
