#pragma once
// The threads of long work beside the window (each a WorkThread): the jobs (JobRunner,
// the list keys among them), the list counts, the fill of kept totals, the background
// check. Each is known here while its
// thread may run, so that the program's end stops every one and waits for it before the
// connections close and main() returns: none of them runs on after that, and no window
// hears of them any more. Their owners live on the window's thread, where the end runs.

#include <QtGlobal>
#include <functional>

namespace WorkThreads
{
// While it lives, one thread of work is known: `stop` asks it to stop where it stands and
// does not wait; `join` waits for its thread to end and lets go of it (its owner then
// destroys this entry).
class Entry
{
public:
    Entry(std::function<void()> stop, std::function<void()> join);
    ~Entry();
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;

private:
    quint64 m_id;
};

// The program's end: every known thread is asked to stop, then each is waited for.
void endAll();
// How many threads are known: running, or ended and not let go of yet.
int count();
}
