#pragma once
// Numbers that operators type or that old rows hold as text. Every reading of a number
// from a box or a stored text goes through here, so a number reads the same everywhere.

#include "Result.h"

#include <QString>
#include <optional>

// The text with the full-width digits, point and signs that a Chinese input method types
// (０-９, ．, ＋, －) as their ASCII forms, and the blanks around it gone (the full-width
// blank too). Other characters stay as they are.
QString plainNumberText(const QString &text);

// The number in `text` as whole units of 10^-decimals (0 to 9 decimals): decimal digits
// with an optional sign and point ("12.5", " -3 ", "+0.125", ".5", "１２．５"); further
// decimals are rounded half to even. Nothing for any other text (empty, exponents,
// separators, letters) and for a value beyond what 64-bit units hold.
std::optional<qint64> ReadDecimal(const QString &text, int decimals);

// The number in `text`, blanks around it allowed: read in the user's locale first, then
// in the C locale, so "1.5" reads whatever the decimal point of the user's locale.
// Full-width digits read as the digits they are. nullopt when the text is no finite number.
std::optional<double> ReadNumber(const QString &text);
// True when `text` reads as exactly 1 ("1", "1.0", " 1 "): how stored switches count as on.
bool ReadsAsOne(const QString &text);

// A stored number as a list shows it: every digit and no exponent (12.5, 799999999992),
// shortest text that reads back as the same number; the exponent only from 10^15 on.
QString numberShown(double value);

// Numbers typed into boxes whose value goes into a numeric column.
namespace NumberBox
{
// Box values are held as units of one ten-thousandth: amounts keep four decimals.
inline constexpr int kDecimals = 4;
inline constexpr qint64 kScale = 10000;
// The largest whole part a box takes. With four decimals that is 15 significant digits,
// all that a REAL column keeps exactly; sums and products of a few such values stay
// well within 64-bit units.
inline constexpr qint64 kLargestWhole = 99'999'999'999;

enum class Kind {
    Amount, // up to four decimals (more are rounded half to even)
    Whole, // a whole number; a fraction is refused
    // A whole number; a fraction is rounded to the nearest, halves away from zero (12.5 is
    // 13, -12.5 is -13), as the customer's points have always been taken.
    RoundedWhole,
};

// The ways of writing a number that a box takes.
enum class Forms {
    Plain, // decimal digits with an optional sign and point (ReadDecimal)
    // Also what ReadNumber reads: the locale's thousands separators ("1,000", "1,000.5")
    // and an exponent ("1e3"), taken as the decimal they are.
    Locale,
};

// The number typed into the box called `box`, in units of one ten-thousandth; nothing for
// a box left empty (or blank). Refused, with a message that names the box, when the text
// is no number in `forms`, a Whole box holds a fraction, or the value is beyond
// kLargestWhole.
Result<std::optional<qint64>> read(
    const QString &box, const QString &text, Kind kind = Kind::Amount, Forms forms = Forms::Plain);

// The stored form of a value read by read(): a whole number as an integer, otherwise a
// double (exact to the four decimals at this size).
QVariant stored(qint64 units);
// Shortest text of a value read by read(): no trailing zeros, no point for a whole number.
QString text(qint64 units);

QString notNumberMessage(const QString &box);
QString notWholeMessage(const QString &box);
QString tooLargeMessage(const QString &box);
// For a box whose number must be above zero.
QString notPositiveMessage(const QString &box);
}
