#include "BenchSteps.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "orders/OrderPurge.h"
#include "settings/PasswordChange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace
{
// Another PC: a call logged on a connection of its own every 25 ms, each waiting for the
// write lock as long as the busy timeout allows.
class OtherPc
{
public:
    explicit OtherPc(const QString &path)
    {
        m_thread = std::thread([this, file = path.toUtf8()] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 5000);
            while (!m_stop) {
                QElapsedTimer t;
                t.start();
                const int rc = sqlite3_exec(db,
                    "insert into Tv_Cidlist(DateTime, CallerID, CidName) values('2026-12-14 12:31:00', '13600000000', "
                    "'other')",
                    nullptr, nullptr, nullptr);
                const double ms = t.nsecsElapsed() / 1e6;
                ++m_writes;
                if (rc != SQLITE_OK)
                    ++m_failed;
                double seen = m_longest.load();
                while (ms > seen && !m_longest.compare_exchange_weak(seen, ms)) { }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            sqlite3_exec(db, "delete from Tv_Cidlist where CidName = 'other'", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
    }
    ~OtherPc()
    {
        m_stop = true;
        m_thread.join();
    }
    int writes() const { return m_writes; }
    int failed() const { return m_failed; }
    double longest() const { return m_longest; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_writes { 0 }, m_failed { 0 };
    std::atomic<double> m_longest { 0 };
};
}

bool reportPurge(const BenchContext &ctx)
{
    const QDate day = OrderPurge::defaultDay(ctx.today);
    const qint64 orders = Db::scalar(Db::main(), QStringLiteral("select count(*) from sales")).toLongLong();
    // The window's loop: a step, then the events (a 5 ms timer stands for the telephone poll).
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    OrderPurge purge(Db::main(), Operator::current(), day);
    if (!purge.start().ok()) {
        std::fprintf(stderr, "the purge did not start\n");
        return false;
    }
    QElapsedTimer total;
    int steps = 0;
    {
        OtherPc other(ctx.databasePath);
        poll.start();
        sinceTick.start();
        total.start();
        while (purge.step()) {
            ++steps;
            QApplication::processEvents();
        }
        poll.stop();
        const double seconds = total.nsecsElapsed() / 1e9;
        if (!purge.error().isEmpty()) {
            std::fprintf(stderr, "the purge failed: %s\n", qPrintable(purge.error()));
            return false;
        }
        std::printf("%-50s %9.1f s: %lld of %lld orders, %lld lines, %d steps\n", "9 purge up to a year ago", seconds,
            purge.outcome().orders, orders, purge.outcome().lines, steps);
        std::printf("%-50s %9.1f ms  target < 250 ms  %s\n", "9 purge: longest write lock", purge.longestLockMs(),
            purge.longestLockMs() < 250 ? "ok" : "OVER");
        std::printf("%-50s %9.1f ms  (after each batch, no lock held)\n", "9 purge: longest checkpoint",
            purge.longestCheckpointMs());
        std::printf(
            "%-50s %9.1f ms  (events served between steps)\n", "9 purge: longest wait of the events", longestGap);
        QApplication::processEvents();
        std::printf("%-50s %9.1f ms  longest of %d, %d failed\n", "9 purge: another PC's call logged", other.longest(),
            other.writes(), other.failed());
        return purge.longestLockMs() < 250 && other.failed() == 0;
    }
}

void reportRename(const BenchContext &ctx)
{
    (void)ctx;
    PasswordChange::Request r;
    r.name = QStringLiteral("小王");
    r.newName = QStringLiteral("小王二");
    QElapsedTimer t;
    t.start();
    const PasswordChange::Outcome o = PasswordChange::change(Db::main(), QStringLiteral("system"), r);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%-50s %9.1f ms  (one transaction: the write lock is held throughout)%s\n",
        "10 operator renamed with a third of the records", ms,
        o.ok ? "" : qPrintable(QStringLiteral("  failed: ") + o.text));
}
