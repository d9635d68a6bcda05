#pragma once
// The fill of what an upgraded file keeps (SchemaUpgrade::fillBatch), run beside the
// program on a thread and a connection of its own: batch after batch, each its own short
// transaction, with a pause between so that the window's saves and other PCs take the
// lock. Stopped at the program's end; what is left goes on at the next start.

#include <QString>
#include <atomic>
#include <memory>

class QThread;

class SchemaFillRun
{
public:
    // The program's one run.
    static SchemaFillRun &instance();
    ~SchemaFillRun();

    // Fills the file at `path` until nothing is left to fill (a run still going is
    // stopped first). Does nothing when nothing is to fill.
    void start(const QString &path);
    // Asks the run to stop after its batch and waits for it.
    void stop();
    bool running() const;

private:
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stop;
};
