#pragma once
// The system timers under the window-less timers: the program uses QTimer; tests use a double
// that hands out identifiers, can refuse a timer and fires ticks.

#include <QtGlobal>
#include <functional>

class SystemTimerSource
{
public:
    using Callback = std::function<void(qint32 idEvent)>;
    virtual ~SystemTimerSource() = default;
    // Starts a repeating timer; its ticks call back with its identifier. 0 when refused.
    virtual qint32 SetTimer(qint32 interval, Callback callback) = 0;
    virtual void KillTimer(qint32 idEvent) = 0;
};
