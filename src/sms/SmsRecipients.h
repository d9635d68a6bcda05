#pragma once
// The compose window's customer list and recipient box: which column a search field
// names, the customer query of the operator's scope with an optional search, the mobile
// numbers of a whole query, and how numbers join the recipient text.

#include "core/ListQuery.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct [[nodiscard]] SmsCustomerQuery {
    enum class State { Ready, NotEnough, UnknownField, NoScope };
    State state = State::NoScope;
    ListQuery list; // the customer list's columns; set when Ready
};

namespace SmsRecipients
{
// The nine items of the field box, in order.
const QStringList &fieldItems();
// The company column a field text names (exact, letter case counts); "" for none.
QString columnFor(const QString &fieldText);

// The search: needs a field and a search text that is not blank; the column comes from
// the field text, the text (untrimmed) is matched literally anywhere in it.
// Within the operator's record scope, newest first.
SmsCustomerQuery search(const Operator &op, const QString &fieldText, const QString &searchText);
// The select-all: the same list, narrowed only when both boxes hold something.
SmsCustomerQuery selectAll(const Operator &op, const QString &fieldText, const QString &searchText);

// The mobile numbers of the select-all's rows in list order, blanks and empty cells left
// out; none for boxes that select no list. When the numbers cannot be read whole, the
// message to show (numbersNotReadMessage): a part is not all.
Result<QStringList> mobileNumbers(
    const QSqlDatabase &db, const Operator &op, const QString &fieldText, const QString &searchText);

// True for a mobile cell that holds a number to add.
bool hasNumber(const QString &mobile);
// The recipient text with one number added: alone into an empty box, straight after a
// trailing ";" or ",", else after a ";".
QString addNumber(const QString &box, const QString &number);
// The recipient text with every number added, each followed by ";"; a ";" goes first
// when the box holds numbers without a separator at its end.
QString addAll(const QString &box, const QStringList &numbers);
// The two halves of addAll: what goes before the numbers (";" or nothing), and the numbers
// as they are added. A line break goes after every kNumbersPerLine-th ";": a box lays one
// line out whole, and a line of all a large shop's numbers, with nowhere to break it, took
// minutes; the breaks are no part of the recipients (SmsQueue drops them).
QString separatorBefore(const QString &box);
QString numbersText(const QStringList &numbers);
constexpr int kNumbersPerLine = 20;
// The numbers of the select-all (mobileNumbers) as numbersText gives them, for a job: "" when
// none.
Result<QString> mobileNumbersText(
    const QSqlDatabase &db, const Operator &op, const QString &fieldText, const QString &searchText);

inline QString notEnoughMessage()
{
    return QStringLiteral("查询条件不足");
}
QString unknownFieldMessage(const QString &fieldText);
QString numbersNotReadMessage(const QString &reason);
}
