#pragma once
// The main window's quick search: the field lists that its field box offers per list
// kind, what each item searches, and the query of a search. The column and the comparison
// come only from the fixed tables here; what the operator chose or typed is never SQL
// text, and the value is always bound.

#include "core/ListQuery.h"
#include "core/Rights.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace QuickSearch
{
enum class FieldKind {
    Text, // the column compared with the value
    BothAddresses, // the customer's first or second address
    Amount, // the column as a whole number, halves to even
    Date, // the column compared with the value read as a date
    OrderDate, // a date, but "等于" covers one day from the given moment
    DateText, // text holding a stored date: compared as stored or as the list shows it
};

struct Field {
    QString column; // qualified as the kind's query names it
    FieldKind kind = FieldKind::Text;
};

// The field box's items before any list loaded its own: an empty item first.
const QStringList &initialFieldList();
// The items a list kind loads into the field box; empty for an unknown kind.
QStringList fieldList(const QString &kind);
// The operator box's items: an empty one, then the six operators.
const QStringList &operatorItems();

// What an item searches in a list kind (the customer list also knows the initial items);
// nullopt when the item has no column there.
std::optional<Field> field(const QString &kind, const QString &item);

struct Request {
    QString kind; // SelectFun
    QString item; // the chosen field item
    QString op; // the operator text
    QString value; // the typed value, blanks at both ends removed by the caller or here
};

struct [[nodiscard]] Outcome {
    enum Action {
        Insufficient, // show "查询条件不足！"; nothing changes
        Ignore, // not a list kind: nothing happens
        Show, // bind `query` with the kind's binder (after `message`, when there is one)
        Refuse, // the value cannot be compared: the kind's binder refuses the list
    };
    Action action = Ignore;
    ListQuery query;
    QString message; // "请填入正确的日期格式" before a list shown without the condition
};

// The search of one request for the operator: the kind's list within the record scope,
// with the condition, newest first.
Outcome build(const Request &request, const Operator &op);

// A typed date or moment, read in the user's forms; nullopt when it is not one.
std::optional<QDateTime> readMoment(const QString &typed);

// The SQL expression that turns a number column into a whole number, halves to the even
// neighbour (24.5 gives 24, 25.5 gives 26), in 64 bits.
QString wholeNumberExpression(const QString &column);
}
