#pragma once
// The delivery detail list: order lines of a date range, narrowed to one dish, one
// delivery person and a fragment of the delivery address, newest first; and the same
// lines as the export writes them. The list is read as one reading (DeliveryDetailReading);
// the export's reads run inside a SpreadsheetExport, which turns a DbError they throw into
// its failure message.

#include "core/ListPaging.h"
#include "orders/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

class QSqlQuery;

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

// One statement with its bound values.
struct DeliveryDetailStatement {
    QString sql;
    QVariantList values;
};

class DeliveryDetailQuery
{
public:
    explicit DeliveryDetailQuery(const QSqlDatabase &db);

    // The entry of both drop-down lists that stands for no choice.
    static QString allEntry() { return QStringLiteral("全部"); }

    // The list's lines: joined with their order and the order's customer, newest first,
    // the line's shown columns in the order of DeliveryDetailLine (lineOf reads them).
    // The dates are bounded as the analyses bound them (AnalysisRange): the connection
    // that reads them is prepared with AnalysisRange::prepare().
    static DeliveryDetailStatement listLines(const DeliveryDetailFilter &filter);
    // The same lines read by key, a stretch at a time: each row carries its key after the
    // eight columns of listLines.
    static ListPaging listPaging(const DeliveryDetailFilter &filter);
    // A line from a row whose first eight columns are those of listLines.
    static DeliveryDetailLine lineOf(const QSqlQuery &row);

    // Export rows (order number, the line's date as text, address, dish, price, quantity,
    // amount, delivery person), joined on the line's own customer key, one call of
    // `sink` per row in list order; a false from the sink stops. Read by page, so no
    // read stays open while the sheet is written. Throws DbError.
    // After each page `progress` hears how far into the range the lines have come (newest
    // first: seconds back from its end, of the whole range; 0 of 0 for a range open at
    // either end).
    using Progress = std::function<void(qint64 done, qint64 total)>;
    void exportRows(const DeliveryDetailFilter &filter, const std::function<bool(const QVariantList &)> &sink,
        const Progress &progress = {}) const;

    // A stored moment as the list and the export show it: the short date with a
    // four-digit year, hours and minutes; a text that is no ISO date shows as it is.
    static QString shownMoment(const QString &stored);

private:
    QSqlDatabase m_db;
};
