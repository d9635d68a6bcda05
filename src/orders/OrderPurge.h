#pragma once
// Deleting old orders: every order header and every order line whose own date is not
// later than the chosen day (its midnight). Stock, balances, points and customers stay.
//
// Dates are compared as dates: a stored date is read the way a typed one is
// (readUserDateTime), and one that does not read as a date is never purged. The purge runs in
// short steps so that the window, the telephone poll and other PCs go on between them:
// each step either reads the next stretch of rows or deletes one batch of orders in a
// transaction of its own that holds the write lock briefly. An order's header goes
// together with those of its lines that are due, so an interruption leaves whole orders;
// lines due on their own date whose header stays (or that have none) go afterwards.
// What a purge deleted is announced once, after its last commit, when it ends: finished,
// failed part way, or stopped between two steps (its end of life); a purge that deleted
// nothing announces nothing.

#include "core/JobControl.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace Db
{
class Statement;
}

// How much one step of the purge does (tests make them small; the window keeps the defaults).
struct OrderPurgeSteps {
    int readSpan = 20000; // row ids looked at by one read
    int firstBatch = 200; // orders in the first write; later batches follow the time taken
    int lockTargetMs = 60; // each write aims to hold the lock about this long
    int commitAfterMs = 100; // a write commits once it has held the lock this long
    bool restBetween = false; // after each write, a rest for the other PCs (Db::WriterRest)
};

class OrderPurge
{
public:
    // The day the window offers: one calendar year before today (29 February gives 28 February).
    static QDate defaultDay(const QDate &today);
    // The date box's text: the user's short date with a four-digit year.
    static QString dayText(const QDate &day);
    // Reads the date box (a date as readUserDateTime reads it); nullopt when it is none.
    static std::optional<QDate> parseDay(const QString &text);
    // Whether a row with this stored date goes in a purge up to `day`: it reads as a date
    // and is not later than the day's midnight.
    static bool due(const QVariant &stored, const QDate &day);

    struct [[nodiscard]] Outcome {
        qint64 orders = 0;
        qint64 lines = 0;
    };

    using Steps = OrderPurgeSteps;

    explicit OrderPurge(const QSqlDatabase &db, const Operator &op, const QDate &day, Steps steps = {});
    ~OrderPurge();
    OrderPurge(const OrderPurge &) = delete;
    OrderPurge &operator=(const OrderPurge &) = delete;

    // Checks the right and the day; a refusal is the message to show and nothing is deleted.
    Status start();
    // One step; false once there is nothing more to do (done, or failed: see error()).
    bool step();
    bool finished() const { return m_phase == Phase::Done; }
    // The failure of the last step ("" for none); what earlier steps deleted stays deleted.
    QString error() const { return m_error; }
    // Progress in thousandths: the share of the due orders deleted (the last twentieth is
    // the lines' own pass); it never goes back.
    int progress() const { return m_progress; }
    Outcome outcome() const { return m_outcome; }
    // The longest write transaction so far, in milliseconds.
    double longestLockMs() const { return m_longestLockMs; }
    // The longest copy of a batch's pages from the write-ahead log into the file (0 in
    // rollback-journal mode), outside any transaction.
    double longestCheckpointMs() const { return m_longestCheckpointMs; }

    // The whole purge at once, step after step.
    static Result<Outcome> run(const QSqlDatabase &db, const Operator &op, const QDate &day, Steps steps = {});

    // The purge as a job beside the window (JobRunner): on the job's connection, resting
    // between batches so that the window's and other PCs' writes get the lock, until done,
    // failed or stopped by `job` (whole orders only), telling its progress in thousandths.
    // A failure is the message to show (what was deleted before it stays deleted); a stop
    // is no failure: it gives what was deleted until then, and the runner tells the cancel.
    struct [[nodiscard]] Ended {
        Outcome outcome;
        int steps = 0;
        double longestLockMs = 0, longestCheckpointMs = 0;
    };
    static Result<Ended> runJob(
        const QSqlDatabase &db, const Operator &op, const QDate &day, JobControl &job, Steps steps = {});

    static QString title() { return QStringLiteral("数据维护"); }
    static QString questionMessage() { return QStringLiteral("清除将无法恢复，你真要清除数据吗？"); }
    static QString doneMessage() { return QStringLiteral("数据已成功清理"); }
    static QString badDateMessage() { return QStringLiteral("日期格式不正确，没有清除任何数据"); }
    static QString failedMessage() { return QStringLiteral("数据清理失败，没有清除任何数据"); }
    static QString partlyDoneMessage(qint64 orders)
    {
        return QStringLiteral("数据清理没有完成：已清除 %1 张订单，其余数据没有清除").arg(orders);
    }
    static QString noRightMessage() { return QStringLiteral("您无权清除历史数据"); }
    static QString progressText() { return QStringLiteral("正在清除历史数据..."); }
    static QString cancelText() { return QStringLiteral("停止"); }

private:
    enum class Phase { NotStarted, Headers, Lines, Done };
    struct Due {
        qint64 id;
        QVariant date;
        QString indexflag;
    };
    void read();
    void write();
    int progressNow() const;
    // Tells the lists what the purge deleted, once, after its last commit.
    void announce();
    qint64 maxId(const char *table) const;

    QSqlDatabase m_db;
    Operator m_op;
    QDate m_day;
    Steps m_steps;
    Phase m_phase = Phase::NotStarted;
    qint64 m_position = 0; // last row id looked at in this phase
    qint64 m_end = 0; // highest row id of the phase's table at its start
    qint64 m_headerEnd = 0, m_lineEnd = 0;
    QList<Due> m_due; // rows read and due, not deleted yet
    // The due orders: counted at the start over the date index (those whose text sorts up
    // to the day's midnight), and set right by each read as it meets a due order that the
    // count missed or a counted one that is not due; so exact once every header is read.
    qint64 m_ordersDue = 0;
    qint64 m_ordersDone = 0; // due orders written: deleted, or changed since their read
    int m_progress = 0;
    int m_batch = 0;
    QString m_error;
    Outcome m_outcome;
    double m_longestLockMs = 0;
    double m_longestCheckpointMs = 0;
    double m_lastLockMs = 0; // the last step's write, 0 after a read
    bool m_announced = false;
    // The writes' statements, prepared at the first write: each compiles the triggers that
    // keep the sales per day, which costs many times the delete itself.
    struct Writes;
    std::unique_ptr<Writes> m_writes;
};
