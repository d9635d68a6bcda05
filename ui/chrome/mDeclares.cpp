/*
 * Holds the process-wide state behind two event filters. Key presses reach AltKeyHook through a
 * filter on the application, installed for the first host and dropped with the last, while key and
 * mouse events of the watched popups go through a second filter to the one current tracker. The
 * filter objects keep no state of their own; they work on the lists and pointers in the anonymous
 * namespace, which the functions below maintain.
 */
#include "mDeclares.h"

#include "cNCCalcSize.h"
#include "cToolbarMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace
{

class AltKeyWatcher : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Nothing may escape from here into the event loop.
        try {
            return mDeclares::AltKeyHook(*static_cast<QKeyEvent *>(event));
        } catch (...) {
            return false;
        }
    }
};

class MenuWatcher : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

AltKeyWatcher *s_altWatcher = nullptr;
QList<cNCCalcSize *> s_hosts;

MenuWatcher *s_menuWatcher = nullptr;
QPointer<cToolbarMenu> s_tracker;
QList<QPointer<QMenu>> s_popups;

bool MenuWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        break;
    default:
        return false;
    }
    // The tracker is a guarded pointer: once it is destroyed, the popups get their events
    // unfiltered.
    if (!s_tracker)
        return false;
    return s_tracker->FilterMenuMessage(qobject_cast<QMenu *>(watched), event);
}

} // namespace

namespace mDeclares
{

void RegisterAltKeyHost(cNCCalcSize *host)
{
    if (!host)
        return;
    // Without an application object the host is only listed; a later registration installs the
    // filter.
    if (!s_altWatcher && QCoreApplication::instance()) {
        s_altWatcher = new AltKeyWatcher;
        QCoreApplication::instance()->installEventFilter(s_altWatcher);
    }
    if (!s_hosts.contains(host))
        s_hosts.append(host);
}

void UnregisterAltKeyHost(cNCCalcSize *host)
{
    s_hosts.removeAll(host);
    if (s_hosts.isEmpty() && s_altWatcher) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(s_altWatcher);
        // The last host may go from inside the watcher's own filter (a menu loop run by an
        // Alt key that ends the window).
        s_altWatcher->deleteLater();
        s_altWatcher = nullptr;
    }
}

bool AltKeyHookInstalled()
{
    return s_altWatcher != nullptr;
}

QList<cNCCalcSize *> AltKeyHosts()
{
    return s_hosts;
}

bool IsAltKeyCandidate(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    if (!(event.modifiers() & Qt::AltModifier) || (event.modifiers() & Qt::ControlModifier))
        return false;
    const int key = event.key();
    if (key <= 0 || key == Qt::Key_Alt || key == Qt::Key_unknown)
        return false;
    // Alt+F gets past this, Alt+F4 does not and keeps its usual handling.
    if ((key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Escape || key == Qt::Key_Delete)
        return false;
    return true;
}

bool AltKeyHook(const QKeyEvent &event)
{
    if (!s_altWatcher || !IsAltKeyCandidate(event))
        return false;
    cNCCalcSize *target = nullptr;
    // The search ends before ForwardAltKey is called, since that call may run a menu loop in which
    // hosts unregister and s_hosts changes. A host that declines the key ends the matter; no
    // further host is asked.
    for (cNCCalcSize *host : std::as_const(s_hosts)) {
        if (host->WindowActive()) {
            target = host;
            break;
        }
    }
    if (!target)
        return false;
    return target->ForwardAltKey(event.key());
}

void InstallMenuFilter(cToolbarMenu *tracker, const QList<QMenu *> &popups)
{
    // One tracker at a time: the popups of an earlier loop lose the filter before the new ones get
    // it.
    RemoveMenuFilter();
    s_tracker = tracker;
    if (!s_menuWatcher)
        s_menuWatcher = new MenuWatcher;
    for (QMenu *popup : popups) {
        if (!popup)
            continue;
        popup->installEventFilter(s_menuWatcher);
        s_popups.append(popup);
    }
}

void RemoveMenuFilter()
{
    for (const QPointer<QMenu> &popup : std::as_const(s_popups)) {
        // A popup deleted during the loop reads as null here and is skipped.
        if (popup && s_menuWatcher)
            popup->removeEventFilter(s_menuWatcher);
    }
    s_popups.clear();
    s_tracker = nullptr;
}

cToolbarMenu *MenuFilterTracker()
{
    return s_tracker;
}

} // namespace mDeclares
