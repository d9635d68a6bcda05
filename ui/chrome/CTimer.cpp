/*
 * Keeps one timer's interval in step with its entry in a shared `MTimer` table, whose ticks come
 * back through `PulseTimer` as the signal.
 */
#include "CTimer.h"

#include "ChromeError.h"
#include "MTimer.h"

CTimer::CTimer(MTimer &table)
    : m_table(table)
{
}

CTimer::CTimer()
    : CTimer(MTimer::instance())
{
}

CTimer::~CTimer()
{
    if (m_interval > 0) {
        m_interval = 0;
        m_table.StopSystemTimer(*this);
    }
}

void CTimer::setInterval(qint32 value)
{
    // Stopping may drop the table's reference; stay alive until this change is complete.
    const std::shared_ptr<CTimer> keep = weak_from_this().lock();
    if (value <= 0) {
        if (m_interval > 0) {
            m_interval = 0;
            m_table.StopSystemTimer(*this);
        }
        return;
    }
    if (value == m_interval)
        return; // keeps running with its phase
    // Going from 100 to 250 stops the old system timer before the new one starts, so counting
    // begins afresh.
    if (m_interval != 0)
        m_table.StopSystemTimer(*this);
    m_interval = value;
    if (!m_table.StartSystemTimer(*this))
        RaiseTimerError(ChromeError::CantCreateSystemTimer);
}

void CTimer::PulseTimer()
{
    emit ThatTime();
}

void CTimer::RaiseTimerError(int code)
{
    raiseChromeError(code);
}
