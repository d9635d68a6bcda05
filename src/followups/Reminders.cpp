#include "Reminders.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "core/WindowRegistry.h"
#include "sysalert.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cmath>
#include <limits>

namespace Reminders
{

namespace
{
    std::optional<double> number(const QString &text)
    {
        const QString t = text.trimmed();
        bool ok = false;
        double v = QLocale::system().toDouble(t, &ok);
        if (!ok)
            v = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
}

std::optional<qint32> period(const QString &minutes)
{
    const auto m = number(minutes);
    if (!m)
        return std::nullopt;
    const double ms = std::nearbyint(*m * 60000.0); // halves to even
    if (ms < 0)
        return 0;
    if (ms > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(ms);
}

QList<DueReminder> due(const QString &userName, const QDateTime &now)
{
    QList<DueReminder> out;
    // alerttime is stored as ISO text, so text order is time order; an emptied time is never due.
    QSqlQuery q = Db::run(Db::main(),
        QStringLiteral("select id, ActionTitle from KH_ACT where Action_CZZ = ? and alert = '1'"
                       " and alerttime is not null and alerttime <> '' and alerttime <= ?"
                       " order by id"),
        { userName, isoMoment(now) });
    while (q.next())
        out.append(DueReminder { q.value(0).toLongLong(), q.value(1).toString() });
    return out;
}

bool tick()
{
    if (sysalert *open = WindowRegistry::instance().find<sysalert>()) {
        // An open pop-up keeps the list it was loaded with.
        WindowRegistry::bringToFront(open);
        return true;
    }
    try {
        if (due(app().CurrentUserName, appClock().now()).isEmpty())
            return false;
    } catch (const DbError &) {
        return false; // the next tick tries again
    }
    WindowRegistry::instance().open<sysalert>();
    return true;
}

QTimer *mainTimer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            if (auto *t = w->findChild<QTimer *>(QStringLiteral("Timer1")))
                return t;
    return nullptr;
}

void arm(QTimer *timer, bool on, qint32 periodMs)
{
    if (!timer)
        return;
    // A zero-period Qt timer would fire continuously; the reminder timer then never fires.
    if (on && periodMs > 0)
        timer->start(periodMs);
    else
        timer->stop();
}

Settings loadSettings()
{
    Settings s;
    try {
        QSqlQuery q
            = Db::run(Db::main(), QStringLiteral("select Sys_alert, alertpl from DriveInfo order by id limit 1"));
        if (q.next()) {
            s.on = q.value(0).toString().trimmed() == QLatin1String("1");
            s.minutes = q.value(1).toString();
        }
    } catch (const DbError &) {
    }
    return s;
}

FollowUpOutcome saveSettings(bool on, const QString &minutes, QTimer *timer)
{
    const auto ms = period(minutes);
    if (!ms)
        return FollowUpOutcome::refused(QStringLiteral("提醒时间间隔不是一个数值"));
    try {
        QSqlDatabase db = Db::main();
        Db::Transaction tx(db);
        const QSqlQuery q = Db::run(db,
            QStringLiteral(
                "update DriveInfo set Sys_alert = ?, alertpl = ? where id = (select min(id) from DriveInfo)"),
            { on ? QVariant(QStringLiteral("1")) : QVariant(0), minutes });
        if (q.numRowsAffected() < 1)
            return FollowUpOutcome::refused(
                QString::fromUtf8(kFollowUpSaveFailed).arg(QStringLiteral("DriveInfo")), PromptIcon::Critical);
        tx.commit();
    } catch (const DbError &e) {
        return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpSaveFailed).arg(e.message()), PromptIcon::Critical);
    }
    arm(timer, on, *ms);
    return FollowUpOutcome::done(QStringLiteral("设置已生效"), 0);
}
}
