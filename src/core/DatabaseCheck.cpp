#include "DatabaseCheck.h"

#include "DbErrorText.h"

#include "Database.h"
#include "DatabaseFileReader.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace DatabaseCheck
{

QStringList mainTables()
{
    return { QStringLiteral("DriveInfo"), QStringLiteral("sys_user"), QStringLiteral("Tv_Cidlist"),
        QStringLiteral("company"), QStringLiteral("sales"), QStringLiteral("SalesMX") };
}

QStringList smsTables()
{
    return { QStringLiteral("sms"), QStringLiteral("SMSSET") };
}

QString damagedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("数据库文件已损坏或无法读取：\n%1\n\n"
                          "程序没有改动这个文件，也没有另建新文件。请关闭程序，"
                          "用备份的整个 tavio 文件夹替换它（备份是在程序关闭时复制的整个文件夹），"
                          "或请技术人员修复后再启动。\n（详情：%2）")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

namespace
{
    quint32 bigEndian32(const QByteArray &bytes, int at)
    {
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    }
    quint32 bigEndian16(const QByteArray &bytes, int at)
    {
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
        return (quint32(b[0]) << 8) | quint32(b[1]);
    }

    // The page size the header names; 0 when it names none SQLite allows.
    quint32 pageSizeOf(const QByteArray &header)
    {
        const quint32 raw = bigEndian16(header, 16);
        const quint32 size = raw == 1 ? 65536 : raw;
        return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
    }

    // The pages the file holds: the header's count where SQLite trusts it, else its length.
    quint64 pageCountOf(const QByteArray &header, qint64 fileSize)
    {
        const quint32 inHeader = bigEndian32(header, 28);
        if (inHeader > 0 && bigEndian32(header, 24) == bigEndian32(header, 92))
            return inHeader;
        return quint64(fileSize) / pageSizeOf(header);
    }

    bool logBeside(const QString &path)
    {
        for (const char *side : { "-wal", "-journal" }) {
            const QFileInfo log(path + QLatin1String(side));
            if (log.isFile() && log.size() > 0)
                return true;
        }
        return false;
    }

    // The first page of the free list points to the next such page and counts the free
    // pages it lists; both must fit the file.
    QString freelistTrunkProblem(DatabaseFileReader &file, const QByteArray &header, quint64 pages)
    {
        const quint32 trunk = bigEndian32(header, 32);
        if (trunk == 0)
            return {};
        const quint32 pageSize = pageSizeOf(header);
        const QByteArray start = file.read(qint64(trunk - 1) * pageSize, 8);
        if (start.size() < 8)
            return QStringLiteral("空闲页记录已损坏（第 %1 页读不出）").arg(trunk);
        const quint32 next = bigEndian32(start, 0);
        const quint32 leaves = bigEndian32(start, 4);
        const quint32 usable = pageSize - quint8(header.at(20));
        if (next > pages || leaves > usable / 4 - 2)
            return QStringLiteral("空闲页记录已损坏（第 %1 页）").arg(trunk);
        return {};
    }

    // The schema, read as SQLite reads it before any statement (also each table's and
    // index's first page against the file's length), and the tables the program needs.
    // Another program's lock is no finding about the file: `locked` says so, and the reason
    // is the lock's, in the operator's words.
    QString readFailure(const DbError &error, bool *locked)
    {
        if (error.kind() != DbErrorText::Kind::Locked)
            return error.detail().isEmpty() ? error.message() : error.detail();
        if (locked)
            *locked = true;
        return error.message();
    }

    QString schemaProblem(const QSqlDatabase &db, const QStringList &requiredTables, bool *locked)
    {
        QStringList present;
        try {
            QSqlQuery q = Db::run(db, QStringLiteral("select name from sqlite_master where type = 'table'"));
            while (q.next())
                present.append(q.value(0).toString());
            Db::checkRead(q);
        } catch (const DbError &e) {
            return readFailure(e, locked);
        }
        QStringList missing;
        for (const QString &table : requiredTables)
            if (!present.contains(table, Qt::CaseInsensitive))
                missing.append(table);
        if (!missing.isEmpty())
            return QStringLiteral("不是本程序的数据库，缺少表 ") + missing.join(QStringLiteral("、"));
        return {};
    }

    // What is wrong with a file's first 100 bytes (its header), given the file's length;
    // "" when they are sound. `logPending`: a write-ahead log or a journal lies beside the
    // file, so its length may not match the header until SQLite has replayed it.
    QString headerProblem(const QByteArray &header, qint64 fileSize, bool logPending)
    {
        if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
            return QStringLiteral("不是数据库文件");
        if (header.size() < 100)
            return QStringLiteral("文件头不完整（只有 %1 字节）").arg(header.size());
        const quint32 pageSize = pageSizeOf(header);
        if (pageSize == 0)
            return QStringLiteral("文件头已损坏（页大小 %1）").arg(bigEndian16(header, 16));
        const int writeVersion = quint8(header.at(18)), readVersion = quint8(header.at(19));
        if (writeVersion < 1 || writeVersion > 2 || readVersion < 1 || readVersion > 2)
            return QStringLiteral("文件头已损坏（格式版本 %1/%2）").arg(writeVersion).arg(readVersion);
        if (quint8(header.at(21)) != 64 || quint8(header.at(22)) != 32 || quint8(header.at(23)) != 32
            || pageSize - quint8(header.at(20)) < 480)
            return QStringLiteral("文件头已损坏");
        const quint64 pages = pageCountOf(header, fileSize);
        // A log beside the file may still hold its last pages: SQLite replays it on opening.
        if (!logPending && quint64(fileSize) < pages * pageSize)
            return QStringLiteral("文件不完整（被截断）：应有 %1 字节，只有 %2 字节")
                .arg(pages * pageSize)
                .arg(fileSize);
        const quint32 trunk = bigEndian32(header, 32);
        const quint32 freePages = bigEndian32(header, 36);
        if (!logPending && (trunk > pages || freePages >= pages || (trunk == 0) != (freePages == 0)))
            return QStringLiteral("空闲页记录已损坏（首页 %1，共 %2 页，文件 %3 页）")
                .arg(trunk)
                .arg(freePages)
                .arg(pages);
        return {};
    }
}
QString problem(const QString &path, const QStringList &requiredTables, bool *locked)
{
    if (locked)
        *locked = false;
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("不是文件");
    if (info.size() == 0)
        return QStringLiteral("文件是空的");
    {
        // Opening is not enough to notice a file that cannot be read: read its start.
        // Through SQLite's file layer: the program may have connections on this file.
        DatabaseFileReader f(path);
        if (!f.isOpen())
            return QStringLiteral("文件无法读取：") + f.error();
        const QByteArray header = f.read(0, 100);
        if (header.isEmpty())
            return QStringLiteral("文件无法读取：") + f.error();
        const bool replay = logBeside(path);
        if (QString why = headerProblem(header, info.size(), replay); !why.isEmpty())
            return why;
        if (!replay) {
            if (QString why = freelistTrunkProblem(f, header, pageCountOf(header, info.size())); !why.isEmpty())
                return why;
        }
    }

    const QString name = Db::privateConnectionName(QStringLiteral("check"));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = readFailure(DbError(db.lastError()), locked);
        } else {
            // Closing the last connection of a file in WAL mode would copy the log into the
            // file; a file under suspicion is left as it is.
            if (sqlite3 *sqlite = Db::handleOf(db))
                sqlite3_db_config(sqlite, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            failure = schemaProblem(db, requiredTables, locked);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

Status check(const QString &path, const QStringList &requiredTables)
{
    bool locked = false;
    if (const QString why = problem(path, requiredTables, &locked); !why.isEmpty())
        return Status::failure(locked ? why : damagedMessage(path, why));
    return {};
}

}
