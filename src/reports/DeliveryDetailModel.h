#pragma once
// The rows of the delivery detail list: each order line with its serial number, then the
// totals row. The lines are read a page at a time by key as they are shown, and only a
// few pages are kept, so a year of a large shop costs the memory of a screen; the count
// and the totals come from SQL.

#include "DeliveryDetailQuery.h"

#include <QAbstractTableModel>
#include <QHash>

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

    // Replaces the rows with the list of `filter` (the columns appear: the list starts
    // without any); `first` is its first page, already read beside the window.
    void show(const DeliveryDetailFilter &filter, const DeliveryDetailTotals &totals, DeliveryDetailPage first);
    // The first page alone while the totals are still being computed: its lines without
    // the totals row; setTotals() then gives the whole length and the totals row.
    void showFirstPage(const DeliveryDetailFilter &filter, DeliveryDetailPage first);
    void setTotals(const DeliveryDetailTotals &totals);
    bool totalling() const { return m_totalling; }
    const DeliveryDetailTotals &totals() const { return m_totals; }

    static constexpr int kPageSize = 200;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;

private:
    const DeliveryDetailLine *line(int row) const;

    DeliveryDetailFilter m_filter;
    DeliveryDetailTotals m_totals;
    mutable QHash<int, QList<DeliveryDetailLine>> m_pages; // a few, by page number
    mutable QHash<int, QVariantList> m_after; // page number -> key of the line before it
    bool m_shown = false;
    bool m_totalling = false;
    int m_firstLines = 0;
};
