#include "CWaitNDispatch.h"

#include "ComponentError.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace
{
qint64 ticksNow()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until the deadline, rounded to the nearest.
qint64 remainingMs(qint64 now, qint64 deadline)
{
    const qint64 ticks = deadline - now;
    return ticks >= 0 ? (ticks + 5'000) / 10'000 : -((-ticks + 5'000) / 10'000);
}
}

CWaitNDispatch::CWaitNDispatch(QObject *parent)
    : QObject(parent)
{
}

CWaitNDispatch::~CWaitNDispatch()
{
    Cancel();
    m_event = nullptr;
}

void CWaitNDispatch::Wait(qint32 milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (m_waiting)
        throw ComponentError(kErrWaitNotReentrant, QStringLiteral("CWaitNDispatch"),
            QStringLiteral("This function is not reentrant. If you want to wait for a second period use a new object"));

    m_waiting = true;
    m_now = ticksNow();
    m_deadline = m_now + qint64(milliseconds) * 10'000;

    QEventLoop loop;
    m_event = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A timer may fire a little early: the wait ends only once the deadline has passed.
    QObject::connect(&timer, &QTimer::timeout, &loop, [this, &timer, &loop] {
        m_now = ticksNow();
        const qint64 left = remainingMs(m_now, m_deadline);
        if (left <= 0)
            loop.quit();
        else
            timer.start(int(left));
    });
    timer.start(int(qMax<qint64>(remainingMs(m_now, m_deadline), 0)));

    // A handler may end this object during the wait; then nothing of it is touched again.
    QPointer<CWaitNDispatch> self(this);
    loop.exec();
    if (!self)
        return;

    m_waiting = false;
    m_event = nullptr;
    emit OnTimer();
}

void CWaitNDispatch::Cancel()
{
    if (m_event)
        m_event->quit();
}
