#include "CallLogQueue.h"

#include "core/Database.h"

QList<qint64> CallLogQueue::add(const QSqlDatabase &db, const Entry &entry)
{
    m_entries.append(entry);
    return flush(db);
}

QList<qint64> CallLogQueue::flush(const QSqlDatabase &db)
{
    if (m_entries.isEmpty())
        return {};
    QList<qint64> ids;
    try {
        if (!db.isValid() || !db.isOpen())
            throw DbError(
                QStringLiteral("无法打开数据库文件，请检查文件和共享目录能否访问。"), DbErrorText::Kind::CannotOpen);
        Db::Transaction tx(db);
        for (const Entry &e : std::as_const(m_entries)) {
            QSqlQuery q = Db::run(db,
                QStringLiteral(
                    "insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName, WavFile) values (?, ?, ?, ?, ?)"),
                { e.moment, e.callerId, e.userNo, e.cidName,
                    e.wavFile.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(e.wavFile) });
            ids.append(q.lastInsertId().toLongLong());
        }
        tx.commit();
    } catch (const DbError &e) {
        m_reason = e.message();
        return {};
    }
    m_entries.clear();
    m_reason.clear();
    return ids;
}

bool CallLogQueue::nameRecording(const QString &number, const QString &fileName)
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].callerId == number) {
            m_entries[i].wavFile = fileName;
            return true;
        }
    }
    return false;
}
