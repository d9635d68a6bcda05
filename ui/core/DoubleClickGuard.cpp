#include "DoubleClickGuard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace
{
QWindow *topLevel(QWindow *window)
{
    while (window->parent())
        window = window->parent();
    return window;
}
}

void DoubleClickGuard::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new DoubleClickGuard(qApp));
}

bool DoubleClickGuard::strays(QWindow *window, const QMouseEvent *press) const
{
    // A first press that went nowhere here (to a window a modal one blocks) is older than
    // the double-click time by the time this one comes.
    return !m_first || m_first != topLevel(window) || press->button() != m_firstButton
        || press->timestamp() - m_firstAt > quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

bool DoubleClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window's own events: its widgets get theirs from it, so the check is made once.
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        || !watched->isWindowType())
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    auto *window = static_cast<QWindow *>(watched);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (!(mouse->flags() & Qt::MouseEventCreatedDoubleClick)) {
            m_first = topLevel(window);
            m_firstAt = mouse->timestamp();
            m_firstButton = mouse->button();
            m_dropping = Qt::NoButton;
            return false;
        }
        m_dropping = strays(window, mouse) ? mouse->button() : Qt::NoButton;
        return m_dropping != Qt::NoButton;
    case QEvent::MouseButtonDblClick:
        return m_dropping != Qt::NoButton && mouse->button() == m_dropping;
    default:
        if (m_dropping == Qt::NoButton || mouse->button() != m_dropping)
            return false;
        m_dropping = Qt::NoButton;
        return true;
    }
}
