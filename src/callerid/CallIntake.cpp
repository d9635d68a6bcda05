#include "CallIntake.h"

#include "CallJournal.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/UrgentWrite.h"

CallIntake &CallIntake::instance()
{
    static CallIntake intake;
    return intake;
}

CallIntake::CallIntake()
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &CallIntake::retryNow);
}

QSqlDatabase CallIntake::connection(Db::Wait wait) const
{
    // A file that cannot be opened now gives a connection that fails with the reason: the
    // call waits, and the operator reads why.
    return Db::connection(Db::mainPath(), wait);
}

void CallIntake::resume()
{
    if (m_resumed)
        return;
    m_resumed = true;
    if (!m_queue.useJournal(CallJournal::defaultPath()))
        qWarning("%s", qPrintable(m_queue.journalError()));
    if (m_queue.waiting() > 0)
        retryNow();
}

IntakeOutcome CallIntake::take(const QString &raw, int line)
{
    resume(); // calls of an earlier run come before this one
    const QStringList waitedBefore = waitingIds();
    const IntakeOutcome outcome = [&] {
        // The long writers of other threads give way from the settings read on.
        const Db::UrgentWrite urgent;
        return CallerIdIntake::take(
            connection(Db::Wait::Brief), raw, appClock().now(), app().CurrentUserName, m_queue, m_lastSettings, line);
    }();
    if (outcome.settings)
        m_lastSettings = outcome.settings;
    app().PhoneID = outcome.number.phoneId;
    if (!outcome.number.loggable) {
        emit taken(outcome);
        return outcome; // too short: the windows keep the previous call
    }

    app().CurrentCustomerKey = outcome.match ? outcome.match->key : QString();
    app().UnreadCallerNumber = outcome.customerNotRead.isEmpty() ? QString() : outcome.number.telNo;
    m_lastCallId = outcome.callId;
    LoggedCall call;
    call.rowId = outcome.rowWritten ? outcome.rowId : 0;
    call.number = outcome.number.phoneId;
    call.callerId = outcome.number.telNo;
    call.moment = outcome.moment;
    call.customerKey = app().CurrentCustomerKey;
    call.customerId = outcome.match ? outcome.match->id : 0;
    call.customerName = outcome.match ? outcome.match->name : QString();
    call.customerNotRead = outcome.customerNotRead;
    call.operatorName = app().CurrentUserName;
    call.notLogged = outcome.notLogged;
    if (outcome.rowWritten)
        written(waitedBefore, outcome.lateRows);
    else if (!m_queue.entries().isEmpty())
        m_waitingCalls.insert(m_queue.entries().constLast().id, call);
    announceWaiting();
    emit notices().callLogged(call);
    emit taken(outcome);
    // No settings known: no order window.
    if (outcome.settings && outcome.settings->isPop == QLatin1String("1"))
        emit orderWanted();
    return outcome;
}

void CallIntake::retryNow()
{
    if (m_queue.waiting() == 0) {
        announceWaiting();
        return;
    }
    // The long writer's batch ends at its next row and then waits for these calls.
    if (m_queue.behindLongWrite() && Db::longWriteHeld())
        return;
    const QStringList ids = waitingIds();
    QList<qint64> rows;
    {
        const Db::UrgentWrite urgent;
        rows = m_queue.flush(connection(Db::Wait::Brief));
    }
    written(ids, rows);
    announceWaiting();
}

bool CallIntake::nameWaitingRecording(const QString &number, const QString &fileName)
{
    return m_queue.nameRecording(number, fileName);
}

QStringList CallIntake::finish()
{
    m_retry.stop();
    if (m_queue.waiting() > 0) {
        const QStringList ids = waitingIds();
        written(ids, m_queue.flush(connection(Db::Wait::Normal)));
    }
    m_urgent.reset();
    QStringList lost;
    for (const CallLogQueue::Entry &e : m_queue.entries()) {
        if (!e.journaled)
            lost.append(e.moment + QLatin1Char(' ') + e.callerId);
    }
    return lost;
}

void CallIntake::reset()
{
    m_retry.stop();
    m_queue = CallLogQueue();
    m_lastSettings.reset();
    m_waitingCalls.clear();
    m_lastCallId.clear();
    m_urgent.reset();
    m_resumed = false;
    m_announcedWaiting = 0;
    m_announcedReason.clear();
    disconnect(this, &CallIntake::taken, nullptr, nullptr);
    disconnect(this, &CallIntake::orderWanted, nullptr, nullptr);
}

QStringList CallIntake::waitingIds() const
{
    QStringList ids;
    for (const CallLogQueue::Entry &e : m_queue.entries())
        ids.append(e.id);
    return ids;
}

void CallIntake::written(const QStringList &ids, const QList<qint64> &rows)
{
    // Calls that waited are in the log now: the lists of calls show them. A call of this
    // run takes its row where the windows would put a new call; one an earlier run left
    // in the journal is read from the log.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto it = i < ids.size() ? m_waitingCalls.constFind(ids.at(i)) : m_waitingCalls.constEnd();
        if (it == m_waitingCalls.constEnd()) {
            emit notices().callChanged(rows.at(i));
            continue;
        }
        LoggedCall call = *it;
        m_waitingCalls.erase(it);
        call.rowId = rows.at(i);
        call.notLogged.clear();
        // The customer read with the row, where it could not be read when the call came.
        if (const auto read = m_queue.customersRead().constFind(ids.at(i));
            read != m_queue.customersRead().constEnd()) {
            const std::optional<PhoneMatch> &match = *read;
            call.customerKey = match ? match->key : QString();
            call.customerId = match ? match->id : 0;
            call.customerName = match ? match->name : QString();
            call.customerNotRead.clear();
            // Still the last call: the next new order takes its customer.
            if (ids.at(i) == m_lastCallId && !app().UnreadCallerNumber.isEmpty()) {
                app().CurrentCustomerKey = call.customerKey;
                app().UnreadCallerNumber.clear();
            }
        }
        emit notices().callWritten(call);
    }
}

void CallIntake::announceWaiting()
{
    const bool behind = m_queue.behindLongWrite();
    if (behind && !m_urgent)
        m_urgent.emplace();
    else if (!behind)
        m_urgent.reset();
    if (const int every = behind ? kBehindLongWriteRetryMs : kRetryMs; m_retry.interval() != every)
        m_retry.setInterval(every);
    // Calls that wait only for this program's own writer are written within milliseconds:
    // the operator is not told of them.
    const int waiting = behind ? 0 : m_queue.waiting();
    if (m_queue.waiting() > 0 && !m_retry.isActive())
        m_retry.start();
    else if (m_queue.waiting() == 0)
        m_retry.stop();
    const QString reason = waiting > 0 ? m_queue.reason() : QString();
    if (waiting == m_announcedWaiting && reason == m_announcedReason)
        return;
    m_announcedWaiting = waiting;
    m_announcedReason = reason;
    emit notices().callLogWaiting(waiting, m_announcedReason);
}
