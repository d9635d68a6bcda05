/*
 * Loads the settings row and, on failure, arms a single-shot timer that calls the same read()
 * again, so each failure sets up the next try.
 */
#include "SettingsRowRetry.h"

#include "Database.h"

#include <utility>

SettingsRowRetry::SettingsRowRetry(QObject *parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SettingsRowRetry::read);
}

void SettingsRowRetry::read()
{
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(Db::main());
    if (!row) {
        if (!m_retry.isActive()) {
            m_retry.start(m_nextRetryMs);
            m_nextRetryMs = qMin(m_nextRetryMs * 2, kLongestRetryMs);
        }
        if (!m_waiting) {
            m_waiting = true;
            emit waitingStarted(row.error());
        }
        return;
    }
    m_retry.stop();
    m_nextRetryMs = kFirstRetryMs;
    // Cleared before rowRead goes out, so its receivers already see waiting() as false.
    const bool waited = std::exchange(m_waiting, false);
    emit rowRead(*row);
    if (waited)
        emit waitingEnded();
}
