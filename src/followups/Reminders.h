#pragma once
// The operator's due interaction reminders, and the stored settings of their checks
// (DriveInfo.Sys_alert and alertpl) with the one rule that turns them into the reminder
// timer's state, at start-up and after the settings are saved alike.

#include "FollowUpOutcome.h"

#include "core/OpenedRow.h"
#include "core/Result.h"
#include "core/SettingsRow.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QTimer;

struct DueReminder {
    qint64 id = 0;
    QString title;
};

namespace Reminders
{
// The timer period in milliseconds for a stored period in minutes (halves to even);
// nullopt when the text is not a number. Negative periods give 0, too long ones the
// longest period the timer holds.
std::optional<qint32> period(const QString &minutes);
// This operator's reminders that are on and due at `now` (to the second), lowest id first.
// The database's message when they cannot be read in full.
Result<QList<DueReminder>> due(const QSqlDatabase &db, const QString &userName, const QDateTime &now);

// What the reminder timer is to do: checks on with a period, or off. On with a period
// of 0 never fires.
struct TimerState {
    bool on = false;
    qint32 periodMs = 0;
    bool operator==(const TimerState &) const = default;
};
// The checks are on when Sys_alert reads as 1 ("1", "1.0"); the period is period(alertpl),
// 0 when that is no number.
TimerState timerState(const SettingsRow::Values &row);
// Switches `timer` on with the state's period, or off; a period of 0 never fires, so the
// timer then stands still.
void arm(QTimer *timer, const TimerState &state);

// What the settings window shows and stores.
struct Settings {
    bool on = false;
    QString minutes;
};
// The box is ticked by the same test as the checks are switched on. Nothing when there is
// no settings row; the database's message when it cannot be read, so that the window does
// not show the checks off and offer to store that.
Result<std::optional<Settings>> loadSettings(const QSqlDatabase &db);
// Stores the settings ("1" or the number 0, the period as typed) after checking that the
// period reads as a number (full-width digits do); the caller announces the change, and whoever
// holds the timer arms it anew. Refused for settings the window could not read (`row`):
// it shows the defaults, not the stored settings.
FollowUpOutcome saveSettings(const QSqlDatabase &db, const OpenedRow &row, bool on, const QString &minutes);
inline QString settingsTitle()
{
    return QStringLiteral("系统提醒设置");
}
}
