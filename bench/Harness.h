#pragma once
// Times each system path beside a bare baseline that does the same row work with the
// SQLite C API directly, and prints median, min, max and the ratio of the medians.

#include <QString>
#include <QVector>
#include <functional>

struct BenchCase {
    QString name;
    std::function<void()> system;
    std::function<void()> baseline; // may be empty
    std::function<void()> before; // untimed set-up before each run (may be empty)
};

struct Timing {
    double median = 0, min = 0, max = 0;
};

Timing timeRuns(const std::function<void()> &work, const std::function<void()> &before, int runs);
void printTable(const QVector<BenchCase> &cases, int runs);
