#include "ImportRuns.h"

#include "Database.h"
#include "SchemaScript.h"
#include "SchemaUpgrade.h"
#include "UrgentWrite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace
{
// A run of another PC that has written nothing for this long is taken for gone.
constexpr qint64 kSilentSeconds = 600;
// The ids removed by the first statement of a table, and by one statement at most.
constexpr qint64 kFirstRemoveChunk = 32;
constexpr qint64 kMaxRemoveChunk = 4096;

std::atomic<double> g_lastRunLongestMs { 0 };

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString host()
{
    return QSysInfo::machineHostName();
}

// The process of a run of this PC still runs. This process runs no import when it
// clears up at its start, so a run of its own id is an earlier process's.
bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void ensureTables(const QSqlDatabase &db)
{
    if (SchemaUpgrade::hasImportRuns(db))
        return;
    for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/importruns.sql")))
        Db::exec(db, s);
}

// Whether row `id` of table `table` (SQL expressions both) is one the run being taken back
// added: its ranges are copied into a table of this connection's when the removal starts.
QString inRun(const QString &table, const QString &id)
{
    return QStringLiteral("coalesce((select u.last_id from temp.import_undo_ranges u where u.tbl = %1 and u.first_id "
                          "<= %2 order by u.first_id desc limit 1), -1) >= %2")
        .arg(table, id);
}

// Whether someone else changed row `id` of `table` while the run was under way.
QString marked(const QString &table, const QString &id)
{
    return QStringLiteral("exists (select 1 from import_run_kept k where k.tbl = %1 and k.id = %2)").arg(table, id);
}

// The tables whose rows name their customer by its key: a customer such a row names was
// built on, unless the row is one of the run's own (an imported order, taken back before
// its customer).
const char *const kCustomerChildren[] = { "sales", "SalesMX", "LXR", "KH_ACT", "chance", "chanceMX", "service" };

qint64 lastId(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("select coalesce(max(id), 0) from %1").arg(table)).toLongLong();
}
}

const QStringList &ImportRuns::tables()
{
    // Lines before their orders, customers last: as the program deletes them.
    static const QStringList t { QStringLiteral("SalesMX"), QStringLiteral("sales"), QStringLiteral("client_type"),
        QStringLiteral("product"), QStringLiteral("company") };
    return t;
}

ImportRuns::ImportRuns(const QSqlDatabase &db, Limits limits)
    : m_db(db)
    , m_limits(limits)
{
    m_ranges.resize(tables().size());
    g_lastRunLongestMs.store(0);
}

double ImportRuns::lastRunLongestMs()
{
    return g_lastRunLongestMs.load();
}

ImportRuns::~ImportRuns()
{
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
    }
}

void ImportRuns::begin()
{
    if (const QString stopped = Db::writesStopped(m_db.databaseName()); !stopped.isEmpty())
        throw DbError(stopped, DbErrorText::Kind::Damaged);
    // Read once before the lock too: on a cold file the pages of the last ids come from
    // the disk here, not while the lock is held.
    for (const QString &t : tables())
        lastId(m_db, t);
    Db::yieldToUrgentWrites();
    Db::exec(m_db, QStringLiteral("begin immediate"));
    m_open = true;
    m_batch.emplace();
    m_rows = 0;
    m_since.start();
    try {
        if (m_run == 0) {
            ensureTables(m_db);
            Db::exec(m_db, QStringLiteral("insert into import_run(started, host, beat) values(?, ?, ?)"),
                { now(), QStringLiteral("%1/%2").arg(host()).arg(QCoreApplication::applicationPid()), now() });
            m_run = Db::scalar(m_db, QStringLiteral("select last_insert_rowid()")).toLongLong();
        }
        m_before.clear();
        for (const QString &t : tables())
            m_before.append(lastId(m_db, t));
    } catch (const DbError &) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
        m_open = false;
        m_batch.reset();
        if (m_commits == 0)
            m_run = 0;
        throw;
    }
}

void ImportRuns::commit(bool last)
{
    QElapsedTimer committing;
    committing.start();
    if (beforeCommit)
        beforeCommit();
    // No other connection writes while this transaction is open: every id above the
    // last one before it is this run's.
    QList<std::pair<qint64, qint64>> added;
    for (int i = 0; i < tables().size(); ++i) {
        const qint64 to = lastId(m_db, tables().at(i));
        added.append({ m_before.at(i) + 1, to });
        if (to > m_before.at(i) && !last)
            Db::exec(m_db,
                QStringLiteral("insert into import_run_rows(run, tbl, first_id, last_id) values(?, ?, ?, ?)"),
                { m_run, tables().at(i), m_before.at(i) + 1, to });
    }
    // A finished run's rows are the shop's like any other: its ranges, and what others did
    // with its rows, are no longer needed.
    if (last) {
        Db::exec(m_db,
            QStringLiteral("delete from import_run_kept where tbl <> 'Tv_Cidlist' and exists (select 1 from "
                           "import_run_rows r where r.run = ? and r.tbl = import_run_kept.tbl and import_run_kept.id "
                           "between r.first_id and r.last_id)"),
            { m_run });
        Db::exec(m_db, QStringLiteral("delete from import_run_rows where run = ?"), { m_run });
        Db::exec(m_db, QStringLiteral("delete from import_run_kept where not exists (select 1 from import_run_rows)"));
    }
    Db::exec(m_db, QStringLiteral("update import_run set beat = ? where id = ?"), { now(), m_run });
    Db::exec(m_db, QStringLiteral("commit"));
    m_commitMs = qMax(committing.nsecsElapsed() / 1e6, m_commitMs * 0.75);
    const double held = m_since.nsecsElapsed() / 1e6;
    m_longestMs = qMax(m_longestMs, held);
    g_lastRunLongestMs.store(m_longestMs);
    m_open = false;
    m_batch.reset();
    Db::copyLogBack(m_db);
    for (int i = 0; i < added.size(); ++i)
        if (added.at(i).second >= added.at(i).first)
            m_ranges[i].append(added.at(i));
    ++m_commits;
    if (committed)
        committed(m_commits);
    if (!last && m_limits.rest)
        m_rest.take(held);
}

void ImportRuns::write()
{
    if (!m_open)
        begin();
    m_rowSince = m_since.nsecsElapsed();
}

void ImportRuns::written()
{
    ++m_rows;
    const double at = m_since.nsecsElapsed() / 1e6;
    m_rowMs = qMax((m_since.nsecsElapsed() - m_rowSince) / 1e6, m_rowMs * 0.9);
    // Ends before the next row would take it past its time, with its commit: a row whose
    // pages are not in the cache may take tens of milliseconds. A call waiting to be
    // logged ends the transaction at once: it is written next.
    if (m_open
        && (m_rows >= m_limits.rows || at + m_rowMs + m_commitMs >= m_limits.milliseconds || Db::urgentWriteWaiting()))
        commit();
}

void ImportRuns::pause()
{
    if (m_open)
        commit();
}

void ImportRuns::finish()
{
    write();
    Db::exec(m_db, QStringLiteral("update import_run set finished = ? where id = ?"), { now(), m_run });
    commit(true);
}

ImportUndone ImportRuns::undo(const UndoProgress &progress)
{
    if (m_open) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback"));
        m_open = false;
        m_batch.reset();
    }
    if (m_run > 0 && m_commits > 0)
        return remove(m_db, m_run, m_limits, progress);
    return {};
}

bool ImportRuns::added(const QString &table, qint64 id) const
{
    const int i = tables().indexOf(table);
    if (i < 0)
        return false;
    if (m_open && id > m_before.at(i))
        return true;
    for (const auto &[first, last] : m_ranges.at(i))
        if (id >= first && id <= last)
            return true;
    return false;
}

ImportUndone ImportRuns::remove(const QSqlDatabase &db, qint64 run, Limits limits, const UndoProgress &progress)
{
    struct Range {
        QString table;
        qint64 first;
        qint64 last;
    };
    QMap<QString, QList<Range>> ranges;
    qint64 total = 0;
    for (const QString &t : tables()) {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select first_id, last_id from import_run_rows where run = ? and tbl = ? order by first_id"),
            { run, t });
        while (q.next()) {
            const Range r { t, q.value(0).toLongLong(), q.value(1).toLongLong() };
            ranges[t].append(r);
            total += r.last - r.first + 1;
        }
        Db::checkRead(q);
    }
    // The customers others added after the run's last ones: the only new ones that could
    // have taken one of its categories, which come after its customers.
    qint64 customersAfter = 0;
    for (const Range &r : ranges.value(QStringLiteral("company")))
        customersAfter = qMax(customersAfter, r.last);

    const auto dropTemp = qScopeGuard([&db] {
        QSqlQuery q(db);
        q.exec(QStringLiteral("drop table if exists temp.import_undo_ranges"));
        q.exec(QStringLiteral("drop table if exists temp.import_undo_orders"));
    });
    Db::exec(db, QStringLiteral("drop table if exists temp.import_undo_ranges"));
    Db::exec(db,
        QStringLiteral("create temp table import_undo_ranges(tbl text, first_id integer, last_id integer, "
                       "primary key (tbl, first_id))"));
    for (const auto &list : std::as_const(ranges))
        for (const Range &r : list)
            Db::exec(db, QStringLiteral("insert into temp.import_undo_ranges values(?, ?, ?)"),
                { r.table, r.first, r.last });
    Db::exec(db, QStringLiteral("drop table if exists temp.import_undo_orders"));
    Db::exec(db,
        QStringLiteral("create temp table import_undo_orders(id integer primary key, indexflag text collate nocase)"));

    QStringList customerFree;
    for (const char *child : kCustomerChildren)
        customerFree.append(QStringLiteral("not exists (select 1 from %1 x where x.company_key = company.company_key)")
                                .arg(QLatin1String(child)));
    // A call logged while the run's customers could be seen names the customers whose
    // telephone or mobile holds its number, as the call lists find them.
    customerFree.append(QStringLiteral(
        "not exists (select 1 from import_run_kept k join Tv_Cidlist t on t.id = k.id where k.tbl = 'Tv_Cidlist' and "
        "t.CallerID <> '' and (instr(lower(company.company_tel), lower(t.CallerID)) > 0 or "
        "instr(lower(company.company_mobil), lower(t.CallerID)) > 0))"));

    // Each step deletes the run's rows of one table between two ids that nobody built on,
    // decided in the statement that deletes them. Orders go with their lines, and before
    // the customers, which are then built on by what remains of the orders alone: an order
    // kept (dispatched, or given a line by another PC) keeps its lines and its customer.
    struct Step {
        QString table;
        std::function<qint64(qint64, qint64)> remove; // the rows removed
    };
    ImportUndone out;
    out.runs = 1;
    const auto changed = [&db](const QString &sql, const QVariantList &values) {
        return qint64(Db::run(db, sql, values).numRowsAffected());
    };
    const QList<Step> steps {
        { QStringLiteral("sales"),
            [&](qint64 from, qint64 to) {
                Db::exec(db,
                    QStringLiteral("insert into temp.import_undo_orders(id, indexflag) select s.id, s.indexflag from "
                                   "sales s where s.id between ? and ? and not %1 and not exists (select 1 from "
                                   "SalesMX l where s.indexflag <> '' and l.indexflag = s.indexflag and (%2 or not "
                                   "%3))")
                        .arg(marked(QStringLiteral("'sales'"), QStringLiteral("s.id")),
                            marked(QStringLiteral("'SalesMX'"), QStringLiteral("l.id")),
                            inRun(QStringLiteral("'SalesMX'"), QStringLiteral("l.id"))),
                    { from, to });
                out.removed[QStringLiteral("SalesMX")]
                    += changed(QStringLiteral("delete from SalesMX where indexflag in (select indexflag from "
                                              "temp.import_undo_orders where indexflag <> '') and %1")
                                   .arg(inRun(QStringLiteral("'SalesMX'"), QStringLiteral("SalesMX.id"))),
                        {});
                const qint64 n = changed(
                    QStringLiteral("delete from sales where id in (select id from temp.import_undo_orders)"), {});
                Db::exec(db, QStringLiteral("delete from temp.import_undo_orders"));
                return n;
            } },
        // Lines whose order the run did not bring, and none of a kept order.
        { QStringLiteral("SalesMX"),
            [&](qint64 from, qint64 to) {
                return changed(QStringLiteral("delete from SalesMX where id between ? and ? and not %1 and not "
                                              "(SalesMX.indexflag <> '' and exists (select 1 from sales s where "
                                              "s.indexflag = SalesMX.indexflag))")
                                   .arg(marked(QStringLiteral("'SalesMX'"), QStringLiteral("SalesMX.id"))),
                    { from, to });
            } },
        // A dish that an order took stock from, or that was edited, stays.
        { QStringLiteral("product"),
            [&](qint64 from, qint64 to) {
                return changed(QStringLiteral("delete from product where id between ? and ? and not %1")
                                   .arg(marked(QStringLiteral("'product'"), QStringLiteral("product.id"))),
                    { from, to });
            } },
        { QStringLiteral("company"),
            [&](qint64 from, qint64 to) {
                const qint64 n
                    = changed(QStringLiteral("delete from company where id between ? and ? and not %1 and %2")
                                  .arg(marked(QStringLiteral("'company'"), QStringLiteral("company.id")),
                                      customerFree.join(QStringLiteral(" and "))),
                        { from, to });
                // The customers that stay are looked at by the categories next.
                Db::exec(db,
                    QStringLiteral("insert or ignore into import_run_kept(tbl, id) select 'company', id from company "
                                   "where id between ? and ?"),
                    { from, to });
                return n;
            } },
        // A category stays when a customer that stays, or was given it meanwhile, has it,
        // unless the shop lists it besides.
        { QStringLiteral("client_type"),
            [&](qint64 from, qint64 to) {
                return changed(
                    QStringLiteral(
                        "delete from client_type where id between ? and ? and not %1 and (exists (select 1 from "
                        "client_type o where o.client_type = client_type.client_type and not %2) or (not exists "
                        "(select 1 from company c where c.id > ? and c.company_client_type = client_type.client_type) "
                        "and not exists (select 1 from import_run_kept k join company c on c.id = k.id where k.tbl = "
                        "'company' and c.company_client_type = client_type.client_type)))")
                        .arg(marked(QStringLiteral("'client_type'"), QStringLiteral("client_type.id")),
                            inRun(QStringLiteral("'client_type'"), QStringLiteral("o.id"))),
                    { from, to, customersAfter });
            } },
    };

    // Deletes through the tables' own triggers, so the kept totals and the phone index
    // follow. A removal cut short is taken up again by the next start. A row costs very
    // differently by table (an order goes with its lines, a customer with its search
    // terms): each statement is sized by the last ones' time per row, and a transaction
    // ends before the next statement and the commit would take it past its time.
    std::optional<Db::Transaction> tx;
    std::optional<Db::LongWriteBatch> batch;
    QElapsedTimer since;
    Db::WriterRest rest;
    double commitMs = 0;
    qint64 done = 0;
    if (progress)
        progress(0, total);
    for (const Step &step : steps) {
        qint64 chunk = kFirstRemoveChunk;
        double rowMs = 0;
        for (const Range &r : ranges.value(step.table)) {
            for (qint64 from = r.first; from <= r.last;) {
                const qint64 to = qMin(r.last, from + chunk - 1);
                if (!tx) {
                    Db::yieldToUrgentWrites();
                    tx.emplace(db);
                    batch.emplace();
                    since.start();
                }
                QElapsedTimer statement;
                statement.start();
                out.removed[step.table] += step.remove(from, to);
                out.kept[step.table] += Db::scalar(db,
                    QStringLiteral("select count(*) from %1 where id between ? and ?").arg(step.table), { from, to })
                                            .toLongLong();
                const double took = statement.nsecsElapsed() / 1e6;
                rowMs = qMax(took / double(to - from + 1), rowMs * 0.75);
                chunk = qBound(qint64(1), qint64(limits.milliseconds / 8.0 / qMax(rowMs, 1e-3)), kMaxRemoveChunk);
                if (since.nsecsElapsed() / 1e6 + rowMs * chunk + commitMs >= limits.milliseconds
                    || Db::urgentWriteWaiting()) {
                    QElapsedTimer committing;
                    committing.start();
                    tx->commit();
                    commitMs = qMax(committing.nsecsElapsed() / 1e6, commitMs * 0.75);
                    tx.reset();
                    batch.reset();
                    Db::copyLogBack(db);
                    if (limits.rest)
                        rest.take(since.nsecsElapsed() / 1e6);
                }
                done += to - from + 1;
                from = to + 1;
                if (progress)
                    progress(done, total);
            }
        }
    }
    if (!tx)
        tx.emplace(db);
    // What others did with the run's rows is of no more use; once no run is under way, nor
    // are the calls logged meanwhile.
    Db::exec(db,
        QStringLiteral("delete from import_run_kept where tbl <> 'Tv_Cidlist' and %1")
            .arg(inRun(QStringLiteral("import_run_kept.tbl"), QStringLiteral("import_run_kept.id"))));
    Db::exec(db, QStringLiteral("delete from import_run_rows where run = ?"), { run });
    Db::exec(db, QStringLiteral("delete from import_run where id = ?"), { run });
    Db::exec(db, QStringLiteral("delete from import_run_kept where not exists (select 1 from import_run_rows)"));
    tx->commit();
    for (auto it = out.kept.begin(); it != out.kept.end();)
        it = it.value() == 0 ? out.kept.erase(it) : std::next(it);
    for (auto it = out.removed.begin(); it != out.removed.end();)
        it = it.value() == 0 ? out.removed.erase(it) : std::next(it);
    return out;
}

Result<ImportUndone> ImportRuns::undoUnfinished(const QSqlDatabase &db, Limits limits)
{
    try {
        if (Db::scalar(db,
                QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'import_run_rows'"))
                .toInt()
            == 0)
            return ImportUndone {};
        // A file of an earlier version: what the removal reads of others' work is made first
        // (with nothing in it, as the earlier version recorded nothing).
        if (!SchemaUpgrade::hasImportRuns(db)) {
            Db::Transaction tx(db);
            ensureTables(db);
            tx.commit();
        }
        struct Run {
            qint64 id;
            QString host;
            QString beat;
        };
        QList<Run> runs;
        QSqlQuery q = Db::run(db, QStringLiteral("select id, host, beat from import_run where finished is null"));
        while (q.next())
            runs.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString() });
        Db::checkRead(q);
        q.finish();
        ImportUndone undone;
        const QDateTime at = QDateTime::currentDateTimeUtc();
        for (const Run &r : std::as_const(runs)) {
            const qsizetype slash = r.host.lastIndexOf(QLatin1Char('/'));
            const QString machine = r.host.left(slash);
            bool gone = false;
            if (machine == host()) {
                gone = !processRuns(r.host.mid(slash + 1).toLongLong());
            } else {
                const QDateTime beat = QDateTime::fromString(r.beat, Qt::ISODate);
                gone = !beat.isValid() || beat.secsTo(at) > kSilentSeconds;
            }
            if (!gone)
                continue;
            undone.add(remove(db, r.id, limits));
        }
        return undone;
    } catch (const DbError &e) {
        return Result<ImportUndone>::failure(e.message());
    }
}

qint64 ImportUndone::keptRows() const
{
    qint64 n = 0;
    for (const qint64 k : kept)
        n += k;
    return n;
}

void ImportUndone::add(const ImportUndone &other)
{
    runs += other.runs;
    for (auto it = other.removed.cbegin(); it != other.removed.cend(); ++it)
        removed[it.key()] += it.value();
    for (auto it = other.kept.cbegin(); it != other.kept.cend(); ++it)
        kept[it.key()] += it.value();
}

QString ImportRuns::caption(const QString &table)
{
    if (table == QLatin1String("company"))
        return QStringLiteral("客户资料");
    if (table == QLatin1String("product"))
        return QStringLiteral("菜品");
    if (table == QLatin1String("client_type"))
        return QStringLiteral("客户分类");
    if (table == QLatin1String("sales"))
        return QStringLiteral("订单");
    return QStringLiteral("订单明细");
}

QString ImportRuns::keptText(const Undone &undone)
{
    if (undone.keptRows() == 0)
        return {};
    QString text = QStringLiteral("以下数据在导入期间已被修改或使用，予以保留：");
    for (const char *table : { "company", "sales", "SalesMX", "product", "client_type" }) {
        const qint64 n = undone.kept.value(QString::fromLatin1(table));
        if (n > 0)
            text += QStringLiteral("\n%1：%2 个").arg(caption(QString::fromLatin1(table))).arg(n);
    }
    return text;
}

QString ImportRuns::undoneAtStartText(const Undone &undone)
{
    const QString kept = keptText(undone);
    return kept.isEmpty() ? QStringLiteral("上次没有完成的导入已撤销。")
                          : QStringLiteral("上次没有完成的导入已撤销，但") + kept;
}
