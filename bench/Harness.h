#pragma once
// Times each system path beside its floor: the least work that gives the same rows,
// written with the SQLite C API directly (prepared statements, no widgets). Program and
// floor runs alternate; the median, min and max are printed with the ratio of the
// medians, the path's peak memory and its target.
//
// A path runs warm (untimed warm-up runs first, the shop's file in the OS cache and in
// the connections' page caches) or cold (before each run the program's connections and
// the floor's are closed and the shop's files dropped from the OS cache).

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

struct BenchCase {
    QString name;
    std::function<void()> system;
    std::function<void()> baseline; // may be empty
    std::function<void()> before; // untimed set-up before each run (may be empty)
    double limitMs = 0; // target (warm): the median under this (0: none)
    double limitRatio = 0; // target (warm): at most this many times the floor (0: none)
    std::function<void()> after = {}; // untimed, once after the last run (may be empty)
    // A report's first screen: warm under 1 s, or at most twice its floor where that
    // floor itself takes over 0.5 s; and its peak memory under the report limit.
    bool reportScreen = false;
    double coldLimitMs = 0; // target (cold): the median under this (0: none)
    // Cold only: untimed, after the files are dropped from the OS cache, before the
    // program's run alone (what the program does before the path, e.g. beside the login
    // window; the floor's run finds the files dropped). May be empty.
    std::function<void()> afterCold = {};
    // Cold only: said after the target (what helped the program that its floor lacks).
    QString coldNote = {};
};

// The targets of a report's first screen and of its memory.
constexpr double kReportScreenMs = 1000;
constexpr double kSlowFloorMs = 500;
constexpr double kReportPeakMb = 200;

struct Timing {
    double median = 0, min = 0, max = 0;
};

struct Verdict {
    int cases = 0;
    int over = 0; // cases above their target
};

enum class Cache { Warm, Cold };

struct RunPlan {
    Cache cache = Cache::Warm;
    int runs = 15; // at most; a slow path runs fewer times (see budgetMs)
    int warmups = 2; // warm only; a path slower than a second warms up once, and one
                     // slower than a minute runs no more (that run is its figure)
    double budgetMs = 30000; // the timed runs of one path take about this long at most
    std::function<void()> makeCold; // cold only: before each timed run, untimed
};

void printHeader(Cache cache);
// One row of the table: the figures and the target text.
void printRow(
    const QString &name, const Timing &system, const Timing *floor, int runs, double peakMb, const QString &target);
Verdict runCases(const QVector<BenchCase> &cases, const RunPlan &plan);

// The growth of the process's resident memory during a piece of work: the kernel's
// high-water mark (VmHWM) reset to the present size before it (`echo 5 >
// /proc/self/clear_refs`), read after it, less the size before. Freed heap is handed
// back first, so that a path does not run in memory an earlier path left.
class PeakMemory
{
public:
    PeakMemory(); // starts the measure
    double growthMb() const; // so far
private:
    long m_startKb = 0;
};
long statusKilobytes(const QString &statusText, const char *key);

// The shop's files are touched outside SQLite only in a child process of their own:
// closing any descriptor of a file drops every POSIX lock this process holds on it, the
// locks of SQLite's own connections included, and a program started beside the
// benchmark would then take the file for unused (and delete its log under it).
//
// Drops files from the OS cache: written to disk first (fsync), then
// posix_fadvise(POSIX_FADV_DONTNEED). A missing file is passed over.
void dropFromOsCache(const QStringList &files);
// Writes files out to the disk (fsync). A missing file is passed over.
void syncToDisk(const QStringList &files);
// A copy of `from` as a new file `to` (one there is replaced); false when it failed.
bool copyInChild(const QString &from, const QString &to);
// Whether this process still holds a shared lock on the database file at `path`, as
// every connection to a file in WAL mode does while it is open (seen from a child
// process, to which this process's locks are another's).
bool holdsSharedLock(const QString &path);

// What makes the run fail, the smoke run too, though every path ran: a figure of the
// program that differs from its floor's, or the benchmark's own locks on the shop's file
// lost. Printed, and counted.
void failRun(const QString &why);
int runFailures();

// The floor's connection: the C API on the same file, with the same pragmas, opened
// when first used (so a cold floor opens its file as the program does).
class Bare
{
public:
    explicit Bare(const QString &path);
    ~Bare();
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;
    // Runs one statement with bound values and steps through at most `limit` rows,
    // reading every column; the number of rows.
    int rows(const QString &sql, const QVariantList &binds = {}, int limit = 1 << 30);
    // The rows of one statement as values (for checking that a floor gives the program's
    // figures, untimed).
    QList<QVariantList> values(const QString &sql, const QVariantList &binds = {});
    void exec(const char *sql);
    sqlite3 *handle();
    void close(); // the next use opens the file again
    // With plans on, the query plan of each statement is printed the first time it runs.
    static void showPlans(bool on);

private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &binds);
    QString m_path;
    sqlite3 *m_db = nullptr;
};
