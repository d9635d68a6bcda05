/*
 * Runs a modal loop over the popups of a menu bar: RunMenuLoop shows one item's popup with
 * QMenu::exec, and when exec returns it either ends or goes round again with the item left in
 * m_nextItem. While exec blocks, events come back in through FilterMenuMessage, WindowProc and
 * eventFilter, which share m_tracked, m_currentItem and the two move flags with the loop.
 * Switching does not open a popup directly: switchTo records the next item and queues the close.
 * Bind has to come before RunMenuLoop, because without a menu bar the loop body does not run.
 */
#include "cToolbarMenu.h"

#include "ChromeMessage.h"
#include "MSubclass.h"
#include "cMenuBar.h"
#include "mDeclares.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

cToolbarMenu::cToolbarMenu() = default;

cToolbarMenu::~cToolbarMenu()
{
    // The menu filter is shared by all menu loops, so it is taken down only if this object is its
    // tracker; otherwise the filter of another menu's loop would go with it.
    if (mDeclares::MenuFilterTracker() == this)
        mDeclares::RemoveMenuFilter();
    Unbind();
}

void cToolbarMenu::Bind(QWidget *window, cMenuBar *menuBar)
{
    Unbind();
    m_window = window;
    SendChromeMessage(window, ChromeMsg::EnterMenuLoop);
    MSubclass::AttachMessage(this, window, ChromeMsg::MenuSelect);
    m_menuBar = menuBar;
}

void cToolbarMenu::Unbind()
{
    // m_window is the mark of being bound: the exit message and the detach need it, so it is
    // cleared after them, and a second Unbind sends nothing.
    if (m_window) {
        SendChromeMessage(m_window, ChromeMsg::ExitMenuLoop);
        MSubclass::DetachMessage(this, m_window, ChromeMsg::MenuSelect);
        m_window = nullptr;
    }
    m_menuBar = nullptr;
}

EMsgResponse cToolbarMenu::MsgResponse()
{
    return MSubclass::CurrentMessage() == ChromeMsg::MenuSelect ? MsgCallBefore : MsgConsume;
}

qint32 cToolbarMenu::WindowProc(QObject *, QEvent *event)
{
    auto *message = dynamic_cast<ChromeMessage *>(event);
    if (!message || message->message() != ChromeMsg::MenuSelect || m_state == Idle)
        return 0;
    const auto *action = reinterpret_cast<const QAction *>(message->wParam);
    const auto *menu = reinterpret_cast<const QMenu *>(message->lParam);
    // Right moves along the bar unless the highlighted item has a submenu, which Right opens
    // instead. Left moves only from the bar item's own popup, since in a submenu it goes back to
    // the parent.
    m_rightMoves = !(action && action->menu());
    m_leftMoves = menu && menu == m_tracked;
    return 0;
}

void cToolbarMenu::enterState(int state, int item)
{
    // RunMenuLoop returns to Idle after each popup, because a PopupOpen following a PopupOpen
    // would stop here and leave m_currentItem at the old item.
    if (state == m_state)
        return;
    if (state == Idle)
        item = -1;
    if (m_menuBar)
        m_menuBar->SetHotItem(item);
    if (state == PopupOpen) {
        m_rightMoves = true;
        m_leftMoves = true;
        m_currentItem = item;
    }
    m_state = state;
}

QList<QMenu *> cToolbarMenu::watchPopups(QMenu *popup)
{
    // The popup and its submenus: each tells the window when it is about to open and which
    // item is highlighted, as the window system does for its own menus.
    QList<QMenu *> popups;
    QList<std::pair<QMenu *, QMenu *>> pending { { popup, nullptr } };
    while (!pending.isEmpty()) {
        const auto next = pending.takeFirst();
        QMenu *const menu = next.first;
        QMenu *const parent = next.second;
        // A menu reachable by two paths is connected once, and a cycle of submenus ends here.
        if (!menu || popups.contains(menu))
            continue;
        popups << menu;
        m_watched << menu;
        QPointer<QWidget> window = m_window;
        m_connections << connect(menu, &QMenu::aboutToShow, this,
            [window, menu] { SendChromeMessage(window, ChromeMsg::InitMenuPopup, qintptr(menu), 0); });
        m_connections << connect(menu, &QMenu::hovered, this, [window, menu](QAction *action) {
            SendChromeMessage(window, ChromeMsg::MenuSelect, qintptr(action), qintptr(menu));
        });
        if (parent) {
            // Back in the parent, its highlighted item is selected again.
            m_connections << connect(menu, &QMenu::aboutToHide, this, [window, parent] {
                SendChromeMessage(window, ChromeMsg::MenuSelect, qintptr(parent->activeAction()), qintptr(parent));
            });
        }
        for (QAction *action : menu->actions()) {
            if (action->menu())
                pending.append(std::make_pair(action->menu(), menu));
        }
    }
    return popups;
}

QAction *cToolbarMenu::RunMenuLoop(int item)
{
    // exec runs a nested event loop, so a second call can arrive while a popup is open; it gets
    // nullptr and the running loop goes on.
    if (m_inLoop)
        return nullptr;
    m_inLoop = true;
    // A value above -1 lets the first round start; it is reset inside, so only a switchTo during
    // that round causes another. From item 2, Right sets m_nextItem to 3, the popup closes, and
    // the next round opens item 3.
    m_nextItem = item;
    QPointer<cToolbarMenu> self(this);
    QAction *result = nullptr;
    while (m_menuBar && m_nextItem > -1) {
        result = nullptr;
        m_nextItem = -1;
        const int count = m_menuBar->ItemCount();
        const bool inRange = item >= 1 && item <= count;
        if (inRange)
            m_menuBar->SetItemPressed(item, true);
        enterState(PopupOpen, item);
        QMenu *popup = m_menuBar->ItemSubMenu(item);
        const QRect place = inRange ? m_menuBar->ItemScreenRect(item) : QRect();
        if (popup) {
            m_tracked = popup;
            m_keepClear = place;
            mDeclares::InstallMenuFilter(this, watchPopups(popup));
            popup->installEventFilter(this);
            QPointer<QAction> chosen = popup->exec(QPoint(place.left(), place.top() + place.height()));
            // This object may have been deleted while exec ran, so no member is touched until this
            // check has passed.
            if (!self)
                return nullptr;
            result = chosen;
            popup->removeEventFilter(this);
            m_keepClear = QRect();
            mDeclares::RemoveMenuFilter();
            for (const auto &c : std::as_const(m_connections))
                disconnect(c);
            m_connections.clear();
            m_watched.clear();
            m_tracked = nullptr;
        }
        if (inRange && m_menuBar)
            m_menuBar->SetItemPressed(item, false);
        enterState(Idle, -1);
        item = m_nextItem;
    }
    m_inLoop = false;
    return result;
}

QPoint cToolbarMenu::KeepClear(const QRect &item, const QRect &popup, const QRect &screen)
{
    if (item.isEmpty() || !popup.intersects(item))
        return popup.topLeft();
    // QRect::bottom() is the last row inside the rectangle, so the differences count the free
    // rows. With an item at rows 700 to 719, a screen at rows 0 to 767 and a popup 200 high, 48
    // rows are free below and 700 above, so the popup goes to y = 500.
    const bool fitsBelow = popup.height() <= screen.bottom() - item.bottom();
    const bool fitsAbove = popup.height() <= item.top() - screen.top();
    if (!fitsBelow && !fitsAbove)
        return popup.topLeft(); // too tall for either side: every item within reach matters more
    const int y = fitsBelow ? item.bottom() + 1 : item.top() - popup.height();
    const int x = qMax(screen.left(), qMin(popup.left(), screen.right() + 1 - popup.width()));
    return QPoint(x, y);
}

bool cToolbarMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The menu has placed its popup by now, moved up into the screen where it did not fit
    // below: put it where it leaves its bar item clear.
    if (event->type() == QEvent::Show && watched == m_tracked && !m_keepClear.isEmpty()) {
        QMenu *popup = m_tracked;
        const QScreen *screen = popup->screen() ? popup->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const QPoint at = KeepClear(m_keepClear, popup->geometry(), area);
        if (at != popup->pos())
            popup->move(at);
    }
    return QObject::eventFilter(watched, event);
}

int cToolbarMenu::neighbour(bool forward) const
{
    // Items count from 1 and the ends wrap: with three items, forward from 3 gives 1 and back from
    // 1 gives 3. An empty or missing bar gives 0, which switchTo ignores.
    const int count = m_menuBar ? m_menuBar->ItemCount() : 0;
    if (count <= 0)
        return 0;
    if (forward)
        return m_currentItem >= count ? 1 : m_currentItem + 1;
    return m_currentItem <= 1 ? count : m_currentItem - 1;
}

void cToolbarMenu::closeOpenPopups()
{
    // Submenus first, then the popup of the bar item; its loop then returns.
    for (auto it = m_watched.crbegin(); it != m_watched.crend(); ++it) {
        if (*it && (*it)->isVisible())
            (*it)->close();
    }
}

void cToolbarMenu::switchTo(int item)
{
    if (item <= 0 || item == m_currentItem || !m_menuBar || !m_menuBar->ItemSubMenu(item))
        return;
    // Posted, like a cancel of the menu mode: the popup closes once this event is done with.
    QMetaObject::invokeMethod(this, &cToolbarMenu::closeOpenPopups, Qt::QueuedConnection);
    // Set before the queued close runs, so RunMenuLoop finds it as soon as exec returns.
    m_nextItem = item;
}

bool cToolbarMenu::FilterMenuMessage(QMenu *popup, QEvent *event)
{
    if (!m_menuBar)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (popup) {
            // Keys go to the innermost open popup: its highlighted item is the one selected,
            // also when it was opened without a pointer over it.
            const QAction *active = popup->activeAction();
            m_rightMoves = !(active && active->menu());
            m_leftMoves = popup == m_tracked;
        }
        switch (key->key()) {
        case Qt::Key_Left:
            if (!m_leftMoves)
                return false;
            switchTo(neighbour(false));
            return true;
        case Qt::Key_Right:
            if (!m_rightMoves)
                return false;
            switchTo(neighbour(true));
            return true;
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
        const QString typed = key->text();
        if (!popup || typed.isEmpty() || !typed.at(0).isPrint()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // The window maps the character to an item: the high half of the answer must match that of
        // MNC_EXECUTE, and the low half is the position in popup->actions(), so 3 picks the fourth
        // action.
        const qint32 answer = SendChromeMessage(m_window, ChromeMsg::MenuChar, typed.at(0).unicode(), qintptr(popup));
        if ((answer >> 16) != (MNC_EXECUTE >> 16))
            return false;
        QAction *action = popup->actions().value(answer & 0xFFFF);
        // The window claimed the key, so it is swallowed even when the position holds nothing that
        // can run; value() gives nullptr beyond the end.
        if (!action || action->isSeparator() || !action->isEnabled())
            return true;
        // Runs the item as the popup's own Return would: chosen, triggered, popups closed.
        popup->setActiveAction(action);
        // This event passes through the same filter again; it carries no text, so the second pass
        // returns false and the popup handles it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &enter);
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const int item = m_menuBar->ItemAtPoint(global);
        if (item > 0 && item != m_currentItem)
            switchTo(item);
        // The popup still gets the move, so its own highlighting goes on.
        return false;
    }
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // A click on the open item's title keeps its popup open.
        return m_menuBar->ItemAtPoint(global) == m_currentItem;
    }
    default:
        return false;
    }
}
