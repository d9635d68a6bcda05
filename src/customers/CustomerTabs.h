#pragma once
// The record lists under the customer detail window: the customer's interactions,
// the redemptions in the operator's scope, the customer's orders, order lines and
// service feedback, and the calls from the customer's numbers; their column tables,
// the spending totals of the two order lists, and what a double-click on a row opens.

#include "core/GridColumn.h"
#include "core/ListQuery.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace CustomerTabs
{
enum Tab { Interactions = 0, Redemptions = 1, Orders = 2, OrderLines = 3, Feedback = 4, Calls = 5 };

// What the lists read of the window: the customer's key and the numbers as they
// stand in the boxes at the moment the tab is chosen.
struct Source {
    QString key;
    QString tel;
    QString mobil;
};

// Every record of the customer whoever owns it; newest first, or in stored order for
// the list the window shows at its load.
ListQuery interactions(const QString &key, bool newestFirst = true);
// Redemptions of every customer within the operator's record scope, each with its own
// customer's name; nothing when the operator has no scope.
ListQuery redemptions(const Operator &op);
ListQuery orders(const QString &key);
ListQuery orderLines(const QString &key);
ListQuery feedback(const QString &key);
// Calls whose number lies inside the trimmed telephone directly followed by the trimmed
// mobile. Without the b_work right the recording names stay in the database.
ListQuery calls(const Operator &op, const QString &tel, const QString &mobil);
// Every distinct piece of `text` (the empty piece included when `text` is not empty):
// the numbers a call may have to be listed.
QStringList pieces(const QString &text);

ListQuery query(int tab, const Operator &op, const Source &source);
QList<GridColumn> columns(int tab);
// The column that a grid keeps hidden beside the id (the recording names without b_work); -1 none.
int hiddenColumn(const Operator &op, int tab);

// "消费累计:" and the sum of the amounts, exact, in the shortest decimal form. A null
// amount empties the total for the rest of the list; text that is no number is skipped.
QString spendingTooltip(const QVariantList &amounts);
// The tooltip of an order tab for this customer: tab Orders sums totlemoney, OrderLines
// unitprice. The database's message when the amounts cannot be read in full.
Result<QString> spendingTooltipFor(const QSqlDatabase &db, int tab, const QString &key);
QString callCountTooltip(int count);

}
