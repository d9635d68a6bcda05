#include "ListCountThread.h"

#include "Database.h"
#include "WorkThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace ListCountThread
{
namespace
{
    class Counter
    {
    public:
        static Counter &instance()
        {
            static Counter counter;
            return counter;
        }

        // The thread ends and is let go of; a later count starts another.
        ~Counter() { end(); }

        void post(Job job)
        {
            {
                std::lock_guard hold(m_lock);
                m_jobs.push_back(std::move(job));
            }
            if (!m_worker.running())
                m_worker.start([this](JobControl &life) { run(life); });
            m_wake.notify_all();
        }

    private:
        Counter() = default;

        void end()
        {
            m_worker.join();
            std::lock_guard hold(m_lock);
            m_jobs.clear();
        }

        // A stop of the thread: the count running stops where it stands; the counts
        // waiting are not made.
        void stopped()
        {
            {
                std::lock_guard hold(m_lock);
                if (m_running)
                    m_running->abandon();
            }
            m_wake.notify_all();
        }

        void run(JobControl &life)
        {
            life.onStop([this] { stopped(); });
            QString openPath;
            quint64 openedAt = 0;
            for (;;) {
                Job job;
                {
                    std::unique_lock hold(m_lock);
                    m_wake.wait(hold, [this, &life] { return life.stopped() || !m_jobs.empty(); });
                    if (life.stopped())
                        break;
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                    m_running = job.control;
                }
                if (job.control.stopped())
                    continue;
                // Another file, or the window's thread let go of its own: opened afresh.
                if (job.path != openPath || Db::windowClosings() != openedAt) {
                    Db::closeAll();
                    openPath = job.path;
                    openedAt = Db::windowClosings();
                }
                std::optional<qint64> total;
                sqlite3 *handle = nullptr;
                // A stop ends the count where it stands, also a wait for another PC's lock,
                // in the open too.
                Db::setOpenHook(
                    [&job](sqlite3 *h) { job.control.attach(h); }, [&job](sqlite3 *h) { job.control.detach(h); });
                try {
                    const QSqlDatabase db = Db::open(job.path);
                    handle = Db::handleOf(db);
                    if (handle) {
                        // Let go of late, perhaps after the file was put back from a copy:
                        // its close must leave the log under that name to the new file.
                        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                        job.control.attach(handle);
                    }
                    total = Db::scalar(db, job.count.sql, job.count.values, 0).toLongLong();
                } catch (const DbError &e) {
                    // A count stopped half-way leaves the connection as it was; after any
                    // other failure the next count opens the file again.
                    if (!job.control.stopped()) {
                        if (job.failed)
                            job.failed(e.message());
                        else
                            qWarning("list not counted: %s", qPrintable(e.message()));
                        openPath.clear();
                    }
                }
                Db::setOpenHook({});
                job.control.detachAll();
                {
                    std::lock_guard hold(m_lock);
                    m_running.reset();
                }
                if (!job.control.stopped())
                    job.done(total);
            }
        }

        std::mutex m_lock;
        std::condition_variable m_wake;
        std::deque<Job> m_jobs;
        std::optional<JobControl> m_running; // of the count being made
        WorkThread m_worker; // last: it ends before the rest goes
    };
}

void post(Job job)
{
    Counter::instance().post(std::move(job));
}
}
