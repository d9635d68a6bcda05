#include "DineInSave.h"

#include "OrderNumbering.h"
#include "OrderRecords.h"
#include "StockRule.h"
#include "TotalCheck.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/MainLink.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

DineInSave::DineInSave(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

QString DineInSave::storedTable(const QString &typed)
{
    return typed.trimmed().isEmpty() ? kUnknownTable : typed;
}

Result<SavedDineIn> DineInSave::save(const DineInOrder &order)
{
    if (!readableOrderTotal(order.total))
        return Result<SavedDineIn>::failure(kBadTotal);

    SavedDineIn saved;
    saved.table = storedTable(order.table);
    QList<OrderLine> written;
    try {
        Db::Transaction tx(m_db);
        Result<TakenOrderNumber> number = OrderNumbering(m_db, m_clock).take(order.shownNumber);
        if (!number)
            return Result<SavedDineIn>::failure(number.error());
        saved.orderNo = number->orderNumber;

        SalesHeader header;
        header.companyKey = kCustomerKey;
        header.orderNo = saved.orderNo;
        header.indexFlag = OrderRecords::NewOrderKey(m_db);
        header.salesDate = order.salesDate;
        header.createDay = m_clock.today();
        header.salesConnect = saved.table;
        header.ckflag = QStringLiteral("1");
        header.total = order.total;
        header.received = order.received;
        header.invoice = order.invoice;
        header.description = order.description;
        header.owner = app().CurrentUserName;
        saved.id = OrderRecords::insertHeader(m_db, header);

        for (const OrderLine &line : order.lines) {
            if (line.isEmpty())
                continue;
            OrderRecords::insertLine(m_db, header, line);
            StockRule::TakeStockForLine(m_db, line.name, line.quantity);
            written.append(line);
        }
        tx.commit();
    } catch (const DbError &e) {
        return Result<SavedDineIn>::failure(QStringLiteral("订单保存失败：") + e.message());
    }

    TicketOrder ticket;
    ticket.tableNumber = saved.table;
    ticket.orderNumber = saved.orderNo;
    ticket.lines = written;
    ticket.total = order.total;
    ticket.received = order.received;
    ticket.remark = order.description;
    ticket.printTime = TicketComposer::printTime(m_clock.now());
    saved.settings = TicketSettings::load(m_db);
    saved.ticket = TicketComposer::compose(TicketForm::DineIn, ticket, saved.settings);
    return saved;
}

void DineInSave::refreshPendingOrders()
{
    MainLink &main = mainLink();
    if (main.setSelectFun)
        main.setSelectFun(QStringLiteral("SalesList"));
    if (!main.SalesList)
        return;
    const ScopeCondition scope = RecordScopeClause(QStringLiteral("b.sal_CZZ"), QStringLiteral("b.Sal_GK"));
    if (!scope.allowed)
        return; // no record scope: no list to show
    const QDate since = main.Stardate ? main.Stardate() : appClock().today();
    QVariantList values { isoDate(since) };
    const QString where
        = joinConditions({ QStringLiteral("b.ckflag = '0'"), QStringLiteral("b.Createtime >= ?"), scope.sql });
    values += scope.values;
    const QString sql = QStringLiteral(
        "select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
        "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ "
        "from company a inner join sales b on a.company_key = b.company_key where %1 "
        "order by b.Createtime desc, a.company_address desc")
                            .arg(where);
    main.SalesList(sql, values);
    if (main.redraw)
        main.redraw();
}
