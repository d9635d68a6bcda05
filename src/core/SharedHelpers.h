#pragma once
// Small helpers that rules and windows of several kinds share: lookup tables, today's
// calls, dates as stored and as shown.

#include "Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

// The entries of a lookup table, in stored order: the column named like the table
// (`user_name` for `sys_user`); the database's message when the table cannot be read.
Result<QStringList> ListFromTable(const QString &table);
// Today's calls, newest first, as the main window's list shows them; the database's
// message when the log cannot be read.
struct TodayCall {
    qint64 rowId = 0;
    QString stored; // the moment as stored
    QDateTime moment; // invalid when the stored text is not a moment
    QString number;
};
Result<QList<TodayCall>> ReadTodayCalls(const QDate &today);

// The program's short date (Chinese, China: 2026/12/14) with the year forced to four digits when `fourDigitYear`.
QString FormatShortDate(const QDate &date, bool fourDigitYear = true);
// The same with an explicit pattern in the "y"/"M"/"d" pattern language.
QString FormatShortDateWith(const QString &pattern, const QDate &date, bool fourDigitYear);
// The program's short-date pattern ("yyyy/M/d").
QString ShortDatePattern();
// Replaces every `find` (letter case ignored) in `text`; inserted text is not searched again.
void ReplaceText(QString &text, const QString &find, const QString &replacement);

// How a stored ISO date ("2026-12-14") or moment ("2026-12-14 16:15:47") reads in a
// list: the short date, with the time as stored (2026/12/14 16:15:47). Any other text
// comes back as it is.
QString shownDateText(const QString &stored);

// ISO forms in which dates and moments are stored.
QString isoDate(const QDate &date);
QString isoMoment(const QDateTime &moment);

// The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", read at once (the purge and
// the call lists read thousands); nullopt for any other text, which readUserDateTime takes.
std::optional<QDateTime> readStoredDateTime(const QString &text);
// The same as a day and a time of day, without the cost of a local moment (a list's
// thousands of rows only need to know that the text reads).
std::optional<std::pair<QDate, QTime>> readStoredDayAndTime(const QString &text);

// Reading a date that an operator typed or that an older row holds. Forms read: the
// user's short date (also with its year written in four digits), ISO (2026-01-05, also
// "2026-01-05T12:30:00"), 2026/1/5, 2026.1.5 and 20260105, each alone or followed by a time of
// H:mm or H:mm:ss. A date alone is midnight of that day. nullopt when the text names no
// real day and time (2026-02-30, 25:00, words, an empty text).
std::optional<QDateTime> readUserDateTime(const QString &text);
// The same with an explicit short-date pattern in place of the user's.
std::optional<QDateTime> readUserDateTimeWith(const QString &shortDatePattern, const QString &text);
