/*
 * Converts stored values to fixed-point Money, multiplies and adds them with overflow checks, and
 * turns results into plain text.
 */
#include "AnalysisNumbers.h"

#include <cmath>

namespace AnalysisNumbers
{

Money fixed(const QVariant &value)
{
    return Money::fromVariant(value).value_or(Money());
}

double lineAmount(const QVariant &price, const QVariant &num, const QVariant &zk)
{
    // An overflow in either multiplication makes the whole line count 0. Price 12.5, quantity 2
    // and discount 80 give 2000, returned as 20.
    const std::optional<Money> priceTimesNum = fixed(price).times(fixed(num));
    if (!priceTimesNum)
        return 0;
    const std::optional<Money> product = priceTimesNum->times(fixed(zk));
    if (!product)
        return 0;
    return product->toDouble() / 100.0;
}

double keptAmount(qint64 units)
{
    // 20000000 units are 2000.0000, which gives 20.
    return Money::fromUnits(units).toDouble() / 100.0;
}

qint64 wholeQuantity(const QVariant &num)
{
    return fixed(num).toWholeHalfEven();
}

void add(Money &sum, const Money &amount)
{
    if (const std::optional<Money> s = sum.plus(amount))
        sum = *s;
}

QString plain(double value)
{
    // Zero is caught first because a negative zero would print as "-0"; infinities and NaN also
    // show as "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits, the precision a floating-point sum is shown with; this
    // also hides the binary noise of sums such as 0.1 + 0.2.
    return QString::number(value, 'g', 15);
}

QString plain(const Money &value)
{
    return value.toText();
}

QString plain(qint64 value)
{
    return QString::number(value);
}

}
