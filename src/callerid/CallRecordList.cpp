/*
 * Turns clicks on a list of calls into the app-wide selection: one click stores the row's number,
 * a double click stores the call and opens frmComeing.
 */
#include "CallRecordList.h"

#include "core/AppState.h"
#include "core/WindowOpeners.h"

#include <QTreeWidget>

namespace CallRecordList
{

void clicked(const QTreeWidgetItem *item)
{
    if (item)
        app().SelectedCallerNumber = item->text(1).trimmed();
}

QWidget *doubleClicked(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    // A number may name many calls; the row's id names exactly the one clicked.
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    if (id > 0) {
        // The number is emptied so that the id alone names the call; a row without a positive id
        // goes by its number, and CurrentRecordId keeps its earlier value.
        app().SelectedCallerNumber.clear();
        app().CurrentRecordId = static_cast<qint32>(id);
    } else {
        app().SelectedCallerNumber = item->text(1).trimmed();
    }
    return WindowOpeners::open(QStringLiteral("frmComeing"));
}

}

void OpenCallRecord(QTreeWidget *list)
{
    if (!list)
        return;
    QObject::connect(
        list, &QTreeWidget::itemClicked, list, [](QTreeWidgetItem *item, int) { CallRecordList::clicked(item); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
        [](QTreeWidgetItem *item, int) { CallRecordList::doubleClicked(item); });
}
