#include "NoticeLog.h"

#include "core/ChangeNotices.h"

NoticeLog::NoticeLog()
{
    ChangeNotices &n = notices();
    auto text = [this](const char *kind) {
        return [this, kind](
                   const auto &argument) { seen.append(QStringLiteral("%1:%2").arg(QLatin1String(kind), argument)); };
    };
    auto number = [this](const char *kind) {
        return [this, kind](qint64 id) { seen.append(QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(id)); };
    };
    connect(&n, &ChangeNotices::customerAdded, this, text("customerAdded"));
    connect(&n, &ChangeNotices::customerChanged, this, text("customerChanged"));
    connect(&n, &ChangeNotices::customerDeleted, this, text("customerDeleted"));
    connect(&n, &ChangeNotices::orderSaved, this, number("orderSaved"));
    connect(&n, &ChangeNotices::orderChanged, this, number("orderChanged"));
    connect(&n, &ChangeNotices::interactionAdded, this, number("interactionAdded"));
    connect(&n, &ChangeNotices::interactionChanged, this, number("interactionChanged"));
    connect(&n, &ChangeNotices::serviceAdded, this, number("serviceAdded"));
    connect(&n, &ChangeNotices::serviceChanged, this, number("serviceChanged"));
    connect(&n, &ChangeNotices::redemptionAdded, this, number("redemptionAdded"));
    connect(&n, &ChangeNotices::callLogged, this,
        [this](const LoggedCall &call) { seen.append(QStringLiteral("callLogged:%1").arg(call.rowId)); });
    connect(&n, &ChangeNotices::callChanged, this, number("callChanged"));
    connect(&n, &ChangeNotices::callDeleted, this, number("callDeleted"));
    connect(&n, &ChangeNotices::recordingFinished, this, number("recordingFinished"));
    connect(&n, &ChangeNotices::lookupListChanged, this, text("lookupListChanged"));
    connect(&n, &ChangeNotices::settingsChanged, this, [this](SettingsPart part) {
        static const char *const names[] = { "WorkMode", "Recording", "TicketPrint", "Reminders" };
        seen.append(QStringLiteral("settingsChanged:%1").arg(QLatin1String(names[int(part)])));
    });
}

QStringList NoticeLog::of(const QString &kind) const
{
    QStringList out;
    for (const QString &s : seen)
        if (s.startsWith(kind + QLatin1Char(':')))
            out.append(s.mid(kind.size() + 1));
    return out;
}
