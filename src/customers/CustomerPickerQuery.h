#pragma once
// The customer picker's list: the customers in the operator's record scope, newest
// first, narrowed by one field.

#include <QString>
#include <QStringList>
#include <QVariantList>

struct PickerQuery {
    enum class State { Ready, NotEnough, UnknownField, NoScope };
    State state = State::NoScope;
    QString sql;
    QVariantList values;
};

namespace CustomerPickerQuery
{
// The items of the field box, in order.
const QStringList &fieldItems();
// The column searched for a field item; "" for text that is no item.
QString columnFor(const QString &fieldItem);
// The whole list (load).
PickerQuery all();
// The rows whose field contains `key` literally (both trimmed; wildcards in the key
// match themselves).
PickerQuery search(const QString &field, const QString &key);
inline QString notEnoughText()
{
    return QStringLiteral("查询条件不足！");
}
}
