#include "OrderPurge.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/SharedHelpers.h"
#include "core/UrgentWrite.h"
#include "core/WriterRest.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace
{
// The stored form "yyyy-MM-dd..." sorts as its date. A row of that form whose first ten
// characters lie after the day cannot be due, so the reads pass over it without reading
// it as a date; every other row (older ones, and any other form) is read as a date.
const char *const kStoredForm = "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*";

// The last stored moment that is due: the day's midnight (its date alone sorts before it).
QString dueBound(const QDate &day)
{
    return isoDate(day) + QStringLiteral(" 00:00:00");
}
}

namespace
{
// A purge batch taken back by a power cut leaves its orders for the next purge, so its
// commits need not wait for the disk; a connection that cannot be read fails in the
// purge's first statement, with its reason.
std::optional<Db::BatchWrites> batchWrites(const QSqlDatabase &db)
{
    try {
        return std::optional<Db::BatchWrites>(std::in_place, db);
    } catch (const DbError &) {
        return std::nullopt;
    }
}
}

struct OrderPurge::Writes {
    explicit Writes(const QSqlDatabase &db)
        : header(db, QStringLiteral("delete from sales where id = ? and salesdate is ?"))
        , datedLine(db, QStringLiteral("delete from SalesMX where id = ? and salesdate is ?"))
        , linesOf(db, QStringLiteral("select id, salesdate from SalesMX where indexflag = ?"))
        , line(db, QStringLiteral("delete from SalesMX where id = ?"))
    {
    }
    Db::Statement header, datedLine, linesOf, line;
};

QDate OrderPurge::defaultDay(const QDate &today)
{
    return today.addYears(-1);
}

QString OrderPurge::dayText(const QDate &day)
{
    return FormatShortDate(day, true);
}

std::optional<QDate> OrderPurge::parseDay(const QString &text)
{
    if (const auto moment = readUserDateTime(text))
        return moment->date();
    return std::nullopt;
}

bool OrderPurge::due(const QVariant &stored, const QDate &day)
{
    if (stored.isNull() || !day.isValid())
        return false;
    const std::optional<QDateTime> when = readUserDateTime(stored.toString());
    return when && *when <= QDateTime(day, QTime(0, 0));
}

OrderPurge::OrderPurge(const QSqlDatabase &db, const Operator &op, const QDate &day, Steps steps)
    : m_db(db)
    , m_op(op)
    , m_day(day)
    , m_steps(steps)
    , m_batch(qMax(1, steps.firstBatch))
{
}

OrderPurge::~OrderPurge()
{
    // A purge stopped between two steps: what it deleted is announced now.
    announce();
}

void OrderPurge::announce()
{
    if (m_announced)
        return;
    m_announced = true;
    // Run beside the window, the notice reaches the lists on their own thread.
    if (m_outcome.orders + m_outcome.lines > 0)
        ChangeNotices::tell([](ChangeNotices &n) { emit n.orderDeleted(0); });
}

qint64 OrderPurge::maxId(const char *table) const
{
    return Db::scalar(m_db, QStringLiteral("select coalesce(max(id), 0) from %1").arg(QLatin1String(table)), {}, 0)
        .toLongLong();
}

Status OrderPurge::start()
{
    if (!m_op.may(QStringLiteral("per")))
        return Status::failure(noRightMessage());
    if (!m_day.isValid())
        return Status::failure(badDateMessage());
    try {
        // Orders added after this moment are newer than any day a purge takes.
        m_headerEnd = maxId("sales");
        m_lineEnd = maxId("SalesMX");
        m_ordersDue = Db::scalar(m_db, QStringLiteral("select count(*) from sales where +id <= ? and salesdate <= ?"),
            { m_headerEnd, dueBound(m_day) }, 0)
                          .toLongLong();
    } catch (const DbError &) {
        return Status::failure(failedMessage());
    }
    m_phase = Phase::Headers;
    m_position = 0;
    m_end = m_headerEnd;
    return {};
}

int OrderPurge::progressNow() const
{
    // The reading's share of a pass: a row read and due is done only once deleted, so the
    // rows before the first one still waiting are.
    const qint64 read = m_due.isEmpty() ? m_position : qMin(m_position, m_due.first().id - 1);
    const auto passed = [read](qint64 end) { return end <= 0 ? 1.0 : qBound(0.0, double(read) / double(end), 1.0); };
    // The deletes of the orders take nearly all the time: the bar is their share. The
    // lines' own pass after them is mostly reading.
    constexpr double orders = 950;
    switch (m_phase) {
    case Phase::NotStarted:
        return 0;
    case Phase::Headers:
        // Nothing due known yet: the reading is all there is to show.
        if (m_ordersDue <= 0)
            return int(orders * passed(m_headerEnd));
        return int(orders * qBound(0.0, double(m_ordersDone) / double(m_ordersDue), 1.0));
    case Phase::Lines:
        return int(orders + (1000 - orders) * passed(m_lineEnd));
    case Phase::Done:
        break;
    }
    return 1000;
}

bool OrderPurge::step()
{
    if (m_phase == Phase::NotStarted || m_phase == Phase::Done || !m_error.isEmpty())
        return false;
    m_lastLockMs = 0;
    try {
        if (!m_due.isEmpty())
            write();
        else
            read();
    } catch (const DbError &) {
        m_error = m_outcome.orders + m_outcome.lines == 0 ? failedMessage() : partlyDoneMessage(m_outcome.orders);
        announce();
        return false;
    }
    m_progress = qMax(m_progress, progressNow());
    if (m_phase == Phase::Done) {
        announce();
        return false;
    }
    return true;
}

void OrderPurge::read()
{
    if (m_position >= m_end) {
        if (m_phase == Phase::Headers) {
            m_phase = Phase::Lines;
            m_position = 0;
            m_end = m_lineEnd;
        } else {
            m_phase = Phase::Done;
        }
        return;
    }
    const qint64 to = qMin(m_end, m_position + m_steps.readSpan);
    const QString nextDay = isoDate(m_day.addDays(1));
    const bool headers = m_phase == Phase::Headers;
    // One short read of a stretch of ids, finished before any write.
    QSqlQuery q = Db::run(m_db,
        headers ? QStringLiteral("select id, salesdate, indexflag, salesdate <= ? from sales "
                                 "where id > ? and id <= ? and (salesdate < ? or not (salesdate glob ?)) order by id")
                : QStringLiteral("select id, salesdate from SalesMX "
                                 "where id > ? and id <= ? and (salesdate < ? or not (salesdate glob ?)) order by id"),
        headers ? QVariantList { dueBound(m_day), m_position, to, nextDay, QString::fromLatin1(kStoredForm) }
                : QVariantList { m_position, to, nextDay, QString::fromLatin1(kStoredForm) });
    while (q.next()) {
        const QVariant date = q.value(1);
        const bool isDue = due(date, m_day);
        // The count at the start took the orders that sort up to the day's midnight: each
        // order read that it took wrongly (no date) or missed (another form) sets it right.
        if (headers && isDue != q.value(3).toBool())
            m_ordersDue += isDue ? 1 : -1;
        if (isDue)
            m_due.append({ q.value(0).toLongLong(), date, headers ? q.value(2).toString() : QString() });
    }
    Db::checkRead(q);
    q.finish();
    m_position = to;
}

void OrderPurge::write()
{
    const bool headers = m_phase == Phase::Headers;
    const int planned = qMin(m_batch, int(m_due.size()));
    int count = 0;
    Outcome done;
    QElapsedTimer held;
    Db::yieldToUrgentWrites();
    if (!m_writes)
        m_writes = std::make_unique<Writes>(m_db);
    {
        Db::Transaction tx(m_db);
        const Db::LongWriteBatch batch;
        // From the moment the lock is held: a wait for another PC's write is not this batch's
        // cost, and counted in it would shrink the batches to one order each.
        held.start();
        // The planned size follows the batches before; the clock bounds this one, however
        // cold its pages or busy the machine: it commits once it has held the lock long
        // enough, or a call waits to be logged, whole orders only.
        while (
            count < planned && (count == 0 || (held.elapsed() < m_steps.commitAfterMs && !Db::urgentWriteWaiting()))) {
            const Due &row = m_due.at(count++);
            // The date is checked again: a row changed since it was read stays.
            const int gone
                = (headers ? m_writes->header : m_writes->datedLine).exec({ row.id, row.date }).numRowsAffected();
            if (gone <= 0)
                continue;
            if (!headers) {
                ++done.lines;
                continue;
            }
            ++done.orders;
            // The order's lines that are due go with it.
            QSqlQuery &lines = m_writes->linesOf.exec({ row.indexflag });
            QList<qint64> dueLines;
            while (lines.next())
                if (due(lines.value(1), m_day))
                    dueLines.append(lines.value(0).toLongLong());
            Db::checkRead(lines);
            lines.finish();
            for (qint64 line : std::as_const(dueLines))
                done.lines += m_writes->line.exec({ line }).numRowsAffected();
        }
        tx.commit();
    }
    const double ms = held.nsecsElapsed() / 1e6;
    m_longestLockMs = qMax(m_longestLockMs, ms);
    m_lastLockMs = ms;
    QElapsedTimer copying;
    copying.start();
    Db::copyLogBack(m_db);
    m_longestCheckpointMs = qMax(m_longestCheckpointMs, copying.nsecsElapsed() / 1e6);
    m_due.remove(0, count);
    if (headers)
        m_ordersDone += count;
    m_outcome.orders += done.orders;
    m_outcome.lines += done.lines;
    // The next batch holds the lock about as long as the target, whatever the machine; a
    // batch of at most a thousand orders keeps each commit's pages (and the checkpoint that
    // may follow it) small.
    if (ms < m_steps.lockTargetMs / 2.0)
        m_batch = qMin(m_batch * 2, 1000);
    else if (ms > m_steps.lockTargetMs * 1.5)
        m_batch = qMax(1, m_batch / 2);
}

Result<OrderPurge::Outcome> OrderPurge::run(const QSqlDatabase &db, const Operator &op, const QDate &day, Steps steps)
{
    OrderPurge purge(db, op, day, steps);
    if (const Status s = purge.start(); !s)
        return Result<Outcome>::failure(s.error());
    const std::optional<Db::BatchWrites> writes = batchWrites(db);
    while (purge.step()) { }
    if (!purge.error().isEmpty())
        return Result<Outcome>::failure(purge.error());
    if (const Status synced = Db::syncLog(db); !synced)
        return Result<Outcome>::failure(synced.error());
    return purge.outcome();
}

Result<OrderPurge::Ended> OrderPurge::runJob(
    const QSqlDatabase &db, const Operator &op, const QDate &day, JobControl &job, Steps steps)
{
    Ended ended;
    OrderPurge purge(db, op, day, steps);
    if (const Status s = purge.start(); !s)
        return Result<Ended>::failure(s.error());
    const std::optional<Db::BatchWrites> writes = batchWrites(db);
    Db::WriterRest rest;
    job.report(0, 1000);
    while (!job.stopped() && purge.step()) {
        ++ended.steps;
        job.report(purge.progress(), 1000);
        if (steps.restBetween && purge.m_lastLockMs > 0)
            rest.take(purge.m_lastLockMs);
    }
    // A step that the stop interrupted rolled back whole: that is the stop, no failure.
    const bool stopped = job.stopped() && !purge.finished();
    if (!stopped && !purge.error().isEmpty())
        return Result<Ended>::failure(purge.error());
    // What is told removed is on the disk.
    if (const Status synced = Db::syncLog(db); !synced)
        return Result<Ended>::failure(synced.error());
    ended.outcome = purge.outcome();
    ended.longestLockMs = purge.longestLockMs();
    ended.longestCheckpointMs = purge.longestCheckpointMs();
    return ended;
}
