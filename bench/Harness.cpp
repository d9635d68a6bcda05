#include "Harness.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

Timing timeRuns(const std::function<void()> &work, const std::function<void()> &before, int runs)
{
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        work();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return { ms.at(ms.size() / 2), ms.first(), ms.last() };
}

void printTable(const QVector<BenchCase> &cases, int runs)
{
    std::printf("%-46s %10s %10s %10s %12s %7s\n", "path", "median ms", "min ms", "max ms", "baseline ms", "ratio");
    for (const BenchCase &c : cases) {
        const Timing s = timeRuns(c.system, c.before, runs);
        if (c.baseline) {
            const Timing b = timeRuns(c.baseline, c.before, runs);
            std::printf("%-46s %10.2f %10.2f %10.2f %12.2f %7.2f\n", qPrintable(c.name), s.median, s.min, s.max,
                b.median, b.median > 0 ? s.median / b.median : 0.0);
        } else {
            std::printf("%-46s %10.2f %10.2f %10.2f %12s %7s\n", qPrintable(c.name), s.median, s.min, s.max, "-", "-");
        }
        std::fflush(stdout);
    }
}
