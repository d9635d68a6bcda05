#pragma once
// The taken calls that are not yet in the call log, kept in a small append-only file in
// the home, so that a crash or a power cut loses none of them. A call is written there
// before the program acknowledges it (synced, unless the log takes it at once and the
// commit syncs it there); the row a write puts it in is noted
// there before that write commits; the file notes it written after the commit. A call
// the file holds and does not mark written is replayed into the log at the next start:
// the row noted for it tells whether that commit happened, so no call is written twice.
//
// One line per record, JSON; a line cut short by a crash is a record that was never
// acknowledged and is skipped. The records are followed by zero bytes written ahead, the
// room for those to come: a record synced there changes no more than its own bytes, so
// the sync does not wait for the file system's journal. Once most of the room is used
// and no call is outstanding, the file starts afresh. Only one program holds the file at
// a time (an advisory lock).
//
// A call handed over by another program is written here by the thread that receives it,
// while the window's thread may be writing the rows of others: every record goes out
// whole, one at a time. A later record of the same call (the intake's, with its customer)
// takes the place of the first.

#include "CallLogQueue.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

class CallJournal
{
public:
    explicit CallJournal(const QString &path);
    ~CallJournal();
    CallJournal(const CallJournal &) = delete;
    CallJournal &operator=(const CallJournal &) = delete;

    // "calls.journal" in the program's home.
    static QString defaultPath();

    // Opens (or makes, owner only) and locks the file and reads the calls it holds that
    // are not marked written, oldest first. False, with error(), when it cannot.
    bool open();
    bool isOpen() const;
    QString error() const;
    // The calls read by open(), with the recording named and the last row noted for each.
    const QList<CallLogQueue::Entry> &outstanding() const { return m_read; }

    // Each append is on the disk when it returns true (appendRows unsynced: in the
    // system's cache, which a killed program leaves to the disk all the same).
    bool appendCall(const CallLogQueue::Entry &entry);
    bool appendRecording(const QString &id, const QString &fileName);
    // The rows a write is about to commit, by call id, after the `calls` of that write
    // that are not kept yet: all in one write, synced when `sync`.
    bool appendRows(
        const QList<std::pair<QString, qint64>> &rows, const QList<CallLogQueue::Entry> &calls = {}, bool sync = true);
    // The calls are in the log. Not synced: a lost note is put right by the row noted
    // before the commit.
    bool appendWritten(const QStringList &ids);

    int outstandingCount() const;
    // The call `id` is written here and not yet marked written.
    bool holds(const QString &id) const;
    // The calls the file at `path` holds that are not marked written, read as open() reads
    // them (without taking the file).
    static QList<CallLogQueue::Entry> callsIn(const QString &path);

private:
    static QByteArray callRecord(const CallLogQueue::Entry &entry);
    static QList<CallLogQueue::Entry> readCalls(const QByteArray &complete);
    static qsizetype completePart(const QByteArray &all);
    bool append(const QByteArray &line, bool sync);
    bool zero(qint64 at, qint64 bytes);
    bool keepRoom(qint64 until);
    bool startAfresh();
    bool fail(const QString &what);

    // The room written ahead of the records.
    static constexpr qint64 kRoom = 256 * 1024;

    // Every member below: the receiving thread appends beside the window's thread.
    mutable QMutex m_lock;
    QFile m_file;
    QString m_error;
    QList<CallLogQueue::Entry> m_read;
    qint64 m_end = 0; // where the next record goes
    // Ids of the calls written to the file and not yet marked written.
    QSet<QString> m_open;
};
