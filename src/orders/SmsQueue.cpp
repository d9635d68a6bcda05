/*
 * Prepares text messages and puts them into the sms table as rows waiting to be sent; nothing is
 * sent from here. orderNotice builds the text from the ticket's customer and lines, and
 * courierNumber looks up where it goes. QueueSmsMessage then writes the row to a database passed
 * separately from the one with the couriers. Failures come back as messages to show, so a notice
 * that cannot be queued raises no DbError.
 */
#include "SmsQueue.h"

#include "Money.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QSqlQuery>

QString SmsQueue::emptyNumberMessage()
{
    return QStringLiteral("短讯未能加入发送队列：没有手机号码");
}

QString SmsQueue::queueFailedMessage()
{
    return QStringLiteral("短讯未能加入发送队列：短讯数据库无法打开或写入");
}

QString SmsQueue::sendTimeText(const QDateTime &moment)
{
    // Fixed-width digits, year first: 5 March 2026 09:07:00 becomes 20260305090700.
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString SmsQueue::recipientsFromNumberBox(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString numbers;
    numbers.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A full-width comma becomes a plain one before the line break test below, so "A，", a line
        // break and "B" give "A,B".
        if (c == QChar(0xFF0C)) {
            numbers += QLatin1Char(',');
            continue;
        }
        // A line break after a separator only lays a long list out in the box.
        if ((c == QLatin1Char('\n') || c == QLatin1Char('\r')) && !numbers.isEmpty()
            && (numbers.back() == QLatin1Char(';') || numbers.back() == QLatin1Char(',')))
            continue;
        // A line break that follows no separator is kept, so two numbers parted only by a break
        // are not run together into one.
        numbers += c;
    }
    return numbers;
}

Status SmsQueue::QueueSmsMessage(const QSqlDatabase &smsDb, const QString &operatorName, const QDate &today,
    const QString &recipients, const QString &content, const std::optional<QDateTime> &sendAt)
{
    // The sender cannot deliver a row without a number; keep it out of the queue.
    if (recipients.trimmed().isEmpty())
        return Status::failure(emptyNumberMessage());
    if (!smsDb.isOpen())
        return Status::failure(queueFailedMessage());
    try {
        // With a send time, LmtSend is "0" and SendTime holds the digits; without one, LmtSend is
        // "1" and SendTime is NULL.
        Db::exec(smsDb,
            QStringLiteral("insert into sms(LmtSend, SendTime, MobilNO, Content, RecState, SMSCZZ, RecTime) "
                           "values(?, ?, ?, ?, '0', ?, ?)"),
            { sendAt ? QStringLiteral("0") : QStringLiteral("1"),
                sendAt ? QVariant(sendTimeText(*sendAt)) : QVariant(QMetaType(QMetaType::QString)), recipients, content,
                operatorName, isoDate(today) });
    } catch (const DbError &) {
        // The database's own text is dropped here, so a failed insert reads the same as a database
        // that is not open.
        return Status::failure(queueFailedMessage());
    }
    return {};
}

QString SmsQueue::orderNotice(const TicketCustomer &customer, const QList<OrderLine> &lines, const QString &total)
{
    QString notice = customer.name + QLatin1Char('/') + customer.tel + QStringLiteral("  ") + customer.mobil
        + QLatin1Char('/') + customer.address + QLatin1Char('[');
    for (const OrderLine &line : lines) {
        if (line.name.isEmpty())
            continue;
        // Each dish is name, request in brackets if there is one, then quantity: "鱼", "少辣" and "2"
        // give "鱼(少辣)2份". Dishes follow each other without a separator.
        notice += line.name;
        const QString request = TicketComposer::trimSpaces(line.request);
        if (!request.isEmpty())
            notice += QLatin1Char('(') + request + QLatin1Char(')');
        notice += line.quantity + QStringLiteral("份");
    }
    notice += QLatin1Char(']');
    // A total that does not parse leaves this part out instead of failing the notice. The amount
    // is rounded to one decimal, not the two that are stored.
    if (const std::optional<Money> amount = Money::parse(total))
        notice += QStringLiteral("总计:") + amount->roundedTo(1).toText() + QStringLiteral("元");
    return notice;
}

QString SmsQueue::courierNotReadMessage(const QString &reason)
{
    return QStringLiteral("短讯未能加入发送队列：配送员的手机号码没有读出。\n%1").arg(reason);
}

Result<QString> SmsQueue::courierNumber(const QSqlDatabase &db, const QString &deliveryPerson)
{
    try {
        // A person who is not found is no failure: the result is empty text, which QueueSmsMessage
        // refuses as a missing number. If a name is stored twice, the row with the lowest id is
        // used.
        return Db::scalar(db, QStringLiteral("select py_code from industry where industry = ? order by id limit 1"),
            { deliveryPerson }, QString())
            .toString();
    } catch (const DbError &e) {
        return Result<QString>::failure(courierNotReadMessage(e.message()));
    }
}
