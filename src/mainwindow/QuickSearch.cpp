/*
 * Turns one quick-search request (list kind, field item, operator and typed value) into a list
 * query. build() first turns away incomplete requests and unknown kinds, then looks up the item's
 * column and the operator's comparison, and adds one condition to the kind's own list. The field
 * kind decides how that condition reads the value: as text, as either of two addresses, as a
 * rounded whole number or as a date. The item tables feed both fieldList() and field(), so an item
 * offered for a kind can also be searched in it.
 */
#include "QuickSearch.h"

#include "core/Database.h"
#include "core/RecordLists.h"
#include "core/SharedHelpers.h"
#include "followups/FollowUpDates.h"

#include <QLocale>
#include <cmath>

namespace QuickSearch
{

namespace
{
    // One row of an item table. The row order is the order in the field box, and the kind defaults
    // to Text, so only a column that needs another comparison names one.
    struct Item {
        const char *text;
        const char *column;
        FieldKind kind = FieldKind::Text;
    };
    using Table = QList<Item>;

    // The address row's column is not read by the search: build() names both address columns
    // itself for BothAddresses. "配送员" searches company_industry, the same column that "客户行业" has
    // in the table below.
    const Table &customerItems()
    {
        static const Table t {
            { "客户名称", "company_name" },
            { "客户地址", "company_address", FieldKind::BothAddresses },
            { "电话", "company_tel" },
            { "手机", "company_mobil" },
            { "配送员", "company_industry" },
            { "客户来源", "company_clientsource" },
            { "客户状态", "company_client_status" },
            { "备注", "company_description" },
            { "操作者", "KH_CZZ" },
        };
        return t;
    }

    // Items of the initial list that the customer list does not offer, with their columns.
    // "联系人", "职务", "客户描述", "开户银行" and "银行帐号" have none.
    const Table &initialOnlyItems()
    {
        static const Table t {
            { "传真", "company_fax" },
            { "地区", "company_area" },
            { "Email", "company_mail" },
            { "http", "company_http" },
            { "创建时间", "company_createtime", FieldKind::Date },
            { "客户分类", "company_client_type" },
            { "客户行业", "company_industry" },
        };
        return t;
    }

    // The prefixes must match the aliases in the list query that the condition is added to, and
    // the names go into the SQL exactly as spelled here.
    const Table &orderItems()
    {
        static const Table t {
            { "客户地址", "a.company_address" },
            { "单号", "b.orderno" },
            { "分店", "b.sales_connect" },
            { "订单金额", "b.totlemoney", FieldKind::Amount },
            { "销售日期", "b.salesdate", FieldKind::OrderDate },
            { "合同内容", "b.description" },
            { "操作者", "b.sal_CZZ" },
        };
        return t;
    }

    const Table &interactionItems()
    {
        static const Table t {
            { "交往主题", "b.ActionTitle" },
            { "相关客户", "a.company_name" },
            { "联系人", "b.Action_Connect" },
            { "交往类型", "b.ActionType" },
            { "开始时间", "b.BeginTime", FieldKind::Date },
            { "结束时间", "b.EndTime", FieldKind::Date },
            { "优先级", "b.action_Class" },
            { "交往细节", "b.Action_Discription" },
            { "自定义字段1", "b.field1" },
            { "自定义字段2", "b.field2" },
            { "自定义字段3", "b.field3" },
            { "自定义字段4", "b.field4" },
            { "操作者", "b.action_CZZ" },
        };
        return t;
    }

    // "消耗积分" is a Text field, so any typed value is accepted, while an Amount field refuses one
    // that is no number.
    const Table &redemptionItems()
    {
        static const Table t {
            { "兑换奖品", "b.chance_title" },
            { "客户姓名", "a.company_name" },
            { "消耗积分", "b.Chance_No" },
            { "兑换时间", "b.createtime", FieldKind::DateText },
            { "备注", "b.description" },
            { "操作者", "b.chance_CZZ" },
        };
        return t;
    }

    const Table &serviceItems()
    {
        static const Table t {
            { "服务主题", "b.service_title" },
            { "相关客户", "a.company_name" },
            { "相关联系人", "b.service_connect" },
            { "相关产品", "b.service_product" },
            { "服务类型", "b.service_type" },
            { "反馈日期", "b.service_Begintime", FieldKind::Date },
            { "是否完成", "b.service_end" },
            { "完成日期", "b.service_endtime", FieldKind::Date },
            { "反馈内容", "b.description" },
            { "自定义字段1", "b.field1" },
            { "自定义字段2", "b.field2" },
            { "自定义字段3", "b.field3" },
            { "自定义字段4", "b.field4" },
            { "操作者", "b.service_CZZ" },
        };
        return t;
    }

    // The result points to a static table that lives until the program ends. An unknown kind gives
    // nullptr, which callers must test.
    const Table *tableFor(const QString &kind)
    {
        if (kind == ListKind::Cust)
            return &customerItems();
        if (kind == ListKind::Action)
            return &interactionItems();
        if (kind == ListKind::Chance)
            return &redemptionItems();
        if (kind == ListKind::Sales)
            return &orderItems();
        if (kind == ListKind::Service)
            return &serviceItems();
        return nullptr;
    }

    // The item must match exactly, case included, and the first match wins.
    std::optional<Field> find(const Table &table, const QString &item)
    {
        for (const Item &i : table)
            if (QString::fromUtf8(i.text) == item)
                return Field { QString::fromUtf8(i.column), i.kind };
        return std::nullopt;
    }

    struct Comparison {
        QString sql; // "like", "not like", "=", "<>", ">=", "<="
        bool like = false;
    };

    // The last two operators are inclusive range borders, not tests for how a text begins or ends:
    // "从...开始" 100 finds 100 and above. The empty operator item gives nullopt, which build()
    // reports as Insufficient.
    std::optional<Comparison> comparison(const QString &op)
    {
        if (op == QStringLiteral("包含"))
            return Comparison { QStringLiteral("like"), true };
        if (op == QStringLiteral("不包含"))
            return Comparison { QStringLiteral("not like"), true };
        if (op == QStringLiteral("等于"))
            return Comparison { QStringLiteral("=") };
        if (op == QStringLiteral("不等于"))
            return Comparison { QStringLiteral("<>") };
        if (op == QStringLiteral("从...开始"))
            return Comparison { QStringLiteral(">=") };
        if (op == QStringLiteral("以...结束"))
            return Comparison { QStringLiteral("<=") };
        return std::nullopt;
    }

    // Decides two things: whether textTerm() has to replace NULL, and whether a test over two
    // texts is joined with "and" instead of "or".
    bool negative(const Comparison &c)
    {
        return c.sql == QLatin1String("not like") || c.sql == QLatin1String("<>");
    }

    // One column against the value as a text field compares it. An empty column does not
    // contain the value and differs from it, whether stored as NULL or as "".
    ListQuery textTerm(const QString &column, const Comparison &c, const QString &value)
    {
        ListQuery t;
        // In SQL, NULL compared with anything is NULL, so a negative test on the bare column would
        // drop rows without a value. Positive tests should drop them and use the bare column.
        const QString field = negative(c) ? QStringLiteral("coalesce(%1, '')").arg(column) : column;
        if (c.like)
            t.where(QStringLiteral("%1 %2 ? escape '\\'").arg(field, c.sql), { Db::likeContains(value) });
        else
            t.where(QStringLiteral("%1 %2 ?").arg(field, c.sql), { value });
        return t;
    }

    // A typed amount as a number to bind: whole numbers as such, others as decimals.
    std::optional<QVariant> number(const QString &typed)
    {
        // "24" is bound as the integer 24; "24.5" fails as a whole number and is bound as a
        // decimal. The plain C form is tried before the user's locale, and a text that neither
        // reads gives nullopt.
        for (const QLocale &l : { QLocale::c(), QLocale() }) {
            bool ok = false;
            const qlonglong whole = l.toLongLong(typed, &ok);
            if (ok)
                return QVariant(whole);
            const double d = l.toDouble(typed, &ok);
            if (ok && std::isfinite(d))
                return QVariant(d);
        }
        return std::nullopt;
    }
}

const QStringList &initialFieldList()
{
    static const QStringList items { QString(), "客户名称", "客户地址", "联系人", "职务", "电话", "传真", "手机",
        "地区", "客户描述", "Email", "http", "创建时间", "客户分类", "客户行业", "客户状态", "客户来源", "开户银行",
        "银行帐号" };
    return items;
}

// Leaves out the initial-only items: field() still finds those for customers, but the customer
// list does not offer them.
QStringList fieldList(const QString &kind)
{
    QStringList out;
    if (const Table *t = tableFor(kind))
        for (const Item &i : *t)
            out.append(QString::fromUtf8(i.text));
    return out;
}

const QStringList &operatorItems()
{
    static const QStringList items { QString(), "包含", "不包含", "等于", "不等于", "从...开始", "以...结束" };
    return items;
}

std::optional<Field> field(const QString &kind, const QString &item)
{
    const Table *t = tableFor(kind);
    if (!t)
        return std::nullopt;
    if (auto f = find(*t, item))
        return f;
    // The box can still hold the initial items while customers are the current kind, so this kind
    // alone gets the second lookup.
    if (kind == ListKind::Cust)
        return find(initialOnlyItems(), item);
    return std::nullopt;
}

std::optional<QDateTime> readMoment(const QString &typed)
{
    return FollowUpDates::parse(typed);
}

QString wholeNumberExpression(const QString &c)
{
    // cast(x as integer) cuts toward zero; at exactly half the odd neighbour moves away
    // from zero to the even one, elsewhere round() gives the nearest.
    return QStringLiteral("(case when abs(%1 - cast(%1 as integer)) = 0.5 "
                          "then cast(%1 as integer) + abs(cast(%1 as integer) % 2) * "
                          "(case when %1 < 0 then -1 else 1 end) "
                          "else cast(round(%1) as integer) end)")
        .arg(c);
}

Outcome build(const Request &request, const Operator &op)
{
    Outcome out;
    const QString value = request.value.trimmed();
    // Tested before the kind, so an empty value gives Insufficient even where the kind is no list.
    // A value of blanks alone counts as empty.
    if (value.isEmpty() || request.item.isEmpty()) {
        out.action = Outcome::Insufficient;
        return out;
    }
    if (!RecordLists::kind(request.kind)) {
        out.action = Outcome::Ignore;
        return out;
    }
    const std::optional<Field> f = field(request.kind, request.item);
    const std::optional<Comparison> c = comparison(request.op);
    if (!f || !c) {
        out.action = Outcome::Insufficient;
        return out;
    }

    ListQuery q = RecordLists::list(request.kind, op);
    switch (f->kind) {
    case FieldKind::Text:
        q.where(textTerm(f->column, *c, value));
        break;
    case FieldKind::DateText: {
        // The operator types the date as the grid shows it ("2026/12"), or as stored.
        const ListQuery stored = textTerm(f->column, *c, value);
        // shown_date() is not built into SQLite, so the query needs a connection that provides it.
        const ListQuery shown = textTerm(QStringLiteral("shown_date(%1)").arg(f->column), *c, value);
        // "Contains" needs one match, "does not contain" needs both texts to be free of the value.
        // The brackets keep the "or" inside this one condition, and the values follow the order of
        // the placeholders.
        q.where((negative(*c) ? QStringLiteral("(%1 and %2)") : QStringLiteral("(%1 or %2)"))
                    .arg(stored.condition(), shown.condition()),
            stored.values + shown.values);
        break;
    }
    case FieldKind::BothAddresses: {
        // The two tests are one condition: found when either address holds the text, and
        // "does not contain" or "differs" only when neither does.
        const ListQuery first = textTerm(QStringLiteral("company_address"), *c, value);
        const ListQuery second = textTerm(QStringLiteral("company_fax"), *c, value);
        q.where((negative(*c) ? QStringLiteral("(%1 and %2)") : QStringLiteral("(%1 or %2)"))
                    .arg(first.condition(), second.condition()),
            first.values + second.values);
        break;
    }
    case FieldKind::Amount: {
        const QString whole = wholeNumberExpression(f->column);
        // Comparing as text means a value that is no number finds nothing here instead of being
        // refused. An amount of 125.5 is found by "126", not by "12".
        if (c->like) {
            // The whole number's text against the value itself: no wildcards.
            q.where(QStringLiteral("cast(%1 as text) %2 ? escape '\\'").arg(whole, c->sql), { Db::likeEscape(value) });
        } else {
            // The typed number is not rounded, only the column is: "从...开始" 24.5 finds rounded
            // amounts from 25 up, and "等于" 24.5 finds none.
            const std::optional<QVariant> n = number(value);
            if (!n) {
                out.action = Outcome::Refuse;
                return out;
            }
            q.where(QStringLiteral("%1 %2 ?").arg(whole, c->sql), { *n });
        }
        break;
    }
    case FieldKind::Date:
    case FieldKind::OrderDate: {
        // An unreadable date only leaves the switch: the result is still Show, with the message
        // and the list unfiltered.
        const std::optional<QDateTime> m = readMoment(value);
        if (!m) {
            out.message = QStringLiteral("请填入正确的日期格式");
            break;
        }
        // Stored dates and moments are ISO text; datetime() reads both alike and gives
        // nothing for a text that is not a date. "Contains" a date is that date.
        const QString column = QStringLiteral("datetime(%1)").arg(f->column);
        // A moment has no part to search for, so the two "contains" operators become equality and
        // its opposite.
        QString sql = c->sql;
        if (sql == QLatin1String("like"))
            sql = QStringLiteral("=");
        else if (sql == QLatin1String("not like"))
            sql = QStringLiteral("<>");
        // The span includes its start and excludes its end: 5 March 10:00 covers up to just before
        // 6 March 10:00. The other comparisons use the moment itself. datetime() returns text, so
        // these are text comparisons and hold only while isoMoment() writes the same layout.
        if (f->kind == FieldKind::OrderDate && sql == QLatin1String("="))
            q.where(QStringLiteral("(%1 >= ? and %1 < ?)").arg(column), { isoMoment(*m), isoMoment(m->addDays(1)) });
        else
            q.where(QStringLiteral("%1 %2 ?").arg(column, sql), { isoMoment(*m) });
        break;
    }
    }
    out.action = Outcome::Show;
    out.query = q;
    return out;
}

}
