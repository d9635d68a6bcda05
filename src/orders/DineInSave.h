#pragma once
// The save of a dine-in order: one transaction that takes the day's order number, writes
// the sales row under the reserved customer "堂吃" (always dispatched, the table number as
// its sales_connect, "未知" when blank) and one SalesMX row per grid line, lowering the
// stock of each dish. No customer row is read or changed and no message is queued. The
// dine-in ticket is composed after the commit.

#include "OrderLine.h"
#include "TicketComposer.h"

#include "core/RecordKey.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class Clock;

struct DineInOrder {
    QString shownNumber; // orderno as the window shows it
    QString table; // Text3 as typed
    QString salesDate;
    QString total;
    QString received;
    QString description;
    bool invoice = false;
    QList<OrderLine> lines; // the grid's rows; rows without a dish name are skipped
};

struct [[nodiscard]] SavedDineIn {
    qint64 id = 0; // the new sales row
    QString orderNo;
    QString table; // as stored and printed
    QString ticket; // dine-in form; "" when ticketFailure says why there is none
    QString ticketFailure;
    QString ticketNotCopied; // the same to one who did not ask for it printed
    TicketSettings settings;
};

class DineInSave
{
public:
    static inline const QString kCustomerKey = kDineInCustomer;
    static inline const QString kUnknownTable = QStringLiteral("未知");
    static inline const QString kTitle = QStringLiteral("订餐");
    static inline const QString kBadTotal = QStringLiteral("总金额为空或为0，不能创建配送记录");
    static inline const QString kSaved = QStringLiteral("订单录入操作成功！");

    DineInSave(const QSqlDatabase &db, const Clock &clock);

    // Refused (nothing written, no serial used) when the total is empty, unreadable or not
    // above zero, when the order date names no day, or when a line's quantity is not a
    // number above zero. A failure's message is shown with kTitle and a critical icon.
    Result<SavedDineIn> save(const Operator &op, const DineInOrder &order);

    // A blank table number is stored as "未知"; any other as typed, blanks included.
    static QString storedTable(const QString &typed);

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
