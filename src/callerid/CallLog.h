#pragma once
// The call log `Tv_Cidlist` and its recordings: reading a call, the day's calls with
// their customers, the note, the delete of a call with its recording, and the rule
// that names a recording file.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/Result.h"
#include "core/Rights.h"

struct CallRecord {
    qint64 id = 0;
    QString dateTime; // as stored: "yyyy-MM-dd HH:mm:ss"
    QString callerId;
    QVariant userNo; // customer matched when the call came in; null when none
    QVariant cidName; // operator on duty
    QVariant contant; // the note; null until one is saved
    QVariant wavFile; // recording's file name; null never recorded, "" purged

    QDateTime moment() const; // invalid when the stored text is not a moment
};

// One row of a day list: the call and the customer that its number matches now.
struct DayCall {
    CallRecord call;
    QString customerName; // "陌生电话" when no customer matches
    qint64 customerId = 0; // the matching customer; 0 for none
    QString customerKey;
};

namespace CallLog
{
inline const char *const kStrangerName = "陌生电话";

// Each function here that reads or writes the log fails with the database's message
// when it cannot.

// The call with this row id; nothing when there is none.
Result<std::optional<CallRecord>> callById(const QSqlDatabase &db, qint64 id);
// The newest call (highest id) of this number; nothing when there is none.
Result<std::optional<CallRecord>> newestCallOf(const QSqlDatabase &db, const QString &number);

// The calls of one day, newest first. Without the `b_work` right the recording names
// are left out. Customers that cannot be read leave the calls with the stranger's name.
Result<QList<DayCall>> dayCalls(const QSqlDatabase &db, const Operator &op, const QDate &day);
// Reads a day's calls and their customers as dayCalls does, and forgets them. Run at
// start-up on a connection of its own beside the login window, it brings the pages the
// day's list needs (scattered over the customers at any size) into the OS cache, so the
// call-record window's first day does not wait for them.
Status warmDay(const QSqlDatabase &db, const QDate &day);
// The first day shown after start-up without a second read: the day is read beside the
// login window on a connection of its own (readDayAhead) and kept; the first dayCalls of
// that day on the window's connection takes the kept rows when nothing was written to
// the file since markDayAhead (by any connection, the window's own included, on any PC),
// and reads the day as always otherwise. The kept rows are given once.
// On the window's thread before the read-ahead starts, with the connection the window
// reads the day on. Gives the mark to hand to readDayAhead.
Result<quint64> markDayAhead(const QSqlDatabase &shownOn, const QDate &day);
// On the read-ahead's own connection: reads the marked day and keeps it, unless a later
// mark came meanwhile.
Status readDayAhead(const QSqlDatabase &db, quint64 mark);
// Whether a day read ahead waits for its first showing.
bool dayAheadKept();
// How many times the kept rows of a day were given this run (a test or the benchmark
// tells from it which way the day was read).
int daysGivenAhead();
// The bound values that select a day's calls: DateTime >= first and < second.
std::pair<QString, QString> dayBounds(const QDate &day);

enum class NoteOutcome { Saved, NotFound };
// Stores the note exactly as typed into the call `id`.
Result<NoteOutcome> saveNote(const QSqlDatabase &db, qint64 id, const QString &note);

enum class DeleteOutcome { Deleted, NotFound, Denied };
struct [[nodiscard]] DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NotFound;
    QString recording; // the file name the row named
    bool fileRemoved = false;
};
// Deletes the call and then its recording (needs `b_work`). A recording that is gone
// already, or whose stored name is not one the program gives, does not stop the delete;
// only such a name inside `recordingFolder` is ever removed. A failure deletes nothing.
Result<DeleteResult> deleteCall(const QSqlDatabase &db, const Operator &op, const QString &recordingFolder, qint64 id);

// Names the recording of a call in its row: the row `rowId`, or without one the newest
// call of `number`. False when no row took the name.
Result<bool> nameRecording(const QSqlDatabase &db, qint64 rowId, const QString &number, const QString &fileName);

// "yymmddhhmmss-number-channel.wav", from the moment of the off-hook.
QString recordingFileName(const QDateTime &offHook, const QString &number, int channel);
// True for a name of the shape recordingFileName gives, the only files the program deletes.
bool isRecordingFileName(const QString &name);
// True for a plain file name: not empty, no folder separators, no "..".
bool isBareRecordingName(const QString &name);
// The recording's full path in `folder`; "" when the name is refused or there is no folder.
QString recordingPath(const QString &folder, const QString &name);
}
