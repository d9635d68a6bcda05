/*
 * Works out what one order total does to four account columns and stores the outcome. The
 * arithmetic sits in applied and pointsFor, which touch no database; ApplyBalanceAndPoints puts it
 * between one row read and one row write inside a transaction. Values travel as QVariant, so a
 * column the rule leaves alone goes back as it was read.
 */
#include "CustomerAccount.h"

#include "Money.h"
#include "OrderTransaction.h"

#include "core/Database.h"
#include "customers/CustomerRecords.h"

namespace CustomerAccount
{

namespace
{

    // C++ division truncates toward zero, so an inexact negative quotient is lowered by one: -7 /
    // 2 gives -3, then -4. b must not be 0, which pointsFor checks first.
    qint64 floorDiv(qint64 a, qint64 b)
    {
        qint64 q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0)))
            --q;
        return q;
    }

    // `value` + `delta`, or `value` unchanged when it is empty or not a number.
    QVariant added(const QVariant &value, const Money &delta)
    {
        if (value.isNull() || value.toString().trimmed().isEmpty())
            return value;
        const auto v = Money::fromVariant(value);
        if (!v)
            return value;
        const auto sum = v->plus(delta);
        return sum ? sum->toVariant() : value;
    }

}

qint64 pointsFor(const QString &orderTotal, qint64 moneyPerPoint)
{
    const auto total = Money::parse(orderTotal);
    if (!total || moneyPerPoint <= 0)
        return 0;
    // With 10 money per point, 99.50 rounds to 100 and gives 10 points, while 98.50 rounds to 98
    // and gives 9.
    return floorDiv(total->toWholeHalfEven(), moneyPerPoint);
}

AccountValues applied(const AccountValues &before, const QString &orderTotal, bool pointsOn, qint64 moneyPerPoint)
{
    AccountValues after = before;
    const auto total = Money::parse(orderTotal);
    if (!total)
        return after;
    if (const auto balance = Money::fromVariant(before.balance); balance && !balance->isZero()) {
        // When minus yields no value the balance stays as read, and the points below are still
        // added.
        if (const auto left = balance->minus(*total))
            after.balance = left->toVariant();
    }
    if (pointsOn) {
        if (moneyPerPoint > 0) {
            const Money points = Money::fromWhole(pointsFor(orderTotal, moneyPerPoint));
            after.income = added(before.income, points);
            after.zgrs = added(before.zgrs, points);
        }
        after.prestige = added(before.prestige, *total);
    }
    return after;
}

bool ApplyBalanceAndPoints(
    const QSqlDatabase &db, const QString &companyKey, const QString &orderTotal, bool pointsOn, qint64 moneyPerPoint)
{
    JoinOrBeginTransaction tx(db);
    const std::optional<QSqlRecord> row = CustomerRecords::byKey(db, companyKey,
        { QStringLiteral("id"), QStringLiteral("company_field1"), QStringLiteral("company_income"),
            QStringLiteral("company_zgrs"), QStringLiteral("company_prestige") });
    if (!row)
        return false;
    const qint64 id = row->value(0).toLongLong();
    // The indexes rely on the column order asked for above, with id at 0.
    const AccountValues before { row->value(1), row->value(2), row->value(3), row->value(4) };
    const AccountValues after = applied(before, orderTotal, pointsOn, moneyPerPoint);
    Db::exec(db,
        QStringLiteral("update company set company_field1 = ?, company_income = ?, company_zgrs = ?, "
                       "company_prestige = ? where id = ?"),
        { after.balance, after.income, after.zgrs, after.prestige, id });
    tx.commit();
    return true;
}

}
