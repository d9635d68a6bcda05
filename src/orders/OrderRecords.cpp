/*
 * Writes an order as one sales row and its SalesMX rows, reads the lines back, and checks the
 * window's texts before they are stored. The header carries indexflag into each insert, so the key
 * has to be filled in first. linesProblem and amountBoxProblem only look at text and return a
 * message. writeLinesTakingStock makes no such check itself, so its caller has to run them
 * beforehand. Nothing here begins a transaction: when an insert throws half way, undoing the
 * earlier rows is up to the caller's.
 */
#include "OrderRecords.h"

#include "Money.h"
#include "StockRule.h"

#include "core/Database.h"
#include "core/NumberText.h"
#include "core/RecordKey.h"
#include "core/SharedHelpers.h"

#include <tuple>

namespace OrderRecords
{

QString NewOrderKey(const QSqlDatabase &db, const Clock &clock)
{
    return NewUniqueRecordKey(db, QStringLiteral("sales"), QStringLiteral("indexflag"), clock);
}

QVariant storedAmount(const QString &text)
{
    // Only text that Money parses is rounded; other text falls through to storedNumber with no
    // rounding here.
    if (const auto m = Money::parse(text))
        return m->roundedTo(2).toVariant();
    return storedNumber(text);
}

QString storedDeliveryPerson(const QString &chosen)
{
    return chosen.isNull() ? QStringLiteral("") : chosen; // a null string binds as NULL
}

qint64 insertHeader(const QSqlDatabase &db, const SalesHeader &h)
{
    // The values are bound by position and must keep the order of the column list. The total goes
    // through storedAmount and is rounded to two decimals, while the received amount goes through
    // storedNumber and is not rounded here.
    QSqlQuery q = Db::run(db,
        QStringLiteral("insert into sales(company_key, orderno, indexflag, salesdate, Createtime, "
                       "sales_connect, ckflag, totlemoney, receivemoney, invoicetype, description, "
                       "sal_CZZ) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
        { h.companyKey, h.orderNo, h.indexFlag, h.salesDate, isoDate(h.createDay), storedDeliveryPerson(h.salesConnect),
            h.ckflag, storedAmount(h.total), storedNumber(h.received),
            h.invoice ? QStringLiteral("1") : QStringLiteral("0"), h.description, h.owner });
    return q.lastInsertId().toLongLong();
}

qint64 insertLine(const QSqlDatabase &db, const SalesHeader &h, const OrderLine &line)
{
    QSqlQuery q = Db::run(db,
        QStringLiteral("insert into SalesMX(indexflag, company_key, productname, price, num, zk, "
                       "unitprice, mxOther, salesdate) values(?,?,?,?,?,?,?,?,?)"),
        { h.indexFlag, h.companyKey, line.name, storedNumber(line.price), storedNumber(line.quantity),
            storedNumber(line.discount), storedAmount(line.amount), line.request, h.salesDate });
    return q.lastInsertId().toLongLong();
}

qint64 insertStoredLine(const QSqlDatabase &db, const SalesHeader &h, const StoredLine &line)
{
    // The variants are bound as they were read, with no number conversion, so text in a number's
    // place goes back as text. The line's old id is not among the columns: the row gets a new one,
    // which is returned.
    QSqlQuery q = Db::run(db,
        QStringLiteral("insert into SalesMX(indexflag, company_key, productname, price, num, zk, "
                       "unitprice, mxOther, salesdate) values(?,?,?,?,?,?,?,?,?)"),
        { h.indexFlag, h.companyKey, line.productName, line.price, line.num, line.zk, line.amount, line.request,
            h.salesDate });
    return q.lastInsertId().toLongLong();
}

namespace
{
    // The stored line `old` as the grid's `line` shows it.
    StoredLine asShown(const StoredLine &old, const OrderLine &line)
    {
        // A cell that still shows what was stored keeps the stored value itself (its text, its
        // type); any other holds what the grid shows, as a new line would store it.
        const auto cell = [](const QVariant &was, const QString &shown, QVariant (*stored)(const QString &)) {
            // The comparison is on the displayed text, not on the value. If cellText gives "12.5"
            // and the grid shows "12.5", the stored variant is returned untouched; if the grid
            // shows "13", that text goes through the converter passed in.
            return cellText(was) == shown ? was : stored(shown);
        };
        // The request is plain text, so its converter only wraps it. It captures nothing, which
        // lets it pass as the function pointer that cell expects.
        const auto asText = [](const QString &shown) { return QVariant(shown); };
        StoredLine out = old;
        out.productName = old.productName == line.name ? old.productName : line.name;
        out.price = cell(old.price, line.price, storedNumber);
        out.num = cell(old.num, line.quantity, storedNumber);
        out.zk = cell(old.zk, line.discount, storedNumber);
        out.amount = cell(old.amount, line.amount, storedAmount);
        out.request = cell(old.request, line.request, asText);
        return out;
    }
}

QList<OrderLine> writeLinesTakingStock(const QSqlDatabase &db, const SalesHeader &header, const QList<OrderLine> &lines,
    const QHash<qint64, StoredLine> &stored)
{
    QList<OrderLine> written;
    for (const OrderLine &line : lines) {
        if (line.isEmpty())
            continue;
        // A line counts as stored only when its storedId is a key of the map. With the default
        // empty map, or an id that is not in it, the line is written as a new one.
        if (const auto old = stored.constFind(line.storedId); old != stored.cend())
            insertStoredLine(db, header, asShown(*old, line));
        else
            insertLine(db, header, line);
        // Stock is taken for the full quantity of rewritten stored lines too, not for the
        // difference to what they held before. It comes after the insert, so both belong in the
        // same transaction.
        StockRule::TakeStockForLine(db, line.name, line.quantity);
        written.append(line);
    }
    return written;
}

QList<StoredLine> linesOf(const QSqlDatabase &db, const QString &indexFlag)
{
    QList<StoredLine> out;
    QSqlQuery q = Db::run(db,
        QStringLiteral("select id, productname, price, num, zk, unitprice, mxOther from SalesMX "
                       "where indexflag = ? order by id"),
        { indexFlag });
    while (q.next())
        out.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2), q.value(3), q.value(4), q.value(5),
            q.value(6) });
    // next() returns false at the end and on a read error alike. Without this check a broken read
    // would pass as a shorter order.
    Db::checkRead(q);
    return out;
}

std::optional<QString> storedSalesDate(const QString &typed)
{
    if (const auto moment = readUserDateTime(typed))
        return isoMoment(*moment);
    return std::nullopt;
}

QString linesProblem(const QList<OrderLine> &gridRows)
{
    for (qsizetype i = 0; i < gridRows.size(); ++i) {
        const OrderLine &line = gridRows.at(i);
        if (line.isEmpty())
            continue;
        // The index counts the empty rows too, so the number matches the grid: a fault at index 2
        // is reported as row 3 even when row 2 is empty.
        const QString where = QStringLiteral("第%1行（%2）的").arg(i + 1).arg(line.name);
        if (line.typedHere(OrderLineColumn::Quantity)) {
            const QString quantityBox = where + QStringLiteral("数量");
            const Result<std::optional<qint64>> quantity = NumberBox::read(quantityBox, line.quantity);
            // Only an error other than "not a number" is returned here. Text such as "abc", an
            // empty cell, "0" and "-1" all go on to the next test and share its message.
            if (!quantity && quantity.error() != NumberBox::notNumberMessage(quantityBox))
                return quantity.error(); // beyond what the column keeps
            if (!quantity || !*quantity || **quantity <= 0)
                return NumberBox::notPositiveMessage(quantityBox);
        }
        // These three cells may be empty, as only a failed read is reported. Unlike for the
        // quantity, no test for zero or less is made here.
        const std::tuple<int, const char *, QString> cells[] = { { OrderLineColumn::Price, "单价", line.price },
            { OrderLineColumn::Discount, "折扣", line.discount }, { OrderLineColumn::Amount, "小计", line.amount } };
        for (const auto &[column, caption, text] : cells)
            if (line.typedHere(column))
                if (const auto read = NumberBox::read(where + QString::fromUtf8(caption), text); !read)
                    return read.error();
        // Within range each, the amount worked out from them may still not be. (A stored
        // quantity left alone may be no number: then no amount is worked out.)
        const bool typed = line.typedHere(OrderLineColumn::Price) || line.typedHere(OrderLineColumn::Quantity)
            || line.typedHere(OrderLineColumn::Discount);
        // The amount is worked out again only if one of its three factors was typed and all three
        // parse, so an untouched stored line is not refused for its old values.
        const bool computable
            = typed && Money::parse(line.price) && Money::parse(line.quantity) && Money::parse(line.discount);
        const QString amount = OrderTotals::lineAmount(line.price, line.quantity, line.discount);
        // As all factors parse at this point, an empty result is treated as too large as well. The
        // box name passed to read is empty because its error text is dropped for the message
        // below.
        if (computable && (amount.isEmpty() || !NumberBox::read(QString(), amount)))
            return NumberBox::tooLargeMessage(where + QStringLiteral("小计"));
    }
    return {};
}

QString amountBoxProblem(const QString &box, const QString &text)
{
    // Only a failure counts, so an empty box, which reads as no value, passes.
    const Result<std::optional<qint64>> read = NumberBox::read(box, text);
    return read ? QString() : read.error();
}

}
