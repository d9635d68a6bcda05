#include "DishQuery.h"

#include "core/Database.h"

DishQuery DishQuery::all()
{
    return {};
}

DishQuery DishQuery::nameContains(const QString &text)
{
    return { QStringLiteral("product like ? escape '\\'"), { Db::likeContains(text) } };
}

DishQuery DishQuery::codeContains(const QString &text)
{
    return { QStringLiteral("Product_no like ? escape '\\'"), { Db::likeContains(text) } };
}

DishQuery DishQuery::priceIs(const QString &text)
{
    // The price as the lists show it: a whole number without ".0", others in their shortest form.
    return { QStringLiteral("(case when typeof(price) = 'real' and price = cast(price as integer) "
                            "then cast(cast(price as integer) as text) else cast(price as text) end) = ?"),
        { text } };
}

DishQuery DishQuery::categoryContains(const QString &text)
{
    return { QStringLiteral("category like ? escape '\\'"), { Db::likeContains(text) } };
}

QString DishQuery::sql(const QString &columns) const
{
    QString s = QStringLiteral("select %1 from product").arg(columns);
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    return s + QStringLiteral(" order by id");
}
