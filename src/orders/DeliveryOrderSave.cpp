/*
 * Turns a delivery order from the entry window into a stored order with its ticket and courier
 * notice. save checks the input, finds or creates the customer, takes an order number and writes
 * header, account and lines in one transaction; only after the commit does it announce the changes
 * and compose the ticket. queueNotice works from the result of save, so save must come first.
 * OrderCustomer is the reading side: it loads a customer by key or by phone number and keeps a
 * missing customer (an empty optional) apart from a failed read.
 */
#include "DeliveryOrderSave.h"

#include "CustomerAccount.h"
#include "OrderNumbering.h"
#include "OrderRecords.h"
#include "SmsQueue.h"
#include "TotalCheck.h"

#include "callerid/CustomerPhoneLookup.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "customers/CustomerRecords.h"

#include <QSqlRecord>

namespace
{

QString text(const QSqlRecord &row, int column)
{
    return row.value(column).toString();
}

}

Result<std::optional<OrderCustomer>> OrderCustomer::load(const QSqlDatabase &db, const QString &key)
{
    using Read = Result<std::optional<OrderCustomer>>;
    // The reader prepares its own statement, which on a file not opened fails without the reason.
    if (const QString why = Db::openFailure(db); !why.isEmpty())
        return Read::failure(why);
    try {
        const std::optional<QSqlRecord> q = CustomerRecords::byKey(db, key,
            { QStringLiteral("id"), QStringLiteral("company_name"), QStringLiteral("company_client_type"),
                QStringLiteral("company_tel"), QStringLiteral("company_mobil"), QStringLiteral("company_industry"),
                QStringLiteral("company_address"), QStringLiteral("company_fax") });
        if (!q)
            return Read(std::nullopt);
        OrderCustomer c;
        c.id = q->value(0).toLongLong();
        c.key = key;
        c.name = text(*q, 1);
        c.clientType = text(*q, 2);
        c.tel = text(*q, 3);
        c.mobil = text(*q, 4);
        c.industry = text(*q, 5);
        c.address1 = text(*q, 6);
        // A null column adds no entry to the address list, while an empty string does. address1
        // takes column 6 either way, so a null there reads as empty text.
        for (int column : { 6, 7 })
            if (!q->value(column).isNull())
                c.addresses.append(text(*q, column));
        return Read(c);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

Result<std::optional<OrderCustomer>> OrderCustomer::loadByNumber(const QSqlDatabase &db, const QString &number)
{
    using Read = Result<std::optional<OrderCustomer>>;
    // The lookup only turns the number into a key; load then reads the row. A number nobody has is
    // a success holding nothing, not a failure.
    const Result<std::optional<PhoneMatch>> found = CustomerPhoneLookup(db).find(number);
    if (!found)
        return Read::failure(found.error());
    if (!*found)
        return Read(std::nullopt);
    return load(db, (*found)->key);
}

QString OrderCustomer::caption() const
{
    return QStringLiteral("新建") + name + QStringLiteral("--") + clientType + QStringLiteral(" 订餐记录");
}

DeliveryOrderSave::DeliveryOrderSave(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

Result<SavedDeliveryOrder> DeliveryOrderSave::save(const Operator &op, const DeliveryOrderInput &order)
{
    using R = Result<SavedDeliveryOrder>;
    SavedDeliveryOrder saved;
    QList<OrderLine> written;
    try {
        Db::Transaction tx(m_db);
        const QDate today = m_clock.today();

        QString customerKey = order.customerKey;
        // The caller whose customer the window could not read is never made a second
        // customer: the one that has the number, as the intake matches it, if any.
        if (customerKey.trimmed().isEmpty() && !order.unreadCaller.isEmpty()) {
            const Result<std::optional<PhoneMatch>> caller = CustomerPhoneLookup(m_db).find(order.unreadCaller);
            // Thrown rather than returned, so the message gets the kFailed prefix in the catch
            // below. The input checks return directly and show their own text without it.
            if (!caller)
                throw DbError(caller.error());
            if (*caller)
                customerKey = (*caller)->key;
        }
        // A key that names no stored customer would give an order no list shows.
        const bool known = !customerKey.trimmed().isEmpty() && CustomerRecords::exists(m_db, customerKey);
        // The address is required only when a customer has to be created. A stored customer may
        // order with the box blank.
        if (!known && order.address.trimmed().isEmpty())
            return R::failure(kNoAddress);
        // The lines first: a quantity below 0 makes the total so, and its line is the reason.
        if (const QString why = OrderRecords::linesProblem(order.lines); !why.isEmpty())
            return R::failure(why);
        if (!readableOrderTotal(order.total))
            return R::failure(kBadTotal);
        // The total is looked at before the received amount, and the first problem found is the
        // one reported.
        for (const auto &[box, text] : { std::pair { OrderRecords::kTotalBox, order.total },
                 std::pair { OrderRecords::kReceivedBox, order.received } })
            if (const QString why = OrderRecords::amountBoxProblem(box, text); !why.isEmpty())
                return R::failure(why);
        const std::optional<QString> salesDate = OrderRecords::storedSalesDate(order.salesDate);
        if (!salesDate)
            return R::failure(OrderRecords::kBadDate);
        if (order.notifyCourier && order.deliveryPerson.trimmed().isEmpty())
            return R::failure(kNoCourier);

        saved.customerCreated = !known;
        // Provisional for an unknown customer: the insert below replaces it with the new key.
        // Later steps must use saved.customerKey, since customerKey may be blank or name nobody.
        saved.customerKey = customerKey;
        if (!known) {
            // A customer from the window's boxes; the other columns keep their defaults.
            const CustomerRecords::Added added = CustomerRecords::insert(m_db, m_clock, op.name,
                { { QStringLiteral("company_name"), order.name }, { QStringLiteral("company_address"), order.address },
                    { QStringLiteral("company_mobil"), order.mobil }, { QStringLiteral("company_tel"), order.tel } });
            saved.customerKey = added.key;
        }

        // From here on the number returned by take counts, not the one shown in the window. The
        // same result carries the points switch and the money-per-point value used for the account
        // below.
        const Result<TakenOrderNumber> number = OrderNumbering(m_db, m_clock).take(order.shownNumber);
        if (!number)
            return R::failure(kFailed + number.error());
        saved.orderNo = number->orderNumber;
        saved.indexFlag = OrderRecords::NewOrderKey(m_db, m_clock);
        saved.deliveryPerson = order.deliveryPerson;
        saved.notifyCourier = order.notifyCourier;

        SalesHeader header;
        header.companyKey = saved.customerKey;
        header.orderNo = saved.orderNo;
        header.indexFlag = saved.indexFlag;
        header.salesDate = *salesDate;
        header.createDay = today;
        header.salesConnect = order.deliveryPerson;
        // A name of spaces only counts as no courier and gives "0", though salesConnect keeps the
        // text as typed.
        header.ckflag = order.deliveryPerson.trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
        header.total = order.total;
        header.received = order.received;
        header.invoice = order.invoice;
        header.description = order.remark;
        header.owner = op.name;
        saved.id = OrderRecords::insertHeader(m_db, header);

        // Works on the same connection while tx is open, so the account change is committed
        // together with the order.
        CustomerAccount::ApplyBalanceAndPoints(
            m_db, saved.customerKey, order.total, number->pointsOn, number->moneyPerPoint);

        // The lines returned here, not the ones typed in, go on the ticket and into the notice.
        // That is why written is declared outside the try block.
        written = OrderRecords::writeLinesTakingStock(m_db, header, order.lines);
        // Inside the transaction: a customer that cannot be read fails the save, so no order
        // is told saved without its ticket.
        Result<std::optional<TicketCustomer>> customer = TicketCustomer::load(m_db, saved.customerKey);
        if (!customer)
            throw DbError(customer.error());
        saved.customer = customer.value();
        tx.commit();
    } catch (const DbError &e) {
        return R::failure(kFailed + e.message());
    }
    // Announced only after the commit, so a listener that reads the database finds the rows
    // stored. A new customer is announced before the order that refers to it.
    if (saved.customerCreated)
        emit notices().customerAdded(saved.customerKey);
    emit notices().orderSaved(saved.id);

    TicketOrder ticket;
    ticket.deliveryPerson = order.deliveryPerson;
    ticket.orderNumber = saved.orderNo;
    ticket.customer = saved.customer;
    ticket.deliveryAddress = order.address;
    ticket.lines = written;
    ticket.total = order.total;
    ticket.remark = order.remark;
    ticket.printTime = TicketComposer::printTime(m_clock.now());
    // Filled before the settings are read, because the early return below must still carry the
    // notice. Without a customer record it is built from a blank TicketCustomer.
    saved.notice = SmsQueue::orderNotice(saved.customer.value_or(TicketCustomer {}), written, order.total);
    const Result<TicketSettings> settings = TicketSettings::load(m_db);
    if (!settings) {
        // Saved, and the courier's notice goes; the ticket waits for the shop's settings.
        saved.ticketFailure = TicketSettings::ticketNotPrintedMessage(settings.error());
        saved.ticketNotCopied = TicketSettings::ticketNotCopiedMessage(settings.error());
        return saved;
    }
    // The settings go back together with the ticket, so the caller holds the same ones it was
    // composed with.
    saved.settings = *settings;
    saved.ticket = TicketComposer::compose(TicketForm::Delivery, ticket, saved.settings);
    return saved;
}

// The courier's number is looked up through m_db by the name kept in saved, while the message is
// queued through smsDb. saved.notifyCourier is not looked at here, so the caller decides whether
// to call this at all. If the number lookup fails, its error is returned and nothing is queued.
Status DeliveryOrderSave::queueNotice(
    const QSqlDatabase &smsDb, const Operator &op, const SavedDeliveryOrder &saved) const
{
    const Result<QString> number = SmsQueue::courierNumber(m_db, saved.deliveryPerson);
    if (!number)
        return Status::failure(number.error());
    return SmsQueue::QueueSmsMessage(smsDb, op.name, m_clock.today(), *number, saved.notice);
}
