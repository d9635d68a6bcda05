/*
 * Tracks open windows in creation or hand-over order through QPointers, which turn null when a
 * window is destroyed; windows() skips those entries and add() clears them out.
 */
#include "WindowRegistry.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(QWidget *window)
{
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window)) {
        // The window deletes itself on closing, so it must have been created with new.
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.append(window);
    }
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
    // Walks a copy, since closing a window may change m_windows.
    const QList<QWidget *> open = windows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        QPointer<QWidget> w = *it;
        if (w && w != keep)
            w->close();
    }
}

void WindowRegistry::bringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
