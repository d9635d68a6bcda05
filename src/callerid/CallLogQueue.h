#pragma once
// Calls on their way into the call log. A call whose row cannot be written now (another
// PC holds the file, the disk is full) is kept, in the order the calls came, and written
// by a later attempt with its own moment; nothing is lost while the program runs.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class CallLogQueue
{
public:
    struct Entry {
        QString moment; // "yyyy-MM-dd HH:mm:ss", when the call came
        QString callerId; // the cleaned number
        QVariant userNo; // the customer matched then; null when none
        QString cidName; // the operator on duty
        QString wavFile; // the recording named while the call waited ("" none)
    };

    // Adds the call behind those waiting and writes every waiting call. Gives the row ids
    // written, oldest call first (the new call's row last); empty when nothing could be
    // written, and then the calls wait with the reason.
    QList<qint64> add(const QSqlDatabase &db, const Entry &entry);
    // Writes every waiting call, all or none in one transaction (empty when none was written).
    QList<qint64> flush(const QSqlDatabase &db);

    int waiting() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    // Why the last attempt failed, in the operator's words ("" after a success).
    QString reason() const { return m_reason; }

    // The recording of a waiting call of `number` (the newest one) gets its file name,
    // written with the row. False when no call of that number waits.
    bool nameRecording(const QString &number, const QString &fileName);

private:
    QList<Entry> m_entries;
    QString m_reason;
};
