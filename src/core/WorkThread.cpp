#include "WorkThread.h"

// Under the address sanitizer the heap is the sanitizer's: glibc's trim has nothing of ours
// to hand back, and trims racing with threads' ends trip glibc's own arena checks.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TAVDESK_TRIM_HEAP 1
#include <malloc.h>
#endif

#include "Database.h"

WorkThread::~WorkThread()
{
    join();
}

bool WorkThread::start(
    std::function<void(JobControl &)> work, QObject *context, std::function<void()> ended, QThread::Priority priority)
{
    if (m_thread)
        return false;
    m_control = JobControl();
    m_returned = std::make_shared<std::atomic_bool>(false);
    const quint64 serial = ++m_serial;
    m_thread = QThread::create([work = std::move(work), control = m_control, returned = m_returned]() mutable {
        // Every connection of this thread is the work's, from its open on.
        // A connection its open gives up (and frees) is let go of first.
        Db::setOpenHook([control](sqlite3 *connection) mutable { control.attach(connection); },
            [control](sqlite3 *connection) mutable { control.detach(connection); });
        work(control);
        returned->store(true);
        Db::setOpenHook({});
        control.detachAll();
        Db::closeAll();
#ifdef TAVDESK_TRIM_HEAP
        // The connections' page caches and the statements' sorting went back to this
        // thread's heap, which the allocator keeps: handed back to the system, they do not
        // stay with the process after the work. Not at the program's end, which hands back
        // everything anyway (threads trimming side by side held the end up most of a second).
        if (!Db::NoWaits::active())
            malloc_trim(0);
#endif
    });
    if (context) {
        QObject::connect(m_thread, &QThread::finished, context,
            [this, alive = std::weak_ptr<int>(m_alive), serial, ended = std::move(ended)] {
                if (alive.expired() || serial != m_serial || !m_thread)
                    return;
                letGo();
                if (ended)
                    ended();
            });
    }
    m_known.emplace([control = m_control]() mutable { control.abandon(); }, [this] { join(); });
    m_thread->start(priority);
    return true;
}

bool WorkThread::workDone() const
{
    return m_returned && m_returned->load();
}

void WorkThread::stop()
{
    if (m_thread)
        m_control.stop();
}

void WorkThread::join()
{
    if (!m_thread)
        return;
    m_control.abandon();
    letGo();
}

void WorkThread::letGo()
{
    QThread *thread = std::exchange(m_thread, nullptr);
    thread->wait();
    delete thread;
    ++m_serial; // the end the thread has posted is no longer this owner's
    m_known.reset();
}
