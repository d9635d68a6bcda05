/*
 * Marks a stored order as dispatched and then composes its ticket from two sources: the order
 * number and customer come from the database, the lines, total and remark from the request. Before
 * the commit a problem fails the whole call. After it the dispatch stands, and a customer or
 * settings that cannot be read only leave the ticket out, with the reason in the result.
 */
#include "OrderDispatch.h"

#include "Money.h"
#include "OrderEditSave.h"
#include "OrderRecords.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"

OrderDispatch::OrderDispatch(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

Result<Dispatched> OrderDispatch::dispatch(const DispatchRequest &request)
{
    Dispatched done;
    QString companyKey;
    try {
        Db::Transaction tx(m_db);
        QSqlQuery row
            = Db::run(m_db, QStringLiteral("select orderno, company_key from sales where id = ?"), { request.orderId });
        // An update for an id that is gone would change no row and raise no error, so the row is
        // looked up first.
        if (!row.next())
            return Result<Dispatched>::failure(OrderEditSave::kOrderGone);
        done.orderNo = cellText(row.value(0));
        companyKey = cellText(row.value(1));
        done.deliveryPerson = OrderRecords::storedDeliveryPerson(request.deliveryPerson);
        // Ends the select before the update and the commit on the same connection; the row's
        // values must be taken before this.
        row.finish();
        Db::exec(m_db, QStringLiteral("update sales set sales_connect = ?, ckflag = '1' where id = ?"),
            { done.deliveryPerson, request.orderId });
        tx.commit();
    } catch (const DbError &e) {
        return Result<Dispatched>::failure(QStringLiteral("订单配送失败：") + e.message());
    }
    emit notices().orderChanged(request.orderId);

    TicketOrder order;
    order.deliveryPerson = done.deliveryPerson;
    order.orderNumber = done.orderNo;
    // A customer that does not exist is no failure: the empty optional goes on to the composer.
    // Only a failed read stops the ticket.
    const Result<std::optional<TicketCustomer>> customer = TicketCustomer::load(m_db, companyKey);
    if (!customer) {
        // Dispatched; the ticket waits for its customer.
        done.ticketFailure = TicketCustomer::ticketNotPrintedMessage(customer.error());
        done.ticketNotCopied = TicketCustomer::ticketNotCopiedMessage(customer.error());
        return done;
    }
    order.customer = customer.value();
    order.lines = request.lines;
    order.total = request.total;
    order.remark = request.remark;
    order.printTime = TicketComposer::printTime(m_clock.now());
    const Result<TicketSettings> settings = TicketSettings::load(m_db);
    if (!settings) {
        // Dispatched; the ticket waits for the shop's settings.
        done.ticketFailure = TicketSettings::ticketNotPrintedMessage(settings.error());
        done.ticketNotCopied = TicketSettings::ticketNotCopiedMessage(settings.error());
        return done;
    }
    done.settings = *settings;
    done.ticket = TicketComposer::compose(TicketForm::Dispatch, order, done.settings);
    return done;
}
