#include "CustomerList.h"

#include "core/MainLink.h"
#include "core/Rights.h"

namespace CustomerList
{

CustomerListQuery query(CustomerListForm form)
{
    CustomerListQuery q;
    const ScopeCondition scope = RecordScopeClause(QStringLiteral("KH_CZZ"), QStringLiteral("KH_GK"));
    if (!scope.allowed)
        return q;
    QStringList conditions;
    if (form == CustomerListForm::WithoutDineIn) {
        // A customer without a name is still a customer to list.
        conditions.append(QStringLiteral("(company_name is null or company_name <> ?)"));
        q.values.append(QString::fromUtf8(kDineInKey));
    }
    conditions.append(scope.sql);
    q.values += scope.values;
    const QString where = joinConditions(conditions);
    q.sql = QStringLiteral("select id,company_name,company_client_type,company_address,company_fax,company_tel,"
                           "company_mobil,company_industry,company_clientsource,company_income,company_zgrs,"
                           "company_prestige,company_description,company_createtime,company_client_status,KH_CZZ"
                           " from company")
        + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + QStringLiteral(" order by id desc");
    q.allowed = true;
    return q;
}

void refreshMainWindow(CustomerListForm form)
{
    MainLink &main = mainLink();
    if (!main.DataGridFresh)
        return;
    const CustomerListQuery q = query(form);
    if (!q.allowed)
        return;
    main.DataGridFresh(q.sql, q.values);
    if (main.redraw)
        main.redraw();
}
}
