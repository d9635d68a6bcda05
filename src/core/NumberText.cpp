/*
 * Turns typed number text into whole units of a decimal fraction and back, so that amounts are
 * kept without binary rounding. plainNumberText() first makes full-width characters plain,
 * parseDecimal() then reads the digits in integer arithmetic, and ReadDecimal() and
 * NumberBox::read() put their own limits and messages on top. ReadNumber() is the looser way
 * through the locale, which read() takes only when asked to. NumberBox::stored() and text() turn
 * units into a database value and into text.
 */
#include "NumberText.h"

#include <QLocale>
#include <QVariant>
#include <cmath>
#include <limits>

namespace
{
using i128 = __int128;

constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();

// QChar::isDigit() would also accept digits of other scripts, for which subtracting '0' does not
// give the digit's value.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
}

// Trims and maps character by character: "１２．５" becomes "12.5". Other characters stay, so the
// parsers can still refuse them.
QString plainNumberText(const QString &text)
{
    QString out = text.trimmed();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) // ０-９
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E) // ．
            c = QLatin1Char('.');
        else if (u == 0xFF0B) // ＋
            c = QLatin1Char('+');
        else if (u == 0xFF0D) // －
            c = QLatin1Char('-');
    }
    return out;
}

namespace
{
enum class Parsed { Number, NotNumber, TooLarge };
enum class Rounding { HalfEven, HalfAwayFromZero };

// See ReadDecimal; a well-formed number beyond 64-bit units is told apart from no number.
Parsed parseDecimal(const QString &text, int decimals, Rounding rounding, qint64 &out)
{
    // The limit keeps `scale` at 10^9 or less, which leaves the 128-bit products below ample room.
    if (decimals < 0 || decimals > 9)
        return Parsed::NotNumber;
    const QString t = plainNumberText(text);
    qsizetype at = 0;
    bool negative = false;
    if (at < t.size() && (t.at(at) == QLatin1Char('+') || t.at(at) == QLatin1Char('-'))) {
        negative = t.at(at) == QLatin1Char('-');
        ++at;
    }
    i128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The whole part; beyond 64-bit units the value is refused, so a few more digits than
    // fit are enough to tell.
    i128 whole = 0;
    int wholeDigits = 0;
    bool tooLarge = false;
    for (; at < t.size() && isAsciiDigit(t.at(at)); ++at, ++wholeDigits) {
        // Once too large, the value no longer grows and cannot overflow, but the digits are still
        // passed over so that text behind them is noticed.
        if (!tooLarge) {
            whole = whole * 10 + (t.at(at).unicode() - u'0');
            tooLarge = whole * scale > i128(kMaxUnits);
        }
    }
    i128 fraction = 0; // the first `decimals` digits after the point
    int fractionDigits = 0;
    int roundDigit = -1; // the digit after those, if any
    bool restNonZero = false; // any non-zero digit after that one
    if (at < t.size() && t.at(at) == QLatin1Char('.')) {
        // With 2 decimals "1.2351" gives fraction 23 and roundDigit 5, and the last 1 sets
        // restNonZero. No further digits need to be kept, however many are typed.
        for (++at; at < t.size() && isAsciiDigit(t.at(at)); ++at) {
            const int d = t.at(at).unicode() - u'0';
            if (fractionDigits < decimals)
                fraction = fraction * 10 + d;
            else if (fractionDigits == decimals)
                roundDigit = d;
            else if (d != 0)
                restNonZero = true;
            ++fractionDigits;
        }
    }
    // Comes before the size test, so a long row of digits with a letter behind it is no number
    // rather than too large. "5." and ".5" pass; a lone sign or point does not.
    if (at != t.size() || (wholeDigits == 0 && fractionDigits == 0))
        return Parsed::NotNumber;
    if (tooLarge)
        return Parsed::TooLarge;
    // Fills up missing places: "1.5" with 2 decimals has fraction 5, which becomes 50, and so 150
    // units.
    for (int i = fractionDigits; i < decimals; ++i)
        fraction *= 10;
    i128 units = whole * scale + fraction;
    const bool aboveHalf = roundDigit > 5 || (roundDigit == 5 && restNonZero);
    const bool half = roundDigit == 5 && !restNonZero;
    // With 2 decimals "1.235" is 123 units and an exact half: 123 is odd, so both ways give 124.
    // "1.245" stays 124 with HalfEven and becomes 125 with HalfAwayFromZero.
    if (aboveHalf || (half && (rounding == Rounding::HalfAwayFromZero || units % 2 != 0)))
        units += 1; // on the magnitude: the sign is put on below
    // Rounding up can take a value that just fitted over the limit.
    if (units > i128(kMaxUnits))
        return Parsed::TooLarge;
    out = qint64(negative ? -units : units);
    return Parsed::Number;
}
}

std::optional<qint64> ReadDecimal(const QString &text, int decimals)
{
    qint64 units = 0;
    if (parseDecimal(text, decimals, Rounding::HalfEven, units) != Parsed::Number)
        return std::nullopt;
    return units;
}

std::optional<double> ReadNumber(const QString &text)
{
    const QString t = plainNumberText(text);
    bool ok = false;
    // The locale has the first say about separators; the C form with a decimal point is tried only
    // if that fails.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Text such as "inf" or "nan" can convert without error but is no usable number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool ReadsAsOne(const QString &text)
{
    const std::optional<double> v = ReadNumber(text);
    // Compares the value, not the text, so "1.0" and "１" count as well.
    return v && *v == 1.0;
}

QString numberShown(double value)
{
    // Below 1e15 the shortest digits that read back as the same value are shown without exponent;
    // beyond that, and for infinities, the general form is used.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return QString::number(value, 'g', 17);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace NumberBox
{

Result<std::optional<qint64>> read(const QString &box, const QString &text, Kind kind, Forms forms)
{
    using Read = Result<std::optional<qint64>>;
    const QString plain = plainNumberText(text);
    // An empty box is no error: it succeeds without a value, and the caller decides whether one is
    // required.
    if (plain.isEmpty())
        return Read(std::nullopt);
    // A rounding box rounds the decimal as typed, not one already cut to four places
    // (12.49995 is 12).
    const bool rounds = kind == Kind::RoundedWhole;
    const int decimals = rounds ? 0 : kDecimals;
    const Rounding rounding = rounds ? Rounding::HalfAwayFromZero : Rounding::HalfEven;
    qint64 value = 0;
    Parsed parsed = parseDecimal(plain, decimals, rounding, value);
    // Only text that is no plain decimal gets the second reading; a number already found too large
    // stays so.
    if (parsed == Parsed::NotNumber && forms == Forms::Locale) {
        // Separators and exponents as the locale reads them; the number read, written as the
        // shortest decimal that is that number, is then taken like any typed decimal.
        if (const std::optional<double> d = ReadNumber(plain))
            parsed = parseDecimal(QString::number(*d, 'f', QLocale::FloatingPointShortest), decimals, rounding, value);
    }
    switch (parsed) {
    case Parsed::NotNumber:
        return Read::failure(notNumberMessage(box));
    case Parsed::TooLarge:
        return Read::failure(tooLargeMessage(box));
    case Parsed::Number:
        break;
    }
    if (rounds) {
        // The limit is tested on whole numbers before scaling, so the product below stays in
        // range.
        if (value > kLargestWhole || value < -kLargestWhole)
            return Read::failure(tooLargeMessage(box));
        return Read(value * kScale);
    }
    const qint64 units = value;
    // The largest whole part with a 9 in each decimal place is still accepted.
    constexpr qint64 largest = kLargestWhole * kScale + (kScale - 1);
    if (units > largest || units < -largest)
        return Read::failure(tooLargeMessage(box));
    if (kind == Kind::Whole && units % kScale != 0)
        return Read::failure(notWholeMessage(box));
    return Read(units);
}

QVariant stored(qint64 units)
{
    // Whole amounts are stored as integers, and only those with a fraction become a double.
    if (units % kScale == 0)
        return QVariant(qlonglong(units / kScale));
    return QVariant(double(units) / double(kScale));
}

QString text(qint64 units)
{
    const bool negative = units < 0;
    // Adding 1 before the change of sign keeps the smallest qint64 from overflowing: for -5 it is
    // -(-4) + 1 = 5.
    const quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    QString s = QString::number(a / kScale);
    if (const quint64 frac = a % kScale; frac != 0) {
        // The padding restores zeros lost in the remainder. With four places 120500 units are 12
        // and 500, padded to "0500", cut to "05" and shown as "12.05".
        QString f = QString::number(frac).rightJustified(kDecimals, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    // The sign is put on last, as the whole part of -0.5 is 0 and would not carry it.
    return negative ? QLatin1Char('-') + s : s;
}

QString notNumberMessage(const QString &box)
{
    return box + QStringLiteral("必须是数字");
}

QString notWholeMessage(const QString &box)
{
    return box + QStringLiteral("必须是整数");
}

QString notPositiveMessage(const QString &box)
{
    return box + QStringLiteral("必须是大于0的数字");
}

QString tooLargeMessage(const QString &box)
{
    // The number of digits is taken from the limit itself, so the message follows when
    // kLargestWhole changes.
    return box + QStringLiteral("超出范围，整数部分最多%1位").arg(QString::number(kLargestWhole).size());
}
}
