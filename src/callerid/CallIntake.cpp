#include "CallIntake.h"

#include "CallJournal.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "core/UrgentWrite.h"

#include <QUuid>

namespace
{
QString digitsOf(const QString &raw)
{
    return CallerIdIntake::clean(raw, QString()).phoneId;
}
}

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
    if (!m_resumed) {
        m_resumed = true;
        if (!m_queue.useJournal(CallJournal::defaultPath()))
            qWarning("%s", qPrintable(m_queue.journalError()));
        if (m_queue.waiting() > 0)
            retryNow();
    }
    publishForHandOver();
}

void CallIntake::publishForHandOver()
{
    QMutexLocker locked(&m_handOverLock);
    m_handOverJournal = m_queue.journal();
    m_handOverOperator = app().CurrentUserName;
    m_handOverOutLine = m_lastSettings ? m_lastSettings->outLine : QString();
}

CallIntake::HandOver CallIntake::keepHandedOver(const QString &number, int line)
{
    std::shared_ptr<CallJournal> journal;
    QString operatorName, outLine;
    {
        QMutexLocker locked(&m_handOverLock);
        journal = m_handOverJournal;
        operatorName = m_handOverOperator;
        outLine = m_handOverOutLine;
    }
    HandOver out;
    const CleanedNumber cleaned = CallerIdIntake::clean(number, outLine);
    if (!cleaned.loggable) {
        out.state = HandOver::NotANumber;
        out.why = QStringLiteral("号码 %1 不是电话号码，没有记入通话记录").arg(cleaned.phoneId);
        return out;
    }
    if (!journal) {
        out.why = QStringLiteral("来电记录文件没有打开");
        return out;
    }
    // The call as far as it is known here; the intake's record, with the customer, takes
    // its place when the call is logged.
    const QDateTime now = appClock().now();
    CallLogQueue::Entry e;
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.moment = isoMoment(now);
    e.callerId = cleaned.telNo;
    e.userNo = QVariant(QMetaType(QMetaType::QString));
    e.cidName = operatorName;
    e.line = line;
    // Its customer is not read here: should the program end before the intake's record,
    // the next start reads it where it writes the row, not taking it for an unknown caller.
    e.customerUnread = true;
    if (!journal->appendCall(e)) {
        out.why = journal->error();
        return out;
    }
    out.state = HandOver::Kept;
    out.call = HandedOverCall { e.id, number, line, now };
    return out;
}

void CallIntake::expectHandedOver(const HandedOverCall &call)
{
    m_handed.insert(call.line, call);
}

bool CallIntake::awaitsHandedOver(const QString &id) const
{
    for (const HandedOverCall &c : m_handed) {
        if (c.id == id)
            return true;
    }
    return false;
}

IntakeOutcome CallIntake::takeHandedOver(const QString &id)
{
    for (const HandedOverCall &c : std::as_const(m_handed)) {
        if (c.id == id) {
            const HandedOverCall call = c; // take() lets go of it
            return take(call.number, call.line);
        }
    }
    return IntakeOutcome {};
}

IntakeOutcome CallIntake::take(const QString &raw, int line)
{
    resume(); // calls of an earlier run come before this one
    // The caller ID of a call handed over on this line: that call, as it came.
    std::optional<HandedOverCall> handed;
    if (const auto it = m_handed.constFind(line); it != m_handed.constEnd() && digitsOf(it->number) == digitsOf(raw)) {
        handed = *it;
        m_handed.erase(it);
    }
    const QStringList waitedBefore = waitingIds();
    const IntakeOutcome outcome = [&] {
        // The long writers of other threads give way from the settings read on.
        const Db::UrgentWrite urgent;
        return CallerIdIntake::take(connection(Db::Wait::Brief), raw, handed ? handed->moment : appClock().now(),
            app().CurrentUserName, m_queue, m_lastSettings, line, handed ? handed->id : QString());
    }();
    if (outcome.settings)
        m_lastSettings = outcome.settings;
    publishForHandOver();
    if (handed && !outcome.number.loggable) {
        // Too short under the settings read now: nothing to log, nor to write at the next start.
        qWarning("handed-over call %s not logged: too short", qPrintable(outcome.number.phoneId));
        m_queue.forget(handed->id);
    }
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
        // A call kept in the journal is written at the next start: its last attempt does
        // not hold up the end while another program holds the file. One that is nowhere
        // else waits the busy timeout for it.
        bool allKept = true;
        for (const CallLogQueue::Entry &e : m_queue.entries())
            allKept = allKept && (e.journaled || e.handedOver);
        const QStringList ids = waitingIds();
        written(ids, m_queue.flush(connection(allKept ? Db::Wait::Brief : Db::Wait::Normal)));
    }
    m_urgent.reset();
    QStringList lost;
    for (const CallLogQueue::Entry &e : m_queue.entries()) {
        if (!e.journaled && !e.handedOver)
            lost.append(e.moment + QLatin1Char(' ') + e.callerId);
    }
    return lost;
}

void CallIntake::reset()
{
    m_retry.stop();
    {
        QMutexLocker locked(&m_handOverLock);
        m_handOverJournal.reset();
        m_handOverOperator.clear();
        m_handOverOutLine.clear();
    }
    m_handed.clear();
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
