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
    m_control = JobControl();
    m_longestLockMs = std::make_shared<std::atomic<double>>(0);
    m_batches = std::make_shared<std::atomic<int>>(0);
    m_thread = QThread::create([path, job = m_control, longest = m_longestLockMs, batches = m_batches]() mutable {
        try {
            const QSqlDatabase db = Db::open(path);
            job.attach(Db::handleOf(db));
            Db::WriterRest rest;
            while (!job.stopped()) {
                double heldMs = 0;
                const Result<bool> more = SchemaUpgrade::fillBatch(db, &heldMs);
                if (!more.ok()) {
                    if (job.stopped())
                        break;
                    // Another PC holding the file: tried again after a while, else at the next start.
                    qWarning("kept totals not filled: %s", qPrintable(more.error()));
                    for (int i = 0; i < 50 && !job.stopped(); ++i)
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
        job.detachAll();
        Db::closeAll();
    });
    m_known.emplace([job = m_control]() mutable { job.stop(); }, [this] { stop(); });
    m_thread->start(QThread::LowPriority);
}

void SchemaFillRun::stop()
{
    if (!m_thread)
        return;
    m_control.stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_known.reset();
}
