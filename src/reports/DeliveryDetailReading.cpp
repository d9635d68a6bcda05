#include "DeliveryDetailReading.h"

#include "core/Database.h"
#include "core/DbErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <sqlite3.h>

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

void DeliveryDetailReading::Stop::stop()
{
    QMutexLocker locked(&m_lock);
    m_stopped = true;
    if (m_handle)
        sqlite3_interrupt(m_handle);
}

bool DeliveryDetailReading::Stop::stopped()
{
    QMutexLocker locked(&m_lock);
    return m_stopped;
}

void DeliveryDetailReading::Stop::running(sqlite3 *handle)
{
    QMutexLocker locked(&m_lock);
    m_handle = handle;
    if (handle && m_stopped)
        sqlite3_interrupt(handle);
}

DeliveryDetailReading::Made DeliveryDetailReading::make(const QString &shopPath, const DeliveryDetailFilter &filter,
    int firstPageSize, const std::function<void(const QList<DeliveryDetailLine> &)> &firstPage, Stop &stop)
{
    std::shared_ptr<DeliveryDetailReading> reading(new DeliveryDetailReading);
    // The lines hold the customers' addresses: a folder only this user may enter.
    reading->m_folder
        = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("tavdesk-detail-XXXXXX")));
    if (!reading->m_folder->isValid())
        return Made::failure(failedMessage(
            QStringLiteral("无法在临时文件夹中建立报表的文件：%1").arg(reading->m_folder->errorString())));
    reading->m_file = reading->m_folder->filePath(QStringLiteral("detail.db"));
    static std::atomic<int> serial { 0 };
    reading->m_name = QStringLiteral("tav-detail:%1").arg(++serial);
    const QString writer = reading->m_name + QStringLiteral(":make");

    QString failure;
    try {
        const QSqlDatabase db = openCopy(
            writer, reading->m_file, QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kBusyMs));
        stop.running(Db::handleOf(db));
        // An interrupt reaches only a statement that runs: a stop between two is seen here.
        const auto goOn = [&stop] {
            if (stop.stopped())
                throw DbError(QStringLiteral("已停止。"));
        };
        try {
            // A copy of its own that nobody else reads while it is made: nothing to recover.
            Db::exec(db, QStringLiteral("pragma journal_mode=off"));
            Db::exec(db, QStringLiteral("pragma synchronous=off"));
            Db::exec(db, QStringLiteral("attach database ? as shop"), { shopUri(shopPath) });
            Db::exec(db, QStringLiteral("create table main.detail_line(%1)").arg(QLatin1String(kColumns)));
            const DeliveryDetailStatement list = DeliveryDetailQuery::listLines(filter);
            // One read of the shop for the first page and the copy, so the page shown first
            // is the copy's first page; it ends as soon as the lines are copied.
            goOn();
            Db::exec(db, QStringLiteral("begin"));
            {
                QList<DeliveryDetailLine> first;
                QSqlQuery q
                    = Db::run(db, list.sql + QStringLiteral(" limit ?"), list.values + QVariantList { firstPageSize });
                while (q.next())
                    first.append(DeliveryDetailQuery::lineOf(q));
                Db::checkRead(q);
                q.finish();
                if (firstPage)
                    firstPage(first);
            }
            goOn();
            // Inserted in the list's order, so a line's row id is its place in the list.
            Db::exec(db, QStringLiteral("insert into main.detail_line(%1) ").arg(QLatin1String(kColumns)) + list.sql,
                list.values);
            Db::exec(db, QStringLiteral("commit"));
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
        stop.running(nullptr);
    } catch (const DbError &e) {
        failure = e.message();
    }
    QSqlDatabase::removeDatabase(writer); // closes it: the file is whole for its readers
    if (stop.stopped())
        return Made::failure(failedMessage(QStringLiteral("已停止。")));
    if (!failure.isEmpty())
        return Made::failure(failedMessage(failure));
    return reading;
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
    return QStringLiteral("%1:%2").arg(m_name).arg(quintptr(QThread::currentThreadId()));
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
