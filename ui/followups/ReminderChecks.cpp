#include "ReminderChecks.h"

#include "followups/Reminders.h"
#include "sysalert.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SettingsRowRetry.h"
#include "ui/core/WindowRegistry.h"

#include <QTimer>

ReminderChecks::ReminderChecks(QTimer *timer, SettingsRowRetry *settings)
    : QObject(timer)
    , m_timer(timer)
    , m_settings(settings ? settings : new SettingsRowRetry(this))
{
    connect(m_timer, &QTimer::timeout, this, &ReminderChecks::tick);
    connect(m_settings, &SettingsRowRetry::rowRead, this, &ReminderChecks::arm);
    // A save of the settings arms the timer as the next start-up would; unreadable, the
    // timer runs on as it was until the row is read.
    connect(&notices(), &ChangeNotices::reminderSettingsChanged, m_settings, &SettingsRowRetry::read);
}

void ReminderChecks::arm(const std::optional<SettingsRow::Values> &row)
{
    if (row)
        Reminders::arm(m_timer, Reminders::timerState(*row));
}

bool ReminderChecks::tick()
{
    // The pop-up shows only while a reminder is due, an open one too.
    const Result<QList<DueReminder>> due = Reminders::due(Db::main(), app().CurrentUserName, appClock().now());
    if (!due || due->isEmpty())
        return false; // unread: the next tick tries again
    WindowRegistry &registry = WindowRegistry::instance();
    sysalert *popup = registry.find<sysalert>();
    if (popup)
        WindowRegistry::bringToFront(popup); // it keeps the list it was loaded with
    else
        popup = registry.open<sysalert>();
    connect(popup, &sysalert::checksStopped, m_timer, &QTimer::stop, Qt::UniqueConnection);
    return true;
}
