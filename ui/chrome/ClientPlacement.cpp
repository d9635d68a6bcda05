#include "ClientPlacement.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace
{

// True when the layout (or one nested in it) places the widget.
bool laidOut(const QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return false;
    if (layout->menuBar() == widget)
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item && (item->widget() == widget || laidOut(item->layout(), widget)))
            return true;
    }
    return false;
}

} // namespace

ClientPlacement::ClientPlacement(QWidget *window, QWidget *skip)
    : m_window(window)
    , m_skip(skip)
{
    if (!window)
        return;
    window->installEventFilter(this);
    for (QObject *child : window->children())
        watch(child);
}

ClientPlacement::~ClientPlacement()
{
    release(false);
}

bool ClientPlacement::handPlaced(const QWidget *child) const
{
    return m_window && child->parentWidget() == m_window && !child->isWindow() && child != m_skip
        && !laidOut(m_window->layout(), child);
}

void ClientPlacement::watch(QObject *child)
{
    // Every child widget is watched: whether the window places it by hand is known only when
    // it is placed (a layout may take it after it was made).
    if (child && child->isWidgetType())
        child->installEventFilter(this);
}

ClientPlacement::Placed &ClientPlacement::entry(QWidget *child)
{
    auto found = m_placed.find(child);
    if (found == m_placed.end())
        found = m_placed.insert(child, { child, child->pos(), child->pos() });
    else if (child->pos() != found->at)
        found->client = child->pos(); // placed by the window while hidden: no move was told yet
    return *found;
}

void ClientPlacement::place(Placed &placed)
{
    const QPoint target = placed.client + m_corner;
    placed.at = target;
    if (!placed.control || placed.control->pos() == target)
        return;
    m_moving = true;
    placed.control->move(target);
    m_moving = false;
}

void ClientPlacement::setCorner(const QPoint &corner)
{
    m_corner = corner;
    if (!m_window)
        return;
    for (QObject *object : m_window->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child)
            continue;
        if (!handPlaced(child)) {
            m_placed.remove(child);
            continue;
        }
        place(entry(child));
    }
}

void ClientPlacement::release(bool move)
{
    if (QWidget *window = m_window) {
        window->removeEventFilter(this);
        for (QObject *object : window->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child)
                continue;
            child->removeEventFilter(this);
            if (!move || !m_placed.contains(child) || !handPlaced(child))
                continue;
            Placed &placed = entry(child);
            m_moving = true;
            child->move(placed.client);
            m_moving = false;
        }
    }
    m_placed.clear();
    m_window = nullptr;
}

bool ClientPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::ChildAdded) {
            watch(static_cast<QChildEvent *>(event)->child());
        } else if (event->type() == QEvent::ChildRemoved) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            child->removeEventFilter(this);
            m_placed.remove(child);
        }
        return false;
    }
    if (event->type() != QEvent::Move || m_moving || !m_window)
        return false;
    auto *child = qobject_cast<QWidget *>(watched);
    if (!child)
        return false;
    if (!handPlaced(child)) {
        m_placed.remove(child);
        return false;
    }
    // The window placed the control, in client coordinates: it stands from the corner.
    Placed &placed = entry(child);
    const QPoint given = child->pos();
    place(placed);
    // A shown control has been told of its true place already; this move is not its place.
    return child->pos() != given && child->isVisible();
}
