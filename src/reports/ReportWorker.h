#pragma once
// Runs a report's database work on a thread of its own, with its own connection to the
// database in use, so a month of a large shop does not freeze the window; the result is
// handed back on the window's thread. One piece of work at a time; it can be cancelled,
// which stops its statement where it stands. A reading that fails is told as a failure,
// never handed on as an empty result to be shown as "no data".

#include "core/Result.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

class ReportWorker : public QObject
{
    Q_OBJECT
public:
    explicit ReportWorker(QObject *parent = nullptr);
    // Waits for work still running (the window is closing).
    ~ReportWorker() override;

    bool busy() const { return m_thread != nullptr; }
    // Stops the work running: its statement is interrupted, and `done` still runs (with
    // whatever the work made of it); cancelled() tells so until the next start.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // Why the last work gave no result: the operator's message of the failure it threw (the
    // file could not be opened, a statement failed); "" when it ran through or was
    // cancelled. Read it in `done`, where it holds until the next start.
    const QString &failure() const { return m_failure; }

    // `work` runs on the worker thread with a connection to `databasePath` (made and
    // closed there); `done` then runs on this object's thread with its result.
    template <class R>
    bool start(const QString &databasePath, std::function<R(const QSqlDatabase &)> work, std::function<void(R)> done)
    {
        if (busy())
            return false;
        auto result = std::make_shared<R>();
        launch(
            databasePath, [work, result](const QSqlDatabase &db) { *result = work(db); },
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
            databasePath, [work, result](const QSqlDatabase &db) { result->emplace(work(db)); },
            [this, done, result] { done(*result ? std::move(**result) : Result<T>::failure(m_failure)); });
        return true;
    }

private:
    void launch(
        const QString &databasePath, std::function<void(const QSqlDatabase &)> work, std::function<void()> done);

    QThread *m_thread = nullptr;
    bool m_cancelled = false;
    QString m_failure;
    // The work's connection while it runs, so a cancel can interrupt it from this thread.
    struct Running;
    std::shared_ptr<Running> m_running;
};
