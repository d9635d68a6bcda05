#pragma once
// The caller-ID intake's rules: cleaning the number the box delivered, and logging the
// call with the customer its number matches. The intake service (CallIntake) runs them
// for each call and announces the outcome.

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

struct IntakeOutcome {
    CleanedNumber number;
    // The settings row as read at this call; nothing when it could not be read.
    std::optional<IntakeSettings> settings;
    bool rowWritten = false;
    qint64 rowId = 0;
    std::optional<PhoneMatch> match;
    QDateTime moment;
};

namespace CallerIdIntake
{
// Keeps the digits of `raw`, marks a short number with "X" and removes a leading
// outside-line digit (an `outLine` of one character).
CleanedNumber clean(const QString &raw, const QString &outLine);

// The whole intake over `db`: reads the settings row, cleans the number, and, for a
// number long enough, finds the customer through the phone index and adds one row to
// the call log at `moment` for `operatorName`. A database that cannot be reached (also
// an invalid `db`) leaves the settings, the match or the row out of the outcome;
// nothing is thrown.
IntakeOutcome take(const QSqlDatabase &db, const QString &raw, const QDateTime &moment, const QString &operatorName);
}
