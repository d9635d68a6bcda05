#pragma once
// What long work sees of the window that started it (JobRunner): whether it is to stop,
// and where to say how far it is. The work reads stopped() between its batches, each of
// which commits or rolls back whole, so a stop leaves the data whole.
//
// A stop reaches the work's connections at once: the statement running is interrupted and
// so is every later one (also one begun a moment after the stop, between two checks of
// the work), and a wait for another PC's lock gives up. So work stops at its next
// statement wherever it stands, and a reading that checks nothing stops too. Work that
// has something to finish after a stop (an import taking back what it wrote) does it
// under Finishing.
//
// Copies share one state: the runner keeps one, the work gets another. A control made by
// hand (no runner) stops only when told to and tells nobody: the rules that take one run
// the same way alone, in a test or at start-up.

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;

class JobControl
{
public:
    // What the window's thread reads of it.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        QString stage;
        quint64 serial = 0; // grows with every report
    };
    // What SQLite's callbacks read too, on the work's thread.
    struct State {
        std::atomic_bool stop { false };
        std::atomic_bool abandoned { false };
        std::atomic_int finishing { 0 };
        // The work's wait for another program's lock: when it began and until when its
        // present sleep lasts (steady-clock milliseconds, 0 when it has not waited).
        std::atomic<qint64> lockWaitSince { 0 };
        std::atomic<qint64> lockSleepsUntil { 0 };
        mutable QMutex lock; // guards what follows
        Progress progress;
        QList<sqlite3 *> connections;
        QWaitCondition stopped; // woken by every stop
        QList<std::function<void()>> listeners; // told of every stop

        // Whether the statements running are to end now.
        bool interrupting() const
        {
            return abandoned.load(std::memory_order_relaxed)
                || (stop.load(std::memory_order_relaxed) && finishing.load(std::memory_order_relaxed) == 0);
        }
    };

    JobControl();

    // Set by a cancel (or the window closing): the work stops before its next batch.
    bool stopped() const { return m_state->stop.load(std::memory_order_relaxed); }
    // How far the work is: `done` of `total` (0 when not known yet), and what it does now
    // ("" keeps the last text). Cheap enough for every row: the window reads it a few
    // times a second.
    void report(qint64 done, qint64 total, const QString &stage = {});

    Progress progress() const;
    // How long the work has waited so far for another program's (or another PC's) lock on
    // the database, without a break; 0 when it is not waiting now.
    qint64 lockWaitMs() const;

    // Waits `ms` unless a stop comes first (a rest between batches, a retry later); false
    // when the work is to stop.
    bool pause(int ms);
    // `heard` runs at every stop from now on, on the thread that stops the work, and at once
    // when the work is stopped already: for a wait of the work's own that a stop must end
    // (a queue of counts, a watchdog). It must not wait for the work.
    void onStop(std::function<void()> heard);

    // A cancel: the flag, and the attached connections' statements interrupted (the one
    // running and every later one); a wait for another PC's lock on them gives up too.
    void stop();
    // Its window gone, or the program's end: a stop that also stops what the work finishes
    // after a stop. That is left as after a kill, for the next start.
    void abandon();

    // A connection the work runs on, until detach(): stop() reaches it. Its wait for
    // another PC's lock is the job's from now on: as long as SQLite's busy timeout
    // (Db::kBusyMs), ended by a stop. On the work's thread.
    void attach(sqlite3 *connection);
    // Gives the connection back its busy timeout; before it closes, or before this
    // control's last copy goes.
    void detach(sqlite3 *connection);
    void detachAll();

    // While one lives, the work finishes what a stop left: its statements run although the
    // job is stopped, and a wait for another PC's lock lasts kFinishingWaitMs at most, so
    // that a brief write of another PC does not fail it and a long one does not hold up
    // the stop. abandon() stops it as any other statement.
    class Finishing
    {
    public:
        explicit Finishing(JobControl &job);
        ~Finishing();
        Finishing(const Finishing &) = delete;
        Finishing &operator=(const Finishing &) = delete;

    private:
        std::shared_ptr<State> m_state;
    };
    static constexpr int kFinishingWaitMs = 150;

private:
    std::shared_ptr<State> m_state;
};
