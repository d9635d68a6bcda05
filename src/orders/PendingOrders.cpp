#include "PendingOrders.h"

#include "core/MainLink.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

namespace PendingOrders
{

PendingOrdersQuery query(const QDate &since)
{
    PendingOrdersQuery q;
    const ScopeCondition scope = RecordScopeClause(QStringLiteral("b.sal_CZZ"), QStringLiteral("b.Sal_GK"));
    if (!scope.allowed)
        return q;
    q.allowed = true;
    q.values = { isoDate(since) };
    q.values += scope.values;
    const QString where
        = joinConditions({ QStringLiteral("b.ckflag = '0'"), QStringLiteral("b.Createtime >= ?"), scope.sql });
    q.sql = QStringLiteral("select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
                           "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ "
                           "from company a inner join sales b on a.company_key = b.company_key where %1 "
                           "order by b.Createtime desc, a.company_address desc")
                .arg(where);
    return q;
}

void RefreshPendingOrders()
{
    MainLink &main = mainLink();
    if (!main.SalesList)
        return;
    const PendingOrdersQuery q = query(main.Stardate ? main.Stardate() : appClock().today());
    // Without a scope the grid keeps what it shows, and its kind with it.
    if (!q.allowed)
        return;
    if (main.setSelectFun)
        main.setSelectFun(QStringLiteral("SalesList"));
    main.SalesList(q.sql, q.values);
    if (main.redraw)
        main.redraw();
}

}
