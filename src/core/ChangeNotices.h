#pragma once
// Committed changes, announced across the program. The rule that writes emits once its
// change has committed, and never when it fails; every window that shows such rows
// connects and refreshes what it shows. So no caller of a rule has to remember a refresh,
// no window has to find another window to keep it current, and a list that nobody shows
// costs nothing. The notifier lives on the interface thread, whichever thread asks for it
// first; a rule that may run on another thread (a job beside the window) tells its notices
// through tell(), so that every receiver hears them on the notifier's thread, in order with
// the job's end.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

// One call the intake took: what the windows show of it. rowId is 0 when the call could
// not be written to the log (the number is still shown).
struct LoggedCall {
    // What stands in place of the customer's name while it cannot be read.
    static inline const QString kCustomerNotRead = QStringLiteral("客户资料暂时读不出");

    qint64 rowId = 0;
    QString number; // the digits as received (PhoneID)
    QString callerId; // the cleaned number as logged
    QDateTime moment;
    QString customerKey; // "" when no customer has the number
    qint64 customerId = 0;
    QString customerName;
    // Why the customer of the number could not be read when the call came ("" when it was
    // read): not an unknown caller. The call waits, and is written with its customer.
    QString customerNotRead;
    QString operatorName;
    // Why the call is not in the log yet ("" when rowId names its row); it waits and is
    // written by a later attempt.
    QString notLogged;
};

class ChangeNotices : public QObject
{
    Q_OBJECT
public:
    static ChangeNotices &instance();
    // Runs `emitting` (which emits notices) on the notifier's thread: at once when called
    // there, else queued.
    static void tell(const std::function<void(ChangeNotices &)> &emitting);

signals:
    // A key of "" (an id of 0) stands for many rows at once, as added by an import or
    // deleted by the purge.
    void customerAdded(const QString &key);
    void customerChanged(const QString &key);
    void customerDeleted(const QString &key); // with all its records
    void orderSaved(qint64 id); // a new delivery or dine-in order
    void orderChanged(qint64 id); // an order edited or dispatched
    void orderDeleted(qint64 id); // with its lines
    void interactionAdded(qint64 id);
    void interactionChanged(qint64 id);
    void interactionDeleted(qint64 id);
    void serviceAdded(qint64 id);
    void serviceChanged(qint64 id);
    void serviceDeleted(qint64 id);
    void redemptionAdded(qint64 id);
    void redemptionDeleted(qint64 id);
    void callLogged(const LoggedCall &call);
    // Its note, or its row written after it had waited in the journal since an earlier run.
    void callChanged(qint64 rowId);
    // A call of this run that had waited (callLogged gave it without its row) is in the
    // log now: `call.rowId` names its row.
    void callWritten(const LoggedCall &call);
    // Calls waiting to be written to the log, and why (0: every call is logged).
    void callLogWaiting(int waiting, const QString &reason);
    void callDeleted(qint64 rowId);
    void recordingFinished(qint64 rowId);
    void lookupListChanged(const QString &table);
    // The operator's name, and the owner stamp of its records with it.
    void operatorRenamed(const QString &from, const QString &to);
    // The reminder switch and interval: the reminder timer is armed again at once. (The
    // other settings are read where they are used, or take effect at the next start.)
    void reminderSettingsChanged();

private:
    ChangeNotices();
};

Q_DECLARE_METATYPE(LoggedCall)

inline ChangeNotices &notices()
{
    return ChangeNotices::instance();
}
