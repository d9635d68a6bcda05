#pragma once
// The caller-ID intake's rules: cleaning the number the box delivered, and logging the
// call with the customer its number matches. The intake service (CallIntake) runs them
// for each call and announces the outcome.

#include "CallLogQueue.h"
#include "CustomerPhoneLookup.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct CleanedNumber {
    QString phoneId; // the digits as received
    QString telNo; // "X" after fewer than seven digits, the outside-line digit removed
    bool loggable = false; // longer than four characters
};

struct IntakeSettings {
    QString outLine;
    QString isPop;
    QString recordFlag;
};

struct [[nodiscard]] IntakeOutcome {
    CleanedNumber number;
    // The settings row as read at this call, else as last read; nothing when it has never
    // been read.
    std::optional<IntakeSettings> settings;
    int line = -1; // the box's line the call came on (-1 not known)
    bool rowWritten = false;
    qint64 rowId = 0;
    // Logged, or kept where a crash cannot lose it until it can be logged.
    bool kept = false;
    // The call waits to be written (the log could not be written now); why, for the operator.
    bool waiting = false;
    QString notLogged;
    // Calls that had waited and were written together with this one, oldest first.
    QList<qint64> lateRows;
    std::optional<PhoneMatch> match;
    // Why the customer of the number could not be read ("" when it was): not an unknown
    // caller. The row is written only with its customer read again under the write lock,
    // so a call that tells this waits.
    QString customerNotRead;
    QString callId; // the call's id in the queue and the journal
    QDateTime moment;
};

namespace CallerIdIntake
{
// Keeps the digits of `raw`, marks a short number with "X" and removes a leading
// outside-line digit (an `outLine` of one character).
CleanedNumber clean(const QString &raw, const QString &outLine);

// The whole intake over `db`: reads the settings row (else uses `lastSettings`), cleans
// the number, and, for a number long enough, finds the customer through the phone index
// and adds the call's row at `moment` for `operatorName` through `queue`. A row that
// cannot be written now waits in the queue; a database that cannot be reached (also an
// invalid `db`) leaves the settings out of the outcome, and a customer that cannot be read
// is told (customerNotRead) and read again with the row. Nothing is thrown.
// `callId` names a call the queue's journal holds already (handed over): it is that call.
IntakeOutcome take(const QSqlDatabase &db, const QString &raw, const QDateTime &moment, const QString &operatorName,
    CallLogQueue &queue, const std::optional<IntakeSettings> &lastSettings = std::nullopt, int line = -1,
    const QString &callId = {});
}
