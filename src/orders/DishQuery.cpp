/*
 * Builds a condition on the product table together with its bound values, and runs it. Each
 * factory keeps the question marks in the condition and the entries in the value list in step;
 * sql() adds the condition to the select and rows() binds the values. The query for a customer's
 * ordered dishes stands apart and reads the stored order lines instead.
 */
#include "DishQuery.h"

#include "core/Database.h"

#include <QSqlQuery>

DishQuery DishQuery::all()
{
    return {};
}

// SQL sees a single backslash as the escape character; it must stay the one Db::likeContains uses,
// or a typed % would act as a wildcard.
DishQuery DishQuery::nameContains(const QString &text)
{
    return { QStringLiteral("product like ? escape '\\'"), { Db::likeContains(text) } };
}

DishQuery DishQuery::codeContains(const QString &text)
{
    return { QStringLiteral("Product_no like ? escape '\\'"), { Db::likeContains(text) } };
}

// The comparison is between texts: a stored 12.0 becomes "12", so typing "12" finds it and "12.0"
// does not. A NULL price matches no text.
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

DishQuery DishQuery::codeIs(const QString &code)
{
    return { QStringLiteral("Product_no = ?"), { code } };
}

QString DishQuery::sql(const QString &columns) const
{
    QString s = QStringLiteral("select %1 from product").arg(columns);
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    return s + QStringLiteral(" order by id");
}

Result<QList<QVariantList>> DishQuery::rows(const QSqlDatabase &db, const QStringList &columns) const
{
    using R = Result<QList<QVariantList>>;
    try {
        QList<QVariantList> out;
        QSqlQuery q = Db::run(db, sql(columns.join(QStringLiteral(", "))), values);
        while (q.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                row.append(q.value(c));
            out.append(row);
        }
        // next() also returns false when reading breaks off; this check keeps a shortened list
        // from passing as complete.
        Db::checkRead(q);
        return out;
    } catch (const DbError &e) {
        return R::failure(e.message());
    }
}

// The names come in no promised order, and a customer without lines gives an empty list.
Result<QStringList> DishQuery::orderedBy(const QSqlDatabase &db, const QString &customerKey)
{
    QStringList names;
    try {
        // Grouped by exact text, so "Coke" and "coke" stay two names.
        QSqlQuery q = Db::run(db,
            QStringLiteral("select productname from SalesMX where company_key = ? "
                           "group by productname collate binary"),
            { customerKey });
        while (q.next())
            names.append(q.value(0).toString());
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QStringList>::failure(e.message());
    }
    return names;
}
