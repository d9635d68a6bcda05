#pragma once
// The one way long work runs: work whose cost grows with the shop (a report, the purge of
// old orders, an import, a rename's records, an export) runs on a thread of its own with
// its own connection to the database in use, so the window's thread, where the telephone
// poll and the call intake run, goes on. The window hears how far the work is a few times
// a second (progressed), can cancel it, and gets its end on its own thread; it never waits
// for it. One piece of work at a time.
//
// A cancel stops the work where it stands (JobControl): its statements are interrupted, a
// wait for another PC's lock gives up, and the work sees the flag before its next batch
// (each batch commits or rolls back whole). `done` still runs. Work still running when the
// runner goes (its window closes) or the program ends is abandoned so, and waited for:
// for the stop, not for the work; its `done` never runs, nor anything else of its owner.
// An owner whose work calls back into it deletes its runner first in its destructor.
//
// Every job runs on a WorkThread, so the program's end stops and joins it.

#include "JobControl.h"
#include "Result.h"
#include "WorkThread.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// How a job ended: what it gave, or the failure with the operator's message; and whether
// it was cancelled (a cancel came before the work returned), when what it gave is what it
// did until it stopped (or, for work that gives nothing part way, a failure that is no
// failure of the work and not to be shown). The one way a cancel is told.
template <class T> struct JobEnd {
    Result<T> result;
    bool cancelled = false;
};

class JobRunner : public QObject
{
    Q_OBJECT
public:
    explicit JobRunner(QObject *parent = nullptr);
    ~JobRunner() override;

    bool busy() const { return m_worker.running(); }
    // Stops the work running where it stands; `done` still runs, with what the work made
    // of it and `cancelled` set.
    void cancel();

    // `work` runs once on the job's thread, even when cancelled before it began (it sees
    // stopped(), and its statements fail at once), with a connection to `databasePath`
    // made and closed there ("" gives none: work that opens its own files). A file that
    // cannot be opened gives a connection on which every statement fails with the reason.
    // A DbError that the work lets out is its failure, with that message. `done` then runs
    // on this object's thread, after ended(). False when work is running already: nothing
    // runs then, and the caller must say so or not have asked.
    template <class T>
    [[nodiscard]] bool run(const QString &databasePath,
        std::function<Result<T>(const QSqlDatabase &, JobControl &)> work, std::function<void(JobEnd<T>)> done)
    {
        if (busy())
            return false;
        auto result = std::make_shared<std::optional<Result<T>>>();
        launch(
            databasePath, [work, result](const QSqlDatabase &db, JobControl &job) { result->emplace(work(db, job)); },
            [this, done, result](const QString &failure) {
                done({ *result ? std::move(**result) : Result<T>::failure(failure), m_cancelled });
            });
        return true;
    }

    // How often the window hears of the work's progress, at most.
    static constexpr int kProgressMs = 100;
    // A wait for another program's lock this long is told (waitingForLock).
    static constexpr int kLockToldAfterMs = 1000;

signals:
    // On this object's thread, throttled; the last report before the end always arrives.
    void progressed(qint64 done, qint64 total, const QString &stage);
    // The work has ended, just before its `done` runs: what shows the work (a progress
    // box) goes, so that the outcome stands alone. Not after the runner let go of it.
    void ended();
    // The work has waited kLockToldAfterMs for another program's (or another PC's) lock on
    // the database and waits on (true), or goes on again (false). On this object's thread.
    void waitingForLock(bool waiting);

private:
    void launch(const QString &databasePath, std::function<void(const QSqlDatabase &, JobControl &)> work,
        std::function<void(const QString &failure)> done);
    void tellProgress();

    WorkThread m_worker;
    bool m_cancelled = false;
    QTimer m_progressTimer;
    quint64 m_progressTold = 0;
    bool m_lockTold = false;
};
