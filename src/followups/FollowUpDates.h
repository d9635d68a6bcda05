#pragma once
// Dates of the follow-up windows: shown in the user's short date with the time, stored
// as ISO text so that the reminder check can compare them.

#include <QDateTime>
#include <QString>
#include <optional>

namespace FollowUpDates
{
// A moment as the windows show it: the short date (four-digit year) and HH:mm:ss.
QString shown(const QDateTime &moment);
// The current moment from the clock seam, shown.
QString nowShown();
// The moment a typed text names (the user's short date, ISO, and a few common forms;
// the time may be left out). nullopt when the text is not a date.
std::optional<QDateTime> parse(const QString &text);
// The text to store for a typed moment that passed the test.
QString stored(const QDateTime &moment);
// A stored text as the window shows it: ISO moments in the shown form, other text as it is.
QString fromStored(const QString &stored);
// A free text box (start and end of an interaction): a moment goes in as ISO, anything
// else as typed.
QString storedFreeText(const QString &typed);
}
