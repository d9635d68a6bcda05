#pragma once
// The table of running window-less timers and the one callback that turns a system timer's
// tick into the ThatTime event of the right timer. The table holds the running timers with
// counted references, so a running timer lives on even when its owner lets go of it.

#include "SystemTimerSource.h"

#include <array>
#include <memory>

class CTimer;

class MTimer
{
public:
    static constexpr int TimerTableSize = 100;

    explicit MTimer(SystemTimerSource &source);
    ~MTimer();
    MTimer(const MTimer &) = delete;
    MTimer &operator=(const MTimer &) = delete;

    // The program's table, over QTimer.
    static MTimer &instance();

    // True when the timer runs and has a slot. Raises ChromeError 13651 when every slot is
    // taken (the system timer just made is stopped first).
    bool StartSystemTimer(CTimer &timer);
    // True when the timer was found in the table and stopped.
    bool StopSystemTimer(CTimer &timer);
    void TimerCallback(qint32 idEvent);

    // The highest slot ever filled; it only grows.
    int TimerTableTop() const { return m_top; }
    // The timer in a slot 1 … TimerTableSize; nullptr when empty.
    CTimer *TimerInSlot(int slot) const;

private:
    SystemTimerSource &m_source;
    std::array<std::shared_ptr<CTimer>, TimerTableSize> m_table;
    qint16 m_top = 0;
};
