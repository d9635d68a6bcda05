#pragma once
// Waits for a number of milliseconds while the thread's events keep being handled, so
// that replies and line messages (and any window's events) arrive during the wait. One
// wait at a time per object; waits on separate objects may nest.

#include <QObject>

class QEventLoop;

class CWaitNDispatch : public QObject
{
    Q_OBJECT
public:
    explicit CWaitNDispatch(QObject *parent = nullptr);
    // Cancels a wait in progress.
    ~CWaitNDispatch() override;

    bool IsWaiting() const { return m_waiting; }
    // Returns when the time is up or `Cancel` is called, and then raises `OnTimer`. A wait
    // of 0 (or less) returns at once without it. A wait while this object is already
    // waiting throws `ComponentError` 0x800403E9.
    void Wait(qint32 milliseconds);
    void Cancel();

signals:
    void OnTimer();

private:
    // Now and the deadline, in 100-nanosecond ticks of a clock that only moves forward,
    // so that setting the system clock does not stretch or cut a wait.
    qint64 m_now = 0;
    qint64 m_deadline = 0;
    // The event loop of the wait in progress; nullptr when none.
    QEventLoop *m_event = nullptr;
    bool m_waiting = false;
};

// The error number for a wait started on a waiting object: the object-error base plus 1001.
constexpr qint32 kErrWaitNotReentrant = qint32(0x80040000 + 1001);
