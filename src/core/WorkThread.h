#pragma once
// One thread of work beside the window, from its start to its end: the jobs (JobRunner),
// the thread kept for the list counts, the fill of kept totals and the background check
// all run on one. It starts the thread with a control of its own (JobControl: a stop
// reaches the work's connections and its waits), makes it known to WorkThreads so that
// the program's end stops and joins it, and lets go of it one way: stopped, waited for,
// deleted, forgotten.
//
// Every connection the work opens through Db is attached to its control, and closed when
// the work returns, as is SQLite's and the allocator's memory of the thread: a connection
// belongs to the work that opened it.
//
// Its owner lives on one thread (the window's, or the program's own objects that live to
// its end) and calls it from there; `ended` is told there too.

#include "JobControl.h"
#include "WorkThreads.h"

#include <QThread>
#include <functional>
#include <memory>
#include <optional>

class WorkThread
{
public:
    WorkThread() = default;
    // Lets go of a thread still running (join()).
    ~WorkThread();
    WorkThread(const WorkThread &) = delete;
    WorkThread &operator=(const WorkThread &) = delete;

    // Runs `work` once on a thread of its own with a fresh control; false while a thread of
    // this owner is held (running, or ended and not let go of yet). With a `context`, the
    // thread is let go of on the context's thread once the work has returned, and `ended`
    // runs there after that (so it may start the next); never when join() came first or
    // the context is gone. Without one the thread is held until join().
    bool start(std::function<void(JobControl &)> work, QObject *context = nullptr, std::function<void()> ended = {},
        QThread::Priority priority = QThread::InheritPriority);
    // A thread is held: started and not let go of.
    bool running() const { return m_thread != nullptr; }
    // The work has returned (its thread may still be held).
    bool workDone() const;
    // The control of the work started last: it stays readable after the end.
    JobControl control() const { return m_control; }
    // Stops the work where it stands (JobControl::stop) and does not wait.
    void stop();
    // Abandons the work (JobControl::abandon), waits for its thread and lets go of it;
    // `ended` is not told.
    void join();

private:
    void letGo();

    QThread *m_thread = nullptr;
    JobControl m_control;
    std::shared_ptr<std::atomic_bool> m_returned;
    quint64 m_serial = 0; // of the thread held, so that an end told late is known as such
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // gone with this owner
    std::optional<WorkThreads::Entry> m_known; // while m_thread
};
