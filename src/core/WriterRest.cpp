#include "WriterRest.h"

#include "Database.h"
#include "UrgentWrite.h"

#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace Db
{
namespace
{
    // sqliteDefaultBusyCallback: the sleep before each try, and the sleeps before it.
    constexpr int kSleeps[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
    constexpr int kSlept[] = { 0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228 };
    // A sleeper wakes a little late, later still on a busy machine, and its try takes
    // its own time.
    constexpr int kLateMs = 15;
}

void copyLogBack(const QSqlDatabase &db)
{
    QSqlQuery checkpoint(db);
    checkpoint.exec(QStringLiteral("pragma wal_checkpoint(PASSIVE)"));
    checkpoint.finish();
}

Status syncLog(const QSqlDatabase &db)
{
    const auto failed = [](const QString &why) {
        return Status::failure(QStringLiteral("数据已写入，但没能确认已存到磁盘上。\n") + why);
    };
    sqlite3 *handle = handleOf(db);
    if (!handle || !db.isOpen())
        return failed(openFailure(db).isEmpty() ? QStringLiteral("数据库未打开") : openFailure(db));
    // SQLite's own handle on the log, asked without a statement (a stopped job's statements
    // fail): no other descriptor of the file is opened, which would drop the process's
    // locks on it. A rollback journal is closed once its commit has waited for the disk.
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return {};
    if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
        return failed(DbErrorText::describe(DbErrorText::Kind::IoError, QString::fromUtf8(sqlite3_errstr(rc))));
    return {};
}

BatchWrites::BatchWrites(const QSqlDatabase &db)
    : m_db(db)
    , m_wal(scalar(db, QStringLiteral("pragma journal_mode"))
                .toString()
                .compare(QLatin1String("wal"), Qt::CaseInsensitive)
          == 0)
{
    if (!m_wal)
        return;
    m_sync = scalar(db, QStringLiteral("pragma synchronous")).toLongLong();
    m_copyBack = scalar(db, QStringLiteral("pragma wal_autocheckpoint")).toLongLong();
    exec(db, QStringLiteral("pragma synchronous = NORMAL"));
    exec(db, QStringLiteral("pragma wal_autocheckpoint = 0"));
}

BatchWrites::~BatchWrites()
{
    if (!m_wal)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("pragma synchronous = %1").arg(m_sync));
    q.exec(QStringLiteral("pragma wal_autocheckpoint = %1").arg(m_copyBack));
}

void BatchWrites::copyBack() const
{
    if (m_wal)
        copyLogBack(m_db);
}

int WriterRest::busySleepAfter(double waitedMs)
{
    int sleep = kSleeps[0];
    for (int i = 0; i < int(std::size(kSlept)); ++i)
        if (kSlept[i] <= waitedMs)
            sleep = kSleeps[i];
    return sleep;
}

int WriterRest::after(double heldMs)
{
    // A writer that began to wait during the last rest (someone else held the lock then)
    // has waited through it and this transaction.
    m_last = busySleepAfter(m_last + heldMs) + kLateMs;
    return m_last;
}

void WriterRest::take(double heldMs)
{
    // The call's write comes first, so that it does not take the rest from the sleeper.
    yieldToUrgentWrites();
    QThread::msleep(ulong(after(heldMs)));
}
}
