#pragma once
// The operator's due interaction reminders, checked on the main window's timer, and the
// stored settings of those checks (DriveInfo.Sys_alert and alertpl).

#include "FollowUpOutcome.h"

#include <QDateTime>
#include <QList>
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
// Throws DbError when the database cannot be read.
QList<DueReminder> due(const QString &userName, const QDateTime &now);
// One check for the logged-in operator at the clock's moment: opens the pop-up when a
// reminder is due (an open pop-up is only shown again). True when the pop-up is shown.
bool tick();
// The main window's reminder timer, or nullptr when the main window is not loaded.
QTimer *mainTimer();
// Switches `timer` on with this period, or off; a period of 0 never fires.
void arm(QTimer *timer, bool on, qint32 periodMs);

struct Settings {
    bool on = false;
    QString minutes;
};
Settings loadSettings();
// Stores the settings and applies them to `timer` (may be null).
FollowUpOutcome saveSettings(bool on, const QString &minutes, QTimer *timer);
}
