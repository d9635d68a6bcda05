#include "PendingOrders.h"

#include "core/SharedHelpers.h"

namespace PendingOrders
{

ListQuery query(const Operator &op, const QDate &since)
{
    ListQuery q;
    q.select = QStringLiteral("select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
                              "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ "
                              "from company a inner join sales b on a.company_key = b.company_key");
    q.where(QStringLiteral("b.ckflag = '0'"));
    q.where(QStringLiteral("b.Createtime >= ?"), { isoDate(since) });
    q.where(op.scopeClause(QStringLiteral("b.sal_CZZ"), QStringLiteral("b.Sal_GK")));
    return q.orderBy(QStringLiteral("b.Createtime desc, a.company_address desc"));
}

}
