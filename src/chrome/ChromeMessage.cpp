/*
 * Carries numbered messages as Qt events. Sending delivers at once and returns the result left in
 * the event; posting queues the message and gives no result.
 */
#include "ChromeMessage.h"

#include <QCoreApplication>

ChromeMessage::ChromeMessage(int message, qintptr w, qintptr l)
    : QEvent(QEvent::Type(message))
    , wParam(w)
    , lParam(l)
{
}

ChromeMessage::~ChromeMessage() = default;

qint32 SendChromeMessage(QObject *window, int message, qintptr wParam, qintptr lParam)
{
    if (!window)
        return 0;
    ChromeMessage m(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &m);
    return m.result;
}

void PostChromeMessage(QObject *window, int message, qintptr wParam, qintptr lParam)
{
    // Allocated on the heap because Qt's event queue takes ownership and deletes it.
    if (window)
        QCoreApplication::postEvent(window, new ChromeMessage(message, wParam, lParam));
}
