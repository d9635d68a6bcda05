#pragma once
// Small helpers that windows of several kinds share.

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

class QComboBox;
class CallListView;
class QTreeWidget;

// Runs one SQL text on the database in use. INSERT, DELETE and UPDATE are executed
// and give nothing; anything else is opened as a query and given back. A failure
// after the connection opened gives nothing; a connection that cannot be opened
// throws DbError to the caller. Values are always bound.
std::optional<QSqlQuery> RunSql(const QString &sql, const QVariantList &values = {});

// Fills a drop-down list from a lookup table, in stored order. The list column is the
// column named like the table (`user_name` for `sys_user`). A table that cannot be
// read leaves the list as it was.
void FillListFromTable(const QString &table, QComboBox *list);
QStringList ListFromTable(const QString &table);
// Keeps `list` filled from `table` for as long as it lives: when the lookup list changes
// (its editor announces it), the entries are read again and the chosen one, or the typed
// text of an editable list, stays.
void FollowListTable(const QString &table, QComboBox *list);

// The key of the first customer (lowest id) of this name, or "".
QString CompanyKeyByName(const QString &name);

// Today's calls into the main window's list: headers "时间" and "最近来电", newest first.
// Each item keeps its call's row id in column 0 under Qt::UserRole.
void LoadTodayCalls(QTreeWidget *list);
// A call just logged, at the top of that list: the list is read again only when it holds
// another day's calls (the program ran past midnight).
void AddTodayCall(CallListView *list, qint64 rowId, const QDateTime &moment, const QString &number);
// A call deleted: its row goes.
void RemoveTodayCall(CallListView *list, qint64 rowId);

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
