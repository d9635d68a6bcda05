#include "MTimer.h"

#include "CTimer.h"
#include "ChromeError.h"
#include "QtSystemTimers.h"

MTimer::MTimer(SystemTimerSource &source)
    : m_source(source)
{
}

MTimer::~MTimer()
{
    // Releasing a running timer stops it, which looks into the table: empty it first.
    auto held = std::move(m_table);
    for (auto &slot : m_table)
        slot.reset();
    for (auto &timer : held) {
        if (timer && timer->SystemTimerId())
            m_source.KillTimer(timer->SystemTimerId());
    }
}

MTimer &MTimer::instance()
{
    static QtSystemTimers source;
    static MTimer table(source);
    return table;
}

bool MTimer::StartSystemTimer(CTimer &timer)
{
    const qint32 id = m_source.SetTimer(timer.Interval(), [this](qint32 idEvent) { TimerCallback(idEvent); });
    timer.setSystemTimerId(id);
    if (id == 0) {
        timer.setSystemTimerId(0);
        timer.setInterval(0);
        return false;
    }
    for (int slot = 1; slot <= TimerTableSize; ++slot) {
        if (!m_table[slot - 1]) {
            // A timer owned through a shared pointer is kept alive by its slot; one owned
            // otherwise is only referred to, and its end takes it out of the table.
            std::shared_ptr<CTimer> held = timer.weak_from_this().lock();
            if (!held)
                held = std::shared_ptr<CTimer>(std::shared_ptr<void>(), &timer);
            m_table[slot - 1] = std::move(held);
            if (slot > m_top)
                m_top = qint16(slot);
            return true;
        }
    }
    // No slot: the new system timer would tick for nobody and never be stopped.
    m_source.KillTimer(id);
    timer.clearAfterRefusal();
    raiseChromeError(ChromeError::TooManyTimers);
}

bool MTimer::StopSystemTimer(CTimer &timer)
{
    for (int slot = 1; slot <= m_top; ++slot) {
        std::shared_ptr<CTimer> &entry = m_table[slot - 1];
        if (entry && entry->SystemTimerId() == timer.SystemTimerId()) {
            m_source.KillTimer(timer.SystemTimerId());
            // The slot may hold the last reference to the timer being stopped: let it go once
            // the stop is complete.
            std::shared_ptr<CTimer> released = std::move(entry);
            entry.reset();
            return true;
        }
    }
    return false;
}

void MTimer::TimerCallback(qint32 idEvent)
{
    for (int slot = 1; slot <= m_top; ++slot) {
        const std::shared_ptr<CTimer> &entry = m_table[slot - 1];
        if (entry && entry->SystemTimerId() == idEvent) {
            std::shared_ptr<CTimer> keep = entry; // a ThatTime handler may stop it
            keep->PulseTimer();
            return;
        }
    }
}

CTimer *MTimer::TimerInSlot(int slot) const
{
    if (slot < 1 || slot > TimerTableSize)
        return nullptr;
    return m_table[slot - 1].get();
}
