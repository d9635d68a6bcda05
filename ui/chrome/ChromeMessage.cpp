/*
 * Carries numbered window messages through Qt's event system, either sent at once with a result
 * handed back or queued without one, and packs points into message parameters.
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
    // Heap-allocated because the event queue takes ownership and deletes it after delivery.
    if (window)
        QCoreApplication::postEvent(window, new ChromeMessage(message, wParam, lParam));
}

qintptr packPoint(const QPoint &point)
{
    // Going through quint32 stops a negative x from sign-extending over y: (-1, 2) packs as
    // 0x00000002FFFFFFFF.
    return qintptr((quint64(quint32(point.y())) << 32) | quint64(quint32(point.x())));
}

QPoint unpackPoint(qintptr value)
{
    const quint64 v = quint64(value);
    return QPoint(qint32(quint32(v & 0xFFFFFFFFu)), qint32(quint32(v >> 32)));
}
