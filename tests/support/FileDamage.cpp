/*
 * Finds a table's leaf page through SQL, then overwrites its start directly in the file. The SQL
 * connections are closed before that write. Without a page to hit, nothing is written.
 */
#include "FileDamage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace FileDamage
{

bool garble(const QString &path, qint64 offset, qint64 length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    return f.write(QByteArray(length, '\xA5')) == length;
}

QVariant onOwnConnection(const QString &path, const QStringList &statements)
{
    const QString name = "own-" + QUuid::createUuid().toString(QUuid::Id128);
    QVariant last;
    {
        // The inner block ends db before removeDatabase, which needs all handles to the connection
        // gone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString &sql : statements) {
                if (!q.exec(sql))
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                last = q.next() ? q.value(0) : QVariant();
            }
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

bool damageRows(const QString &path, const QString &table, Page which)
{
    const qint64 pageSize = onOwnConnection(path, { "pragma page_size" }).toLongLong();
    const QString leaves = QString("from dbstat where name = '%1' and pagetype = 'leaf'").arg(table);
    // Of five leaves the middle one is the third, at offset 2.
    const qint64 page = onOwnConnection(path,
        { which == Page::Last
                ? "select max(pageno) " + leaves
                : QString("select pageno %1 order by pageno limit 1 offset (select count(*) / 2 %1)").arg(leaves) })
                            .toLongLong();
    // No matching leaf gives null, read as 0; page 1 is spared because it holds the file header.
    if (pageSize <= 0 || page <= 1)
        return false;
    // Pages count from 1: with 4096-byte pages, page 5 starts at 16384.
    return garble(path, (page - 1) * pageSize, 12);
}

}
