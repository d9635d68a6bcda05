#include "DeliveryDetailReading.h"

#include "AnalysisRange.h"

#include "core/Database.h"
#include "core/DbErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace
{

// The columns of a line in the order of DeliveryDetailLine, stored without a type so each
// value keeps the kind it had in the shop (a text amount stays a text and adds nothing).
const char *const kColumns = "salesdate, orderno, address, dish, price, num, amount, person";

// The shop's file for ATTACH: as a URI, so that a file gone from the share is an error
// rather than a new empty database made in its place.
QString shopUri(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("rw"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// A stored number in ten-thousandths, as Money reads it; NULL and text add nothing.
QString units(const char *column)
{
    return QStringLiteral("sum(case when typeof(%1) in ('integer', 'real') then cast(round(%1 * 10000) as "
                          "integer) end)")
        .arg(QLatin1String(column));
}

// A read of a file other PCs share holds back their saves while it lasts: there the copy
// is made in pieces that each read the shop this long at most.
constexpr int kPieceMs = 100;

// The copy's lines from `first` on, as the list shows them.
QList<DeliveryDetailLine> copiedLines(const QSqlDatabase &db, qint64 first, int n)
{
    QList<DeliveryDetailLine> out;
    QSqlQuery q = Db::run(db,
        QStringLiteral("select %1 from main.detail_line where rowid > ? order by rowid limit ?")
            .arg(QLatin1String(kColumns)),
        { first, n });
    while (q.next())
        out.append(DeliveryDetailQuery::lineOf(q));
    Db::checkRead(q);
    return out;
}

// The lines of a shared file copied a piece at a time, each piece one short read by key
// after the last line copied (with a rollback journal a reader holds off every writer, and
// a writer that has asked for the file holds off the next piece, so no PC waits longer than
// a piece). The lines, the count and the totals are all the copy's, so they agree; a line
// saved, changed or deleted while the pieces are read is in the copy as one of the pieces
// found it.
void copyInPieces(const QSqlDatabase &db, const ListPaging &paging, int firstPageSize,
    const std::function<void(const QList<DeliveryDetailLine> &)> &firstPage, const std::function<void()> &goOn)
{
    sqlite3 *handle = Db::handleOf(db);
    QVariantList key;
    qint64 copied = 0;
    qint64 piece = qMax(firstPageSize, 500);
    bool firstShown = false;
    for (;;) {
        goOn();
        QElapsedTimer took;
        took.start();
        qint64 added = 0;
        for (const ListPaging::Statement &st : paging.pageAfter(key, false)) {
            if (added >= piece)
                break;
            Db::exec(db, QStringLiteral("insert into main.detail_line ") + st.sql + QStringLiteral(" limit ?"),
                st.values + QVariantList { piece - added });
            added += handle ? sqlite3_changes64(handle) : 0;
        }
        copied += added;
        const bool last = added < piece;
        if (!firstShown && firstPage && (copied >= firstPageSize || last)) {
            firstPage(copiedLines(db, 0, firstPageSize));
            firstShown = true;
        }
        if (last)
            return;
        key.clear();
        QSqlQuery k = Db::run(db, QStringLiteral("select * from main.detail_line order by rowid desc limit 1"));
        if (k.next()) {
            for (int i = 0; i < paging.keyCount(); ++i)
                key.append(k.value(8 + i));
        }
        Db::checkRead(k);
        // The next piece sized to the time this one took.
        const qint64 ms = qMax<qint64>(1, took.elapsed());
        piece = qBound(qint64(100), piece * kPieceMs / ms, qint64(50000));
    }
}

QSqlDatabase openCopy(const QString &name, const QString &file, const QString &options)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        if (db.open())
            return db;
        const DbError failed(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw failed;
    }
}

}

DeliveryDetailReading::Made DeliveryDetailReading::make(const QString &shopPath, const DeliveryDetailFilter &filter,
    int firstPageSize, const std::function<void(const QList<DeliveryDetailLine> &)> &firstPage, JobControl &job)
{
    std::shared_ptr<DeliveryDetailReading> reading(new DeliveryDetailReading);
    // The lines hold the customers' addresses: a folder only this user may enter.
    // Named after this process, so that a start after a crash knows whose it was.
    reading->m_folder = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("%1%2-XXXXXX").arg(kFolderPrefix).arg(QCoreApplication::applicationPid())));
    if (!reading->m_folder->isValid())
        return Made::failure(failedMessage(
            QStringLiteral("无法在临时文件夹中建立报表的文件：%1").arg(reading->m_folder->errorString())));
    reading->m_file = reading->m_folder->filePath(QStringLiteral("detail.db"));
    reading->m_name = Db::privateConnectionName(QStringLiteral("tav-detail"));
    const QString writer = reading->m_name + QStringLiteral(":make");

    QString failure;
    try {
        const QSqlDatabase db = openCopy(
            writer, reading->m_file, QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kBusyMs));
        sqlite3 *handle = Db::handleOf(db);
        job.attach(handle);
        // Between two pieces, a stop is seen before the next is begun.
        const auto goOn = [&job] {
            if (job.stopped())
                throw DbError(QStringLiteral("已停止。"));
        };
        try {
            // A copy of its own that nobody else reads while it is made: nothing to recover.
            Db::exec(db, QStringLiteral("pragma journal_mode=off"));
            Db::exec(db, QStringLiteral("pragma synchronous=off"));
            Db::exec(db, QStringLiteral("attach database ? as shop"), { shopUri(shopPath) });
            AnalysisRange::prepare(db); // the list's date condition
            // The key of each line after its columns: where the next piece of a shared
            // file's copy begins.
            const ListPaging paging = DeliveryDetailQuery::listPaging(filter);
            QStringList keys;
            for (int i = 0; i < paging.keyCount(); ++i)
                keys << QStringLiteral("key%1").arg(i);
            Db::exec(db,
                QStringLiteral("create table main.detail_line(%1, %2)")
                    .arg(QLatin1String(kColumns), keys.join(QLatin1String(", "))));
            const bool shared = Db::scalar(db, QStringLiteral("pragma shop.journal_mode"))
                                    .toString()
                                    .compare(QLatin1String("wal"), Qt::CaseInsensitive)
                != 0;
            const DeliveryDetailStatement list = DeliveryDetailQuery::listLines(filter);
            goOn();
            if (shared && paging.pageable()) {
                copyInPieces(db, paging, firstPageSize, firstPage, goOn);
            } else {
                // One read of the shop for the first page and the copy, so the page shown
                // first is the copy's first page; it ends as soon as the lines are copied.
                // A file in WAL holds back no writer while it is read.
                Db::exec(db, QStringLiteral("begin"));
                {
                    QList<DeliveryDetailLine> first;
                    QSqlQuery q = Db::run(
                        db, list.sql + QStringLiteral(" limit ?"), list.values + QVariantList { firstPageSize });
                    while (q.next())
                        first.append(DeliveryDetailQuery::lineOf(q));
                    Db::checkRead(q);
                    q.finish();
                    if (firstPage)
                        firstPage(first);
                }
                goOn();
                // Inserted in the list's order, so a line's row id is its place in the list.
                Db::exec(db,
                    QStringLiteral("insert into main.detail_line(%1) ").arg(QLatin1String(kColumns)) + list.sql,
                    list.values);
                Db::exec(db, QStringLiteral("commit"));
            }
            Db::exec(db, QStringLiteral("detach database shop"));
            QSqlQuery t = Db::run(
                db, QStringLiteral("select count(*), %1, %2 from main.detail_line").arg(units("num"), units("amount")));
            if (t.next()) {
                reading->m_totals.lines = t.value(0).toLongLong();
                reading->m_totals.quantityTotal = Money::fromUnits(t.value(1).toLongLong());
                reading->m_totals.amountTotal = Money::fromUnits(t.value(2).toLongLong());
            }
            Db::checkRead(t);
        } catch (const DbError &e) {
            failure = e.message();
        }
        job.detach(handle);
    } catch (const DbError &e) {
        failure = e.message();
    }
    QSqlDatabase::removeDatabase(writer); // closes it: the file is whole for its readers
    if (job.stopped())
        return Made::failure(failedMessage(QStringLiteral("已停止。")));
    if (!failure.isEmpty())
        return Made::failure(failedMessage(failure));
    return reading;
}

int DeliveryDetailReading::removeLeftovers()
{
    int removed = 0;
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({ QString::fromLatin1(kFolderPrefix) + QLatin1Char('*') },
                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &f : folders) {
        if (f.isSymLink() || f.ownerId() != ::getuid())
            continue;
        const QString rest = f.fileName().mid(int(qstrlen(kFolderPrefix)));
        bool isNumber = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
        // A reading of a copy that still runs is its own; this process has none at its start.
        if (!isNumber || pid <= 0
            || (pid != QCoreApplication::applicationPid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)))
            continue;
        if (QDir(f.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

DeliveryDetailReading::~DeliveryDetailReading()
{
    QMutexLocker locked(&m_threadsLock);
    for (const QString &name : std::as_const(m_connections))
        QSqlDatabase::removeDatabase(name);
    m_connections.clear();
    m_folder.reset();
}

QString DeliveryDetailReading::connectionName() const
{
    return Db::threadConnectionName(m_name);
}

Result<QList<DeliveryDetailLine>> DeliveryDetailReading::lines(qint64 first, int n) const
{
    QList<DeliveryDetailLine> out;
    first = qMax<qint64>(0, first);
    const qint64 end = qMin(m_totals.lines, first + qMax(0, n));
    if (first >= end)
        return out;
    const QString name = connectionName();
    try {
        QSqlDatabase db;
        {
            QMutexLocker locked(&m_threadsLock);
            if (!m_connections.contains(name)) {
                db = openCopy(name, m_file, QStringLiteral("QSQLITE_OPEN_READONLY"));
                m_connections.append(name);
            } else {
                db = QSqlDatabase::database(name, false);
            }
        }
        QSqlQuery q = Db::run(db,
            QStringLiteral("select %1 from detail_line where rowid > ? and rowid <= ? order by rowid")
                .arg(QLatin1String(kColumns)),
            { first, end });
        out.reserve(int(end - first));
        while (q.next())
            out.append(DeliveryDetailQuery::lineOf(q));
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QList<DeliveryDetailLine>>::failure(pageFailedMessage(first + 1, end, e.message()));
    }
    // The copy is never written after it is made: a shorter page is a damaged copy.
    if (out.size() != end - first)
        return Result<QList<DeliveryDetailLine>>::failure(
            pageFailedMessage(first + 1, end, DbErrorText::sentence(DbErrorText::Kind::Damaged)));
    return out;
}
