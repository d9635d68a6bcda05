/*
 * Finds an operator's due reminders and keeps the settings that drive the timer. The stored switch
 * and minutes become a TimerState, which is then applied to a timer; loading the settings uses the
 * same conversion, so the window and the timer agree on whether checks are on. Saving only writes
 * the values and sends a notice, and leaves rearming the timer to whoever receives it.
 */
#include "Reminders.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/NumberText.h"
#include "core/SharedHelpers.h"

#include <QTimer>
#include <cmath>
#include <limits>

namespace Reminders
{

std::optional<qint32> period(const QString &minutes)
{
    const auto m = ReadNumber(minutes);
    if (!m)
        return std::nullopt;
    // Half a minute gives 30000 ms.
    const double ms = std::nearbyint(*m * 60000.0); // halves to even
    if (ms < 0)
        return 0;
    // The limit comes before the cast: 35791 minutes are 2147460000 ms and still fit, while 35792
    // would exceed the 32-bit maximum and are cut to it.
    if (ms > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(ms);
}

Result<QList<DueReminder>> due(const QSqlDatabase &db, const QString &userName, const QDateTime &now)
{
    QList<DueReminder> out;
    try {
        // Due times are compared as moments, not as texts: a time written in another form (an
        // older file) is due when its moment comes, and an emptied or unreadable one never is.
        QSqlQuery q = Db::run(db,
            QStringLiteral("select id, ActionTitle, alerttime from KH_ACT where Action_CZZ = ? and alert = '1'"
                           " and alerttime <> '' order by id"),
            { userName });
        // The query has already dropped reminders that are off and those with an empty or null
        // time; the moment itself is compared here.
        while (q.next()) {
            const std::optional<QDateTime> at = readUserDateTime(q.value(2).toString());
            if (at && *at <= now)
                out.append(DueReminder { q.value(0).toLongLong(), q.value(1).toString() });
        }
        // The loop ends the same way after the last row and after a failed step. Without this
        // check a broken read would pass for a short list.
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QList<DueReminder>>::failure(e.message());
    }
    return out;
}

TimerState timerState(const SettingsRow::Values &row)
{
    // A period that is no number becomes 0, which makes arm stop the timer even with the checks
    // on.
    return { ReadsAsOne(row.Sys_alert), period(row.alertpl).value_or(0) };
}

void arm(QTimer *timer, const TimerState &state)
{
    // A null timer is accepted and ignored. Starting a timer that already runs restarts it with
    // the new period.
    if (!timer)
        return;
    // A zero-period Qt timer would fire continuously; the reminder timer then never fires.
    if (state.on && state.periodMs > 0)
        timer->start(state.periodMs);
    else
        timer->stop();
}

Result<std::optional<Settings>> loadSettings(const QSqlDatabase &db)
{
    using Read = Result<std::optional<Settings>>;
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(db);
    if (!row)
        return Read::failure(row.error());
    // A missing settings row is a successful read with no value, kept apart from the failure
    // above.
    if (!*row)
        return Read(std::nullopt);
    return Read(Settings { timerState(**row).on, (*row)->alertpl });
}

FollowUpOutcome saveSettings(const QSqlDatabase &db, const OpenedRow &row, bool on, const QString &minutes)
{
    if (!row.wasRead())
        return FollowUpOutcome::refused(row.refusal(), PromptIcon::Critical, settingsTitle());
    // period serves only as a test here; the text is stored as typed and converted again by
    // timerState.
    if (!period(minutes))
        return FollowUpOutcome::refused(QStringLiteral("提醒时间间隔不是一个数值"));
    QVariantMap values;
    values.insert(QStringLiteral("Sys_alert"), on ? QVariant(QStringLiteral("1")) : QVariant(0));
    values.insert(QStringLiteral("alertpl"), minutes);
    if (const Status stored = SettingsRow::write(db, values); !stored)
        return FollowUpOutcome::refused(stored.error(), PromptIcon::Critical);
    emit notices().reminderSettingsChanged();
    return FollowUpOutcome::done(QStringLiteral("设置已生效"), 0);
}
}
