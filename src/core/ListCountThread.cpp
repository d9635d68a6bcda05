#include "ListCountThread.h"

#include "Database.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sqlite3.h>

namespace ListCountThread
{
namespace
{
    int stopWhenAsked(void *stopped)
    {
        return static_cast<std::atomic<bool> *>(stopped)->load(std::memory_order_acquire) ? 1 : 0;
    }

    class Counter
    {
    public:
        static Counter &instance()
        {
            static Counter counter;
            return counter;
        }

        ~Counter()
        {
            {
                std::lock_guard hold(m_lock);
                m_quit = true;
            }
            m_wake.notify_all();
            if (m_thread) {
                m_thread->wait();
                delete m_thread;
            }
        }

        void post(Job job)
        {
            {
                std::lock_guard hold(m_lock);
                m_jobs.push_back(std::move(job));
                if (!m_thread) {
                    m_thread = QThread::create([this] { run(); });
                    m_thread->start();
                }
            }
            m_wake.notify_all();
        }

    private:
        Counter() = default;

        void run()
        {
            QString openPath;
            quint64 openedAt = 0;
            for (;;) {
                Job job;
                {
                    std::unique_lock hold(m_lock);
                    m_wake.wait(hold, [this] { return m_quit || !m_jobs.empty(); });
                    if (m_quit)
                        break;
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
                if (job.stopped->load(std::memory_order_acquire))
                    continue;
                // Another file, or the window's thread let go of its own: opened afresh.
                if (job.path != openPath || Db::windowClosings() != openedAt) {
                    Db::closeAll();
                    openPath = job.path;
                    openedAt = Db::windowClosings();
                }
                std::optional<qint64> total;
                sqlite3 *handle = nullptr;
                try {
                    const QSqlDatabase db = Db::open(job.path);
                    handle = Db::handleOf(db);
                    if (handle) {
                        // Let go of late, perhaps after the file was put back from a copy:
                        // its close must leave the log under that name to the new file.
                        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                        sqlite3_progress_handler(handle, 1000, stopWhenAsked, job.stopped.get());
                    }
                    total = Db::scalar(db, job.count.sql, job.count.values, 0).toLongLong();
                } catch (const DbError &e) {
                    // A count stopped half-way leaves the connection as it was; after any
                    // other failure the next count opens the file again.
                    if (!job.stopped->load(std::memory_order_acquire)) {
                        qWarning("list not counted: %s", qPrintable(e.message()));
                        openPath.clear();
                    }
                }
                if (handle)
                    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
                if (!job.stopped->load(std::memory_order_acquire))
                    job.done(total);
            }
            Db::closeAll();
        }

        std::mutex m_lock;
        std::condition_variable m_wake;
        std::deque<Job> m_jobs;
        bool m_quit = false;
        QThread *m_thread = nullptr;
    };
}

void post(Job job)
{
    Counter::instance().post(std::move(job));
}
}
