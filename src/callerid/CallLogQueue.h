#pragma once
// Calls on their way into the call log. A call whose row cannot be written now (another
// PC holds the file, the disk is full) is kept, in the order the calls came, and written
// by a later attempt with its own moment. With a journal (CallJournal) each call is also
// on the disk before add() returns, and a call left over from a run that ended before it
// could be written goes in first, once; without one, a call waits in memory only.

#include "CustomerPhoneLookup.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class CallJournal;

class CallLogQueue
{
public:
    struct Entry {
        QString moment; // "yyyy-MM-dd HH:mm:ss", when the call came
        QString callerId; // the cleaned number
        QVariant userNo; // the customer matched then; null when none
        QString cidName; // the operator on duty
        QString wavFile; // the recording named while the call waited ("" none)
        QString id; // unique; given by add() when empty
        int line = -1; // the box's line (-1 not known)
        bool journaled = false; // on the disk in the journal
        // The customer of the number could not be read when the call came: it is read
        // again where the row is written, and the row waits for it.
        bool customerUnread = false;
        // Written to the journal as it was handed over, before the intake knew it whole:
        // its record there is replaced, on the disk, before its row commits.
        bool handedOver = false;
        // The row the last write of an earlier run was about to commit (0 none): the call
        // is in the log when that row holds it.
        qint64 journalRow = 0;
    };

    CallLogQueue();
    ~CallLogQueue();
    CallLogQueue(CallLogQueue &&) noexcept;
    CallLogQueue &operator=(CallLogQueue &&) noexcept;

    // Keeps every call from now on in the journal at `path` too, and puts the calls it
    // holds from an earlier run before those waiting. False, with reason(), when the
    // journal cannot be used; the calls then wait in memory only.
    bool useJournal(const QString &path);
    bool hasJournal() const;
    // The journal, shared with the thread that keeps calls handed over (nullptr none).
    std::shared_ptr<CallJournal> journal() const { return m_journal; }

    // Adds the call behind those waiting (in the journal first, when there is one) and
    // writes every waiting call. A call whose id the journal holds already (handed over)
    // keeps it, and is written once. Gives the row ids written, oldest call first (the new
    // call's row last); empty when nothing could be written, and then the calls wait with
    // the reason.
    QList<qint64> add(const QSqlDatabase &db, const Entry &entry);
    // Writes every waiting call, all or none in one transaction (empty when none was written).
    QList<qint64> flush(const QSqlDatabase &db);
    // The customers the last write read for its calls whose customer had not been read, by
    // call id (nothing: no customer has the number).
    const QHash<QString, std::optional<PhoneMatch>> &customersRead() const { return m_customersRead; }

    int waiting() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    // Why the last attempt failed, in the operator's words ("" after a success).
    QString reason() const { return m_reason; }
    // The calls wait only for a long write of this program (import, rename, purge) to give
    // way: kept in the journal, not tried against the lock.
    bool behindLongWrite() const { return m_behindLongWrite && !m_entries.isEmpty(); }
    static QString behindLongWriteText();
    // Why the journal could not keep a call ("" while it keeps them all).
    QString journalError() const { return m_journalError; }

    // The recording of a waiting call of `number` (the newest one) gets its file name,
    // written with the row. False when no call of that number waits.
    bool nameRecording(const QString &number, const QString &fileName);
    // A call handed over that is not to be logged after all (its number too short under
    // the settings now): the journal notes it done, so no later start writes it.
    void forget(const QString &id);

private:
    // Every waiting call not yet in the journal is written there.
    void keepOnDisk();

    QList<Entry> m_entries;
    QHash<QString, std::optional<PhoneMatch>> m_customersRead;
    QString m_reason;
    bool m_behindLongWrite = false;
    QString m_journalError;
    std::shared_ptr<CallJournal> m_journal;
};
