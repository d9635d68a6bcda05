/*
 * Maps grid columns to the text cells of an order line and computes line amounts and the order
 * total from those texts. The arithmetic parses the cells into Money and turns the result back
 * into text, so a failed parse or product yields no amount rather than a wrong one. The total is
 * built from the amount cells, which are refreshed first where possible.
 */
#include "OrderLine.h"

#include "Money.h"

QString OrderLine::column(int col) const
{
    switch (col) {
    case 1:
        return code;
    case 2:
        return name;
    case 3:
        return price;
    case 4:
        return unit;
    case 5:
        return quantity;
    case 6:
        return discount;
    case 7:
        return amount;
    case 8:
        return request;
    default:
        return {};
    }
}

// Changes the cell alone: neither typedColumns nor the amount follows, so the caller marks the
// edit and runs recalc.
void OrderLine::setColumn(int col, const QString &text)
{
    switch (col) {
    case 1:
        code = text;
        break;
    case 2:
        name = text;
        break;
    case 3:
        price = text;
        break;
    case 4:
        unit = text;
        break;
    case 5:
        quantity = text;
        break;
    case 6:
        discount = text;
        break;
    case 7:
        amount = text;
        break;
    case 8:
        request = text;
        break;
    default:
        break;
    }
}

namespace OrderTotals
{

namespace
{
    std::optional<Money> computeAmount(const QString &price, const QString &quantity, const QString &discount)
    {
        const auto p = Money::parse(price);
        const auto q = Money::parse(quantity);
        const auto d = Money::parse(discount);
        if (!p || !q || !d)
            return std::nullopt;
        const auto pq = p->times(*q);
        if (!pq)
            return std::nullopt;
        const auto pqd = pq->times(*d);
        if (!pqd)
            return std::nullopt;
        // pqd / 100 rounded to cents in one step: the cents are pqd's whole part.
        const qint64 cents = pqd->toWholeHalfEven();
        // The discount is a percentage, so the product already counts cents: 12.5 x 3 x 90 = 3375
        // gives 33.75, and 0.25 x 1 x 90 = 22.5 goes to the even 22, giving 0.22.
        return Money::fromUnits(cents * (Money::kScale / 100));
    }
}

QString lineAmount(const QString &price, const QString &quantity, const QString &discount)
{
    const auto a = computeAmount(price, quantity, discount);
    return a ? a->toText() : QString();
}

QString recalc(QList<OrderLine> &lines)
{
    Money sum;
    for (OrderLine &line : lines) {
        // A line that cannot be computed keeps its old amount, which still counts below if it
        // reads as a number.
        if (const auto a = computeAmount(line.price, line.quantity, line.discount))
            line.amount = a->toText();
        if (const auto a = Money::parse(line.amount)) {
            if (const auto s = sum.plus(*a))
                sum = *s;
        }
    }
    // Rounding waits for the full sum: two kept amounts of 0.004 total 0.01, not 0.
    return sum.roundedTo(2).toText();
}

QString pickAmount(const QString &price, const QString &discount)
{
    const auto p = Money::parse(price);
    const auto d = Money::parse(discount);
    if (!p || !d)
        return {};
    const auto pd = p->times(*d);
    if (!pd)
        return {};
    // Not rounded to cents, unlike lineAmount: 12.35 at 95 gives 11.7325.
    const auto a = pd->dividedBy(Money::fromWhole(100));
    return a ? a->toText() : QString();
}

}
