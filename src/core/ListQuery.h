#pragma once
// The one shape of a record list's query: the select list with its tables, the conditions
// (the operator's record scope among them) joined with "and", the order, and the values
// bound to the conditions' marks in turn. Every list kind builds one; the grid binds
// sql() with values.

#include <QString>
#include <QStringList>
#include <QVariantList>

// The kinds of record list the main window's grid shows (its SelectFun).
namespace ListKind
{
inline const QString Cust = QStringLiteral("CustList");
inline const QString Action = QStringLiteral("ActionList");
inline const QString Chance = QStringLiteral("ChanceList");
inline const QString Sales = QStringLiteral("SalesList");
inline const QString Service = QStringLiteral("ServiceList");
}

struct ListQuery {
    bool allowed = true; // false: the operator has no record scope and no list is formed
    QString select; // "select <columns> from <tables>"
    QStringList conditions; // terms joined with "and"; empty ones are left out
    QString order; // what follows "order by"; "" for none
    QVariantList values; // bound to the marks of the conditions, in order

    // Adds a term with the values of its marks; an empty term adds nothing.
    ListQuery &where(const QString &condition, const QVariantList &conditionValues = {});
    // Adds the terms and values of another query (a record scope); its refusal carries over.
    ListQuery &where(const ListQuery &other);
    ListQuery &orderBy(const QString &orderList);

    // The terms joined with "and" (a term with "or" inside stays one term); "" for none.
    QString condition() const;
    // The whole statement: select, where, order by.
    QString sql() const;
};
