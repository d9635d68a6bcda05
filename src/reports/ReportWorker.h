#pragma once
// Runs a report's database work on a thread of its own, with its own connection to the
// database in use, so a month of a large shop does not freeze the window; the result is
// handed back on the window's thread. One piece of work at a time.

#include <QObject>
#include <QSqlDatabase>
#include <QThread>
#include <functional>
#include <memory>

class ReportWorker : public QObject
{
    Q_OBJECT
public:
    explicit ReportWorker(QObject *parent = nullptr);
    // Waits for work still running (the window is closing).
    ~ReportWorker() override;

    bool busy() const { return m_thread != nullptr; }
    // Stops the statement the work runs (SQLite interrupts it: the work's read throws and
    // its result stays as far as it came); `done` still runs. Nothing when idle.
    void cancel();
    // True when the work now ending was cancelled.
    bool cancelled() const;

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

private:
    void launch(
        const QString &databasePath, std::function<void(const QSqlDatabase &)> work, std::function<void()> done);

    struct Running;
    std::shared_ptr<Running> m_running;
    QThread *m_thread = nullptr;
};
