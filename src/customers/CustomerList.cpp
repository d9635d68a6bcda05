#include "CustomerList.h"

#include "core/RecordKey.h"

namespace CustomerList
{

const QList<GridColumn> &columns()
{
    static const QList<GridColumn> c {
        { "id", "id", 0 },
        { "客户名称", "company_name", 1000 },
        { "客户分类", "company_client_type", 1000 },
        { "送餐地址1", "company_address", 3000 },
        { "送餐地址2", "company_fax", 3000 },
        { "电话", "company_tel", 1500, FormSkin::Usual::Telephone },
        { "手机", "company_mobil", 1200, FormSkin::Usual::Mobile },
        { "配送员", "company_industry", 1500 },
        { "客户来源", "company_clientsource", 1000 },
        { "可用积分", "company_income", 1000, FormSkin::Usual::Balance },
        { "累计积分", "company_zgrs", 1000, FormSkin::Usual::Balance },
        { "累计消费", "company_prestige", 1000, FormSkin::Usual::Balance },
        { "简介", "company_description", 3000 },
        { "创建时间", "company_createtime", 1000, FormSkin::Usual::Date },
        { "客户状态", "company_client_status", 1000 },
        { "操作者", "KH_CZZ", 800 },
    };
    return c;
}

namespace
{
    ListQuery scoped(const Operator &op)
    {
        QStringList fields;
        for (const GridColumn &c : columns())
            fields.append(c.field);
        ListQuery q;
        q.select = QStringLiteral("select %1 from company").arg(fields.join(QLatin1Char(',')));
        q.where(op.scopeClause(QStringLiteral("KH_CZZ"), QStringLiteral("KH_GK")));
        return q;
    }
}

ListQuery query(const Operator &op, CustomerListForm form)
{
    ListQuery q = scoped(op);
    // A customer without a name is still a customer to list: only the dine-in row goes.
    if (form == CustomerListForm::WithoutDineIn)
        q.where(QStringLiteral("coalesce(company_name, '') <> ?"), { kDineInCustomer });
    return q.orderBy(QStringLiteral("id desc"));
}

ListQuery sortedBy(const Operator &op, int column)
{
    QString field = QStringLiteral("id");
    if (column == 1 || (column >= 3 && column < columns().size()))
        field = columns().at(column).field;
    return scoped(op).orderBy(field + QStringLiteral(" desc"));
}
}
