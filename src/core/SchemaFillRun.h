#pragma once
// The fill of what an upgraded file keeps (SchemaUpgrade::fillBatch), run beside the
// program on a thread and a connection of its own: batch after batch, each its own short
// transaction, with a pause between so that the window's saves and other PCs take the
// lock. Stopped at the program's end; what is left goes on at the next start.

#include "WorkThread.h"

#include <QString>
#include <atomic>
#include <memory>

class SchemaFillRun
{
public:
    // The program's one run.
    static SchemaFillRun &instance();
    ~SchemaFillRun();

    // Fills the file at `path` until nothing is left to fill (a run still going is
    // stopped first). Does nothing when nothing is to fill.
    void start(const QString &path);
    // Stops the run where it stands (its batch rolls back whole, a wait for the lock ends)
    // and waits for it.
    void stop();
    bool running() const;
    // The longest any batch of the last run held the write lock, and how many batches it
    // committed.
    double longestLockMs() const { return m_longestLockMs->load(); }
    int batches() const { return m_batches->load(); }

private:
    WorkThread m_worker;
    std::shared_ptr<std::atomic<double>> m_longestLockMs = std::make_shared<std::atomic<double>>(0);
    std::shared_ptr<std::atomic<int>> m_batches = std::make_shared<std::atomic<int>>(0);
};
