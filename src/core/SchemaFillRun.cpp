#include "SchemaFillRun.h"

#include "Database.h"
#include "SchemaUpgrade.h"
#include "WriterRest.h"

#include <QThread>

SchemaFillRun &SchemaFillRun::instance()
{
    static SchemaFillRun run;
    return run;
}

SchemaFillRun::~SchemaFillRun()
{
    stop();
}

bool SchemaFillRun::running() const
{
    return m_thread && !m_thread->isFinished();
}

void SchemaFillRun::start(const QString &path)
{
    stop();
    try {
        if (!SchemaUpgrade::fillPending(Db::open(path)))
            return;
    } catch (const DbError &) {
        return;
    }
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    m_stop = stopping;
    m_longestLockMs = std::make_shared<std::atomic<double>>(0);
    m_batches = std::make_shared<std::atomic<int>>(0);
    m_thread = QThread::create([path, stopping, longest = m_longestLockMs, batches = m_batches] {
        try {
            const QSqlDatabase db = Db::open(path);
            Db::WriterRest rest;
            while (!stopping->load()) {
                double heldMs = 0;
                const Result<bool> more = SchemaUpgrade::fillBatch(db, &heldMs);
                if (!more.ok()) {
                    // Another PC holding the file: tried again after a while, else at the next start.
                    qWarning("kept totals not filled: %s", qPrintable(more.error()));
                    for (int i = 0; i < 50 && !stopping->load(); ++i)
                        QThread::msleep(100);
                    continue;
                }
                ++*batches;
                if (heldMs > longest->load())
                    longest->store(heldMs);
                if (!more.value())
                    break;
                rest.take(heldMs);
            }
        } catch (const DbError &e) {
            qWarning("kept totals not filled: %s", qPrintable(e.message()));
        }
        Db::closeAll();
    });
    m_thread->start(QThread::LowPriority);
}

void SchemaFillRun::stop()
{
    if (!m_thread)
        return;
    m_stop->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_stop.reset();
}
