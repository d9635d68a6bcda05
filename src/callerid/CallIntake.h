#pragma once
// The caller-ID intake of the run, owned by the application rather than by a window: it
// takes each raw caller ID the telephone box delivers, logs the call with its customer,
// keeps the program-wide values of the last call (PhoneID, CurrentCustomerKey), opens a
// new delivery order when the shop works that way, and announces the call on the
// notifier (callLogged). The windows that show calls listen.

#include "CallerIdIntake.h"

#include <QObject>

class CallIntake : public QObject
{
    Q_OBJECT
public:
    static CallIntake &instance();

    // The whole intake of one caller ID, for the logged-in operator at the clock's moment.
    // A number too short to log changes only PhoneID.
    IntakeOutcome take(const QString &raw);

private:
    CallIntake() = default;
};
