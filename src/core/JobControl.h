#pragma once
// What long work sees of the window that started it (JobRunner): whether it is to stop,
// and where to say how far it is. The work reads stopped() between its batches, each of
// which commits or rolls back whole, so a stop leaves the data whole; the runner also
// interrupts the statement running, so a stop does not wait for a long read.
//
// Copies share one state: the runner keeps one, the work gets another. A control made by
// hand (no runner) stops only when told to and tells nobody: the rules that take one run
// the same way alone, in a test or at start-up.

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

struct sqlite3;

class JobControl
{
public:
    JobControl();

    // Set by a cancel (or the window closing): the work stops before its next batch.
    bool stopped() const { return m_state->stop.load(std::memory_order_relaxed); }
    // How far the work is: `done` of `total` (0 when not known yet), and what it does now
    // ("" keeps the last text). Cheap enough for every row: the window reads it a few
    // times a second.
    void report(qint64 done, qint64 total, const QString &stage = {});

    // What the window's thread reads of it.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        QString stage;
        quint64 serial = 0; // grows with every report
    };
    Progress progress() const;

    // A cancel: the flag, and the statement running on the attached connection
    // interrupted; a wait for another PC's lock on it gives up too.
    void stop();
    // The connection the work runs on, while it runs (null once it is done), for stop().
    void attach(sqlite3 *connection);

private:
    struct State {
        std::atomic_bool stop { false };
        mutable QMutex lock; // guards what follows
        Progress progress;
        sqlite3 *connection = nullptr;
    };
    std::shared_ptr<State> m_state;
};
