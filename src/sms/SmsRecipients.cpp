/*
 * Turns the two search boxes into a customer query and the rows of that query into recipient text.
 * Both search and selectAll go through customerQuery, which starts from the operator's customer
 * list and adds at most one condition; its state tells whether the list may be run. mobileNumbers
 * runs the select-all query for one column, and numbersText joins what it collected. The text
 * helpers work on plain strings and share one rule for when a separator is needed.
 */
#include "SmsRecipients.h"

#include "core/Database.h"
#include "customers/CustomerList.h"

#include <QHash>

namespace SmsRecipients
{

// Each text here needs a key in columnFor, or choosing it would end in UnknownField.
const QStringList &fieldItems()
{
    static const QStringList items { QStringLiteral("客户名称"), QStringLiteral("客户地址"), QStringLiteral("电话"),
        QStringLiteral("手机"), QStringLiteral("配送员"), QStringLiteral("客户来源"), QStringLiteral("客户状态"),
        QStringLiteral("备注"), QStringLiteral("操作者") };
    return items;
}

// The result is pasted into SQL as a column name, so this fixed table is what keeps arbitrary text
// out of the statement. It knows more names than fieldItems offers, and two of its keys share
// company_industry.
QString columnFor(const QString &fieldText)
{
    static const QHash<QString, QString> columns {
        { QStringLiteral("客户名称"), QStringLiteral("company_name") },
        { QStringLiteral("客户地址"), QStringLiteral("company_address") },
        { QStringLiteral("电话"), QStringLiteral("company_tel") },
        { QStringLiteral("传真"), QStringLiteral("company_fax") },
        { QStringLiteral("手机"), QStringLiteral("company_mobil") },
        { QStringLiteral("email"), QStringLiteral("company_mail") },
        { QStringLiteral("http"), QStringLiteral("company_http") },
        { QStringLiteral("地区"), QStringLiteral("company_area") },
        { QStringLiteral("所属分类"), QStringLiteral("company_client_type") },
        { QStringLiteral("客户行业"), QStringLiteral("company_industry") },
        { QStringLiteral("配送员"), QStringLiteral("company_industry") },
        { QStringLiteral("客户来源"), QStringLiteral("company_clientsource") },
        { QStringLiteral("客户状态"), QStringLiteral("company_client_status") },
        { QStringLiteral("备注"), QStringLiteral("company_description") },
        { QStringLiteral("创建时间"), QStringLiteral("company_createtime") },
        { QStringLiteral("操作者"), QStringLiteral("KH_CZZ") },
    };
    return columns.value(fieldText);
}

QString unknownFieldMessage(const QString &fieldText)
{
    return QStringLiteral("查询字段“%1”不存在").arg(fieldText);
}

namespace
{
    // The customer list of the operator's scope (the dine-in customer included), newest
    // first, with an optional search.
    SmsCustomerQuery customerQuery(
        const Operator &op, const QString &fieldText, const QString &searchText, bool withSearch)
    {
        SmsCustomerQuery q;
        q.list = CustomerList::query(op, CustomerListForm::All);
        if (withSearch) {
            const QString column = columnFor(fieldText);
            if (column.isEmpty()) {
                q.state = SmsCustomerQuery::State::UnknownField;
                return q;
            }
            // Only the column name is joined into the condition; the search text travels as a
            // bound value.
            q.list.where(column + QStringLiteral(" like ? escape '\\'"), { Db::likeContains(searchText) });
        }
        // An unknown field has returned before this point, so it is reported even to an operator
        // without a scope.
        q.state = q.list.allowed ? SmsCustomerQuery::State::Ready : SmsCustomerQuery::State::NoScope;
        return q;
    }

    bool bothGiven(const QString &fieldText, const QString &searchText)
    {
        // Trimming serves the test only; the query gets the search text with its blanks.
        return !fieldText.isEmpty() && !searchText.trimmed().isEmpty();
    }
}

SmsCustomerQuery search(const Operator &op, const QString &fieldText, const QString &searchText)
{
    if (!bothGiven(fieldText, searchText)) {
        SmsCustomerQuery q;
        q.state = SmsCustomerQuery::State::NotEnough;
        return q;
    }
    return customerQuery(op, fieldText, searchText, true);
}

SmsCustomerQuery selectAll(const Operator &op, const QString &fieldText, const QString &searchText)
{
    // Where search answers NotEnough for a blank box, this drops the condition and keeps the whole
    // list.
    return customerQuery(op, fieldText, searchText, bothGiven(fieldText, searchText));
}

QString numbersNotReadMessage(const QString &reason)
{
    return QStringLiteral("客户的手机号码没有读出，没有加入接收号码。\n%1").arg(reason);
}

Result<QStringList> mobileNumbers(
    const QSqlDatabase &db, const Operator &op, const QString &fieldText, const QString &searchText)
{
    SmsCustomerQuery q = selectAll(op, fieldText, searchText);
    QStringList numbers;
    // A query that is not Ready yields a successful empty list, not a failure, so a caller that
    // needs the reason must look at the state from selectAll.
    if (q.state != SmsCustomerQuery::State::Ready)
        return numbers;
    // Only the mobile column is read: the same rows in the same order as the list.
    q.list.select = QStringLiteral("select company_mobil from company");
    try {
        QSqlQuery rows = Db::run(db, q.list.sql(), q.list.values);
        while (rows.next()) {
            const QString mobile = rows.value(0).toString();
            if (hasNumber(mobile))
                numbers.append(mobile.trimmed());
        }
        // next() returns false at the end of the rows and also when a step fails. This check tells
        // them apart, and on an error the numbers gathered so far are dropped.
        Db::checkRead(rows);
    } catch (const DbError &e) {
        return Result<QStringList>::failure(numbersNotReadMessage(e.message()));
    }
    return numbers;
}

bool hasNumber(const QString &mobile)
{
    return !mobile.trimmed().isEmpty();
}

namespace
{
    bool endsWithSeparator(const QString &trimmed)
    {
        return trimmed.endsWith(QLatin1Char(';')) || trimmed.endsWith(QLatin1Char(','));
    }
}

QString addNumber(const QString &box, const QString &number)
{
    const QString trimmed = box.trimmed();
    // Blanks are ignored in the test but kept in the text: "138; " plus "139" gives "138; 139",
    // and "138" plus "139" gives "138;139".
    if (trimmed.isEmpty() || endsWithSeparator(trimmed))
        return box + number;
    return box + QLatin1Char(';') + number;
}

QString separatorBefore(const QString &box)
{
    const QString trimmed = box.trimmed();
    return !trimmed.isEmpty() && !endsWithSeparator(trimmed) ? QStringLiteral(";") : QString();
}

QString numbersText(const QStringList &numbers)
{
    qsizetype length = 0;
    // Room for the ";" and a possible line break per number, a slight overestimate: 20 numbers of
    // 11 characters reserve 260 and use 240.
    for (const QString &n : numbers)
        length += n.size() + 2;
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The break goes before the 21st, 41st and so on, so a text of exactly 20 numbers ends in
        // ";" with no empty line after it.
        if (i > 0 && i % kNumbersPerLine == 0)
            out += QLatin1Char('\n');
        out += numbers.at(i);
        out += QLatin1Char(';');
    }
    return out;
}

QString addAll(const QString &box, const QStringList &numbers)
{
    // Without this return, a box holding "138" would gain a ";" with nothing after it.
    if (numbers.isEmpty())
        return box;
    return box + separatorBefore(box) + numbersText(numbers);
}

Result<QString> mobileNumbersText(
    const QSqlDatabase &db, const Operator &op, const QString &fieldText, const QString &searchText)
{
    const Result<QStringList> numbers = mobileNumbers(db, op, fieldText, searchText);
    // The error already carries the full message from mobileNumbers, so it is passed on without a
    // second wrapping.
    if (!numbers)
        return Result<QString>::failure(numbers.error());
    return numbersText(*numbers);
}
}
