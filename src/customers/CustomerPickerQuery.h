#pragma once
// The customer picker's list: the customers in the operator's record scope, newest
// first, narrowed by one field.

#include "core/GridColumn.h"
#include "core/ListQuery.h"
#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct [[nodiscard]] PickerQuery {
    enum class State { Ready, NotEnough, UnknownField, NoScope };
    State state = State::NoScope;
    ListQuery list; // the rows to show when Ready
};

namespace CustomerPickerQuery
{
// The eleven list columns: caption, field, width; the customer key hidden first.
const QList<GridColumn> &columns();
// The items of the field box, in order.
const QStringList &fieldItems();
// The column searched for a field item; "" for text that is no item.
QString columnFor(const QString &fieldItem);
// The whole list (load).
PickerQuery all(const Operator &op);
// The rows whose field contains `key` literally (both trimmed; wildcards in the key
// match themselves). Telephone searches use the phone index of `db` when it has one.
PickerQuery search(const QSqlDatabase &db, const Operator &op, const QString &field, const QString &key);
inline QString notEnoughText()
{
    return QStringLiteral("查询条件不足！");
}
}
