/*
 * Makes the load that runs beside a timed path, and times the least work that could keep one call
 * under that load. The writer and the lock probe each loop on a thread with an SQLite connection
 * of its own until an atomic stop flag is set, and the ringer's thread posts calls to the
 * application's event loop. Results pass to the reader through atomics, or under a mutex where
 * they are strings or lists. Stopping joins the threads, so figures read afterwards are final,
 * except that calls already queued by the ringer still need draining.
 */
#include "BenchLoad.h"

#include "BenchShop.h"

#include "core/Database.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A failed exchange reloads the stored value into seen, so the loop ends as soon as another thread
// has stored something as large: raising 5 to 7 while another thread stores 9 leaves 9.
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
            // Counts attempts, failed ones included, so the successful writes are this figure less
            // m_failed.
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
        // Runs before the thread ends, so stop() returns only after the rows marked 'other' have
        // had their delete tried.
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
    // False after the first join, which lets the destructor call stop() again after an explicit
    // stop.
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
            // Taken before the attempt, so a run lasts from its first refused try to the first
            // granted one: refused at 10, 12 and 14 ms and granted at 16 ms gives 6 ms.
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
        // A run of refusals still open at the stop has no granted try to close it, so it is
        // measured up to now.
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

Ringer::Ringer(std::function<void()> intake, int everyMs, std::function<void()> between)
    : m_intake(std::move(intake))
    , m_between(std::move(between))
{
    if (m_between)
        m_betweenThread = std::thread([this] {
            std::unique_lock<std::mutex> hold(m_betweenLock);
            for (;;) {
                m_betweenWake.wait(hold, [this] { return m_betweenDue || m_stop; });
                if (m_stop)
                    break;
                // Cleared before the work runs unlocked: a mark set meanwhile stays due and starts
                // another run straight after, and several such marks merge into one.
                m_betweenDue = false;
                hold.unlock();
                m_between();
                hold.lock();
            }
        });
    m_thread = std::thread([this, everyMs] {
        // The first call a moment after the work starts, then at even steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (!m_stop) {
            const auto rung = Clock::now();
            // Raised before the event is posted, so m_served cannot pass m_rung and drain() also
            // waits for a call still on its way into the queue.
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
                    // Comes after the latency is stored, so once drain() returns the list holds
                    // every call rung.
                    ++m_served;
                },
                Qt::QueuedConnection);
            const auto next = rung + std::chrono::milliseconds(everyMs);
            if (m_between) {
                // With everyMs at 10, a ring at 0 puts this mark at 5 and the next ring at 10.
                std::this_thread::sleep_until(next - std::chrono::milliseconds(everyMs / 2));
                {
                    std::lock_guard<std::mutex> hold(m_betweenLock);
                    m_betweenDue = true;
                }
                m_betweenWake.notify_one();
            }
            // In short sleeps, so that a stop is heard at once.
            while (!m_stop && Clock::now() < next)
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
        }
    });
}

Ringer::~Ringer()
{
    // The queued events hold this object's pointer, so they must all be served before it goes.
    // Stopping first keeps m_rung from growing while drain() runs, which has to be on the
    // application's thread.
    stop();
    drain();
}

void Ringer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    {
        // m_stop is set without this lock. Passing through it ensures the other thread either sees
        // the flag in its check or is already waiting for the notify; otherwise the wake could
        // fall between the two and the join would hang.
        std::lock_guard<std::mutex> hold(m_betweenLock);
    }
    m_betweenWake.notify_all();
    if (m_betweenThread.joinable())
        m_betweenThread.join();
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

const char *const FloorSql::kSettings
    = "select Workmodel, WorkPath, DelRecDay, RecPath, RecordFlag, OutLine, FlterChar, isPop, kh_name, kh_add, "
      "kh_tel, des1, des2, Prtfontsize, Serno, Sys_alert, alertpl, StarSMS from DriveInfo order by id limit 1";
// The upper bound appends the highest Unicode code point, so the index range covers the suffixes
// that begin with the number: 8812 finds 8812 and 88123. Of several matches the smallest id is
// taken; with none, min gives null and no row comes back.
const char *const FloorSql::kCaller
    = "select id, company_key, company_name from company where id = (select min(s.id) from company_phone_suffix s "
      "where s.suffix >= lower(?) and s.suffix < lower(?) || char(1114111))";
const char *const FloorSql::kCall = "insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName) values (?, ?, ?, ?)";

FloorCall::FloorCall(const QString &databasePath, const QString &now, int customers)
    : m_path(databasePath.toUtf8())
    , m_now(now.toUtf8())
    , m_customers(std::max(customers, 1))
{
}

FloorCall::~FloorCall()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink((m_path + "-floorcalls").constData());
    }
}

double FloorCall::takeMs()
{
    constexpr qint64 kRoom = 256 * 1024;
    // The first call opens the connection and prepares the file before the clock starts, so its
    // time compares with later ones.
    if (!m_db) {
        sqlite3_open_v2(m_path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 0);
        sqlite3_exec(m_db, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, Db::kPageCachePragma, nullptr, nullptr, nullptr);
        m_fd = ::open((m_path + "-floorcalls").constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            // Writing and syncing the whole room first means later records overwrite existing
            // bytes, and their fdatasync has no growth in file size to flush.
            const QByteArray zeros(kRoom, '\0');
            (void)!::pwrite(m_fd, zeros.constData(), size_t(zeros.size()), 0);
            ::fsync(m_fd);
        }
    }
    // Far along the program's turn of callers (further than any run rings): other
    // customers, of the same kinds.
    constexpr int kFarAlong = 123457;
    const QByteArray number = callerNumber(kFarAlong + m_calls++, m_customers).toUtf8();
    const auto start = Clock::now();
    // Returns the last step's code: SQLITE_DONE when the statement completed, SQLITE_BUSY when the
    // lock was held. The values are bound without a copy, so the caller's arrays must live until
    // the finalize.
    auto run = [&](const char *sql, std::initializer_list<const QByteArray *> binds) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            return SQLITE_ERROR;
        int i = 0;
        for (const QByteArray *b : binds)
            sqlite3_bind_text(s, ++i, b->constData(), int(b->size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                (void)sqlite3_column_text(s, c);
        sqlite3_finalize(s);
        return rc;
    };
    run(FloorSql::kSettings, {});
    run(FloorSql::kCaller, { &number, &number });
    const QByteArray customer = "客户", user = "system";
    const int rc = run(FloorSql::kCall, { &m_now, &number, &customer, &user });
    if (rc == SQLITE_BUSY && m_fd >= 0) {
        const QByteArray record = m_now + '\t' + number + '\t' + customer + '\t' + user + '\n';
        // Starts over before a record that would not fit, so none is split and the file never
        // grows: at 262100, a record of 60 bytes would end past 262144 and goes to 0, over the
        // oldest ones.
        if (m_at + record.size() > kRoom)
            m_at = 0;
        (void)!::pwrite(m_fd, record.constData(), size_t(record.size()), m_at);
        ::fdatasync(m_fd);
        m_at += record.size();
        ++m_kept;
    }
    return msBetween(start, Clock::now());
}
