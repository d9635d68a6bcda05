/*
 * Runs one import at a time on a worker thread. start() makes the cancel flag and the result as
 * shared objects; the worker fills the result and queues progress calls to the owner's thread. The
 * thread's finished signal brings control back there, where the job is made idle before `done`
 * gets the result.
 */
#include "ImportJob.h"

#include "core/Database.h"

#include <QElapsedTimer>
#include <QPointer>

ImportJob::ImportJob(QObject *parent)
    : QObject(parent)
{
}

ImportJob::~ImportJob()
{
    // The finished handler is bound to this object and does not run once it is destroyed, so the
    // thread is waited for and deleted here, and `done` is not called.
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void ImportJob::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

bool ImportJob::start(const QString &databasePath, const QString &sourcePath, const ImportRun::Request &request,
    const ImportRun::Progress &progress, Done done, const ImportRun::Control &control)
{
    if (busy())
        return false;
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    auto result = std::make_shared<Result<ImportRun::Outcome>>(Result<ImportRun::Outcome>::failure(QString()));
    QPointer<ImportJob> self(this);
    m_thread = QThread::create([=] {
        // The stage and the count go to the window a few dozen times a second at most.
        QElapsedTimer sinceShown;
        std::optional<ImportRun::Stage> shown;
        const ImportRun::Progress tell = [&](ImportRun::Stage stage, qint64 n, qint64 total) {
            // Within a stage a count is dropped when less than 40 ms have passed, unless it
            // reaches the total: of 0, 1 and 1000 out of 1000 in quick succession, 0 and 1000 are
            // shown.
            if (shown == stage && (total < 0 || n < total) && sinceShown.isValid() && sinceShown.elapsed() < 40)
                return;
            shown = stage;
            sinceShown.restart();
            if (progress)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, progress, stage, n, total] {
                        if (self)
                            progress(stage, n, total);
                    },
                    Qt::QueuedConnection);
        };
        try {
            const auto source = ImportSource::open(sourcePath);
            if (!source) {
                *result = Result<ImportRun::Outcome>::failure(source.error());
            } else {
                // Qt ties a connection to the thread that made it, so the database is opened here
                // and not passed in.
                const QSqlDatabase db = Db::open(databasePath);
                ImportRun::Control c = control;
                c.cancel = cancel.get();
                *result = ImportRun::run(db, **source, request, tell, c);
            }
        } catch (const DbError &e) {
            *result = Result<ImportRun::Outcome>::failure(ImportRun::failedText(e.message()));
        }
        Db::closeAll();
    });
    connect(m_thread, &QThread::finished, this, [this, done, result] {
        m_thread->deleteLater();
        // Cleared before `done` is called, so busy() is already false and `done` may start another
        // run.
        m_thread = nullptr;
        m_cancel.reset();
        if (done)
            done(*result);
    });
    m_thread->start();
    return true;
}
