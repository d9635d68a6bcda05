#include "CallerIdIntake.h"

#include "core/Database.h"
#include "core/SettingsRow.h"
#include "core/SharedHelpers.h"

#include <QUuid>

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

IntakeOutcome take(const QSqlDatabase &db, const QString &raw, const QDateTime &moment, const QString &operatorName,
    CallLogQueue &queue, const std::optional<IntakeSettings> &lastSettings, int line, const QString &callId)
{
    IntakeOutcome out;
    out.moment = moment;
    out.line = line;
    if (const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(db); !row)
        out.settings = lastSettings; // the file is busy or away: the settings of the last call
    else if (*row)
        out.settings = IntakeSettings { (*row)->OutLine, (*row)->isPop, (*row)->RecordFlag };
    out.number = clean(raw, out.settings ? out.settings->outLine : QString());
    if (!out.number.loggable)
        return out; // too short: nothing to log

    // A fresh lookup per call: customers may have changed since the last one.
    const Result<std::optional<PhoneMatch>> found = CustomerPhoneLookup(db).find(out.number.telNo);
    if (found)
        out.match = *found;
    else // not "no customer": read again where the row is written
        out.customerNotRead = found.error();
    CallLogQueue::Entry entry;
    // A call handed over is the journal's call of that id; any other is given one here.
    entry.id = callId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : callId;
    entry.customerUnread = !found;
    out.callId = entry.id;
    entry.moment = isoMoment(moment);
    entry.callerId = out.number.telNo;
    entry.userNo = out.match ? QVariant(out.match->name) : QVariant(QMetaType(QMetaType::QString));
    entry.cidName = operatorName;
    entry.line = line;
    // One row straight into the log (with any calls that waited before it); the log
    // itself is never read for it.
    QList<qint64> ids = queue.add(db, entry);
    if (ids.isEmpty()) {
        out.waiting = true;
        out.notLogged = queue.reason();
        out.kept = !queue.entries().isEmpty() && queue.entries().constLast().journaled;
        return out;
    }
    out.rowId = ids.takeLast();
    out.rowWritten = true;
    out.kept = true;
    out.lateRows = ids;
    // Written, so its customer was read with it.
    if (const auto read = queue.customersRead().constFind(entry.id); read != queue.customersRead().constEnd()) {
        out.match = *read;
        out.customerNotRead.clear();
    }
    return out;
}

}
