#include "QtSystemTimers.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <limits>

QtSystemTimers::QtSystemTimers() = default;

QtSystemTimers::~QtSystemTimers()
{
    qDeleteAll(m_timers);
}

qint32 QtSystemTimers::SetTimer(qint32 interval, Callback callback)
{
    // Without an event loop on this thread a timer would never tick.
    if (interval <= 0 || !QAbstractEventDispatcher::instance(QThread::currentThread()))
        return 0;
    do {
        m_lastId = m_lastId == std::numeric_limits<qint32>::max() ? 1 : m_lastId + 1;
    } while (m_timers.contains(m_lastId));
    const qint32 id = m_lastId;
    auto *timer = new QTimer;
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer, [callback, id] { callback(id); });
    timer->start();
    m_timers.insert(id, timer);
    return id;
}

void QtSystemTimers::KillTimer(qint32 idEvent)
{
    QTimer *timer = m_timers.take(idEvent);
    if (!timer)
        return;
    timer->stop();
    // A tick's handler may be the one stopping it.
    timer->deleteLater();
}
