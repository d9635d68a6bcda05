/*
 * Runs each benchmark case as a program run followed by its floor run, turns the times into a
 * median, minimum and maximum, and prints one row with a verdict. runCases drives the loop: once()
 * does a single run with its untimed preparation, runsFor() sets how many follow, and summary()
 * and printRow() finish the case. File syncing, copying and lock probing go through inChild(),
 * which forks so that this process never opens those files itself. Bare is the floor's SQLite
 * connection, opened on first use and again after close(). Two file-wide variables outlive the
 * cases: the switch for printing plans and the count of failures that decides the exit code.
 */
#include "Harness.h"

#include "core/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
bool plansShown = false;

// One run's figures. peakMb stays 0 when memory was not measured, as in floor runs, so it never
// raises the case's peak.
struct Sample {
    double ms = 0;
    double peakMb = 0;
};

// `program`: the program's run (else its floor's). Only the program gets what it does
// before the path beside the login window: the floor reads as cold as the run before it
// left the files.
Sample once(
    const BenchCase &c, const std::function<void()> &work, const RunPlan &plan, bool measureMemory, bool program)
{
    // The set-up comes before makeCold, because whatever it reads or writes would otherwise be
    // back in the caches when the timed work starts. It runs for the floor too: the delete case
    // needs a new copy of its customer for each side.
    if (c.before)
        c.before();
    if (plan.cache == Cache::Cold && plan.makeCold) {
        plan.makeCold();
        if (program && c.afterCold)
            c.afterCold();
    }
    // Built before the timer starts, so trimming the heap and resetting the kernel's mark are not
    // timed. The elapsed time is likewise taken before growthMb() reads /proc.
    std::optional<PeakMemory> memory;
    if (measureMemory)
        memory.emplace();
    QElapsedTimer t;
    t.start();
    work();
    const double ms = t.nsecsElapsed() / 1e6;
    return { ms, memory ? memory->growthMb() : 0 };
}

Timing summary(QVector<double> ms)
{
    if (ms.isEmpty())
        return {};
    std::sort(ms.begin(), ms.end());
    // With an even count, mid is the upper of the two middle values: 2, 4, 6, 10 gives mid = 2 and
    // a median of (4 + 6) / 2 = 5. With an odd count it is the middle value itself.
    const qsizetype mid = ms.size() / 2;
    const double median = ms.size() % 2 ? ms.at(mid) : (ms.at(mid - 1) + ms.at(mid)) / 2;
    return { median, ms.first(), ms.last() };
}

// How many timed runs a path gets: all it is given, unless one run (with its floor) is so
// slow that they would take more than the budget; then fewer: three at least, or one
// when a single run takes a third of the budget.
int runsFor(const RunPlan &plan, double firstMs)
{
    // A time of zero gives nothing to divide the budget by, so the full count stands.
    if (firstMs <= 0)
        return plan.runs;
    const int fit = int(plan.budgetMs / firstMs);
    // With a budget of 30000 ms and 15 runs at most, a first run of 400 ms fits 75 times and is
    // capped at 15, 8000 ms gives 3, 12000 ms gives 2, and 45000 ms gives 0, raised to 1. The qMin
    // keeps the lower bound from passing the upper one when fewer than three runs are asked for.
    const int least = firstMs * 3 > plan.budgetMs ? 1 : qMin(3, plan.runs);
    return qBound(least, fit, plan.runs);
}

constexpr double kOnceMs = 60000;

QString joined(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a + QStringLiteral(", ") + b;
}
}

void printHeader(Cache cache)
{
    std::printf("%s\n",
        cache == Cache::Warm
            ? "warm: the shop's file in the OS cache and in the connections' page caches (untimed warm-up runs first)"
            : "cold: before each run the program's connections (Db::closeAll) and the floor's closed, the shop's "
              "files written out (fsync) and dropped from the OS cache (posix_fadvise DONTNEED)");
    std::printf("%-50s %9s %9s %9s %9s %6s %3s %8s  %s\n", "path", "median", "min", "max", "floor", "ratio", "n",
        "peak MB", "target");
}

void printRow(
    const QString &name, const Timing &system, const Timing *floor, int runs, double peakMb, const QString &target)
{
    const QByteArray n = name.toUtf8();
    // Pads by characters shown, not bytes: Chinese names stay in their column.
    const int shown = int(name.size())
        + int(std::count_if(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x2E80; }));
    const QByteArray pad(qMax(0, 50 - shown), ' ');
    if (floor && floor->median > 0)
        std::printf("%s%s %9.2f %9.2f %9.2f %9.2f %6.2f %3d %8.1f  %s\n", n.constData(), pad.constData(), system.median,
            system.min, system.max, floor->median, system.median / floor->median, runs, peakMb, qPrintable(target));
    else
        std::printf("%s%s %9.2f %9.2f %9.2f %9s %6s %3d %8.1f  %s\n", n.constData(), pad.constData(), system.median,
            system.min, system.max, "-", "-", runs, peakMb, qPrintable(target));
    // Flushed row by row, so that progress shows during a long benchmark even when the output goes
    // to a pipe or a file.
    std::fflush(stdout);
}

// Runs the cases in the order given and counts those over target. An empty limit adds nothing to
// the target text or the verdict, so a case without limits prints its figures and is never counted
// as over.
Verdict runCases(const QVector<BenchCase> &cases, const RunPlan &plan)
{
    Verdict v;
    const bool warm = plan.cache == Cache::Warm;
    for (const BenchCase &c : cases) {
        QVector<double> sys, base;
        double peak = 0;
        // One measured pair: the program, then its floor if it has one. It returns the time of
        // both together, since that is what each further run will cost against the budget.
        auto timed = [&] {
            const Sample s = once(c, c.system, plan, true, true);
            sys.append(s.ms);
            peak = qMax(peak, s.peakMb);
            double total = s.ms;
            if (c.baseline) {
                base.append(once(c, c.baseline, plan, false, false).ms);
                total += base.last();
            }
            return total;
        };
        int runs = plan.runs;
        if (warm && plan.warmups > 0) {
            // The first warm-up tells how slow the path is. A path of minutes runs no
            // more: its cold start is a small part of it, and that run is its figure.
            const double first = timed();
            if (first > kOnceMs) {
                runs = 1;
            } else {
                // The first run served only as a warm-up, so its figures are dropped. The peak has
                // to be reset as well: it is a maximum, and later runs could not bring it down.
                sys.clear();
                base.clear();
                peak = 0;
                runs = runsFor(plan, first);
                // Counts from 1 because the timed first run was already one warm-up: with warmups
                // at 2, one more follows, and only when the first pair took a second or less.
                for (int i = 1; i < plan.warmups && first <= 1000; ++i) {
                    // (one slow run has read all it reads)
                    (void)once(c, c.system, plan, false, true);
                    if (c.baseline)
                        (void)once(c, c.baseline, plan, false, false);
                }
                for (int i = 0; i < runs; ++i)
                    timed();
            }
        } else if (warm) {
            for (int i = 0; i < runs; ++i)
                timed();
        } else {
            // Cold, the first run counts as a result, because makeCold precedes every run alike.
            // It also sets the number of runs, hence the loop from 1.
            runs = runsFor(plan, timed());
            for (int i = 1; i < runs; ++i)
                timed();
        }
        if (c.after)
            c.after();
        const Timing s = summary(sys);
        const Timing b = summary(base);
        // Stays 0 without a floor, which no ratio limit can count as exceeded.
        const double ratio = b.median > 0 ? s.median / b.median : 0;
        QString target;
        bool over = false;
        if (warm) {
            if (c.limitMs > 0) {
                target = QStringLiteral("< %1 ms").arg(c.limitMs);
                over = over || s.median >= c.limitMs;
            }
            if (c.limitRatio > 0) {
                target = joined(target, QStringLiteral("<= %1x floor").arg(c.limitRatio));
                over = over || ratio > c.limitRatio;
            }
            if (c.reportScreen) {
                target = joined(target, QStringLiteral("< 1 s or <= 2x a floor over 0.5 s, < 200 MB"));
                // A slow floor excuses the time but not the memory: 1500 ms beside a floor of 800
                // ms is a ratio of 1.875 and passes, beside 400 ms it is over, and a peak of 200
                // MB or more is over in either case.
                const bool slowFloor = b.median > kSlowFloorMs && ratio <= 2;
                over = over || (s.median >= kReportScreenMs && !slowFloor) || peak >= kReportPeakMb;
            }
        } else if (c.coldLimitMs > 0) {
            target = QStringLiteral("< %1 ms").arg(c.coldLimitMs);
            over = s.median >= c.coldLimitMs;
        }
        if (!target.isEmpty())
            target += over ? QStringLiteral("  OVER") : QStringLiteral("  ok");
        if (!warm && !c.coldNote.isEmpty())
            target = joined(target, c.coldNote);
        ++v.cases;
        v.over += over ? 1 : 0;
        // The count printed is the number of samples kept, which is 1 for a path whose warm-up
        // became its figure.
        printRow(c.name, s, c.baseline ? &b : nullptr, int(sys.size()), peak, target);
    }
    return v;
}

// Takes the first line that starts with `key`, colon included: for "VmHWM:" the line "VmHWM:  2048
// kB" gives 2048. Without such a line the result is -1, which tells it apart from a real 0.
long statusKilobytes(const QString &statusText, const char *key)
{
    for (const QString &line : statusText.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(key)))
            return line.mid(int(qstrlen(key))).trimmed().split(QLatin1Char(' ')).value(0).toLong();
    return -1;
}

namespace
{
// Reads one figure of this process's own status. atol skips the blanks after the key and stops at
// the unit. A missing file or key gives 0.
long ownStatusKb(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            kb = std::atol(line + n);
            break;
        }
    std::fclose(f);
    return kb;
}
}

PeakMemory::PeakMemory()
{
    malloc_trim(0);
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    m_startKb = ownStatusKb("VmRSS:");
}

double PeakMemory::growthMb() const
{
    // From a start of 51200 kB to a mark of 71680 kB is 20480 kB, or 20 MB. Clamped at 0 in case
    // the mark reads below the start.
    return qMax(0L, ownStatusKb("VmHWM:") - m_startKb) / 1024.0;
}

namespace
{
// Runs `work` in a child process: its exit code, or -1 when it did not end normally.
// The child of a process with threads may make system calls and no more: names are
// encoded before, and nothing in `work` allocates.
int inChild(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of stdio, so output the parent still has
    // buffered is not written a second time by the child.
    if (child == 0)
        ::_exit(work());
    if (child < 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR means wait again;
    // giving up there would leave the child unreaped.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<QByteArray> encoded(const QStringList &files)
{
    std::vector<QByteArray> names;
    for (const QString &path : files)
        names.push_back(QFile::encodeName(path));
    return names;
}

void syncEach(const QStringList &files, bool drop)
{
    const std::vector<QByteArray> names = encoded(files);
    (void)inChild([&names, drop] {
        for (const QByteArray &name : names) {
            const int fd = ::open(name.constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fsync(fd);
            // The order matters: DONTNEED leaves pages not yet written in the cache, so the fsync
            // has to come first. Offset 0 with length 0 covers the whole file.
            if (drop)
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        return 0;
    });
}

int failures = 0;
}

void dropFromOsCache(const QStringList &files)
{
    syncEach(files, true);
}

void syncToDisk(const QStringList &files)
{
    syncEach(files, false);
}

bool copyInChild(const QString &from, const QString &to)
{
    // Written beside the target and renamed over it: a connection still open on a file of
    // that name keeps the file it has, and never sees a half copy.
    const QByteArray source = QFile::encodeName(from), part = QFile::encodeName(to + QStringLiteral(".copying")),
                     target = QFile::encodeName(to);
    return inChild([&] {
        // Static, so that a buffer of 1 MB neither strains the stack nor needs an allocation in
        // the child.
        static char buffer[1 << 20];
        const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return 1;
        ::unlink(part.constData());
        // O_EXCL insists on a new file, which is why a part left by an earlier failed copy is
        // unlinked just before.
        const int out = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            return 1;
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return 1;
            }
            // write() may take fewer bytes than offered, so the rest is offered again from where
            // it stopped. An interrupted call adds 0 and is repeated.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer + done, size_t(n - done));
                if (w < 0 && errno != EINTR)
                    return 1;
                done += w > 0 ? w : 0;
            }
        }
        // The close is checked before the rename, so that an error reported only on closing cannot
        // put a bad copy in the target's place.
        if (::close(out) != 0 || ::rename(part.constData(), target.constData()) != 0)
            return 1;
        ::close(in);
        return 0;
    }) == 0;
}

bool holdsSharedLock(const QString &path)
{
    // SQLite's shared lock: a read lock on these bytes of the file (os_unix.c).
    constexpr off_t kSharedFirst = 0x40000000 + 2;
    constexpr off_t kSharedSize = 510;
    const QByteArray name = QFile::encodeName(path);
    const pid_t self = ::getpid();
    return inChild([&] {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 2;
        struct flock lock {
        };
        // Asks about a write lock because that conflicts with a shared one; asking about a read
        // lock would find nothing in the way. F_GETLK takes no lock: it sets l_type to F_UNLCK
        // when the range is free, or else describes a lock in the way, whose l_pid is compared
        // with the parent's.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kSharedFirst;
        lock.l_len = kSharedSize;
        const int rc = ::fcntl(fd, F_GETLK, &lock);
        ::close(fd);
        return rc == 0 && lock.l_type != F_UNLCK && lock.l_pid == self ? 0 : 1;
    }) == 0;
}

void failRun(const QString &why)
{
    ++failures;
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::fflush(stderr);
}

int runFailures()
{
    return failures;
}

Bare::Bare(const QString &path)
    : m_path(path)
{
}

Bare::~Bare()
{
    close();
}

void Bare::showPlans(bool on)
{
    plansShown = on;
}

// Opens the file if it is not open, without SQLITE_OPEN_CREATE, so a missing database is not made.
// The settings are applied here because close() discards them with the connection.
sqlite3 *Bare::handle()
{
    if (!m_db) {
        sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, Db::kBusyMs);
        sqlite3_exec(m_db, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, Db::kPageCachePragma, nullptr, nullptr, nullptr); // the program's own settings
    }
    return m_db;
}

// sqlite3_close_v2 puts off the real close while a statement is unfinalized, so whoever prepares
// on handle() must finalize before a cold run relies on the file being closed. Clearing m_db makes
// handle() open it anew.
void Bare::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Bare::exec(const char *sql)
{
    sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
}

namespace
{
// SQLite numbers parameters from 1, the list from 0. Types other than those tested go in as text,
// so a bool arrives as "true". SQLITE_TRANSIENT has SQLite copy the text, because `u` is gone
// before the statement is stepped.
void bind(sqlite3_stmt *s, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(s, i + 1);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(s, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
        } else {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
}
}

// The caller owns the returned statement and must finalize it. On an SQL error the message is
// printed and null returned, which rows() turns into -1 and values() into an empty list.
sqlite3_stmt *Bare::prepare(const QString &sql, const QVariantList &binds)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (plansShown) {
        // Shared by all connections and keyed by the SQL text alone, so the same statement with
        // other values, or after a reopening, is not printed again.
        static QSet<QString> seen;
        if (!seen.contains(sql)) {
            seen.insert(sql);
            const QByteArray explain = "explain query plan " + text;
            sqlite3_stmt *e = nullptr;
            if (sqlite3_prepare_v2(handle(), explain.constData(), int(explain.size()), &e, nullptr) == SQLITE_OK) {
                bind(e, binds);
                QStringList steps;
                while (sqlite3_step(e) == SQLITE_ROW)
                    steps.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(e, 3))));
                std::printf("      floor: %s\n      plan:  %s\n", text.constData(),
                    qPrintable(steps.join(QStringLiteral(" / "))));
            }
            sqlite3_finalize(e);
        }
    }
    if (sqlite3_prepare_v2(handle(), text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor query failed: %s\n  %s\n", sqlite3_errmsg(m_db), text.constData());
        return nullptr;
    }
    bind(s, binds);
    return s;
}

int Bare::rows(const QString &sql, const QVariantList &binds, int limit)
{
    sqlite3_stmt *s = prepare(sql, binds);
    if (!s)
        return -1;
    int n = 0;
    // The limit is tested before stepping, so no row beyond it is computed. An insert or update
    // does its work in the first step and returns no row, giving 0.
    while (n < limit && sqlite3_step(s) == SQLITE_ROW) {
        // Every column is read, as a grid reads its cells.
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            (void)sqlite3_column_text(s, c);
        ++n;
    }
    sqlite3_finalize(s);
    return n;
}

QList<QVariantList> Bare::values(const QString &sql, const QVariantList &binds)
{
    QList<QVariantList> out;
    sqlite3_stmt *s = prepare(sql, binds);
    if (!s)
        return out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // Keeps SQLite's own type for each cell, so integers and doubles compare as numbers.
            // Blobs fall to the default and are read as text.
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(s, c)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(s, c));
                break;
            default:
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))));
            }
        }
        out.append(row);
    }
    sqlite3_finalize(s);
    return out;
}
