/*
 * Both entry points turn a line's quantity into a signed amount and pass it to changeStock, which
 * works out the new stock of every matching row first and then writes them all inside one
 * transaction.
 */
#include "StockRule.h"

#include "Money.h"
#include "OrderTransaction.h"

#include "core/Database.h"

#include <QList>
#include <QPair>

namespace StockRule
{

namespace
{

    int changeStock(const QSqlDatabase &db, const QString &dishName, const Money &delta)
    {
        JoinOrBeginTransaction tx(db);
        // The NOCASE equality lets the name index narrow the rows; the BINARY one makes it exact.
        QSqlQuery q = Db::run(db,
            QStringLiteral("select id, kcl from product where product = ? and product = ? COLLATE BINARY "
                           "order by id"),
            { dishName, dishName });
        QList<QPair<qint64, Money>> changes;
        while (q.next()) {
            const auto stock = Money::fromVariant(q.value(1));
            if (!stock)
                continue; // no number to change
            // A sum that Money cannot give leaves the row unchanged and out of the count.
            if (const auto next = stock->plus(delta))
                changes.append({ q.value(0).toLongLong(), *next });
        }
        // The loop also ends when reading fails, so this has to run before the first update.
        Db::checkRead(q);
        q.finish();
        for (const auto &c : changes)
            Db::exec(db, QStringLiteral("update product set kcl = ? where id = ?"), { c.second.toVariant(), c.first });
        tx.commit();
        return int(changes.size());
    }

}

int TakeStockForLine(const QSqlDatabase &db, const QString &dishName, const QString &quantity)
{
    const auto q = Money::parse(quantity);
    if (!q)
        return 0;
    // Taking 2 from a stock of 10 passes -2 and stores 8.
    return changeStock(db, dishName, Money::fromUnits(-q->units()));
}

int ReturnStockForLine(const QSqlDatabase &db, const QString &dishName, const QVariant &storedQuantity)
{
    const auto q = Money::fromVariant(storedQuantity);
    if (!q)
        return 0;
    return changeStock(db, dishName, *q);
}

}
