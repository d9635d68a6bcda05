#pragma once
// Lists that windows of several kinds fill the same way: drop-down lists from lookup
// tables, and the main window's list of today's calls.

#include "core/Result.h"

#include <QDateTime>
#include <QString>
#include <initializer_list>

class QComboBox;
class CallListView;

// Fills a drop-down list from a lookup table, in stored order (see ListFromTable). A
// table that cannot be read leaves the list as it was and gives the message to show.
[[nodiscard]] Status FillListFromTable(const QString &table, QComboBox *list);
// What the operator reads when a list to choose from could not be read.
QString listNotReadMessage(const QString &reason);
// The first failure among a window's lists, as one: the lists it fills as it loads fail
// together when the file cannot be read.
Status FirstListFailure(std::initializer_list<Status> fills);
// Shows the first failure among a window's lists in one message. True when every list was read.
bool TellListFailures(std::initializer_list<Status> fills);
// Keeps `list` filled from `table` for as long as it lives: when the lookup list changes
// (its editor announces it), the entries are read again and the chosen one, or the typed
// text of an editable list, stays; a chosen entry the list no longer holds stays as the
// box's stored value (ChosenOrStored). Entries that cannot be read again stay as they
// were, and the operator is told.
void FollowListTable(const QString &table, QComboBox *list);

// A stored value shown in a pick-only list: the entry of exactly that text is chosen; a
// value the list does not hold (no longer listed, or the list not read) leaves no choice
// and is kept, so that saving a box the operator did not change writes back what it held.
void ChooseStored(QComboBox *list, const QString &stored);
// What a pick-only list saves: the entry chosen, else the value kept by ChooseStored.
QString ChosenOrStored(const QComboBox *list);

// Today's calls into the main window's list: headers "时间" and "最近来电", newest first.
// Each item keeps its call's row id in column 0 under Qt::UserRole. A log that cannot be
// read leaves the list without rows and with its failure text.
void LoadTodayCalls(CallListView *list);
// What a list of calls shows in place of its rows when they could not be read.
QString callsNotReadText(const QString &reason);
// A call just logged, at the top of that list: the list is read again only when it holds
// another day's calls (the program ran past midnight).
void AddTodayCall(CallListView *list, qint64 rowId, const QDateTime &moment, const QString &number);
// A call deleted: its row goes.
void RemoveTodayCall(CallListView *list, qint64 rowId);
