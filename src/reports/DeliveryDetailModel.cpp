#include "DeliveryDetailModel.h"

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

void DeliveryDetailModel::show(DeliveryDetailList list)
{
    beginResetModel();
    m_list = std::move(list);
    m_shown = true;
    endResetModel();
}

int DeliveryDetailModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_shown)
        return 0;
    return int(m_list.lines.size()) + 1;
}

int DeliveryDetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_shown ? 0 : int(columns().size());
}

QString DeliveryDetailModel::cellText(int row, int column) const
{
    if (!m_shown || row < 0 || row > m_list.lines.size())
        return {};
    if (column == 0)
        return QString::number(row + 1);
    if (row == m_list.lines.size()) {
        switch (column) {
        case 5:
            return totalsCaption();
        case 6:
            return m_list.quantityTotal.toText();
        case 7:
            return m_list.amountTotal.toText();
        default:
            return {};
        }
    }
    const DeliveryDetailLine &l = m_list.lines.at(row);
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
