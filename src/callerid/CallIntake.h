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

#include "CallLogQueue.h"
#include "CallerIdIntake.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/UrgentWrite.h"

#include <QHash>
#include <QObject>
#include <QTimer>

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
    // calls an earlier run left there are written to the log now or by the retry.
    void resume();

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

    CallLogQueue m_queue;
    QTimer m_retry;
    std::optional<IntakeSettings> m_lastSettings;
    // The calls of this run that wait, as the windows were shown them, by queue id.
    QHash<QString, LoggedCall> m_waitingCalls;
    // Keeps the long writers giving way while calls wait behind them.
    std::optional<Db::UrgentWrite> m_urgent;
    bool m_resumed = false;
    QString m_lastCallId; // the queue id of the last call taken
    // What the operator was last told of waiting calls.
    int m_announcedWaiting = 0;
    QString m_announcedReason;
};
