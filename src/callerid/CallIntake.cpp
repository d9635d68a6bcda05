#include "CallIntake.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/WindowOpeners.h"

CallIntake &CallIntake::instance()
{
    static CallIntake intake;
    return intake;
}

IntakeOutcome CallIntake::take(const QString &raw)
{
    QSqlDatabase db;
    try {
        db = Db::main();
    } catch (const DbError &) {
        // No database: the call is still shown, with nothing logged.
    }
    const IntakeOutcome outcome = CallerIdIntake::take(db, raw, appClock().now(), app().CurrentUserName);
    app().PhoneID = outcome.number.phoneId;
    if (!outcome.number.loggable)
        return outcome; // too short: the windows keep the previous call

    app().CurrentCustomerKey = outcome.match ? outcome.match->key : QString();
    LoggedCall call;
    call.rowId = outcome.rowWritten ? outcome.rowId : 0;
    call.number = outcome.number.phoneId;
    call.callerId = outcome.number.telNo;
    call.moment = outcome.moment;
    call.customerKey = app().CurrentCustomerKey;
    call.customerId = outcome.match ? outcome.match->id : 0;
    call.customerName = outcome.match ? outcome.match->name : QString();
    call.operatorName = app().CurrentUserName;
    emit notices().callLogged(call);
    // No database, no settings: no order window.
    if (outcome.settings && outcome.settings->isPop == QLatin1String("1"))
        WindowOpeners::open(QStringLiteral("SalesAdd:new"));
    return outcome;
}
