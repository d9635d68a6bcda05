#pragma once
// An import run on a thread of its own, with its own connections to the database in use
// and to the source, so the window's thread (the telephone, the call intake) goes on
// meanwhile. Its progress and its end are handed to the thread that started it.

#include "ImportRun.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class ImportJob : public QObject
{
    Q_OBJECT
public:
    explicit ImportJob(QObject *parent = nullptr);
    // Waits for a run still going (the window is closing): cancelled, it leaves nothing.
    ~ImportJob() override;

    bool busy() const { return m_thread != nullptr; }
    // Asks the run to stop; it ends with the message of a cancel (ImportRun::wasCancelled).
    void cancel();

    using Done = std::function<void(const Result<ImportRun::Outcome> &)>;
    // Opens `sourcePath` and `databasePath` on the job's thread and runs the import;
    // `progress` and `done` run on this object's thread.
    bool start(const QString &databasePath, const QString &sourcePath, const ImportRun::Request &request,
        const ImportRun::Progress &progress, Done done, const ImportRun::Control &control = {});

private:
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
};
