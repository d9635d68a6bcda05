/*
 * Collects the conditions and values of a list query and joins them into one statement. Conditions
 * must be added in the order in which their marks shall be bound. sql() forms the text whatever
 * `allowed` says, so that flag is the caller's to check.
 */
#include "ListQuery.h"

ListQuery &ListQuery::where(const QString &condition, const QVariantList &conditionValues)
{
    if (!condition.trimmed().isEmpty())
        conditions.append(condition);
    values += conditionValues;
    return *this;
}

ListQuery &ListQuery::where(const ListQuery &other)
{
    // One refusal is enough and cannot be undone by a later scope.
    allowed = allowed && other.allowed;
    for (const QString &c : other.conditions)
        where(c);
    values += other.values;
    return *this;
}

ListQuery &ListQuery::orderBy(const QString &orderList)
{
    order = orderList;
    return *this;
}

QString ListQuery::condition() const
{
    QStringList terms;
    for (const QString &c : conditions)
        if (!c.trimmed().isEmpty())
            terms.append(c);
    return terms.join(QStringLiteral(" and "));
}

QString ListQuery::sql() const
{
    QString out = select;
    if (const QString w = condition(); !w.isEmpty())
        out += QStringLiteral(" where ") + w;
    if (!order.isEmpty())
        out += QStringLiteral(" order by ") + order;
    return out;
}
