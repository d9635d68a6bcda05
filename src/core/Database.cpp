#include "Database.h"

#include "AppPaths.h"
#include "AppState.h"
#include "ConnectionString.h"
#include "SqlFunctions.h"
#include "WriterRest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include <sqlite3.h>

DbError::DbError(const QSqlError &error)
    : std::runtime_error(error.text().toStdString())
    , m_message(DbErrorText::describe(error))
    , m_detail(error.text())
    , m_kind(DbErrorText::classify(error))
{
}

namespace Db
{
namespace
{

    // What one thread holds: the names of its connections, each registered name recorded
    // before its open is tried, so that closeAll() and the thread's end remove every one,
    // opened or not. Qt's registry is shared by every thread; the names carry a token no
    // other thread is given (a thread id comes back with the next thread, and a name rebuilt
    // from it would hand that thread a connection that is not its own).
    struct ThreadConnections {
        quint64 token = nextToken();
        QStringList names;
        // Why each connection that connection() gave closed could not be opened: the failure
        // every statement on it then gives.
        QHash<QString, DbError> failures;
        // The generation each connection was last brought up to (stopped writes).
        QHash<QString, int> seenGeneration;

        static quint64 nextToken()
        {
            static std::atomic<quint64> last { 0 };
            return last.fetch_add(1, std::memory_order_relaxed) + 1;
        }
        void forgetAll()
        {
            for (const QString &name : std::as_const(names)) {
                {
                    QSqlDatabase db = QSqlDatabase::database(name, false);
                    if (db.isValid())
                        db.close();
                }
                QSqlDatabase::removeDatabase(name);
            }
            names.clear();
            seenGeneration.clear();
            failures.clear();
        }
        ~ThreadConnections()
        {
            // A thread that ends without closeAll() leaves nothing in the registry. (After
            // main() the application and the driver may be gone: the process ends anyway.)
            // Only the registry is touched here: the thread's own Qt state may be gone.
            if (QCoreApplication::instance()) {
                for (const QString &name : std::as_const(names))
                    QSqlDatabase::removeDatabase(name);
            }
        }
    };

    ThreadConnections &mine()
    {
        thread_local ThreadConnections connections;
        return connections;
    }

    QString connectionName(const QString &path, Wait wait)
    {
        return QStringLiteral("tav:%1:%2%3")
            .arg(mine().token)
            .arg(wait == Wait::Brief ? QStringLiteral("brief:") : QString(), path);
    }

    QStringList &openedNames()
    {
        return mine().names;
    }

    QHash<QString, DbError> &openFailures()
    {
        return mine().failures;
    }

    // Registers `name` for this thread (or gives the registered one), recorded at once.
    QSqlDatabase registered(const QString &name)
    {
        if (!openedNames().contains(name))
            openedNames().append(name);
        return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }

    Journal &journalSetting()
    {
        static Journal j = Journal::Wal;
        return j;
    }

    // Files whose writes are stopped, by absolute path, with the message a refused write
    // gives. The generation changes with each file added, so a connection learns of it at
    // its next use at the cost of one atomic read.
    QMutex stoppedMutex;
    QHash<QString, QString> stoppedFiles;
    std::atomic<int> stoppedGeneration { 0 };

    QHash<QString, int> &seenGeneration()
    {
        return mine().seenGeneration;
    }

    std::function<void(sqlite3 *)> &openHook()
    {
        thread_local std::function<void(sqlite3 *)> hook;
        return hook;
    }
    std::function<void(sqlite3 *)> &givenUpHook()
    {
        thread_local std::function<void(sqlite3 *)> hook;
        return hook;
    }

    // Read-only from now on, also for the write-ahead log: no checkpoint copies it into the
    // damaged file, neither after a commit nor when the connection closes.
    void makeReadOnly(const QSqlDatabase &db)
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma query_only=1"));
        q.exec(QStringLiteral("pragma wal_autocheckpoint=0"));
        if (sqlite3 *h = handleOf(db))
            sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }

    void followStoppedWrites(const QString &name, const QSqlDatabase &db)
    {
        const int generation = stoppedGeneration.load(std::memory_order_acquire);
        if (generation == 0 || seenGeneration().value(name) == generation)
            return;
        seenGeneration().insert(name, generation);
        if (!writesStopped(db.databaseName()).isEmpty())
            makeReadOnly(db);
    }

    // A brief connection retries a busy lock at a short fixed interval, not at SQLite's
    // growing sleeps: a lock freed after 1 ms is taken at once rather than after the next
    // 5 ms sleep.
    constexpr int kBriefRetryMicroseconds = 200;

    // The statement this thread runs now through Db, with the time it has waited for locks
    // so far. SQLite waits in two ways: its busy handler, and the sleeps between its tries
    // for the write-ahead log's read lock while another process holds the log's index,
    // which no busy handler sees (about ten seconds before it gives up). Both go on the
    // one clock of the statement, so that its wait is the connection's whatever the lock.
    struct Stepping {
        const QSqlDatabase *db = nullptr;
        sqlite3 *handle = nullptr; // read at the first wait
        QElapsedTimer waited; // from the statement's first wait
        Stepping *outer = nullptr; // a statement run inside it (an SQL function's)
    };
    thread_local Stepping *stepping = nullptr;

    bool onWindowThread()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }

    // The save under way on the window's thread (SaveWait): how long its statements have
    // slept for locks so far, counted at each sleep (the busy handler's and SQLite's between
    // its tries for the log's read lock), whatever ran the statement: through Db or on a
    // query of its own. A statement run from an event loop inside the save (a message box's:
    // the telephone's intake, a window opened meanwhile) is not the save's: it runs at a
    // deeper loop level.
    struct SaveWaits {
        int depth = 0;
        int loopLevel = 0;
        double spentMs = 0;
    };
    SaveWaits &saveWaits()
    {
        static SaveWaits waits; // the window's thread alone: no other thread reads it
        return waits;
    }
    bool inSave()
    {
        // The thread first: another thread never touches the account.
        if (!onWindowThread())
            return false;
        const SaveWaits &waits = saveWaits();
        return waits.depth > 0 && QThread::currentThread()->loopLevel() == waits.loopLevel;
    }
    // What is left of the save's wait: the busy timeout, less all that its statements slept.
    double saveLeftMs()
    {
        return kBusyMs - saveWaits().spentMs;
    }
    // A sleep for a lock, taken: the save's, when this thread runs one.
    void sleptForLock(const QElapsedTimer &sleep)
    {
        if (inSave())
            saveWaits().spentMs += sleep.nsecsElapsed() / 1e6;
    }

    class Steps
    {
    public:
        explicit Steps(const QSqlDatabase &db)
        {
            m_step.db = &db;
            m_step.outer = std::exchange(stepping, &m_step);
        }
        ~Steps() { stepping = m_step.outer; }
        Steps(const Steps &) = delete;
        Steps &operator=(const Steps &) = delete;

    private:
        Stepping m_step;
    };

    sqlite3 *steppingHandle()
    {
        Stepping *s = stepping;
        if (!s)
            return nullptr;
        if (!s->handle)
            s->handle = handleOf(*s->db);
        return s->handle;
    }

    // How long the statement running on `h` has waited, its clock started by this call when
    // it has not waited yet; nothing when `h` is not that statement's connection.
    std::optional<double> statementWaitedMs(sqlite3 *h)
    {
        if (!h || steppingHandle() != h)
            return std::nullopt;
        QElapsedTimer &waited = stepping->waited;
        if (!waited.isValid())
            waited.start();
        return waited.nsecsElapsed() / 1e6;
    }

    bool isBrief(const QSqlDatabase &db)
    {
        // Named by connectionName(): "tav:<token>:brief:<path>".
        const QString name = db.connectionName();
        if (!name.startsWith(QLatin1String("tav:")))
            return false;
        const qsizetype afterToken = name.indexOf(QLatin1Char(':'), 4);
        return afterToken > 0 && QStringView(name).mid(afterToken).startsWith(QLatin1String(":brief:"));
    }

    int briefBusy(void *handle, int count)
    {
        thread_local QElapsedTimer waited;
        if (count == 0)
            waited.start();
        const double ms = statementWaitedMs(static_cast<sqlite3 *>(handle)).value_or(waited.nsecsElapsed() / 1e6);
        if (ms >= kBriefBusyMs)
            return 0;
        QElapsedTimer sleep;
        sleep.start();
        QThread::usleep(kBriefRetryMicroseconds);
        sleptForLock(sleep);
        return 1;
    }

    // On the window's thread, where the telephone poll and the call intake run, a Normal
    // connection waits the busy timeout only to write: a statement that changes the file,
    // begins or commits a transaction, or runs inside one (a save waits for another PC to
    // finish its own). Its reads outside a transaction share one wait of this length for
    // each turn of the window's event loop: a window whose reads at its open meet another
    // PC's lock tells so at once, however many statements it reads, instead of holding the
    // telephone a busy timeout for each. The same holds when another process holds the
    // index of the write-ahead log: SQLite's sleeps between its tries for the read lock
    // keep these waits (lockSleepLeftUs). Work beside the window (a job) waits as before.
    constexpr int kWindowReadWaitMs = 500;

    QByteArray firstWord(const QByteArray &sql)
    {
        const QByteArray text = sql.trimmed();
        qsizetype end = 0;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text.at(end))))
            ++end;
        return text.left(end).toUpper();
    }

    // A statement that controls a transaction reads as read-only to SQLite, but its wait
    // for the lock is a save's.
    bool controlsTransaction(const QByteArray &word)
    {
        return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "SAVEPOINT" || word == "RELEASE"
            || word == "ROLLBACK";
    }

    // The statement this thread is preparing, when it is one that writes: its prepare may
    // wait for the lock too (the customer's search index reads its set-up then).
    thread_local bool preparingWrite = false;

    class Preparing
    {
    public:
        explicit Preparing(const QString &sql)
        {
            const QByteArray word = firstWord(sql.left(16).toLatin1());
            preparingWrite = controlsTransaction(word) || word == "INSERT" || word == "UPDATE" || word == "DELETE"
                || word == "REPLACE";
        }
        ~Preparing() { preparingWrite = false; }
        Preparing(const Preparing &) = delete;
        Preparing &operator=(const Preparing &) = delete;
    };

    // Whether the connection waits to write: inside a transaction, preparing a statement
    // that writes, or for a statement under way that writes or controls a transaction.
    bool waitingToWrite(sqlite3 *h)
    {
        if (preparingWrite || !sqlite3_get_autocommit(h))
            return true;
        for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s)) {
            if (!sqlite3_stmt_busy(s))
                continue;
            const char *sql = sqlite3_sql(s);
            if (!sqlite3_stmt_readonly(s)
                || (sql && controlsTransaction(firstWord(QByteArray(sql, int(qstrnlen(sql, 16)))))))
                return true;
        }
        return false;
    }

    // The wait the window's reads share in the present turn of its event loop: it starts
    // with the first read that finds the file locked and ends when the loop turns.
    struct WindowReadTurn {
        QElapsedTimer started;
        bool ending = false; // the end of the turn is posted
    };
    WindowReadTurn &windowReadTurn()
    {
        static WindowReadTurn turn; // the window's thread alone
        return turn;
    }

    // What is left of the wait that the window's reads share in this turn of its event loop.
    double windowReadLeftMs()
    {
        WindowReadTurn &turn = windowReadTurn();
        if (!turn.started.isValid())
            turn.started.start();
        if (!turn.ending) {
            turn.ending = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    windowReadTurn().started.invalidate();
                    windowReadTurn().ending = false;
                },
                Qt::QueuedConnection);
        }
        return kWindowReadWaitMs - turn.started.nsecsElapsed() / 1e6;
    }

    int windowBusy(void *handle, int count)
    {
        auto *h = static_cast<sqlite3 *>(handle);
        thread_local QElapsedTimer waited;
        if (count == 0)
            waited.start();
        // The statement's wait counts from its first, the log's read lock too; a save's
        // is what is left of its account.
        const double ms = statementWaitedMs(h).value_or(waited.nsecsElapsed() / 1e6);
        double left = 0;
        if (inSave())
            left = saveLeftMs(); // its reads outside a transaction too
        else
            left = waitingToWrite(h) ? kBusyMs - ms : windowReadLeftMs();
        if (left <= 0)
            return 0;
        // SQLite's own sleeps, up to the end of the wait.
        QElapsedTimer sleep;
        sleep.start();
        QThread::msleep(ulong(qMax(1, qMin(WriterRest::busySleepAfter(ms), int(left) + 1))));
        sleptForLock(sleep);
        return 1;
    }

    bool onShare(const QString &path)
    {
        // A file outside this PC's home is taken to be the server's share (workstation mode):
        // WAL needs shared memory, which network file systems do not give.
        const QString home = QDir(AppPaths::programFolder()).absolutePath();
        return home.isEmpty() || !QFileInfo(path).absoluteFilePath().startsWith(home + QLatin1Char('/'));
    }

}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

namespace
{
    std::atomic_int noWaits { 0 };
    sqlite3_vfs *plainFiles = nullptr; // the system's own
    sqlite3_vfs programFiles; // the same, with its sleeps ended by NoWaits

    std::function<int(int)> &sleepLimit()
    {
        thread_local std::function<int(int)> limit;
        return limit;
    }

    // How long a sleep of SQLite's for a lock may last, in microseconds (0 or less: none);
    // nothing when it may last as long as it asks. Its tries for the write-ahead log's read
    // lock end when it sleeps no more: the statement then gives up with SQLite's own
    // reason, which tells the lock.
    std::optional<qint64> lockSleepLeftUs(int asked)
    {
        const Stepping *s = stepping;
        if (s && isBrief(*s->db))
            return qint64((kBriefBusyMs - statementWaitedMs(steppingHandle()).value_or(0)) * 1000);
        if (inSave())
            return qint64(saveLeftMs() * 1000); // whatever ran the statement
        if (onWindowThread()) {
            // A statement run through Db is the one stepping; any other (a QSqlQuery of its
            // own, on whatever connection) is not known here and gets the window's short
            // read wait.
            sqlite3 *h = steppingHandle();
            if (h && waitingToWrite(h))
                return qint64((kBusyMs - statementWaitedMs(h).value_or(0)) * 1000);
            return qint64(windowReadLeftMs() * 1000);
        }
        if (const std::function<int(int)> &limit = sleepLimit()) {
            if (const int ms = limit(asked); ms >= 0)
                return qint64((ms - statementWaitedMs(steppingHandle()).value_or(0)) * 1000);
        }
        return std::nullopt;
    }

    // In slices, so that a sleep begun before the end (SQLite's longest is a third of a
    // second) does not outlast it.
    int sleepUnlessEnded(sqlite3_vfs *, int microseconds)
    {
        if (noWaits.load(std::memory_order_relaxed) != 0)
            return 0;
        if (const std::optional<qint64> left = lockSleepLeftUs(microseconds))
            microseconds = int(std::clamp<qint64>(*left, 0, microseconds));
        constexpr int kSliceUs = 5000;
        QElapsedTimer sleep;
        sleep.start();
        int slept = 0;
        while (slept < microseconds && noWaits.load(std::memory_order_relaxed) == 0) {
            const int slice = qMin(kSliceUs, microseconds - slept);
            plainFiles->xSleep(plainFiles, slice);
            slept += slice;
        }
        sleptForLock(sleep);
        return slept;
    }
}

void setSleepLimit(std::function<int(int)> limitMs)
{
    sleepLimit() = std::move(limitMs);
}

void configureLibrary()
{
    // Refused (SQLITE_MISUSE) once the library is in use: then it stays as it was.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static const bool registered = [] {
        plainFiles = sqlite3_vfs_find(nullptr);
        if (!plainFiles)
            return false;
        // Every method the system's own; only the sleep is ours.
        programFiles = *plainFiles;
        programFiles.pNext = nullptr;
        programFiles.zName = "tavdesk";
        programFiles.xSleep = sleepUnlessEnded;
        return sqlite3_vfs_register(&programFiles, 1) == SQLITE_OK;
    }();
    if (!registered)
        qWarning("SQLite's waits cannot be ended at the program's end");
}

SaveWait::SaveWait()
    : m_counted(onWindowThread())
{
    if (!m_counted)
        return;
    SaveWaits &waits = saveWaits();
    const int level = QThread::currentThread()->loopLevel();
    if (waits.depth > 0 && waits.loopLevel == level) {
        ++waits.depth;
        return;
    }
    // The first, or one begun from an event loop inside another save: an account of its own.
    m_replaced = waits.depth > 0;
    m_outerDepth = waits.depth;
    m_outerLoopLevel = waits.loopLevel;
    m_outerSpentMs = waits.spentMs;
    waits = SaveWaits { 1, level, 0 };
}

SaveWait::~SaveWait()
{
    if (!m_counted)
        return;
    SaveWaits &waits = saveWaits();
    if (m_replaced)
        waits = SaveWaits { m_outerDepth, m_outerLoopLevel, m_outerSpentMs };
    else
        --waits.depth;
}

bool SaveWait::active()
{
    return inSave();
}

NoWaits::NoWaits()
{
    noWaits.fetch_add(1);
}

NoWaits::~NoWaits()
{
    noWaits.fetch_sub(1);
}

bool NoWaits::active()
{
    return noWaits.load(std::memory_order_relaxed) != 0;
}

QString mainPath()
{
    const QString source = ConnectionText::dataSource(app().ConnectionString);
    return source.isEmpty() ? AppPaths::localMainDatabase() : source;
}

QString smsPath()
{
    return QDir(QFileInfo(mainPath()).path()).filePath(QStringLiteral("SMS.mdb"));
}
QString mobilPath()
{
    return AppPaths::mobilDatabase();
}

QSqlDatabase open(const QString &path, Wait wait)
{
    const QString name = connectionName(path, wait);
    const int busyMs = wait == Wait::Brief ? kBriefBusyMs : kBusyMs;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            followStoppedWrites(name, db);
            return db;
        }
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    QSqlDatabase db = registered(name);
    db.setDatabaseName(info.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    if (!db.open())
        throw DbError(db.lastError());
    // The open's own statements wait as the connection's do (a brief one a moment).
    const Steps steps(db);
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma busy_timeout=%1").arg(busyMs));
    if (wait == Wait::Brief) {
        if (sqlite3 *h = handleOf(db))
            sqlite3_busy_handler(h, briefBusy, h);
    } else if (onWindowThread()) {
        if (sqlite3 *h = handleOf(db))
            sqlite3_busy_handler(h, windowBusy, h);
    }
    // Before the first statement, which may wait for another connection's lock.
    if (openHook()) {
        if (sqlite3 *h = handleOf(db))
            openHook()(h);
    }
    // A file that is not a database fails here, before anything is written to it.
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QSqlError why = q.lastError();
        q = QSqlQuery();
        // Whoever the hook gave it to lets go of it before it is freed.
        if (givenUpHook()) {
            if (sqlite3 *h = handleOf(db))
                givenUpHook()(h);
        }
        db.close();
        throw DbError(why);
    }
    Journal mode = journalSetting();
    if (mode == Journal::Wal && onShare(info.absoluteFilePath()))
        mode = Journal::Rollback;
    if (mode == Journal::Wal)
        q.exec(QStringLiteral("pragma journal_mode=WAL"));
    else if (mode == Journal::Rollback)
        q.exec(QStringLiteral("pragma journal_mode=DELETE"));
    q.exec(QStringLiteral("pragma synchronous=FULL"));
    q.exec(QString::fromLatin1(kPageCachePragma));
    SqlFunctions::add(db);
    seenGeneration().remove(name);
    followStoppedWrites(name, db);
    return db;
}

QString privateConnectionName(const QString &kind)
{
    return QStringLiteral("%1-%2").arg(kind).arg(ThreadConnections::nextToken());
}

QString threadConnectionName(const QString &owner)
{
    return QStringLiteral("%1:%2").arg(owner).arg(mine().token);
}

QSqlDatabase connection(const QString &path, Wait wait)
{
    const QString name = connectionName(path, wait);
    try {
        QSqlDatabase db = open(path, wait);
        openFailures().remove(name);
        return db;
    } catch (const DbError &e) {
        openFailures().insert(name, e);
        QSqlDatabase closed = registered(name);
        if (closed.databaseName().isEmpty())
            closed.setDatabaseName(QFileInfo(path).absoluteFilePath());
        return closed;
    }
}

void setOpenHook(std::function<void(sqlite3 *)> hook, std::function<void(sqlite3 *)> givenUp)
{
    openHook() = std::move(hook);
    givenUpHook() = std::move(givenUp);
}

QString openFailure(const QSqlDatabase &db)
{
    if (db.isOpen())
        return {};
    const auto failed = openFailures().constFind(db.connectionName());
    return failed == openFailures().constEnd() ? QString() : failed->message();
}

QSqlDatabase main()
{
    return connection(mainPath());
}
QSqlDatabase sms()
{
    return connection(smsPath());
}
QSqlDatabase mobil()
{
    return connection(mobilPath());
}

namespace
{
    std::atomic<quint64> windowClosed { 0 };
}

quint64 windowClosings()
{
    return windowClosed.load(std::memory_order_acquire);
}

void closeAll()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        windowClosed.fetch_add(1, std::memory_order_acq_rel);
    mine().forgetAll();
}

void stopWrites(const QString &path, const QString &message)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&stoppedMutex);
    if (stoppedFiles.contains(key))
        return;
    stoppedFiles.insert(key, message);
    stoppedGeneration.fetch_add(1, std::memory_order_release);
}

QString writesStopped(const QString &path)
{
    if (stoppedGeneration.load(std::memory_order_acquire) == 0 || path.isEmpty())
        return {};
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&stoppedMutex);
    return stoppedFiles.value(key);
}

void checkpointAndCloseAll()
{
    // The end waits for no other program: what it cannot do now is left for the next run.
    const NoWaits ending;
    for (const QString &name : std::as_const(openedNames())) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A damaged file keeps its log as it is: nothing more goes into it.
        if (db.isValid() && db.isOpen() && writesStopped(db.databaseName()).isEmpty()) {
            if (sqlite3 *h = handleOf(db))
                sqlite3_busy_timeout(h, 0);
            QSqlQuery q(db);
            // Harmless on a file with a rollback journal; a busy log is left for the next run.
            q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
        }
    }
    closeAll();
}

void setJournal(Journal j)
{
    journalSetting() = j;
}

Journal journal()
{
    return journalSetting();
}

Journal journalForWorkMode(const QString &workModel)
{
    const QString m = workModel.trimmed();
    return m == QLatin1String("1") || m == QLatin1String("2") ? Journal::Rollback : Journal::Wal;
}

namespace
{
    [[noreturn]] void throwRunFailure(const QSqlDatabase &db, const QSqlError &error)
    {
        // The refusal of a read-only connection to a damaged file says why it is read-only.
        if (DbErrorText::classify(error) == DbErrorText::Kind::ReadOnly) {
            if (const QString stopped = writesStopped(db.databaseName()); !stopped.isEmpty())
                throw DbError(stopped, DbErrorText::Kind::Damaged);
        }
        throw DbError(error);
    }
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    if (!db.isOpen()) {
        const auto failed = openFailures().constFind(db.connectionName());
        if (failed != openFailures().constEnd())
            throw *failed;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const Steps steps(db);
    {
        const Preparing preparing(sql);
        if (!q.prepare(sql))
            throw DbError(q.lastError());
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throwRunFailure(db, q.lastError());
    return q;
}

Statement::Statement(const QSqlDatabase &db, const QString &sql)
    : m_db(db)
    , m_query(db)
{
    m_query.setForwardOnly(true);
    const Steps steps(m_db);
    const Preparing preparing(sql);
    if (!m_query.prepare(sql))
        throw DbError(m_query.lastError());
}

QSqlQuery &Statement::exec(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    const Steps steps(m_db);
    if (!m_query.exec())
        throwRunFailure(m_db, m_query.lastError());
    return m_query;
}

std::optional<QVariant> Statement::first(const QVariantList &values)
{
    exec(values);
    std::optional<QVariant> out;
    if (m_query.next())
        out = m_query.value(0);
    checkRead(m_query);
    m_query.finish();
    return out;
}

bool RawRow::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QVariant RawRow::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_statement, column);
        return QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_statement, column));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        // An empty text reads as an empty string, not a null one.
        return text && size > 0 ? QString::fromUtf8(text, size) : QStringLiteral("");
    }
    }
}

void readRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
    const std::function<bool(const RawRow &)> &row)
{
    if (!db.isOpen()) {
        const auto failed = openFailures().constFind(db.connectionName());
        if (failed != openFailures().constEnd())
            throw *failed;
    }
    sqlite3 *h = handleOf(db);
    if (!h)
        throw DbError(db.isOpen() ? QStringLiteral("不是 SQLite 连接") : QStringLiteral("数据库未打开"));
    // In the driver's own words, so that the failure reads and classifies as run()'s.
    auto failure = [h](const char *what) {
        return DbError(QSqlError(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(h)),
            QSqlError::StatementError, QString::number(sqlite3_extended_errcode(h))));
    };
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const Steps steps(db);
    {
        const Preparing preparing(sql);
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            throw failure("Unable to execute statement");
        }
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int bound = SQLITE_OK;
        if (v.isNull()) {
            bound = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Long:
            case QMetaType::Short:
                bound = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                bound = sqlite3_bind_double(statement, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                bound = sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                bound = sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (bound != SQLITE_OK)
            throw failure("Unable to bind parameters");
    }
    const RawRow current(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            return;
        if (step != SQLITE_ROW)
            throw failure("Unable to fetch row");
        if (!row(current))
            return;
    }
}

void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db, sql, values);
    q.finish();
}

void checkRead(const QSqlQuery &query)
{
    if (query.lastError().isValid())
        throw DbError(query.lastError());
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values, const QVariant &fallback)
{
    QSqlQuery q = run(db, sql, values);
    return q.next() ? q.value(0) : fallback;
}

QString likeEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString &text)
{
    return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%');
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    // Refused before anything is written, rather than half-way through.
    if (const QString stopped = writesStopped(m_db.databaseName()); !stopped.isEmpty())
        throw DbError(stopped, DbErrorText::Kind::Damaged);
    exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    exec(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}

}
