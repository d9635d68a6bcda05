/*
 * Fills drop-down lists from lookup tables and keeps the list of today's calls. What has to be
 * remembered between calls sits in dynamic properties on the widgets themselves: the table a
 * drop-down follows, the stored value it may be unable to show, and the day a call list holds. A
 * drop-down is refilled when a change of its table is announced; a call list is loaded whole for
 * one day, then changed row by row, by row id.
 */
#include "ListHelpers.h"

#include "CallListView.h"
#include "FormSkin.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QComboBox>
#include <QHeaderView>

Status FillListFromTable(const QString &table, QComboBox *list)
{
    const Result<QStringList> items = ListFromTable(table);
    if (!items)
        return Status::failure(listNotReadMessage(items.error()));
    if (list)
        list->addItems(*items);
    return {};
}

QString listNotReadMessage(const QString &reason)
{
    return QStringLiteral("可选项目的列表没有读出。\n%1").arg(reason);
}

Status FirstListFailure(std::initializer_list<Status> fills)
{
    // The fills ran before this call, as its arguments, so a failure in the first does not keep
    // the others from being tried.
    for (const Status &fill : fills)
        if (!fill)
            return fill;
    return {};
}

bool TellListFailures(std::initializer_list<Status> fills)
{
    const Status read = FirstListFailure(fills);
    if (!read)
        prompts().critical(read.error());
    return read.ok();
}

namespace
{
const char *const kStoredValue = "tavStoredValue";
}

void ChooseStored(QComboBox *list, const QString &stored)
{
    // An empty value goes straight to -1, so it does not pick an entry whose text is empty.
    const int at = stored.isEmpty() ? -1 : list->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentIndex(at);
    list->setProperty(kStoredValue, stored);
}

QString ChosenOrStored(const QComboBox *list)
{
    if (list->currentIndex() >= 0)
        return list->currentText();
    return list->property(kStoredValue).toString();
}

void FollowListTable(const QString &table, QComboBox *list)
{
    if (!list || list->property("tavListTable").toString() == table)
        return; // followed already
    list->setProperty("tavListTable", table);
    // With the box as context object the connection ends when the box is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&notices(), &ChangeNotices::lookupListChanged, list, [table, list](const QString &changed) {
        if (changed.compare(table, Qt::CaseInsensitive) != 0)
            return;
        const Result<QStringList> items = ListFromTable(table);
        if (!items) {
            prompts().critical(listNotReadMessage(items.error()));
            return;
        }
        // Keeps the window's handlers from taking the clear and refill for a choice of the
        // operator's.
        const QSignalBlocker quiet(list);
        const QString chosen = list->currentIndex() >= 0 ? list->currentText() : QString();
        const QString typed = list->isEditable() ? list->currentText() : QString();
        list->clear();
        list->addItems(*items);
        const int at = chosen.isEmpty() ? -1 : list->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Filling an empty box can make its first entry current; setting -1 here undoes that, so
        // no choice appears that nobody made.
        list->setCurrentIndex(at);
        // An entry renamed or removed in the editor does not empty the record's value.
        if (at < 0 && !chosen.isEmpty())
            list->setProperty(kStoredValue, chosen);
        // Comes after the index, whose change would overwrite the edit text.
        if (list->isEditable())
            list->setEditText(typed);
    });
}

namespace
{
CallRow *todayCallItem(qint64 rowId, const QDateTime &when, const QString &number)
{
    auto *item = new CallRow;
    item->setText(0, when.toString(QStringLiteral("HH:mm")));
    item->setText(1, number);
    item->setData(0, Qt::UserRole, rowId);
    return item;
}
}

QString callsNotReadText(const QString &reason)
{
    return QStringLiteral("记录读取失败\n%1").arg(reason);
}

void LoadTodayCalls(CallListView *list)
{
    if (!list)
        return;
    list->clear();
    list->setColumnCount(2);
    list->setHeaderLabels({ QStringLiteral("时间"), QStringLiteral("最近来电") });
    list->setColumnWidth(0, FormSkin::px(800));
    list->setColumnWidth(1, FormSkin::px(2000));
    list->setRootIsDecorated(false); // report view
    list->setAllColumnsShowFocus(true); // full-row select
    list->setAlternatingRowColors(false);
    list->header()->setStretchLastSection(true);
    // Read once, so the calls fetched and the day noted agree even if midnight passes in between.
    const QDate today = appClock().today();
    const Result<QList<TodayCall>> calls = ReadTodayCalls(today);
    if (!calls) {
        // Not an empty day: the list says so, and holds no day, so the next call reads it
        // whole instead of standing alone in it.
        list->setProperty("tavCallsDay", QDate());
        list->setFailureText(callsNotReadText(calls.error()));
        return;
    }
    list->setProperty("tavCallsDay", today);
    list->setFailureText(QString());
    QList<CallRow *> items;
    for (const TodayCall &call : calls.value()) {
        CallRow *item = todayCallItem(call.rowId, call.moment, call.number);
        if (!call.moment.isValid())
            item->setText(0, call.stored);
        items.append(item); // the row id goes to the call-content window
    }
    list->addTopLevelItems(items);
}

void AddTodayCall(CallListView *list, qint64 rowId, const QDateTime &moment, const QString &number)
{
    if (!list || rowId <= 0)
        return; // a call the log does not hold is not listed
    // The reload reads the log again, so the new call is not inserted here as well.
    if (list->property("tavCallsDay").toDate() != moment.date()) {
        LoadTodayCalls(list);
        return;
    }
    if (list->itemOfRow(rowId))
        return; // listed already
    list->insertCall(0, todayCallItem(rowId, moment, number));
}

void RemoveTodayCall(CallListView *list, qint64 rowId)
{
    if (!list)
        return;
    // Taking the item out hands its ownership over, so it has to be deleted here; an unlisted id
    // changes nothing.
    if (CallRow *item = list->itemOfRow(rowId))
        delete list->takeTopLevelItem(list->indexOfTopLevelItem(item));
}
