#pragma once
// What goes on beside a long path: another PC writing to the shop's file, a probe of the
// write lock, and calls ringing in through the window's event loop.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

// Another PC: a call logged on a connection of its own every 25 ms, each waiting for the
// write lock as long as the busy timeout allows.
class OtherPc
{
public:
    explicit OtherPc(const QString &path);
    ~OtherPc(); // stops
    // No more writes: the path beside it has ended (what the bench itself writes next,
    // its floors and clearing up, is not another PC's wait).
    void stop();
    int writes() const { return m_writes; }
    int failed() const { return m_failed; }
    double longest() const { return m_longest; }
    QString firstFailure() const; // the message of the first write that failed

private:
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_writes { 0 }, m_failed { 0 };
    std::atomic<double> m_longest { 0 };
    mutable std::mutex m_lock;
    QString m_why;
};

// The longest time the write lock of the file was held by anyone else, seen from a
// connection of its own that tries to take it (BEGIN IMMEDIATE, no waiting) every 2 ms
// and lets it go at once: the longest run of refusals. Measured from outside, so it
// holds for any writer, batched or not.
class LockProbe
{
public:
    explicit LockProbe(const QString &path);
    ~LockProbe(); // stops
    void stop();
    double longestMs() const { return m_longest; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<double> m_longest { 0 };
};

// Rings a call every `everyMs` from a thread of its own, as the telephone does: the call
// is handed to the window's thread as a queued event, and served when its event loop
// gets to it. The time from the ring to the end of the intake is kept for each call.
// `between`, where given, runs halfway between two rings on a thread of its own, so that
// a slow one never holds up the next ring (one at a time: a halfway mark that finds the
// last one still running is passed by).
class Ringer
{
public:
    Ringer(std::function<void()> intake, int everyMs, std::function<void()> between = {});
    ~Ringer(); // stops
    void stop(); // no more rings
    int rung() const { return m_rung; }
    int served() const { return m_served; }
    // While a call is being taken (inside the intake): when it rang.
    std::chrono::steady_clock::time_point servingRung() const { return m_serving; }
    QVector<double> latenciesMs() const;
    // Serves the events until every call rung has been taken.
    void drain();

private:
    std::function<void()> m_intake;
    std::function<void()> m_between;
    std::thread m_thread;
    std::thread m_betweenThread;
    std::mutex m_betweenLock;
    std::condition_variable m_betweenWake;
    bool m_betweenDue = false; // under m_betweenLock
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_rung { 0 }, m_served { 0 };
    mutable std::mutex m_lock;
    QVector<double> m_latencies;
    std::chrono::steady_clock::time_point m_serving;
};

// The intake's least work, the same for every floor of a call: the settings row, the
// caller through the index of phone endings (its number bound twice), the call's row
// (time, number, "客户", operator).
namespace FloorSql
{
extern const char *const kSettings;
extern const char *const kCaller;
extern const char *const kCall;
}

// The least work that keeps one call, timed in the same minutes as the program's calls
// and under the same load: the settings row, the caller through the index of phone
// endings (callers of the same kinds as the program's, customers spread over the shop,
// but not the ones it is given, whose pages its lookups have just read) and the call's
// row, on a connection of its own that does not wait for the write lock; while another
// connection holds it, the call's record written into room written ahead in a file
// beside the shop and synced (what any intake that does not wait behind a writer must do
// to keep it). Used from one thread at a time.
class FloorCall
{
public:
    FloorCall(const QString &databasePath, const QString &now, int customers);
    ~FloorCall();
    FloorCall(const FloorCall &) = delete;
    FloorCall &operator=(const FloorCall &) = delete;
    double takeMs(); // one call: its time
    int kept() const { return m_kept; } // the calls kept in the file (the lock was held)

private:
    QByteArray m_path, m_now;
    sqlite3 *m_db = nullptr;
    int m_fd = -1;
    qint64 m_at = 0;
    int m_customers = 1, m_calls = 0, m_kept = 0;
};
