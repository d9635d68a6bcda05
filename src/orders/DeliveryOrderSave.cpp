#include "DeliveryOrderSave.h"

#include "CustomerAccount.h"
#include "OrderNumbering.h"
#include "OrderRecords.h"
#include "SmsQueue.h"
#include "TotalCheck.h"

#include "core/Database.h"
#include "core/RecordKey.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QSqlQuery>

namespace
{

bool customerExists(const QSqlDatabase &db, const QString &key)
{
    return Db::run(db, QStringLiteral("select 1 from company where company_key = ? limit 1"), { key }).next();
}

// A customer from the window's boxes; the other columns keep their defaults.
QString createCustomer(
    const QSqlDatabase &db, const Clock &clock, const QString &owner, const DeliveryOrderInput &order)
{
    const QString key = NewUniqueRecordKey(db, QStringLiteral("company"), QStringLiteral("company_key"), clock);
    Db::exec(db,
        QStringLiteral("insert into company(company_name, company_address, company_mobil, company_tel, KH_CZZ, "
                       "company_key, company_createtime) values(?,?,?,?,?,?,?)"),
        { order.name, order.address, order.mobil, order.tel, owner, key, isoDate(clock.today()) });
    return key;
}

QString text(const QSqlQuery &q, int column)
{
    return q.value(column).toString();
}

}

std::optional<OrderCustomer> OrderCustomer::load(const QSqlDatabase &db, const QString &key)
{
    try {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select id, company_name, company_client_type, company_tel, company_mobil, "
                           "company_industry, company_address, company_fax from company where company_key = ? "
                           "order by id limit 1"),
            { key });
        if (!q.next())
            return std::nullopt;
        OrderCustomer c;
        c.id = q.value(0).toLongLong();
        c.name = text(q, 1);
        c.clientType = text(q, 2);
        c.tel = text(q, 3);
        c.mobil = text(q, 4);
        c.industry = text(q, 5);
        c.address1 = text(q, 6);
        for (int column : { 6, 7 })
            if (!q.value(column).isNull())
                c.addresses.append(text(q, column));
        return c;
    } catch (const DbError &) {
        return std::nullopt;
    }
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

        // A key that names no stored customer would give an order no list shows.
        const bool known = !order.customerKey.trimmed().isEmpty() && customerExists(m_db, order.customerKey);
        if (!known && order.address.trimmed().isEmpty())
            return R::failure(kNoAddress);
        if (!readableOrderTotal(order.total))
            return R::failure(kBadTotal);
        const std::optional<QString> salesDate = OrderRecords::storedSalesDate(order.salesDate);
        if (!salesDate)
            return R::failure(OrderRecords::kBadDate);
        if (const QString why = OrderRecords::quantityProblem(order.lines); !why.isEmpty())
            return R::failure(why);
        if (order.notifyCourier && order.deliveryPerson.trimmed().isEmpty())
            return R::failure(kNoCourier);

        saved.customerCreated = !known;
        saved.customerKey = known ? order.customerKey : createCustomer(m_db, m_clock, op.name, order);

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
        header.ckflag = order.deliveryPerson.trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
        header.total = order.total;
        header.received = order.received;
        header.invoice = order.invoice;
        header.description = order.remark;
        header.owner = op.name;
        saved.id = OrderRecords::insertHeader(m_db, header);

        CustomerAccount::ApplyBalanceAndPoints(
            m_db, saved.customerKey, order.total, number->pointsOn, number->moneyPerPoint);

        written = OrderRecords::writeLinesTakingStock(m_db, header, order.lines);
        saved.customer = TicketCustomer::load(m_db, saved.customerKey);
        tx.commit();
    } catch (const DbError &e) {
        return R::failure(kFailed + e.message());
    }

    TicketOrder ticket;
    ticket.deliveryPerson = order.deliveryPerson;
    ticket.orderNumber = saved.orderNo;
    ticket.customer = saved.customer;
    ticket.deliveryAddress = order.address;
    ticket.lines = written;
    ticket.total = order.total;
    ticket.remark = order.remark;
    ticket.printTime = TicketComposer::printTime(m_clock.now());
    saved.settings = TicketSettings::load(m_db);
    saved.ticket = TicketComposer::compose(TicketForm::Delivery, ticket, saved.settings);
    saved.notice = SmsQueue::orderNotice(saved.customer.value_or(TicketCustomer {}), written, order.total);
    return saved;
}

Status DeliveryOrderSave::queueNotice(
    const QSqlDatabase &smsDb, const Operator &op, const SavedDeliveryOrder &saved) const
{
    return SmsQueue::QueueSmsMessage(
        smsDb, op.name, m_clock.today(), SmsQueue::courierNumber(m_db, saved.deliveryPerson), saved.notice);
}
