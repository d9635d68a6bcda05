#pragma once
// Amounts, quantities and percents as the order windows read them: fixed point with
// four decimals, exact (no binary fractions), rounded half to even where a result is
// cut to fewer decimals. Texts are written back in their shortest form.

#include "core/NumberText.h"

#include <QString>
#include <QVariant>
#include <optional>

class Money
{
public:
    static constexpr qint64 kScale = NumberBox::kScale;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * kScale); }

    // "12.5", " -3 ", "+0.125", ".5", full-width digits too (ReadDecimal); more than four
    // decimals are rounded half to even. Empty text, letters, separators or a value too
    // large give nothing.
    static std::optional<Money> parse(const QString &text);
    // A value read from the database: numbers as stored (a REAL is taken to four
    // decimals), text parsed; NULL and unreadable text give nothing.
    static std::optional<Money> fromVariant(const QVariant &value);

    qint64 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    bool isWhole() const { return m_units % kScale == 0; }
    double toDouble() const { return double(m_units) / kScale; }

    // Rounded to `decimals` (0 to 4) places, halves to the even neighbour.
    Money roundedTo(int decimals) const;
    // The whole number nearest, halves to even (24.5 -> 24, 25.5 -> 26).
    qint64 toWholeHalfEven() const { return roundedTo(0).m_units / kScale; }

    // Product kept to four decimals, halves to even; nothing on overflow.
    std::optional<Money> times(const Money &other) const;
    // Quotient kept to four decimals, halves to even; nothing for a zero divisor or overflow.
    std::optional<Money> dividedBy(const Money &other) const;
    std::optional<Money> plus(const Money &other) const;
    std::optional<Money> minus(const Money &other) const;

    // Shortest text: no thousands separators, no trailing zeros, "0" for zero.
    QString toText() const;
    // For a numeric column: a whole number as an integer, otherwise a double.
    QVariant toVariant() const;

    friend bool operator==(const Money &a, const Money &b) { return a.m_units == b.m_units; }
    friend bool operator<(const Money &a, const Money &b) { return a.m_units < b.m_units; }

private:
    constexpr explicit Money(qint64 units)
        : m_units(units)
    {
    }
    qint64 m_units = 0;
};

// A number typed into a box, as a numeric column stores it: empty text as NULL, a
// readable number as a number, anything else as the text itself.
QVariant storedNumber(const QString &text);
// A stored value as the order windows show it: NULL as "", numbers in their shortest form.
QString cellText(const QVariant &value);
