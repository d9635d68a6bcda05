#pragma once
// The rows of the delivery detail list: each order line with its serial number, then the
// totals row. Cells are formed when shown, so a month of a large shop lists at once.

#include "DeliveryDetailQuery.h"

#include <QAbstractTableModel>

class DeliveryDetailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DeliveryDetailModel(QObject *parent = nullptr);

    struct Column {
        QString caption;
        int widthTwips;
    };
    static const QList<Column> &columns();
    // The caption in the "单价" column of the totals row.
    static QString totalsCaption() { return QStringLiteral("  总计:"); }

    // Replaces the rows; with `list` the columns appear (the list starts without any).
    void show(DeliveryDetailList list);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;

private:
    DeliveryDetailList m_list;
    bool m_shown = false;
};
