/*
 * Loads a stored order with its customer and lines for editing, and writes the edited order back.
 * A save replaces the lines as a whole: it updates the sales row, returns the stock of the old
 * lines and deletes them, then writes the edited lines, which take stock anew. All of this is one
 * transaction, so a failure midway keeps neither the returned stock nor the deletions. The lines
 * belong to their order through indexflag, and the row id a line was loaded with links it to its
 * former row. The ticket is composed after the commit and cannot undo the save.
 */
#include "OrderEditSave.h"

#include "Money.h"
#include "OrderRecords.h"
#include "StockRule.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"

// Throws DbError when the read fails, so callers need a try block. An order without a key gives an
// empty list, not an error.
QList<OrderLine> StoredOrder::loadLines(const QSqlDatabase &db, const QString &indexFlag)
{
    QList<OrderLine> lines;
    // Without a key the order's lines cannot be told from another order's.
    if (indexFlag.trimmed().isEmpty())
        return lines;
    // Code and unit of the line's dish: the catalogue row of that name, the one spelled
    // with the same letter case first, then the lowest id. One row at most, so a name
    // listed twice does not double the line.
    QSqlQuery q = Db::run(db,
        QStringLiteral("select x.productname, x.price, x.num, x.zk, x.unitprice, x.mxOther, p.Product_no, p.dw, x.id "
                       "from (select m.id, m.productname, m.price, m.num, m.zk, m.unitprice, m.mxOther, "
                       "  (select coalesce(min(case when d.product = m.productname collate binary then d.id end), "
                       "                   min(d.id)) "
                       "   from product d where d.product = m.productname) as dish "
                       "  from SalesMX m where m.indexflag = ?) x "
                       "left join product p on p.id = x.dish order by x.id"),
        { indexFlag });
    // A line whose dish is no longer in the catalogue still appears, with empty code and unit,
    // because of the left join.
    while (q.next()) {
        OrderLine line;
        line.name = q.value(0).toString();
        line.price = cellText(q.value(1));
        line.quantity = cellText(q.value(2));
        line.discount = cellText(q.value(3));
        line.amount = cellText(q.value(4));
        line.request = cellText(q.value(5));
        line.code = cellText(q.value(6));
        line.unit = cellText(q.value(7));
        // Keeps the SalesMX row id with the line; save() keys the old rows by the same id.
        line.storedId = q.value(8).toLongLong();
        lines.append(line);
    }
    Db::checkRead(q);
    return lines;
}

namespace
{
// Gives nothing when the id has no row and throws DbError when the order, its customer or its
// lines cannot be read, so a half-filled order is not returned.
std::optional<StoredOrder> readOrder(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = Db::run(db,
        QStringLiteral("select orderno, company_key, sales_connect, salesdate, totlemoney, receivemoney, "
                       "description, invoicetype, indexflag from sales where id = ?"),
        { id });
    if (!q.next())
        return std::nullopt;
    StoredOrder o;
    o.id = id;
    o.orderNo = cellText(q.value(0));
    o.companyKey = cellText(q.value(1));
    o.salesConnect = cellText(q.value(2));
    o.salesDate = cellText(q.value(3));
    o.total = cellText(q.value(4));
    o.received = cellText(q.value(5));
    o.description = cellText(q.value(6));
    o.invoice = cellText(q.value(7)) == QLatin1String("1");
    o.indexFlag = cellText(q.value(8));
    // The row is fully copied by now; the select is closed before the customer and line queries
    // run on the same connection.
    q.finish();
    // Never empty boxes for a customer that is there: the order is not read at all.
    Result<std::optional<TicketCustomer>> customer = TicketCustomer::load(db, o.companyKey);
    // TicketCustomer::load reports through its result, so the message is rethrown as a DbError to
    // reach load() the same way as the other read failures.
    if (!customer)
        throw DbError(customer.error());
    o.customer = customer.value();
    o.lines = StoredOrder::loadLines(db, o.indexFlag);
    return o;
}
}

// Callers must tell three outcomes apart: an order, a success holding nothing when the row is
// gone, and a failure with the database's message.
Result<std::optional<StoredOrder>> StoredOrder::load(const QSqlDatabase &db, qint64 id)
{
    try {
        return readOrder(db, id);
    } catch (const DbError &e) {
        return Result<std::optional<StoredOrder>>::failure(e.message());
    }
}

OrderEditSave::OrderEditSave(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

// The right, the lines, the amounts and the date are checked in that order before the transaction
// opens, so a refusal touches no stock and the first problem found is the one reported.
Result<SavedEdit> OrderEditSave::save(const Operator &op, const OrderEdit &edit)
{
    if (!op.may(QStringLiteral("e_sals")))
        return Result<SavedEdit>::failure(kNoRight);
    if (const QString why = OrderRecords::linesProblem(edit.lines); !why.isEmpty())
        return Result<SavedEdit>::failure(why);
    for (const auto &[box, text] :
        { std::pair { OrderRecords::kTotalBox, edit.total }, std::pair { OrderRecords::kReceivedBox, edit.received } })
        if (const QString why = OrderRecords::amountBoxProblem(box, text); !why.isEmpty())
            return Result<SavedEdit>::failure(why);
    const std::optional<QString> salesDate = OrderRecords::storedSalesDate(edit.salesDate);
    if (!salesDate)
        return Result<SavedEdit>::failure(OrderRecords::kBadDate);

    SavedEdit saved;
    QString companyKey;
    QList<OrderLine> written;
    try {
        Db::Transaction tx(m_db);
        QSqlQuery row = Db::run(m_db,
            QStringLiteral("select orderno, company_key, sales_connect, indexflag from sales where id = ?"),
            { edit.orderId });
        // Found out before anything is written: without this stop the update would match no row,
        // yet the lines would still be stored and take stock.
        if (!row.next())
            return Result<SavedEdit>::failure(kOrderGone);
        saved.orderNo = cellText(row.value(0));
        companyKey = cellText(row.value(1));
        // An unset person keeps what sales_connect holds, which may be a table number; a person
        // that is set replaces it, even with empty text.
        saved.deliveryPerson = edit.deliveryPerson.value_or(cellText(row.value(2)));
        QString indexFlag = cellText(row.value(3));
        row.finish();

        // An order stored without a key gets a new one here. The update below puts it into the
        // sales row and the line header carries it too, so later loads can find the lines written
        // now.
        const bool keyless = indexFlag.trimmed().isEmpty();
        if (keyless)
            indexFlag = OrderRecords::NewOrderKey(m_db, m_clock);

        Db::exec(m_db,
            QStringLiteral("update sales set sales_connect = ?, salesdate = ?, totlemoney = ?, invoicetype = ?, "
                           "receivemoney = ?, description = ?, indexflag = ? where id = ?"),
            { saved.deliveryPerson, *salesDate, OrderRecords::storedAmount(edit.total),
                edit.invoice ? QStringLiteral("1") : QStringLiteral("0"), storedNumber(edit.received), edit.description,
                indexFlag, edit.orderId });

        // Every stored line gives its stock back before the grid's lines take theirs, so an
        // unchanged line leaves its dish's stock where it was.
        QHash<qint64, StoredLine> stored;
        // A blank key could also match lines of other orders, so for an order that had none no old
        // lines are looked up, returned to stock or deleted.
        if (!keyless) {
            for (const StoredLine &old : OrderRecords::linesOf(m_db, indexFlag)) {
                // With a stock of 10 and a line changed from 2 to 3, the return makes it 12 and
                // the new line leaves 9, one less than before. The return works from the stored
                // name and quantity, so a renamed line credits the dish it was first taken from.
                StockRule::ReturnStockForLine(m_db, old.productName, old.num);
                Db::exec(m_db, QStringLiteral("delete from SalesMX where id = ?"), { old.id });
                // The old row is kept in memory after its deletion, so that the writing of the new
                // lines can still consult it.
                stored.insert(old.id, old);
            }
        }

        // This header is not inserted, as the sales row already exists; it only hands the line
        // writer the customer, key and date the lines belong to.
        SalesHeader header;
        header.companyKey = companyKey;
        header.indexFlag = indexFlag;
        header.salesDate = *salesDate;
        written = OrderRecords::writeLinesTakingStock(m_db, header, edit.lines, stored);
        // From here on the edit stands; the steps below can leave the ticket out but still return
        // a success.
        tx.commit();
    } catch (const DbError &e) {
        return Result<SavedEdit>::failure(QStringLiteral("订单修改失败：") + e.message());
    }
    emit notices().orderChanged(edit.orderId);

    // The ticket shows the customer as stored, not as typed into the window.
    TicketOrder order;
    order.deliveryPerson = saved.deliveryPerson;
    order.orderNumber = saved.orderNo;
    // The ticket lists the lines as the writer returned them, not the grid's own rows.
    order.lines = written;
    order.total = edit.total;
    order.remark = edit.description;
    order.printTime = TicketComposer::printTime(m_clock.now());
    const Result<std::optional<TicketCustomer>> customer = TicketCustomer::load(m_db, companyKey);
    if (!customer) {
        // Saved; the ticket waits for its customer.
        saved.ticketFailure = TicketCustomer::ticketNotPrintedMessage(customer.error());
        return saved;
    }
    order.customer = customer.value();
    const Result<TicketSettings> settings = TicketSettings::load(m_db);
    if (!settings) {
        // Saved; the ticket waits for the shop's settings.
        saved.ticketFailure = TicketSettings::ticketNotPrintedMessage(settings.error());
        return saved;
    }
    saved.settings = *settings;
    saved.ticket = TicketComposer::compose(TicketForm::Edit, order, saved.settings);
    return saved;
}
