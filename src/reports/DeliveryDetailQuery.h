#pragma once
// The delivery detail list: order lines of a date range, narrowed to one dish, one
// delivery person and a fragment of the delivery address, newest first, with the
// quantity and amount totals; and the same lines as the export writes them.
// Its reads run inside a ReportWorker or a SpreadsheetExport, which turn a DbError they
// throw into an empty result or the export's failure message.

#include "orders/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

struct DeliveryDetailFilter {
    std::optional<QDate> from; // no date: no lower bound
    std::optional<QDate> to; // no date: no upper bound
    QString dish; // "" or "全部": every dish
    QString deliveryPerson; // "" or "全部": every delivery person
    QString addressFragment; // "": every address
};

struct DeliveryDetailLine {
    QString salesDate; // the order's date as stored
    QString orderNo;
    QString address;
    QString dish;
    QVariant price; // as stored
    QVariant quantity; // as stored
    QVariant amount; // as stored
    QString deliveryPerson;
};

// The lines counted and their quantities and amounts summed, exactly: values that are no
// number add nothing.
struct DeliveryDetailTotals {
    qint64 lines = 0;
    Money quantityTotal;
    Money amountTotal;
};

// Lines in list order, with the key of the last: the next page starts after it.
struct DeliveryDetailPage {
    QList<DeliveryDetailLine> lines;
    QVariantList lastKey;
};

class DeliveryDetailQuery
{
public:
    explicit DeliveryDetailQuery(const QSqlDatabase &db);

    // The entry of both drop-down lists that stands for no choice.
    static QString allEntry() { return QStringLiteral("全部"); }

    // Lines joined with their order and the order's customer, newest first, read by key:
    // up to `n` lines after the line whose key is `after` (empty: from the first). Each
    // page is one short statement, so a year of a large shop costs what a day does.
    // Throws DbError.
    DeliveryDetailPage page(const DeliveryDetailFilter &filter, const QVariantList &after, int n) const;
    // The key of the line `offset` lines from the first (a jump into the list): empty
    // when there is none. Throws DbError.
    QVariantList keyAt(const DeliveryDetailFilter &filter, qint64 offset) const;
    // The lines of the list counted and summed in SQL over the indexes. Throws DbError
    // (also when interrupted).
    DeliveryDetailTotals totals(const DeliveryDetailFilter &filter) const;
    // Export rows (order number, the line's date as text, address, dish, price, quantity,
    // amount, delivery person), joined on the line's own customer key, one call of
    // `sink` per row in list order; a false from the sink stops. Read by page, so no
    // read stays open while the sheet is written. Throws DbError.
    void exportRows(const DeliveryDetailFilter &filter, const std::function<bool(const QVariantList &)> &sink) const;

    // A stored moment as the list and the export show it: the short date with a
    // four-digit year, hours and minutes; a text that is no ISO date shows as it is.
    static QString shownMoment(const QString &stored);

private:
    QSqlDatabase m_db;
};
