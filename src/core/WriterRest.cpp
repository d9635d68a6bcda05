#include "WriterRest.h"

#include "Database.h"
#include "UrgentWrite.h"

#include <QSqlQuery>
#include <QThread>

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
