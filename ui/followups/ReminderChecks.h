#pragma once
// The reminder checks on the main window's timer: armed from the settings row at start-up
// and again each time the reminder settings are saved (both by Reminders::timerState),
// one look for due reminders per tick, and the pop-up's "我知道了,不再提醒" switching them
// off for the rest of the run. A row that cannot be read leaves the timer as it is until
// the row is read (SettingsRowRetry reads it again).

#include "core/SettingsRow.h"

#include <QObject>
#include <optional>

class QTimer;
class SettingsRowRetry;

class ReminderChecks : public QObject
{
    Q_OBJECT
public:
    // Drives `timer` (the main window's Timer1) and lives as long as it does; armed by each
    // row `settings` reads (a reader of its own when none is given).
    explicit ReminderChecks(QTimer *timer, SettingsRowRetry *settings = nullptr);

    // The arming from a row that was read; no row, no checks.
    void arm(const std::optional<SettingsRow::Values> &row);
    // One check for the logged-in operator at the clock's moment: opens the pop-up when a
    // reminder is due (an open pop-up is only shown again); with none due an open pop-up
    // is left where it is. True when the pop-up is shown.
    bool tick();

private:
    QTimer *m_timer;
    SettingsRowRetry *m_settings;
};
