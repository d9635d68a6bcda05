#include "CallLogQueue.h"

#include "CallJournal.h"
#include "core/Database.h"
#include "core/UrgentWrite.h"

#include <QUuid>
#include <sqlite3.h>

namespace
{
// The row of an earlier run's write holds this call: that write committed.
bool alreadyLogged(const QSqlDatabase &db, const CallLogQueue::Entry &e)
{
    QSqlQuery q = Db::run(db, QStringLiteral("select DateTime, CallerID, CidName, UserNO from Tv_Cidlist where id = ?"),
        { e.journalRow });
    if (!q.next())
        return false;
    // NULL and "" alike: a null text is written as NULL. A customer not read when the call
    // came was read with the row.
    return q.value(0).toString() == e.moment && q.value(1).toString() == e.callerId
        && q.value(2).toString() == e.cidName && (e.customerUnread || q.value(3).toString() == e.userNo.toString());
}
}

CallLogQueue::CallLogQueue() = default;
CallLogQueue::~CallLogQueue() = default;
CallLogQueue::CallLogQueue(CallLogQueue &&) noexcept = default;
CallLogQueue &CallLogQueue::operator=(CallLogQueue &&) noexcept = default;

bool CallLogQueue::hasJournal() const
{
    return m_journal != nullptr;
}

bool CallLogQueue::useJournal(const QString &path)
{
    if (m_journal)
        return true;
    auto journal = std::make_shared<CallJournal>(path);
    if (!journal->open()) {
        m_journalError = journal->error();
        return false;
    }
    // The calls of an earlier run came first.
    m_entries = journal->outstanding() + m_entries;
    m_journal = std::move(journal);
    m_journalError.clear();
    // Calls taken before the journal was at hand are kept there from now on.
    keepOnDisk();
    return true;
}

void CallLogQueue::keepOnDisk()
{
    if (!m_journal)
        return;
    for (Entry &e : m_entries) {
        if (!e.journaled && !(e.journaled = m_journal->appendCall(e)))
            m_journalError = m_journal->error();
    }
}

QList<qint64> CallLogQueue::add(const QSqlDatabase &db, const Entry &entry)
{
    Entry e = entry;
    if (e.id.isEmpty())
        e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.journaled = false;
    e.handedOver = m_journal && m_journal->holds(e.id);
    m_entries.append(e);
    // Behind a long write of this program the call does not wait for the lock: once it is
    // on the disk in the journal it is taken, and it is written when the writer gives way.
    if (m_journal && Db::longWriteHeld()) {
        keepOnDisk();
        if (m_entries.constLast().journaled) {
            m_reason = behindLongWriteText();
            m_behindLongWrite = true;
            return {};
        }
    }
    // A call written at once goes to the journal with its row, in the same write.
    const QList<qint64> ids = flush(db);
    if (ids.isEmpty())
        keepOnDisk();
    return ids;
}

QString CallLogQueue::behindLongWriteText()
{
    return QStringLiteral("本机正在成批写入数据，来电稍后自动记入");
}

QList<qint64> CallLogQueue::flush(const QSqlDatabase &db)
{
    m_behindLongWrite = false;
    m_customersRead.clear();
    if (m_entries.isEmpty())
        return {};
    QList<qint64> ids;
    QList<int> inserted;
    try {
        if (!db.isValid())
            throw DbError(
                QStringLiteral("无法打开数据库文件，请检查文件和共享目录能否访问。"), DbErrorText::Kind::CannotOpen);
        // A file that could not be opened: its own reason.
        if (const QString why = Db::openFailure(db); !why.isEmpty())
            throw DbError(why, DbErrorText::Kind::CannotOpen);
        Db::Transaction tx(db);
        QList<std::pair<QString, qint64>> rows;
        std::optional<CustomerPhoneLookup> lookup;
        QHash<QString, std::optional<PhoneMatch>> customersRead;
        for (int i = 0; i < m_entries.size(); ++i) {
            const Entry &e = m_entries.at(i);
            // Checked under the write lock: nobody commits meanwhile.
            if (e.journalRow > 0 && alreadyLogged(db, e)) {
                ids.append(e.journalRow);
                continue;
            }
            // Never logged as an unknown caller: the customer is read under the lock, and
            // the call waits while it cannot be.
            QVariant userNo = e.userNo;
            if (e.customerUnread) {
                if (!lookup)
                    lookup.emplace(db);
                const Result<std::optional<PhoneMatch>> found = lookup->find(e.callerId);
                if (!found)
                    throw DbError(found.error());
                userNo = *found ? QVariant((*found)->name) : QVariant(QMetaType(QMetaType::QString));
                customersRead.insert(e.id, *found);
            }
            // Through SQLite itself rather than Qt's query, as the lookup before it: this
            // runs with every call.
            Db::readRows(db,
                QStringLiteral(
                    "insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName, WavFile) values (?, ?, ?, ?, ?)"),
                { e.moment, e.callerId, userNo, e.cidName,
                    e.wavFile.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(e.wavFile) },
                [](const Db::RawRow &) { return false; });
            const qint64 id = sqlite3_last_insert_rowid(Db::handleOf(db));
            ids.append(id);
            inserted.append(i);
            rows.append({ e.id, id });
        }
        if (m_journal) {
            QList<Entry> calls;
            bool kept = false;
            for (const Entry &e : std::as_const(m_entries)) {
                if (e.journaled) {
                    kept = true;
                } else {
                    calls.append(e);
                    // Its first record is on the disk: its row is noted there for sure.
                    kept = kept || e.handedOver;
                }
            }
            // The rows go into the journal before the commit, so that a crash right after
            // it does not leave calls there that the next start would write a second time,
            // and a crash during it loses no call. Calls that never waited are not synced
            // there: the commit syncs their rows into the log, and a program killed before
            // it leaves the lines in the system's cache all the same; only a write that
            // carries calls already kept on the disk syncs its notes first.
            if (m_journal->appendRows(rows, calls, kept)) {
                for (Entry &e : m_entries)
                    e.journaled = true;
            } else if (kept) {
                throw DbError(m_journal->error());
            } else {
                // Nothing on the disk to write twice: the calls go to the log all the same.
                m_journalError = m_journal->error();
            }
        }
        tx.commit();
        m_customersRead = customersRead;
    } catch (const DbError &e) {
        m_reason = e.message();
        // Rolled back: the rows just noted hold nothing.
        for (const int i : std::as_const(inserted))
            m_entries[i].journalRow = 0;
        return {};
    }
    if (m_journal) {
        QStringList written;
        for (const Entry &e : std::as_const(m_entries)) {
            if (e.journaled)
                written.append(e.id);
        }
        if (!written.isEmpty() && !m_journal->appendWritten(written))
            m_journalError = m_journal->error();
    }
    m_entries.clear();
    m_reason.clear();
    return ids;
}

bool CallLogQueue::nameRecording(const QString &number, const QString &fileName)
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        Entry &e = m_entries[i];
        if (e.callerId == number) {
            e.wavFile = fileName;
            if ((e.journaled || e.handedOver) && m_journal && !m_journal->appendRecording(e.id, fileName))
                m_journalError = m_journal->error();
            return true;
        }
    }
    return false;
}

void CallLogQueue::forget(const QString &id)
{
    if (m_journal && m_journal->holds(id) && !m_journal->appendWritten({ id }))
        m_journalError = m_journal->error();
}
