#pragma once
// Times each system path beside its floor: the same queries the program runs, made with
// the SQLite C API directly (prepared statements, no widgets). Untimed warm-up runs come
// first, then program and floor runs alternate, and the median, min and max are printed
// with the ratio of the medians and the path's target.

#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

struct sqlite3;

struct BenchCase {
    QString name;
    std::function<void()> system;
    std::function<void()> baseline; // may be empty
    std::function<void()> before; // untimed set-up before each run (may be empty)
    double limitMs = 0; // target: the median under this (0: none)
    double limitRatio = 0; // target: at most this many times the floor (0: none)
    std::function<void()> after = {}; // untimed, once after the last run (may be empty)
};

struct Timing {
    double median = 0, min = 0, max = 0;
};

struct Verdict {
    int cases = 0;
    int over = 0; // cases above their target
};

void printHeader();
Verdict runCases(const QVector<BenchCase> &cases, int runs, int warmups);

// The floor's connection: the C API on the same file, with the same pragmas.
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
    void exec(const char *sql);
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};
