#pragma once
// Storage of an order: one sales row (the header) and one SalesMX row per line, tied
// by the order key indexflag. Values from the windows go in as the numbers they read
// as (amounts rounded to two decimals), other text as typed. Callers write inside
// their save transaction; failures throw DbError.

#include "OrderLine.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Clock;

struct SalesHeader {
    QString companyKey; // the customer's key; kDineInCustomer for a dine-in order
    QString orderNo; // from OrderNumbering::take
    QString indexFlag; // from NewOrderKey
    QString salesDate; // the order date as stored: ISO (storedSalesDate)
    QDate createDay; // stored as an ISO date in Createtime
    QString salesConnect; // delivery person, or the table number of a dine-in order
    QString ckflag; // "1" dispatched, "0" not
    QString total; // totalMx text
    QString received; // receivemoney text
    bool invoice = false; // invoicetype "1"/"0"
    QString description;
    QString owner; // sal_CZZ: CurrentUserName
};

// A stored line as read back (SalesMX values as stored, not yet texts).
struct StoredLine {
    qint64 id = 0;
    QString productName;
    QVariant price, num, zk, amount;
    QVariant request; // mxOther
};

namespace OrderRecords
{
// A new order key that no stored order has.
QString NewOrderKey(const QSqlDatabase &db, const Clock &clock);
qint64 insertHeader(const QSqlDatabase &db, const SalesHeader &header);
// One SalesMX row for a grid line (the caller skips empty rows).
qint64 insertLine(const QSqlDatabase &db, const SalesHeader &header, const OrderLine &line);
// A stored line written again for the order of `header`, its own values as they were.
qint64 insertStoredLine(const QSqlDatabase &db, const SalesHeader &header, const StoredLine &line);
// Every line with a dish name gets its SalesMX row and takes its dish's stock; empty
// rows are skipped. Each row stores what the grid shows. A stored line whose row is in
// `stored` (by id) keeps that row's value in every cell that still shows it, so what an
// earlier version let into a cell, text in a number's place too, stays byte for byte;
// a cell that shows something else (typed, or an amount the grid worked out again) is
// stored as shown, so the lines add up to the total shown. Gives the written lines in
// grid order (what the ticket prints).
QList<OrderLine> writeLinesTakingStock(const QSqlDatabase &db, const SalesHeader &header, const QList<OrderLine> &lines,
    const QHash<qint64, StoredLine> &stored = {});
// The stored lines of an order, in stored order.
QList<StoredLine> linesOf(const QSqlDatabase &db, const QString &indexFlag);
// An amount text as stored: rounded to two decimals when it reads as a number.
QVariant storedAmount(const QString &text);
// The delivery person as stored: "" when none is chosen, never NULL, so that lists,
// searches and the per-courier totals meet one "nobody".
QString storedDeliveryPerson(const QString &chosen);

// The order date box (开单日期) as stored: the moment it names, in ISO form. Nothing when
// it names none; the save is then refused with kBadDate before anything is written, so
// every stored order date can be read and compared as a date.
std::optional<QString> storedSalesDate(const QString &typed);
inline const QString kBadDate = QStringLiteral("请填入正确的日期格式");

// Why the grid's lines cannot be stored, for the first line with a dish that has a fault,
// named by its grid row, dish and column ("" when every line may be stored): a quantity
// that is not a number above 0 (0 or less would give stock back and store a line that was
// never sold); a price, discount or amount typed that is no number; any of them, or the
// amount worked out from them, beyond what its column keeps exactly. Only the cells typed
// in the window are checked (OrderLine::typedHere): a stored line keeps what an earlier
// version stored in the cells the operator did not touch.
QString linesProblem(const QList<OrderLine> &gridRows);
// Why the amount typed into the box called `box` (total, received) cannot be stored: no
// number, or beyond what its column keeps exactly ("" when it may, also when it is empty).
QString amountBoxProblem(const QString &box, const QString &text);
inline const QString kTotalBox = QStringLiteral("订餐金额");
inline const QString kReceivedBox = QStringLiteral("收款金额");
}
