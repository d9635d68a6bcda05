/*
 * Calculates with amounts held as whole counts of ten-thousandths, so 12.5 is 125000 units, and
 * converts them from and to text and database values. Products, quotients, sums and differences
 * are worked out in 128 bits and pass through one range check, which gives nothing instead of a
 * wrapped number.
 */
#include "Money.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>

namespace
{

using i128 = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// n / d rounded half to even (d > 0).
i128 divideHalfEven(i128 n, i128 d)
{
    // Division cuts toward zero, so a negative remainder is first turned into a floor result. For
    // -5 / 2 that gives q = -3 and r = 1, a tie; q is odd, so it goes up to -2.
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) {
        r += d;
        q -= 1;
    }
    const i128 twice = r * 2;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += 1;
    return q;
}

std::optional<Money> fromWide(i128 units)
{
    if (units > kMax || units < -kMax)
        return std::nullopt;
    return Money::fromUnits(qint64(units));
}

}

std::optional<Money> Money::parse(const QString &text)
{
    // Up to 14 digits before the point, so that sums of a few amounts stay within range.
    constexpr qint64 kLimit = 1'000'000'000'000'000'000;
    // The limit is 10^14 in whole units; nine amounts below it still add up to less than 9 *
    // 10^18, which fits a qint64.
    const std::optional<qint64> units = ReadDecimal(text, 4);
    if (!units || qAbs(*units) >= kLimit) // ReadDecimal never gives the lowest qint64
        return std::nullopt;
    return Money(*units);
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // At 9e14 the scaled value is 9e18, still inside the qint64 range that llround needs.
        if (!std::isfinite(d) || std::fabs(d) > 9e14)
            return std::nullopt;
        return Money(qint64(std::llround(d * kScale)));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qint64 v = value.toLongLong();
        // Tested before fromWhole() multiplies, since that multiplication has no check of its own.
        if (v > kMax / kScale || v < -kMax / kScale)
            return std::nullopt;
        return fromWhole(v);
    }
    default:
        return parse(value.toString());
    }
}

Money Money::roundedTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    // The step is the number of units in the last kept place: two decimals give 100, so 12.345 is
    // 123450 / 100 = 1234.5, rounded to 1234 and returned as 12.34.
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(qint64(divideHalfEven(m_units, step) * step));
}

std::optional<Money> Money::times(const Money &other) const
{
    // The product of two unit counts carries the scale twice, so one is divided out: 1.5 * 2.5 is
    // 15000 * 25000 / 10000 = 37500, or 3.75.
    return fromWide(divideHalfEven(i128(m_units) * other.m_units, kScale));
}

std::optional<Money> Money::dividedBy(const Money &other) const
{
    if (other.m_units == 0)
        return std::nullopt;
    // Scaling the dividend first keeps the four decimals: 1 / 3 is 100000000 / 30000 = 3333, or
    // 0.3333. The sign then moves to the dividend because divideHalfEven needs a positive divisor.
    i128 n = i128(m_units) * kScale;
    i128 d = other.m_units;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromWide(divideHalfEven(n, d));
}

std::optional<Money> Money::plus(const Money &other) const
{
    return fromWide(i128(m_units) + other.m_units);
}
std::optional<Money> Money::minus(const Money &other) const
{
    return fromWide(i128(m_units) - other.m_units);
}

QString Money::toText() const
{
    const bool negative = m_units < 0;
    // Adding 1 before negating keeps even the lowest qint64 from overflowing.
    const quint64 a = negative ? quint64(-(m_units + 1)) + 1 : quint64(m_units);
    QString s = QString::number(a / kScale);
    quint64 frac = a % kScale;
    if (frac != 0) {
        // The padding keeps leading zeros: 12.05 leaves 500 units, which become "0500" and then
        // "05", not "5".
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

QVariant Money::toVariant() const
{
    if (isWhole())
        return QVariant(qlonglong(m_units / kScale));
    return QVariant(toDouble());
}

QVariant storedNumber(const QString &text)
{
    // A null variant of string type is bound as NULL, which keeps an empty box apart from a typed
    // 0.
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    if (const auto m = Money::parse(text))
        return m->toVariant();
    return text;
}

QString cellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Stored amounts carry at most four decimals; show them without binary noise.
        if (std::isfinite(d) && std::fabs(d) < 9e14) {
            // The four-decimal form is used only if it stands for the same number; 0.12345 differs
            // from it by more than 1e-9 and is shown with up to 15 digits instead.
            if (const auto m = Money::fromVariant(value); m && std::fabs(m->toDouble() - d) < 1e-9)
                return m->toText();
        }
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}
