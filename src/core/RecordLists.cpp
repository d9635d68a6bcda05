/*
 * Describes each kind of record list as grid columns with matching select fields, and turns a kind
 * and an operator into a query limited to the operator's scope. kind() looks a description up,
 * base() builds the query from it and list() adds the order. leastCount() works from the other
 * end: it compares the text of a finished count statement with known forms and swaps in one that
 * reads kept counts. The two sides are tied by exact SQL text, so rewording a scope clause or the
 * name condition on one side alone sends counts back to the plain statement.
 */
#include "RecordLists.h"

#include "SchemaUpgrade.h"

#include <QRegularExpression>

#include <optional>

namespace RecordLists
{

namespace
{
    // One column: caption, field, width, and whether the field is the customer's (a.) in a
    // joined list.
    struct Col {
        const char *caption;
        const char *field;
        int width;
        bool customers = false;
        UsualContent usual = UsualContent::None;
    };

    Kind make(const QString &name, const QString &table, const QString &owner, const QString &pub,
        std::initializer_list<Col> cols)
    {
        Kind k;
        k.name = name;
        k.table = table;
        k.joined = table != QLatin1String("company");
        const QString own = k.joined ? QStringLiteral("b.") : QString();
        k.ownerColumn = own + owner;
        k.publicColumn = own + pub;
        for (const Col &c : cols) {
            // Caption and select field are appended in the same pass, so grid column n stands for
            // result field n. Both tables of a join have an id, hence the alias: the order kind
            // gets b.id and a.company_address, the customer kind a plain id.
            k.columns.append({ QString::fromUtf8(c.caption), QString::fromUtf8(c.field), c.width, c.usual });
            const QString alias = !k.joined ? QString() : c.customers ? QStringLiteral("a.") : QStringLiteral("b.");
            k.selectFields.append(alias + QString::fromUtf8(c.field));
        }
        return k;
    }

    const QList<Kind> &kinds()
    {
        // Built at the first call and kept to the end of the program; kind() hands out pointers
        // into it, which would dangle if the list were built per call.
        static const QList<Kind> all {
            make(ListKind::Cust, "company", "KH_CZZ", "KH_GK",
                {
                    { "id", "id", 0 },
                    { "客户名称", "company_name", 1000 },
                    { "客户分类", "company_client_type", 1000 },
                    { "送餐地址1", "company_address", 3000 },
                    { "送餐地址2", "company_fax", 3000 },
                    { "电话", "company_tel", 1500, false, UsualContent::Telephone },
                    { "手机", "company_mobil", 1200, false, UsualContent::Mobile },
                    { "配送员", "company_industry", 1500 },
                    { "客户来源", "company_clientsource", 1000 },
                    { "可用积分", "company_income", 1000, false, UsualContent::Balance },
                    { "累计积分", "company_zgrs", 1000, false, UsualContent::Balance },
                    { "累计消费", "company_prestige", 1000, false, UsualContent::Balance },
                    { "简介", "company_description", 3000 },
                    { "创建时间", "company_createtime", 1000, false, UsualContent::Date },
                    { "客户状态", "company_client_status", 1000 },
                    { "操作者", "KH_CZZ", 800 },
                }),
            make(ListKind::Action, "KH_ACT", "Action_CZZ", "public",
                {
                    { "id", "id", 0 },
                    { "时间", "BeginTime", 1000, false, UsualContent::Moment },
                    { "交往主题", "ActionTitle", 3000 },
                    { "单位名称", "company_name", 3000, true },
                    { "交往类型", "ActionType", 1000 },
                    { "联系人", "Action_Connect", 1000 },
                    { "交往描述", "Action_Discription", 3000 },
                    { "状态", "action_Class", 1500 },
                    { "结速时间", "EndTime", 1200, false, UsualContent::Moment },
                    { "自定义字段1", "field1", 1500 },
                    { "自定义字段2", "field2", 1500 },
                    { "自定义字段3", "field3", 1500 },
                    { "自定义字段4", "field4", 1500 },
                    { "操作者", "Action_CZZ", 800 },
                }),
            make(ListKind::Chance, "chance", "chance_CZZ", "chance_GK",
                {
                    { "id", "id", 0 },
                    { "兑换时间", "createtime", 1000, false, UsualContent::Date },
                    { "客户姓名", "company_name", 1500, true },
                    { "兑换奖品", "chance_title", 1500 },
                    { "消耗积分", "Chance_No", 1000 },
                    { "备注", "description", 3000 },
                    { "操作者", "chance_CZZ", 1500 },
                }),
            make(ListKind::Sales, "sales", "sal_CZZ", "Sal_GK",
                {
                    { "id", "id", 0 },
                    { "销售日期", "salesdate", 1500, false, UsualContent::Moment },
                    { "流水号", "orderno", 1600, false, UsualContent::OrderNumber },
                    { "客户地址", "company_address", 2000, true },
                    { "配送员", "sales_connect", 1000 },
                    { "总金额", "totlemoney", 1000, false, UsualContent::Total },
                    { "收款金额", "receivemoney", 1000, false, UsualContent::Total },
                    { "发票", "invoicetype", 1000 },
                    { "备注", "description", 1500 },
                    { "创建时间", "Createtime", 1000, false, UsualContent::Date },
                    { "操作者", "sal_CZZ", 800 },
                }),
            make(ListKind::Service, "service", "service_CZZ", "service_GK",
                {
                    { "id", "id", 0 },
                    { "反馈日期", "service_Begintime", 1000, false, UsualContent::Moment },
                    { "服务主题", "service_title", 1500 },
                    { "单位名称", "company_name", 3000, true },
                    { "反馈人", "service_connect", 1000 },
                    { "服务类型", "service_type", 1000 },
                    { "相关产品", "service_product", 1000 },
                    { "状态", "service_end", 1000 },
                    { "结束时间", "service_endtime", 1000, false, UsualContent::Moment },
                    { "相关内容", "description", 1000 },
                    { "自定义字段1", "field1", 1500 },
                    { "自定义字段2", "field2", 1500 },
                    { "自定义字段3", "field3", 1500 },
                    { "自定义字段4", "field4", 1500 },
                    { "操作者", "service_CZZ", 800 },
                }),
        };
        return all;
    }
}

const Kind *kind(const QString &name)
{
    for (const Kind &k : kinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

QList<GridColumn> columns(const QString &name)
{
    const Kind *k = kind(name);
    return k ? k->columns : QList<GridColumn> {};
}

ListQuery base(const QString &name, const Operator &op, RecordScope scope)
{
    ListQuery q;
    const Kind *k = kind(name);
    if (!k) {
        q.allowed = false;
        return q;
    }
    const QString fields = k->selectFields.join(QStringLiteral(", "));
    q.select = k->joined ? QStringLiteral("select %1 from company a inner join %2 b on a.company_key = b.company_key")
                               .arg(fields, k->table)
                         : QStringLiteral("select %1 from company").arg(fields);
    // The scope goes in as the first condition. keptCustomerCount() expects it ahead of the name
    // condition, so a customer list with the two swapped would no longer match there.
    q.where(RecordScopeClauseFor(scope, op.name, k->ownerColumn, k->publicColumn));
    return q;
}

ListQuery base(const QString &name, const Operator &op)
{
    return base(name, op, op.scope());
}

ListQuery list(const QString &name, const Operator &op)
{
    const Kind *k = kind(name);
    // Both joined tables have an id, so the order must name b's; a plain id would be ambiguous.
    // For an unknown kind the order lands on a query already marked not allowed.
    return base(name, op).orderBy(k && k->joined ? QStringLiteral("b.id desc") : QStringLiteral("id desc"));
}

ListQuery customersNotNamed(const QString &name)
{
    // Comparing null with <> gives null, which a where clause drops, so without coalesce the
    // nameless customers would vanish from the list.
    return ListQuery().where(QStringLiteral("coalesce(company_name, '') <> ?"), { name });
}

namespace
{
    // The customer list counted from the kept counts: its scope's groups summed, less the
    // customers of the name it leaves out (found over the name's index, then compared as
    // the list compares them). Not a customer list of that form: nothing.
    std::optional<ListPaging::Statement> keptCustomerCount(const QSqlDatabase &db, const ListPaging::Statement &count)
    {
        static const QString plain = QStringLiteral("select count(*) from company");
        // A joined count also begins with this text, but its rest starts with the alias and
        // matches none of the forms below, so it goes on to the join test in leastCount().
        if (!count.sql.startsWith(plain))
            return std::nullopt;
        const QString rest = count.sql.mid(plain.size());
        // Only the wording and the number of values of these sample clauses matter; the real
        // operator and name come from the count's own values.
        const ListQuery notNamed = customersNotNamed(QString());
        for (const RecordScope scope : { RecordScope::All, RecordScope::OwnAndPublic, RecordScope::Own }) {
            const ListQuery inScope
                = RecordScopeClauseFor(scope, QString(), QStringLiteral("KH_CZZ"), QStringLiteral("KH_GK"));
            for (const bool leavesOut : { false, true }) {
                ListQuery form = inScope;
                if (leavesOut)
                    form.where(notNamed);
                const QString cond = form.condition();
                // The whole remainder must match, so any further condition, such as a search term,
                // rules the kept counts out. The own scope with a name left out needs the owner
                // test, then the name test, and two values.
                if (rest != (cond.isEmpty() ? QString() : QStringLiteral(" where ") + cond)
                    || count.values.size() != form.values.size())
                    continue;
                const QVariantList scopeValues = count.values.mid(0, inScope.values.size());
                const QString where
                    = inScope.condition().isEmpty() ? QString() : QStringLiteral(" where ") + inScope.condition();
                ListPaging::Statement least;
                // A sum over no rows is null, and an operator without customers must still count
                // 0. CompanyCount names its owner and public columns as company does, so the
                // scope's text fits both.
                least.sql = QStringLiteral("select coalesce(sum(n), 0) from CompanyCount") + where;
                least.values = scopeValues;
                if (leavesOut) {
                    const QVariant name = count.values.last();
                    // An empty name would leave out the customers without one, which no
                    // index of names finds.
                    if (name.typeId() != QMetaType::QString || name.toString().isEmpty())
                        return std::nullopt;
                    // The scope stands in both halves, since only customers that the sum includes
                    // may be taken away: 500 in scope with 1 of that name gives 499.
                    least.sql = QStringLiteral("select (%1) - (select count(*) from company where %2company_name = ? "
                                               "and coalesce(company_name, '') = ?)")
                                    .arg(least.sql,
                                        where.isEmpty() ? QString() : inScope.condition() + QStringLiteral(" and "));
                    // Values follow the question marks from left to right: the operator for the
                    // sum, the operator again for the subtracted count, then the name twice. In
                    // the scope of all records only the two names remain.
                    least.values += scopeValues;
                    least.values << name << name;
                }
                // Asked last, so that a count of another form costs no query here. While the fill
                // is still under way the sums would be short, so the plain count is used.
                if (!SchemaUpgrade::keepsCustomerCount(db))
                    return std::nullopt;
                return least;
            }
        }
        return std::nullopt;
    }
}

ListPaging::Statement leastCount(const QSqlDatabase &db, const ListPaging::Statement &count)
{
    if (const auto kept = keptCustomerCount(db, count))
        return *kept;
    static const QString joined = QStringLiteral("select count(*) from company a inner join sales b on a.company_key = "
                                                 "b.company_key");
    static const QRegularExpression readsCustomer(QStringLiteral("\\ba\\."));
    if (!count.sql.startsWith(joined))
        return count;
    const QString rest = count.sql.mid(joined.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1String(" where ")))
        return count;
    // The rewritten count no longer reads company, so a condition on a. would name a table that is
    // not there.
    if (rest.contains(readsCustomer) || !SchemaUpgrade::keepsOrdersWithoutCustomer(db))
        return count;
    // An order has at most one customer (the key is unique): the join counts each order
    // that has one once.
    ListPaging::Statement least;
    // Both halves call the orders b and take the same condition, which is why its values are bound
    // twice: 120 matching orders, 3 of them without a customer, give 117. SQLite keeps the table
    // order of a cross join, so the kept ids lead and each order is looked up by its id.
    least.sql = QStringLiteral("select (select count(*) from sales b%1) - (select count(*) from SalesWithoutCustomer o "
                               "cross join sales b on b.id = o.id%1)")
                    .arg(rest);
    least.values = count.values + count.values;
    return least;
}

}
