#include "WindowRegistry.h"

#include "FocusOrder.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

namespace
{
// Under X11 a window manager keeps a window above another only when it names that window
// in WM_TRANSIENT_FOR, and Qt writes it only for the dialog-like window types: a plain
// Qt::Window gets none, whatever its parent. So a plain window becomes a dialog, keeping
// the title-bar buttons it had.
Qt::WindowFlags transientFlags(Qt::WindowFlags flags)
{
    if ((flags & Qt::WindowType_Mask) != Qt::Window)
        return flags;
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint;
    return (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
}

// A window with a parent keeps its own frame; the window manager keeps it above the
// parent and Qt deletes it with the parent. A window that opens another (the import's
// second step) stays its parent.
void adopt(QWidget *window, QWidget *main)
{
    if (!main || window == main || !window->isWindow())
        return;
    QWidget *parent = window->parentWidget() ? window->parentWidget() : main;
    const Qt::WindowFlags flags = transientFlags(window->windowFlags());
    if (parent == window->parentWidget() && flags == window->windowFlags())
        return;
    const QRect where = window->geometry();
    // A window that never chose its place is placed by the window manager; pinning it at
    // its unplaced (0, 0) would put its frame above the top of the screen.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const bool wasHidden = window->isHidden();
    window->setParent(parent, flags);
    if (placed)
        window->setGeometry(where);
    else
        window->resize(where.size());
    if (!wasHidden)
        window->show();
}
}

void WindowRegistry::add(QWidget *window)
{
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window)) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.append(window);
        adopt(window, m_owner ? m_owner : m_main);
        FocusOrder::arrange(window);
    }
}

void WindowRegistry::present(QWidget *window)
{
    bringToFront(window);
}

void WindowRegistry::setMainWindow(QWidget *window)
{
    m_main = window;
    // Windows loaded before it (the call-record window is loaded by the main window's own
    // load) follow it as well.
    for (const QPointer<QWidget> &w : std::as_const(m_windows))
        if (w)
            adopt(w, window);
}

QList<QWidget *> WindowRegistry::windows() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            out.append(w.data());
    return out;
}

void WindowRegistry::closeAllNewestFirst(QWidget *keep)
{
    const QList<QWidget *> open = windows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        QPointer<QWidget> w = *it;
        if (w && w != keep)
            w->close();
    }
}

void WindowRegistry::deleteAllNewestFirst()
{
    // Each only while it lives: deleting one may have taken others with it.
    const QList<QWidget *> open = windows();
    QList<QPointer<QWidget>> alive(open.cbegin(), open.cend());
    for (auto it = alive.rbegin(); it != alive.rend(); ++it)
        delete it->data();
    setMainWindow(nullptr);
}

void WindowRegistry::bringToFront(QWidget *window)
{
    // A window shown for the first time (or loaded hidden) starts in its first box; one
    // that had the focus before gets it back where it was.
    if (!window->focusWidget()) {
        if (QWidget *first = FocusOrder::firstBox(window))
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

WindowRegistry::KeptAbove::KeptAbove(QWidget *owner)
    : m_before(instance().m_owner)
{
    instance().m_owner = owner;
}

WindowRegistry::KeptAbove::~KeptAbove()
{
    instance().m_owner = m_before;
}
