#pragma once
// Lists that windows of several kinds fill the same way: drop-down lists from lookup
// tables, and the main window's list of today's calls.

#include <QDateTime>
#include <QString>

class QComboBox;
class CallListView;

// Fills a drop-down list from a lookup table, in stored order (see ListFromTable). A
// table that cannot be read leaves the list as it was.
void FillListFromTable(const QString &table, QComboBox *list);
// Keeps `list` filled from `table` for as long as it lives: when the lookup list changes
// (its editor announces it), the entries are read again and the chosen one, or the typed
// text of an editable list, stays.
void FollowListTable(const QString &table, QComboBox *list);

// Today's calls into the main window's list: headers "时间" and "最近来电", newest first.
// Each item keeps its call's row id in column 0 under Qt::UserRole.
void LoadTodayCalls(CallListView *list);
// A call just logged, at the top of that list: the list is read again only when it holds
// another day's calls (the program ran past midnight).
void AddTodayCall(CallListView *list, qint64 rowId, const QDateTime &moment, const QString &number);
// A call deleted: its row goes.
void RemoveTodayCall(CallListView *list, qint64 rowId);
