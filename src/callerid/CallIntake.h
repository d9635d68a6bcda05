#pragma once
// The caller-ID intake of the run, owned by the application rather than by a window: it
// takes each raw caller ID the telephone box delivers, logs the call with its customer,
// keeps the program-wide values of the last call (PhoneID, CurrentCustomerKey), asks for a
// new delivery order when the shop works that way, and announces the call on the
// notifier (callLogged). The windows that show calls listen.
//
// The intake runs inside the telephone poll, so it never waits the busy timeout for
// another PC: its connection waits a few milliseconds, and a call whose row cannot be
// written then waits and is written by a retry every second, with its own moment. The
// operator is told (callLogWaiting) while calls wait. Every call is in the log or in the
// home's call journal before take() returns, so a call that waits survives a crash: the
// calls the journal holds from an earlier run are written first, once, when the intake
// resumes. Behind a long write of this program (import, rename, purge) a call does not
// wait for the lock at all: it is in the journal when take() returns, the writer gives way
// at its next row, and the retry writes the call within milliseconds (callWritten), without
// telling the operator of a wait.
//
// A call handed over by another program (`tavdesk --ring`) is kept in the journal by the
// thread that receives it (keepHandedOver), whatever the window's thread is doing, and
// taken by the intake once that thread is free: as it comes from the box (its caller ID on
// the line it was handed over on), with the moment it was handed over and its place in the
// journal, so it is logged once.

#include "CallLogQueue.h"
#include "CallerIdIntake.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/UrgentWrite.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <memory>

class CallJournal;

// A call another program handed over, kept in the journal before the intake took it.
struct HandedOverCall {
    QString id; // its record in the journal
    QString number; // as it was handed over
    int line = -1;
    QDateTime moment; // when it came: its moment in the log
};

class CallIntake : public QObject
{
    Q_OBJECT
public:
    static CallIntake &instance();
    static constexpr int kRetryMs = 1000;
    // The retry while calls wait only for this program's own long writer to give way.
    static constexpr int kBehindLongWriteRetryMs = 2;

    // The whole intake of one caller ID on the box's `line`, for the logged-in operator at
    // the clock's moment. A number too short to log changes only PhoneID.
    IntakeOutcome take(const QString &raw, int line = -1);
    // Takes up the home's call journal (once a run, also done by the first take()): the
    // calls an earlier run left there are written to the log now or by the retry. Also
    // tells the thread that receives handed-over calls who is on duty.
    void resume();

    // Any thread: a call handed over on `line` is kept in the journal, to be taken when the
    // window's thread is free. NotKept (with why) when the journal is not at hand or would
    // not take it: the call is then the window thread's to take at once.
    struct HandOver {
        enum State { Kept, NotANumber, NotKept };
        State state = NotKept;
        HandedOverCall call;
        QString why;
    };
    HandOver keepHandedOver(const QString &number, int line);
    // The next caller ID on its line is that call.
    void expectHandedOver(const HandedOverCall &call);
    // True while the call waits for its caller ID.
    bool awaitsHandedOver(const QString &id) const;
    // Takes the call now, without its caller ID from the box (the box could not ring it).
    IntakeOutcome takeHandedOver(const QString &id);

    // Calls waiting to be written to the log.
    int waitingCalls() const { return m_queue.waiting(); }
    // One attempt to write the waiting calls (what the retry timer does).
    void retryNow();
    // The recording of a waiting call of `number` is named with its row when it is written.
    bool nameWaitingRecording(const QString &number, const QString &fileName);
    // The end of the run: a last attempt that waits the busy timeout. Gives the calls that
    // are neither logged nor kept in the journal for the next start (their numbers and
    // moments), for the operator to note.
    QStringList finish();
    // Forgets everything waiting and whoever listens to `taken` (a test's home goes away).
    void reset();

signals:
    // Every caller ID the intake took, whatever became of it.
    void taken(const IntakeOutcome &outcome);
    // A call for which the shop wants a new delivery order opened at once (isPop "1"),
    // after `taken`; the windows open it.
    void orderWanted();

private:
    CallIntake();
    QSqlDatabase connection(Db::Wait wait) const;
    // The calls waiting now, by their queue ids, oldest first.
    QStringList waitingIds() const;
    // Announces the rows of calls that had waited (`ids` as waitingIds() gave them before
    // the write, `rows` as the write gave them).
    void written(const QStringList &ids, const QList<qint64> &rows);
    void announceWaiting();
    // What the receiving thread needs of this thread's state, copied for it.
    void publishForHandOver();

    CallLogQueue m_queue;
    QTimer m_retry;
    std::optional<IntakeSettings> m_lastSettings;
    // The calls of this run that wait, as the windows were shown them, by queue id.
    QHash<QString, LoggedCall> m_waitingCalls;
    // Keeps the long writers giving way while calls wait behind them.
    std::optional<Db::UrgentWrite> m_urgent;
    bool m_resumed = false;
    QString m_lastCallId; // the queue id of the last call taken
    // Handed-over calls waiting for their caller ID, by line.
    QHash<int, HandedOverCall> m_handed;
    // For the receiving thread: the journal, the operator on duty and the outside-line
    // digit last read.
    mutable QMutex m_handOverLock;
    std::shared_ptr<CallJournal> m_handOverJournal;
    QString m_handOverOperator;
    QString m_handOverOutLine;
    // What the operator was last told of waiting calls.
    int m_announcedWaiting = 0;
    QString m_announcedReason;
};
