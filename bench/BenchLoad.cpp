#include "BenchLoad.h"

#include "core/Database.h"

#include <QCoreApplication>
#include <chrono>
#include <sqlite3.h>

namespace
{
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void raise(std::atomic<double> &to, double value)
{
    double seen = to.load();
    while (value > seen && !to.compare_exchange_weak(seen, value)) { }
}
}

OtherPc::OtherPc(const QString &path)
{
    m_thread = std::thread([this, file = path.toUtf8()] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, Db::kBusyMs);
        while (!m_stop) {
            const auto start = Clock::now();
            const int rc = sqlite3_exec(db,
                "insert into Tv_Cidlist(DateTime, CallerID, CidName) values('2026-12-14 12:31:00', '13600000000', "
                "'other')",
                nullptr, nullptr, nullptr);
            ++m_writes;
            if (rc != SQLITE_OK) {
                ++m_failed;
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_why.isEmpty())
                    m_why = QString::fromUtf8(sqlite3_errmsg(db));
            }
            raise(m_longest, msBetween(start, Clock::now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        sqlite3_exec(db, "delete from Tv_Cidlist where CidName = 'other'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

QString OtherPc::firstFailure() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_why;
}

OtherPc::~OtherPc()
{
    stop();
}

void OtherPc::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

LockProbe::LockProbe(const QString &path)
{
    m_thread = std::thread([this, file = path.toUtf8()] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 0);
        bool refused = false;
        Clock::time_point since;
        while (!m_stop) {
            const auto now = Clock::now();
            if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK) {
                sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
                if (refused)
                    raise(m_longest, msBetween(since, now));
                refused = false;
            } else if (!refused) {
                refused = true;
                since = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (refused)
            raise(m_longest, msBetween(since, Clock::now()));
        sqlite3_close(db);
    });
}

LockProbe::~LockProbe()
{
    stop();
}

void LockProbe::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

Ringer::Ringer(std::function<void()> intake, int everyMs)
    : m_intake(std::move(intake))
{
    m_thread = std::thread([this, everyMs] {
        // The first call a moment after the work starts, then at even steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (!m_stop) {
            const auto rung = Clock::now();
            ++m_rung;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, rung] {
                    m_serving = rung;
                    m_intake();
                    const double ms = msBetween(rung, Clock::now());
                    {
                        std::lock_guard<std::mutex> hold(m_lock);
                        m_latencies.append(ms);
                    }
                    ++m_served;
                },
                Qt::QueuedConnection);
            for (int waited = 0; waited < everyMs && !m_stop; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

Ringer::~Ringer()
{
    stop();
    drain();
}

void Ringer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void Ringer::drain()
{
    while (m_served < m_rung)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QVector<double> Ringer::latenciesMs() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_latencies;
}
