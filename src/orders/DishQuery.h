#pragma once
// Which dishes a list shows: all, or those one search box or category selects. The
// user's text is always a bound value; LIKE wildcards in it are matched literally.
// Rows come in stored order (lowest id first).

#include <QString>
#include <QVariantList>

struct DishQuery {
    QString where; // condition on product, "" for every dish
    QVariantList values;

    static DishQuery all();
    static DishQuery nameContains(const QString &text); // product contains the text
    static DishQuery codeContains(const QString &text); // Product_no contains the text
    static DishQuery priceIs(const QString &text); // price, as text, equals the text ("12" is not "120")
    static DishQuery categoryContains(const QString &text); // category contains the text

    // "select <columns> from product [where ...] order by id"
    QString sql(const QString &columns) const;
};
