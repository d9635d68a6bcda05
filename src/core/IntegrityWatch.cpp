#include "IntegrityWatch.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using SteadyClock = std::chrono::steady_clock;

namespace
{

// A watchdog that interrupts the statement running on the check's connection once its
// piece has used up its time, or once the check is stopped (its JobControl). SQLite's
// integrity check is one step of its engine: only sqlite3_interrupt, from another
// thread, ends it early, and an interrupt that comes before the step begins is lost, so
// it is repeated until the piece ends.
class PieceClock
{
public:
    explicit PieceClock(JobControl &job)
        : m_job(job)
        , m_watchdog([this] { watch(); })
    {
    }
    ~PieceClock()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        m_watchdog.join();
    }

    // The job was stopped (its listener, on the stopping thread).
    void heardStop()
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_handle)
            sqlite3_interrupt(m_handle);
        m_cv.notify_all();
    }
    bool stopped() const { return m_job.stopped(); }

    // From here until end() `handle` runs one piece; with a budget (ms > 0) it is
    // interrupted once the budget is spent.
    void begin(sqlite3 *handle, int budgetMs)
    {
        std::lock_guard lock(m_mutex);
        m_handle = handle;
        m_expired = false;
        m_deadline
            = budgetMs > 0 ? SteadyClock::now() + std::chrono::milliseconds(budgetMs) : SteadyClock::time_point::max();
        m_cv.notify_all();
    }
    // True when the piece was interrupted for running over its budget.
    bool end()
    {
        std::lock_guard lock(m_mutex);
        m_handle = nullptr;
        m_deadline = SteadyClock::time_point::max();
        return m_expired;
    }
    // Waits `ms` unless a stop comes first; false when stopping.
    bool pause(int ms) { return m_job.pause(ms); }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_handle && (m_stop || SteadyClock::now() >= m_deadline)) {
                if (!m_stop)
                    m_expired = true;
                // Again after a moment: a statement that had not begun yet when it came
                // would not see it.
                sqlite3_interrupt(m_handle);
                m_cv.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
            if (!m_handle || m_deadline == SteadyClock::time_point::max())
                m_cv.wait(lock);
            else
                m_cv.wait_until(lock, m_deadline);
        }
    }

    JobControl &m_job;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_quit = false;
    bool m_expired = false;
    sqlite3 *m_handle = nullptr;
    SteadyClock::time_point m_deadline = SteadyClock::time_point::max();
    std::thread m_watchdog; // last: it starts once the rest is there
};

using Finding = IntegrityWatch::Finding;
using Verdict = IntegrityWatch::Verdict;

Finding verdict(const QString &path, Verdict v, const QString &detail = {})
{
    Finding f;
    f.path = path;
    f.verdict = v;
    f.detail = detail;
    return f;
}

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

std::atomic_int pieceBudgetMs { IntegrityWatch::kPieceMs };

// The lowest share of the processor for this thread; Linux keeps a nice value per thread.
void lowerProcessorPriority()
{
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
}

// The disk for this thread: its idle class (reads only when nobody else reads), or the
// lowest level of the normal class for a piece that holds a lock other PCs wait for.
void lowerDiskPriority(bool idle)
{
#ifdef SYS_ioprio_set
    constexpr int whoThread = 1; // IOPRIO_WHO_PROCESS; 0 names the calling thread
    constexpr int bestEffortClass = 2, idleClass = 3;
    syscall(SYS_ioprio_set, whoThread, 0, idle ? idleClass << 13 : (bestEffortClass << 13) | 7);
#else
    (void)idle;
#endif
}

// The file's journal as SQLite reads it from the file. Asked on the check's own connection,
// never by opening the file ourselves: closing a descriptor of our own would drop every
// lock the program's connections hold on it.
bool inWalMode(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    return wal;
}

// One statement run to its end as one piece; its rows, and SQLite's last result code.
struct PieceRun {
    int code = SQLITE_OK;
    QStringList rows;
    bool expired = false;
};

PieceRun runPiece(sqlite3 *db, PieceClock &control, const QByteArray &sql, int budgetMs)
{
    PieceRun run;
    sqlite3_stmt *stmt = nullptr;
    run.code = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (run.code != SQLITE_OK)
        return run;
    control.begin(db, budgetMs);
    if (control.stopped()) {
        run.code = SQLITE_INTERRUPT;
    } else {
        while ((run.code = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (run.rows.size() < 5)
                run.rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        }
    }
    sqlite3_finalize(stmt);
    run.expired = control.end();
    return run;
}

QByteArray quoted(const QString &name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
}

// What a piece's result code says about the file; nothing when the check goes on.
std::optional<Finding> judge(const QString &path, sqlite3 *db, int code, const QString &where = {})
{
    if (code == SQLITE_DONE || code == SQLITE_OK)
        return std::nullopt;
    if (code == SQLITE_INTERRUPT)
        return verdict(path, Verdict::Stopped);
    const QString text = where.isEmpty() ? errorText(db) : where + QStringLiteral("：") + errorText(db);
    return verdict(path, isDamage(code) ? Verdict::Damaged : Verdict::NotChecked, text);
}

Finding checkWhole(const QString &path, sqlite3 *db, PieceClock &control)
{
    const PieceRun run = runPiece(db, control, "pragma quick_check", 0);
    if (std::optional<Finding> f = judge(path, db, run.code))
        return *f;
    if (run.rows != QStringList { QStringLiteral("ok") })
        return verdict(path, Verdict::Damaged, run.rows.join(QStringLiteral("；")));
    return verdict(path, Verdict::Sound);
}

// A table read in key order, a piece at a time: every row and its overflow pages are
// read, so a damaged page of the table's rows fails the read.
std::optional<Finding> readRowsInPieces(const QString &path, sqlite3 *db, PieceClock &control, const QString &table)
{
    const QByteArray sql = "select rowid, * from " + quoted(table) + " where rowid > ?1 order by rowid";
    sqlite3_stmt *stmt = nullptr;
    if (const int code = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr); code != SQLITE_OK) {
        // A table without a rowid has no key range to read by; the file goes on.
        if (code == SQLITE_ERROR)
            return std::nullopt;
        return judge(path, db, code, table);
    }
    sqlite3_int64 last = std::numeric_limits<sqlite3_int64>::min();
    int busyRetries = 0;
    std::optional<Finding> outcome;
    for (;;) {
        sqlite3_bind_int64(stmt, 1, last);
        control.begin(db, 0);
        const auto started = SteadyClock::now();
        int code = control.stopped() ? SQLITE_INTERRUPT : SQLITE_OK;
        qint64 rows = 0;
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
                last = sqlite3_column_int64(stmt, 0);
                for (int c = 1, n = sqlite3_column_count(stmt); c < n; ++c)
                    (void)sqlite3_column_bytes(stmt, c);
                if (++rows % 64 == 0
                    && SteadyClock::now() - started >= std::chrono::milliseconds(IntegrityWatch::pieceMs()))
                    break;
            }
        }
        // The reset ends the read, and with it the shared lock.
        sqlite3_reset(stmt);
        control.end();
        if (code == SQLITE_DONE)
            break;
        if (code == SQLITE_ROW) {
            busyRetries = 0;
        } else if (code == SQLITE_BUSY && ++busyRetries < 50) {
            // Another PC is committing; the piece is tried again.
        } else {
            // Where the read failed: the last row read whole.
            outcome = judge(path, db, code,
                last == std::numeric_limits<sqlite3_int64>::min()
                    ? table
                    : QStringLiteral("%1 rowid %2 之后").arg(table).arg(last));
            break;
        }
        if (!control.pause(IntegrityWatch::pieceMs())) {
            outcome = verdict(path, Verdict::Stopped);
            break;
        }
    }
    sqlite3_finalize(stmt);
    return outcome;
}

Finding checkInPieces(const QString &path, sqlite3 *db, PieceClock &control)
{
    QStringList names;
    {
        sqlite3_stmt *stmt = nullptr;
        int code = sqlite3_prepare_v2(db,
            "select name from sqlite_master where type = 'table' and coalesce(sql, '') not like 'create virtual%' "
            "order by name",
            -1, &stmt, nullptr);
        // Without a budget: the list of tables is short to read, and a budget as short as a
        // piece's, run out while the machine is busy elsewhere, would end the check as if
        // it had been stopped. A stop still ends it.
        control.begin(db, 0);
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW)
                names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        }
        sqlite3_finalize(stmt);
        control.end();
        if (std::optional<Finding> f = judge(path, db, code))
            return *f;
    }
    for (const QString &table : std::as_const(names)) {
        int busyRetries = 0;
        for (;;) {
            const PieceRun run
                = runPiece(db, control, "pragma quick_check(" + quoted(table) + ")", IntegrityWatch::pieceMs());
            if (run.code == SQLITE_INTERRUPT && run.expired && !control.stopped()) {
                if (std::optional<Finding> f = readRowsInPieces(path, db, control, table))
                    return *f;
                break;
            }
            if (run.code == SQLITE_BUSY && ++busyRetries < 50) {
                if (!control.pause(IntegrityWatch::pieceMs()))
                    return verdict(path, Verdict::Stopped);
                continue;
            }
            if (std::optional<Finding> f = judge(path, db, run.code, table))
                return *f;
            if (run.rows != QStringList { QStringLiteral("ok") })
                return verdict(
                    path, Verdict::Damaged, table + QStringLiteral("：") + run.rows.join(QStringLiteral("；")));
            break;
        }
        if (!control.pause(IntegrityWatch::pieceMs()))
            return verdict(path, Verdict::Stopped);
    }
    return verdict(path, Verdict::Sound);
}

Finding checkFile(const QString &path, PieceClock &control)
{
    sqlite3 *db = nullptr;
    // Opened as the program opens it (a WAL file needs its shared memory written), but
    // nothing can be written through it, not even a checkpoint when it closes.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) {
        Finding f = verdict(path, Verdict::NotChecked, db ? errorText(db) : QString());
        sqlite3_close(db);
        return f;
    }
    sqlite3_exec(db, "pragma query_only=1", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 1000);
    sqlite3_progress_handler(
        db, 1000, [](void *c) { return static_cast<PieceClock *>(c)->stopped() ? 1 : 0; }, &control);
    const bool wal = inWalMode(db);
    lowerDiskPriority(wal);
    Finding f = wal ? checkWhole(path, db, control) : checkInPieces(path, db, control);
    f.inPieces = !wal;
    sqlite3_close(db);
    return f;
}

}

// What the check found, file by file, for a stop that does not wait for the window thread
// to hear of it.
class IntegrityWatch::Recorded
{
public:
    void add(const Finding &f)
    {
        std::lock_guard lock(m_mutex);
        m_found.append(f);
    }
    QList<Finding> all()
    {
        std::lock_guard lock(m_mutex);
        return m_found;
    }

private:
    std::mutex m_mutex;
    QList<Finding> m_found;
};

IntegrityWatch &IntegrityWatch::instance()
{
    // Lives to the program's end; its thread is stopped before that.
    static IntegrityWatch *watch = new IntegrityWatch;
    return *watch;
}

IntegrityWatch::~IntegrityWatch()
{
    stop();
}

void IntegrityWatch::start(const QStringList &paths)
{
    stop();
    m_findings.clear();
    QStringList files;
    for (const QString &p : paths) {
        const QFileInfo info(p);
        if (info.isFile() && !files.contains(info.absoluteFilePath()))
            files.append(info.absoluteFilePath());
    }
    if (files.isEmpty())
        return;
    // The program's own connection first sets each file's journal for this run: that
    // change needs the file to itself, which it no longer has once the check reads it.
    for (const QString &path : std::as_const(files)) {
        try {
            Db::open(path);
        } catch (const DbError &) {
            // The check says what it makes of such a file.
        }
    }
    auto recorded = std::make_shared<Recorded>();
    m_recorded = recorded;
    const bool started = m_worker.start(
        [this, recorded, files](JobControl &job) {
            lowerProcessorPriority();
            const auto clock = std::make_shared<PieceClock>(job);
            job.onStop([heard = std::weak_ptr<PieceClock>(clock)] {
                if (const auto c = heard.lock())
                    c->heardStop();
            });
            for (const QString &path : files) {
                if (job.stopped())
                    break;
                QMetaObject::invokeMethod(
                    this,
                    [this, recorded, path] {
                        if (recorded == m_recorded)
                            emit fileStarted(path);
                    },
                    Qt::QueuedConnection);
                const Finding f = checkFile(path, *clock);
                // Closed to writing at once, before the window thread hears of it.
                if (f.verdict == Verdict::Damaged)
                    Db::stopWrites(path, refusedWriteMessage(path));
                recorded->add(f);
                QMetaObject::invokeMethod(
                    this,
                    [this, recorded, f] {
                        if (recorded == m_recorded)
                            found(f);
                    },
                    Qt::QueuedConnection);
                if (f.verdict == Verdict::Stopped)
                    break;
            }
        },
        this, [this] { emit finished(); });
    Q_ASSERT(started); // the run before was stopped
    Q_UNUSED(started);
}

void IntegrityWatch::setPieceMs(int ms)
{
    pieceBudgetMs = ms > 0 ? ms : kPieceMs;
}

int IntegrityWatch::pieceMs()
{
    return pieceBudgetMs;
}

void IntegrityWatch::stop()
{
    if (!m_worker.running())
        return;
    m_worker.join();
    // The findings the window thread has not heard of yet are not told any more.
    m_findings = m_recorded->all();
    m_recorded.reset();
}

void IntegrityWatch::found(const Finding &finding)
{
    m_findings.append(finding);
    emit fileChecked(finding);
    if (finding.verdict == Verdict::Damaged)
        emit damageFound(finding.path, damageMessage(finding.path, finding.detail));
}

QString IntegrityWatch::damageMessage(const QString &path, const QString &detail)
{
    return QStringLiteral("后台检查发现数据库文件已损坏：\n%1\n\n"
                          "从现在起程序不再写入这个文件：新的订单、来电记录和其他修改都不能保存。"
                          "请记下手头的订单和来电，尽快关闭程序，用备份的整个 tavio 文件夹替换它"
                          "（备份是在程序关闭时复制的整个文件夹），或请技术人员修复后再启动。\n（详情：%2）")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), detail);
}

QString IntegrityWatch::refusedWriteMessage(const QString &path)
{
    return QStringLiteral("数据库文件已损坏，程序不再写入它，这次的修改没有保存：\n%1\n"
                          "请关闭程序，用备份的整个 tavio 文件夹替换它，或请技术人员修复。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
