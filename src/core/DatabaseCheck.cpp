#include "DatabaseCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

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

Status check(const QString &path, const QStringList &requiredTables)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Status::failure(damagedMessage(path, QStringLiteral("不是文件")));
    if (info.size() == 0)
        return Status::failure(damagedMessage(path, QStringLiteral("文件是空的")));
    {
        // Opening is not enough to notice a file that cannot be read: read its start.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Status::failure(damagedMessage(path, QStringLiteral("文件无法读取：") + f.errorString()));
        if (!f.read(16).startsWith("SQLite format 3"))
            return Status::failure(damagedMessage(path, QStringLiteral("不是数据库文件")));
    }

    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::Id128);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            // Closing the last connection of a file in WAL mode would copy the log into the
            // file; a file under suspicion is left as it is.
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                if (auto *sqlite = *static_cast<sqlite3 *const *>(handle.data()))
                    sqlite3_db_config(sqlite, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            }
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("pragma quick_check"))) {
                failure = q.lastError().text();
            } else {
                QStringList problems;
                while (q.next() && problems.size() < 5)
                    problems.append(q.value(0).toString());
                if (q.lastError().isValid())
                    failure = q.lastError().text(); // the check itself stopped part way
                else if (problems != QStringList { QStringLiteral("ok") })
                    failure = QStringLiteral("数据库检查发现错误：") + problems.join(QStringLiteral("；"));
            }
            if (failure.isEmpty()) {
                QStringList missing;
                for (const QString &table : requiredTables) {
                    QSqlQuery t(db);
                    t.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ? "
                                             "collate nocase"));
                    t.addBindValue(table);
                    if (!t.exec() || !t.next())
                        missing.append(table);
                }
                if (!missing.isEmpty())
                    failure = QStringLiteral("不是本程序的数据库，缺少表 ") + missing.join(QStringLiteral("、"));
            }
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        return Status::failure(damagedMessage(path, failure));
    return {};
}

}
