#include "ListCountThread.h"

#include "Database.h"
#include "WorkThreads.h"

#include <QThread>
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

        ~Counter() { end(); }

        void post(Job job)
        {
            {
                std::lock_guard hold(m_lock);
                m_jobs.push_back(std::move(job));
                if (!m_thread) {
                    m_quit = false;
                    m_thread = QThread::create([this] { run(); });
                    m_known.emplace([this] { askToEnd(); }, [this] { end(); });
                    m_thread->start();
                }
            }
            m_wake.notify_all();
        }

    private:
        Counter() = default;

        // The count running stops where it stands; the counts waiting are not made.
        void askToEnd()
        {
            {
                std::lock_guard hold(m_lock);
                m_quit = true;
                if (m_running)
                    m_running->abandon();
            }
            m_wake.notify_all();
        }

        // The thread ends and is let go of; a later count starts another.
        void end()
        {
            askToEnd();
            QThread *thread = nullptr;
            {
                std::lock_guard hold(m_lock);
                thread = std::exchange(m_thread, nullptr);
            }
            if (!thread)
                return;
            thread->wait();
            delete thread;
            std::lock_guard hold(m_lock);
            m_jobs.clear();
            m_known.reset();
        }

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
            Db::closeAll();
        }

        std::mutex m_lock;
        std::condition_variable m_wake;
        std::deque<Job> m_jobs;
        bool m_quit = false;
        std::optional<JobControl> m_running; // of the count being made
        QThread *m_thread = nullptr;
        std::optional<WorkThreads::Entry> m_known; // while m_thread
    };
}

void post(Job job)
{
    Counter::instance().post(std::move(job));
}
}
