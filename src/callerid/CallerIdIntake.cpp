#include "CallerIdIntake.h"

#include "core/Database.h"
#include "core/SettingsRow.h"
#include "core/SharedHelpers.h"

namespace CallerIdIntake
{

CleanedNumber clean(const QString &raw, const QString &outLine)
{
    CleanedNumber out;
    for (const QChar c : raw) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.telNo.append(c);
    }
    out.phoneId = out.telNo;
    if (out.telNo.size() < 7)
        out.telNo.append(QLatin1Char('X'));
    if (!outLine.isEmpty() && out.telNo.left(1) == outLine)
        out.telNo.remove(0, 1);
    out.loggable = out.telNo.size() > 4;
    return out;
}

IntakeOutcome take(const QSqlDatabase &db, const QString &raw, const QDateTime &moment, const QString &operatorName)
{
    IntakeOutcome out;
    out.moment = moment;
    if (const std::optional<SettingsRow::Values> row = SettingsRow::read(db))
        out.settings = IntakeSettings { row->OutLine, row->isPop, row->RecordFlag };
    out.number = clean(raw, out.settings ? out.settings->outLine : QString());
    if (!out.number.loggable || !out.settings)
        return out; // too short, or no database: nothing to log

    try {
        // A fresh lookup per call: customers may have changed since the last one.
        CustomerPhoneLookup lookup(db);
        out.match = lookup.find(out.number.telNo);
    } catch (const DbError &) {
    }
    try {
        // One row straight into the log; the log itself is never read for it.
        QSqlQuery q = Db::run(db,
            QStringLiteral("insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName) values (?, ?, ?, ?)"),
            { isoMoment(moment), out.number.telNo,
                out.match ? QVariant(out.match->name) : QVariant(QMetaType(QMetaType::QString)), operatorName });
        out.rowId = q.lastInsertId().toLongLong();
        out.rowWritten = true;
    } catch (const DbError &) {
    }
    return out;
}

}
