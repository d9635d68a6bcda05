#pragma once
// The one way long work runs: work whose cost grows with the shop (a report, the purge of
// old orders, a rename's records, an export) runs on a thread of its own with its own
// connection to the database in use, so the window's thread, where the telephone poll and
// the call intake run, goes on. The window hears how far the work is a few times a second
// (progressed), can cancel it, and gets its end on its own thread; it never waits for it.
// One piece of work at a time.
//
// A cancel stops the work where it stands: the statement running is interrupted, a wait
// for another PC's lock gives up, and the work sees the flag before its next batch (each
// batch commits or rolls back whole). Work still running when the runner goes (its
// window closes) is cancelled so, and the runner waits for that stop, not for the work.
// A reading that fails is told as a failure, never handed on as an empty result to be
// shown as "no data".

#include "JobControl.h"
#include "Result.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// How a job ended: what it gave, or the failure with the operator's message; and whether
// it was cancelled, when what it gave is what it did until it stopped (or, for work that
// gives nothing part way, a failure that is no failure of the work and not to be shown).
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

    bool busy() const { return m_thread != nullptr; }
    // Stops the work running where it stands; `done` still runs (with whatever the work
    // made of it). cancelled() tells so until the next start.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // Why the last work gave no result: the operator's message of the failure it threw (the
    // file could not be opened, a statement failed); "" when it ran through or was
    // cancelled. Read it in `done`, where it holds until the next start.
    const QString &failure() const { return m_failure; }

    // `work` runs on the worker thread with a connection to `databasePath` (made and
    // closed there) and the job's control; `done` then runs on this object's thread.
    template <class T>
    bool run(const QString &databasePath, std::function<Result<T>(const QSqlDatabase &, JobControl &)> work,
        std::function<void(JobEnd<T>)> done)
    {
        if (busy())
            return false;
        auto result = std::make_shared<std::optional<Result<T>>>();
        launch(
            databasePath, true,
            [work, result](const QSqlDatabase &db, JobControl &job) { result->emplace(work(db, job)); },
            [this, done, result] {
                done({ *result ? std::move(**result) : Result<T>::failure(m_failure), m_cancelled });
            });
        return true;
    }

    // Work that gives a plain value and needs no control (a report's reading).
    template <class R>
    bool start(const QString &databasePath, std::function<R(const QSqlDatabase &)> work, std::function<void(R)> done)
    {
        if (busy())
            return false;
        auto result = std::make_shared<R>();
        launch(
            databasePath, false, [work, result](const QSqlDatabase &db, JobControl &) { *result = work(db); },
            [done, result] { done(std::move(*result)); });
        return true;
    }

    // The same for work that says itself whether its reading failed: `done` gets what the
    // work gave, or else the failure() that kept it from giving anything. After a cancel
    // `done` still runs, and what it gets is not to be shown (cancelled() tells so).
    template <class T>
    bool read(const QString &databasePath, std::function<Result<T>(const QSqlDatabase &)> work,
        std::function<void(Result<T>)> done)
    {
        if (busy())
            return false;
        auto result = std::make_shared<std::optional<Result<T>>>();
        launch(
            databasePath, false, [work, result](const QSqlDatabase &db, JobControl &) { result->emplace(work(db)); },
            [this, done, result] { done(*result ? std::move(**result) : Result<T>::failure(m_failure)); });
        return true;
    }

    // How often the window hears of the work's progress, at most.
    static constexpr int kProgressMs = 100;

signals:
    // On this object's thread, throttled; the last report before the end always arrives.
    void progressed(qint64 done, qint64 total, const QString &stage);

private:
    // `always`: the work runs even when cancelled before it began (it has something to
    // finish or announce, and sees stopped() itself).
    void launch(const QString &databasePath, bool always, std::function<void(const QSqlDatabase &, JobControl &)> work,
        std::function<void()> done);
    void tellProgress();

    QThread *m_thread = nullptr;
    bool m_cancelled = false;
    QString m_failure;
    JobControl m_control; // of the work running
    QTimer m_progressTimer;
    quint64 m_progressTold = 0;
};
