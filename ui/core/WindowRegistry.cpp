#include "WindowRegistry.h"

#include "FocusOrder.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

namespace
{
// A window with a parent keeps its own frame and flags; the window manager keeps it
// above the parent (WM_TRANSIENT_FOR) and Qt deletes it with the parent.
void adopt(QWidget *window, QWidget *main)
{
    if (!main || window == main || !window->isWindow() || window->parentWidget())
        return;
    const QRect where = window->geometry();
    const bool wasHidden = window->isHidden();
    window->setParent(main, window->windowFlags());
    window->setGeometry(where);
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
        adopt(window, m_main);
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
