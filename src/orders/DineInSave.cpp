/*
 * Checks a dine-in order, stores it in one transaction and then composes its ticket. The checks
 * need nothing but the input, so a refusal comes before an order number is taken. In the
 * transaction the number comes first because the header carries it, and the finished header then
 * goes along to the writing of the lines. Up to the commit a problem makes the result a failure;
 * after it the result is a success, and a missing ticket is explained in the result's own text
 * fields.
 */
#include "DineInSave.h"

#include "DeliveryOrderSave.h"
#include "OrderNumbering.h"
#include "OrderRecords.h"
#include "TotalCheck.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"

// The clock is held by reference, so it must outlive this object.
DineInSave::DineInSave(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

QString DineInSave::storedTable(const QString &typed)
{
    return typed.trimmed().isEmpty() ? kUnknownTable : typed;
}

Result<SavedDineIn> DineInSave::save(const Operator &op, const DineInOrder &order)
{
    // The lines first: a quantity below 0 makes the total so, and its line is the reason.
    if (const QString why = OrderRecords::linesProblem(order.lines); !why.isEmpty())
        return Result<SavedDineIn>::failure(why);
    if (!readableOrderTotal(order.total))
        return Result<SavedDineIn>::failure(kBadTotal);
    // The total goes before the received amount, so when both boxes have a problem the total's
    // message is the one returned.
    for (const auto &[box, text] : { std::pair { OrderRecords::kTotalBox, order.total },
             std::pair { OrderRecords::kReceivedBox, order.received } })
        if (const QString why = OrderRecords::amountBoxProblem(box, text); !why.isEmpty())
            return Result<SavedDineIn>::failure(why);
    const std::optional<QString> salesDate = OrderRecords::storedSalesDate(order.salesDate);
    if (!salesDate)
        return Result<SavedDineIn>::failure(OrderRecords::kBadDate);

    SavedDineIn saved;
    saved.table = storedTable(order.table);
    QList<OrderLine> written;
    try {
        Db::Transaction tx(m_db);
        // A refused number returns before commit(), as a DbError does, so no header or line is
        // kept and the message can say that nothing was written.
        Result<TakenOrderNumber> number = OrderNumbering(m_db, m_clock).take(order.shownNumber);
        if (!number)
            return Result<SavedDineIn>::failure(DeliveryOrderSave::kFailed + number.error());
        saved.orderNo = number->orderNumber;

        SalesHeader header;
        header.companyKey = kCustomerKey;
        header.orderNo = saved.orderNo;
        // This key ties the SalesMX rows to their sales row, so it must be set before the lines
        // are written.
        header.indexFlag = OrderRecords::NewOrderKey(m_db, m_clock);
        header.salesDate = *salesDate;
        header.createDay = m_clock.today();
        header.salesConnect = saved.table;
        header.ckflag = QStringLiteral("1");
        header.total = order.total;
        header.received = order.received;
        header.invoice = order.invoice;
        header.description = order.description;
        header.owner = op.name;
        saved.id = OrderRecords::insertHeader(m_db, header);

        written = OrderRecords::writeLinesTakingStock(m_db, header, order.lines);
        tx.commit();
    } catch (const DbError &e) {
        return Result<SavedDineIn>::failure(DeliveryOrderSave::kFailed + e.message());
    }
    // Sent after the commit, so a listener that reads the database finds the new row.
    emit notices().orderSaved(saved.id);

    TicketOrder ticket;
    ticket.tableNumber = saved.table;
    ticket.orderNumber = saved.orderNo;
    ticket.lines = written;
    ticket.total = order.total;
    ticket.received = order.received;
    ticket.remark = order.description;
    ticket.printTime = TicketComposer::printTime(m_clock.now());
    const Result<TicketSettings> settings = TicketSettings::load(m_db);
    if (!settings) {
        // Saved; the ticket waits for the shop's settings.
        saved.ticketFailure = TicketSettings::ticketNotPrintedMessage(settings.error());
        saved.ticketNotCopied = TicketSettings::ticketNotCopiedMessage(settings.error());
        return saved;
    }
    saved.settings = *settings;
    saved.ticket = TicketComposer::compose(TicketForm::DineIn, ticket, saved.settings);
    return saved;
}
