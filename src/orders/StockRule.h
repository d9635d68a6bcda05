#pragma once
// Stock follows the order lines by dish NAME, compared exactly (letter case counts:
// "Coke" is not "coke"). Every catalogue row of that name is changed; stock may go
// below zero and an order is never refused for it. A quantity or stock that is not a
// number leaves that dish's stock as it is. Database failures throw DbError, so the
// caller's save transaction rolls back.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace StockRule
{
// A saved line lowers the stock of its dish by its quantity. Gives the rows changed.
int TakeStockForLine(const QSqlDatabase &db, const QString &dishName, const QString &quantity);
// A removed line gives its stored quantity back.
int ReturnStockForLine(const QSqlDatabase &db, const QString &dishName, const QVariant &storedQuantity);
}
