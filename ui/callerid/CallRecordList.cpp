#include "CallRecordList.h"

#include "core/AppState.h"
#include "ui/core/CallListView.h"
#include "ui/core/WindowOpeners.h"

#include <QMouseEvent>

namespace CallRecordList
{

void clicked(const CallRow *item)
{
    if (item)
        app().SelectedCallerNumber = item->text(1).trimmed();
}

QWidget *doubleClicked(const CallRow *item)
{
    if (!item) {
        // Beside the rows: the call of the number clicked last, if any. A record id left
        // by another window must not pick the call.
        app().CurrentRecordId = 0;
        return WindowOpeners::open(QStringLiteral("frmComeing"));
    }
    // A number may name many calls; the row's id names exactly the one clicked.
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    if (id > 0) {
        app().SelectedCallerNumber.clear();
        app().CurrentRecordId = static_cast<qint32>(id);
    } else {
        app().SelectedCallerNumber = item->text(1).trimmed();
    }
    return WindowOpeners::open(QStringLiteral("frmComeing"));
}

}

namespace
{
// A double-click anywhere on the list, on a row or beside the rows.
class ListDoubleClick : public QObject
{
public:
    explicit ListDoubleClick(CallListView *list)
        : QObject(list)
        , m_list(list)
        , m_viewport(list->viewport())
    {
        m_viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the double-click touches the list: while the list is being torn
        // down its viewport still sends events, and the list is no longer one.
        if (event->type() == QEvent::MouseButtonDblClick && watched == m_viewport) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                CallRecordList::doubleClicked(m_list->itemAt(mouse->position().toPoint()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CallListView *m_list;
    QObject *m_viewport;
};
}

void OpenCallRecord(CallListView *list)
{
    if (!list)
        return;
    QObject::connect(list, &CallListView::itemClicked, list, [](CallRow *item, int) { CallRecordList::clicked(item); });
    new ListDoubleClick(list);
}
