#pragma once
// The outgoing message queue: one row per send in `sms` of SMS.mdb beside the database
// in use, read and delivered by the companion sender. Also the delivery person's order
// notice text.

#include "TicketComposer.h"
#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class SmsQueue
{
public:
    // Appends one row: LmtSend "1" for a send at once, else "0" with SendTime
    // (yyyyMMddHHmmss); MobilNO, Content as given; RecState "0"; SMSCZZ the operator;
    // RecTime today. Refused with a message, and nothing written, when the recipients are
    // blank or the queue cannot be opened or written; the caller decides whether to warn.
    static Status QueueSmsMessage(const QSqlDatabase &smsDb, const QString &operatorName, const QDate &today,
        const QString &recipients, const QString &content, const std::optional<QDateTime> &sendAt = std::nullopt);

    // The notice for the delivery person: name/tel  mobil/address[dish(request)qty份...]总计:N元,
    // the total rounded to one decimal with halves to even. Rows without a dish name are
    // not order lines and are left out; a total that is no number leaves the total part out.
    static QString orderNotice(const TicketCustomer &customer, const QList<OrderLine> &lines, const QString &total);

    // The number box of the compose window as recipients: blanks cut from both ends,
    // full-width commas made ",", and the line breaks after a separator (the box's lines
    // of a long list) left out.
    static QString recipientsFromNumberBox(const QString &text);
    // A scheduled send's SendTime.
    static QString sendTimeText(const QDateTime &moment);
    // The delivery person's mobile number (`py_code` of the first `industry` row of that
    // name), empty when there is none; when it cannot be read, the message to show
    // (courierNotReadMessage), so that no row goes to the queue without its number.
    static Result<QString> courierNumber(const QSqlDatabase &db, const QString &deliveryPerson);

    static QString emptyNumberMessage(); // "短讯未能加入发送队列：没有手机号码"
    static QString queueFailedMessage(); // "短讯未能加入发送队列：短讯数据库无法打开或写入"
    static QString courierNotReadMessage(const QString &reason);
};
