#pragma once
// The rows of the delivery detail list: each order line with its serial number, then the
// totals row, all of one reading (DeliveryDetailReading). The lines are read from the
// reading a page at a time as they are shown, and only a few pages are kept, so a year of
// a large shop costs the memory of a screen.

#include "DeliveryDetailReading.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <memory>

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
    // What the rows of a page that could not be read show under "配送时间".
    static QString unreadText() { return QStringLiteral("（未能读取）"); }

    // The first page of a reading still being made: its lines without the totals row (the
    // columns appear: the list starts without any). setReading() then gives the whole list.
    void showFirstPage(QList<DeliveryDetailLine> first);
    // The list of `reading`: its lines and the totals row. A first page shown is the
    // reading's own, so its rows stay where they are.
    void setReading(std::shared_ptr<const DeliveryDetailReading> reading);
    // No rows and no columns: the list could not be read (the window says why).
    void clear();
    bool totalling() const { return m_totalling; }
    const std::shared_ptr<const DeliveryDetailReading> &reading() const { return m_reading; }
    DeliveryDetailTotals totals() const;

    static constexpr int kPageSize = 200;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;

signals:
    // A page of the list could not be read: told once for the list, after the paint that
    // asked for it; the rows of every page not read say so until the list is made again.
    void readFailed(const QString &message);

private:
    // The line of `row`; nullptr when its page could not be read.
    const DeliveryDetailLine *line(int row) const;

    std::shared_ptr<const DeliveryDetailReading> m_reading;
    QList<DeliveryDetailLine> m_first; // the first page while the reading is being made
    mutable QHash<int, QList<DeliveryDetailLine>> m_pages; // a few, by page number
    mutable QSet<int> m_failed; // pages that could not be read
    mutable bool m_told = false; // of a page that could not be read
    bool m_shown = false;
    bool m_totalling = false;
};
