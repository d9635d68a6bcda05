#pragma once
// Numbers that operators type or that old rows hold as text.

#include <QString>
#include <optional>

// The number in `text`, blanks around it allowed: read in the user's locale first, then
// in the C locale, so "1.5" reads whatever the decimal point of the user's locale.
// nullopt when the text is no finite number.
std::optional<double> ReadNumber(const QString &text);
// True when `text` reads as exactly 1 ("1", "1.0", " 1 "): how stored switches count as on.
bool ReadsAsOne(const QString &text);
