#pragma once
// Which dishes a list shows: all, or those one search box or category selects. The
// user's text is always a bound value; LIKE wildcards in it are matched literally.
// Rows come in stored order (lowest id first).

#include "core/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct DishQuery {
    QString where; // condition on product, "" for every dish
    QVariantList values;

    static DishQuery all();
    static DishQuery nameContains(const QString &text); // product contains the text
    static DishQuery codeContains(const QString &text); // Product_no contains the text
    static DishQuery priceIs(const QString &text); // price, as text, equals the text ("12" is not "120")
    static DishQuery categoryContains(const QString &text); // category contains the text
    static DishQuery codeIs(const QString &code); // Product_no is the code (the quick entry)

    // "select <columns> from product [where ...] order by id"
    QString sql(const QString &columns) const;
    // The values of `columns` (names from code) of each dish selected, or the message
    // when the catalogue cannot be read.
    Result<QList<QVariantList>> rows(const QSqlDatabase &db, const QStringList &columns) const;

    // The dish names of a customer's stored order lines, each exact text once ("Coke" and
    // "coke" are two); the database's message when they cannot be read.
    static Result<QStringList> orderedBy(const QSqlDatabase &db, const QString &customerKey);
};
