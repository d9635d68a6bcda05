#pragma once
// A timer that needs no window: a positive Interval starts it on a system timer, 0 stops it,
// and every tick raises ThatTime. Make it with std::make_shared when it should go on running
// after its owner lets go of it; the table of running timers then holds it.

#include <QObject>
#include <memory>

class MTimer;

class CTimer : public QObject, public std::enable_shared_from_this<CTimer>
{
    Q_OBJECT
public:
    explicit CTimer(MTimer &table);
    CTimer();
    ~CTimer() override;

    // Gets/sets the interval at which the timer fires.  Set to zero to stop the timer.
    qint32 Interval() const { return m_interval; }
    // Raises ChromeError 13652 when no system timer could be made (the timer stays stopped
    // at interval 0), 13651 when the table of timers is full.
    void setInterval(qint32 value);

    // Raises ThatTime; called by the table for a tick of this timer's system timer.
    void PulseTimer();

    qint32 SystemTimerId() const { return m_systemTimerId; }
    void setSystemTimerId(qint32 id) { m_systemTimerId = id; }
    [[noreturn]] void RaiseTimerError(int code);

signals:
    // Raised when the timer fires.
    void ThatTime();

private:
    friend class MTimer;
    void clearAfterRefusal()
    {
        m_systemTimerId = 0;
        m_interval = 0;
    }

    MTimer &m_table;
    qint32 m_interval = 0;
    qint32 m_systemTimerId = 0;
};
