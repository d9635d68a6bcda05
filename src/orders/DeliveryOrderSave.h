#pragma once
// The save of a new delivery order, and what the new-order window loads of its customer.
//
// save() runs the checks (customer address, the lines' numbers, total and received amount,
// order date, a delivery person for the notice) and then one transaction: the customer row when the order has
// none (also when its key names no stored customer), the day's order number, the sales
// row, the customer's balance and points, one SalesMX row per line and the stock of each
// dish. A refused check or any failure leaves the database as it was and gives the
// message to show (critical, title "订餐"). The ticket and the courier's notice are
// composed from what was stored; printing, queueing the notice and the clipboard are the
// caller's, after the save.

#include "OrderLine.h"
#include "TicketComposer.h"

#include "core/Result.h"
#include "core/Rights.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class Clock;

// The window's boxes as the save reads them.
struct DeliveryOrderInput {
    QString customerKey; // KH_ID; empty when no customer was chosen
    // Without a chosen customer: the caller's number whose customer could not be read when
    // the window opened. The order goes to the customer that has the number, read in the
    // save's transaction; only when none has it is a customer created from the boxes.
    QString unreadCaller;
    QString name; // companyname, tel, mobil: a customer the save creates
    QString tel;
    QString mobil;
    QString address; // Custadd: required for a new customer; printed on the ticket
    QString shownNumber; // orderno as shown since the window opened
    QString salesDate; // salesdate
    QString deliveryPerson; // industry
    QString total; // totalMx
    QString received; // receivemoney
    QString remark; // HtContent
    bool invoice = false; // invoicetype
    bool notifyCourier = false; // SMStz
    QList<OrderLine> lines; // the grid's rows; rows without a dish name are skipped
};

struct [[nodiscard]] SavedDeliveryOrder {
    qint64 id = 0; // the new sales row
    QString orderNo; // as stored
    QString indexFlag;
    QString customerKey; // the order's customer, created or chosen
    bool customerCreated = false;
    QString deliveryPerson;
    bool notifyCourier = false;
    std::optional<TicketCustomer> customer; // the customer row after the save
    QString ticket; // delivery form; also what goes to the clipboard; "" when ticketFailure says why
    QString ticketFailure;
    QString ticketNotCopied; // the same to one who did not ask for it printed
    QString notice; // the courier's notice
    TicketSettings settings;
};

// The customer a new order window opens for (company row by company_key).
struct OrderCustomer {
    qint64 id = 0;
    QString key; // company_key
    QString name; // company_name
    QString clientType; // company_client_type
    QString tel;
    QString mobil;
    QString industry; // the usual delivery person
    // The entries of the address list: address 1, then address 2; a column without a
    // value adds no entry, an empty text adds an empty one.
    QStringList addresses;
    QString address1; // company_address ("" when it has no value)

    // The first row with the key; nothing when none has it; the database's message when it
    // cannot be read.
    static Result<std::optional<OrderCustomer>> load(const QSqlDatabase &db, const QString &key);
    // The customer of a caller's number, as the call intake matches it; nothing when no
    // customer has it; the database's message when it cannot be read.
    static Result<std::optional<OrderCustomer>> loadByNumber(const QSqlDatabase &db, const QString &number);
    // "新建张三--VIP 订餐记录"
    QString caption() const;
};

class DeliveryOrderSave
{
public:
    static inline const QString kTitle = QStringLiteral("订餐");
    static inline const QString kNoAddress = QStringLiteral("客户地址没填");
    static inline const QString kBadTotal = QStringLiteral("总金额为空或为0，不能创建配送记录");
    static inline const QString kNoCourier = QStringLiteral("选择短讯通知配送员时需要选定配送员");
    static inline const QString kSaved = QStringLiteral("订单录入操作成功！");
    static inline const QString kFailed = QStringLiteral("订单保存失败，未写入任何数据：");

    DeliveryOrderSave(const QSqlDatabase &db, const Clock &clock);

    // The operator owns the order (and a customer it creates).
    Result<SavedDeliveryOrder> save(const Operator &op, const DeliveryOrderInput &order);

    // Queues the notice for the delivery person of a saved order, in `smsDb`, at the
    // number of the first delivery-staff row of that name. Refused, with the warning to
    // show, when there is no number, the number cannot be read or the queue cannot be written.
    Status queueNotice(const QSqlDatabase &smsDb, const Operator &op, const SavedDeliveryOrder &saved) const;

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
