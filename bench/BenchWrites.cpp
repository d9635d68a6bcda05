#include "BenchLoad.h"
#include "BenchSteps.h"

#include "core/Database.h"
#include "core/ImportRuns.h"
#include "core/JobRunner.h"
#include "core/Rights.h"
#include "core/SchemaFillRun.h"
#include "core/SchemaUpgrade.h"
#include "customers/ImportRun.h"
#include "orders/OrderPurge.h"
#include "settings/PasswordChange.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/inpordat.h"
#include "ui/customers/inpordatnex.h"
#include "ui/settings/changePwd.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace
{
// "9 purge: longest write lock (cold)" and the like.
QString rowName(const char *path, const char *what, Cache cache)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(path), QString::fromUtf8(what))
        + (cache == Cache::Cold ? QStringLiteral(" (cold)") : QString());
}

QString pathName(const char *path, Cache cache)
{
    return QString::fromUtf8(path) + (cache == Cache::Cold ? QStringLiteral(" (cold)") : QString());
}

void printLine(const QString &name, const QString &text)
{
    const int shown = int(name.size())
        + int(std::count_if(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x2E80; }));
    std::printf("%s%s %s\n", qPrintable(name), QByteArray(qMax(0, 50 - shown), ' ').constData(), qPrintable(text));
    std::fflush(stdout);
}

// What the bench wrote before a long write (its floor, a previous path) is copied back
// into the file and on the disk first: the other PC's first calls would otherwise copy
// it back in their commits, or wait behind its flush, and that is not the path's cost.
void settle(const BenchContext &ctx)
{
    ctx.bare->exec("pragma wal_checkpoint(TRUNCATE)");
    syncToDisk({ ctx.databasePath, ctx.databasePath + QStringLiteral("-wal") });
    // The floor's connection is open (in WAL it holds its shared lock from its first read
    // on): a sync that had dropped it would show here.
    if (!holdsSharedLock(ctx.databasePath))
        failRun(QStringLiteral("the benchmark's connections lost their locks on %1").arg(ctx.databasePath));
}

// The figures of a long write seen from beside it: how many are over their targets (the
// lock held under 250 ms at a time, no write of the other PC failing).
int printBeside(const char *path, Cache cache, double lockMs, const OtherPc &other)
{
    const bool over = lockMs >= 250;
    printLine(rowName(path, "longest write lock", cache),
        QStringLiteral("%1 ms  target < 250 ms  %2").arg(lockMs, 0, 'f', 1).arg(over ? "OVER" : "ok"));
    printLine(rowName(path, "another PC's call logged", cache),
        QStringLiteral("%1 ms  longest of %2, %3 failed (busy timeout %4 ms)  target: none failed  %5%6")
            .arg(other.longest(), 0, 'f', 1)
            .arg(other.writes())
            .arg(other.failed())
            .arg(Db::kBusyMs)
            .arg(other.failed() ? "OVER" : "ok")
            .arg(other.failed() ? QStringLiteral(" (") + other.firstFailure() + QLatin1Char(')') : QString()));
    return int(over) + int(other.failed() > 0);
}
}

int reportPurge(const BenchContext &ctx, Cache cache)
{
    const QDate day = OrderPurge::defaultDay(ctx.today);
    const qint64 orders = Db::scalar(Db::main(), QStringLiteral("select count(*) from sales")).toLongLong();
    const double floorCallMs = callFloorMs(ctx);
    if (cache == Cache::Cold)
        ctx.makeCold();
    // The window's events meanwhile (a 5 ms timer stands for the telephone poll).
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    PeakMemory memory;
    // As the purge window runs it: through the job runner, the window's events served.
    OrderPurge::Steps steps;
    steps.restBetween = true;
    const Operator op = Operator::current();
    QElapsedTimer total;
    OtherPc other(ctx.databasePath);
    LockProbe probe(ctx.databasePath);
    poll.start();
    sinceTick.start();
    total.start();
    std::optional<JobEnd<OrderPurge::Ended>> end;
    IntakeDuring during;
    {
        JobRunner runner;
        // Calls ring meanwhile, as at the shop.
        during = runWithCalls(
            ctx,
            [&] {
                if (!runner.run<OrderPurge::Ended>(
                        ctx.databasePath,
                        [op, day, steps](const QSqlDatabase &db, JobControl &job) {
                            return OrderPurge::runJob(db, op, day, job, steps);
                        },
                        [&](JobEnd<OrderPurge::Ended> e) { end.emplace(std::move(e)); }))
                    end.emplace(JobEnd<OrderPurge::Ended> {
                        Result<OrderPurge::Ended>::failure(QStringLiteral("the runner was busy")) });
            },
            [&end] { return end.has_value(); }, 50);
    }
    poll.stop();
    probe.stop();
    other.stop();
    const double seconds = total.nsecsElapsed() / 1e9;
    if (!end->result) {
        std::fprintf(stderr, "the purge failed: %s\n", qPrintable(end->result.error()));
        return -1;
    }
    const OrderPurge::Ended &ended = *end->result;
    const OrderPurge::Outcome done = ended.outcome;
    printLine(rowName("9 purge", "up to a year ago", cache),
        QStringLiteral("%1 s: %2 of %3 orders, %4 lines, %5 steps, peak %6 MB")
            .arg(seconds, 0, 'f', 1)
            .arg(done.orders)
            .arg(orders)
            .arg(done.lines)
            .arg(ended.steps)
            .arg(memory.growthMb(), 0, 'f', 1));
    const double lock = qMax(ended.longestLockMs, probe.longestMs());
    printLine(rowName("9 purge", "its own longest transaction", cache),
        QStringLiteral("%1 ms  (the probe beside it saw %2 ms)")
            .arg(ended.longestLockMs, 0, 'f', 1)
            .arg(probe.longestMs(), 0, 'f', 1));
    printLine(rowName("9 purge", "longest checkpoint", cache),
        QStringLiteral("%1 ms  (after each batch, no lock held)").arg(ended.longestCheckpointMs, 0, 'f', 1));
    printLine(rowName("9 purge", "longest wait of the events", cache),
        QStringLiteral("%1 ms  (the window's events, the purge on its thread)").arg(longestGap, 0, 'f', 1));
    QApplication::processEvents();
    int over = printBeside("9 purge", cache, lock, other);
    over
        += printIntakeRow(rowName("9 purge", "call intake meanwhile", cache), during, floorCallMs, cache == Cache::Warm)
        ? 1
        : 0;
    return over;
}

namespace
{
// The operator's rename as its window saves it: name, old password (empty), new name,
// new password twice (empty). True once the window has told its outcome.
std::function<bool()> renameThroughWindow(changePwd *window, const QString &from, const QString &to)
{
    window->Text1->setText(from);
    window->Text2->clear();
    window->Text5->setText(to);
    window->Text3->clear();
    window->Text4->clear();
    const int shown = promptsShown();
    window->command2->click();
    return [shown] { return promptsShown() > shown; };
}

// The floor of a rename: the operator's row and the owner column of every owned table
// in one transaction, through the owner indexes.
void bareRename(Bare &bare, const QString &from, const QString &to)
{
    bare.exec("begin immediate");
    bare.rows(QStringLiteral("update sys_user set user_name = ? where user_name = ?"), { to, from });
    for (const auto &owner : PasswordChange::ownerColumns())
        bare.rows(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(owner.first, owner.second), { to, from });
    bare.exec("commit");
}
}

int reportRename(const BenchContext &ctx, Cache cache)
{
    const QString from = QStringLiteral("小王"), to = QStringLiteral("小王二");
    const qint64 owned
        = Db::scalar(Db::main(), QStringLiteral("select count(*) from company where KH_CZZ = ?"), { from })
              .toLongLong();
    auto *window = new changePwd(ctx.owner);
    const double floorCallMs = callFloorMs(ctx);
    settle(ctx);
    if (cache == Cache::Cold)
        ctx.makeCold();
    int over = 0;
    {
        OtherPc other(ctx.databasePath);
        LockProbe probe(ctx.databasePath);
        std::function<bool()> done;
        const IntakeDuring during = runWithCalls(
            ctx, [&] { done = renameThroughWindow(window, from, to); }, [&] { return done && done(); }, 50);
        probe.stop();
        other.stop();
        const bool renamed = lastPrompt() == PasswordChange::doneMessage();
        const QString outcome = renamed
            ? QStringLiteral("(%1 customers and their records; the window hashes the password twice)").arg(owned)
            : QStringLiteral("failed: ") + lastPrompt();
        // The floor renames back: the same rows, the other way.
        if (cache == Cache::Cold)
            ctx.makeCold();
        QElapsedTimer t;
        t.start();
        bareRename(*ctx.bare, to, from);
        const Timing floor { t.nsecsElapsed() / 1e6, 0, 0 };
        printRow(pathName("10 operator renamed with a third of the records", cache),
            { during.workMs, during.workMs, during.workMs }, &floor, 1, during.peakMb, outcome);
        over += printBeside("10 rename", cache, probe.longestMs(), other);
        over += printIntakeRow(
                    rowName("10 rename", "call intake meanwhile", cache), during, floorCallMs, cache == Cache::Warm)
            ? 1
            : 0;
    }
    delete window;
    return over;
}

namespace
{
// What the import writes of each table, as its run maps a source of our own format
// (the wizard's preset, "数据库对导"): the customer fields, the balance with the figures,
// the key and the owner; the dishes, the categories, the orders and their lines.
QStringList customerColumns()
{
    QStringList c;
    for (const ImportRun::Field &f : ImportRun::customerFields())
        c.append(f.column);
    return c << QStringLiteral("company_field1") << QStringLiteral("company_key");
}
const QStringList kProducts { "Product_no", "product", "dw", "price", "InPrice", "description", "kcl" };
const QStringList kOrders { "sales_title", "company_key", "sales_connect", "salesdate", "orderno", "Createtime",
    "moneytype", "totlemoney", "invoicetype", "receivemoney", "invoicemoney", "description", "sal_CZZ", "sales_product",
    "department", "Sal_GK", "indexflag", "ckflag", "ckdate", "field1", "field2", "field3", "field4" };
const QStringList kLines { "productname", "price", "num", "zk", "unitprice", "indexflag", "salesdate", "company_key",
    "mxOther" };

// A source value that is empty takes the column's default, as the import writes it.
QString withDefaults(Bare &bare, const QString &table, const QStringList &columns)
{
    QHash<QString, QString> defaults;
    for (const QVariantList &r :
        bare.values(QStringLiteral("select name, dflt_value from pragma_table_info(?)"), { table }))
        if (!r.value(1).isNull())
            defaults.insert(r.value(0).toString().toLower(), r.value(1).toString());
    QStringList out;
    for (const QString &c : columns)
        out.append(defaults.contains(c.toLower())
                ? QStringLiteral("coalesce(%1, %2)").arg(c, defaults.value(c.toLower()))
                : c);
    return out.join(QLatin1Char(','));
}

// The floor of the import: the same rows copied table by table, one statement each, in
// one transaction (no order key of the source is one the shop holds, so none is replaced).
void bareImport(Bare &bare, const QString &source, const QString &owner)
{
    const QString customers = customerColumns().join(QLatin1Char(','));
    const QString products = kProducts.join(QLatin1Char(','));
    const QString orders = kOrders.join(QLatin1Char(','));
    const QString lines = kLines.join(QLatin1Char(','));
    // A key the shop holds already (the dine-in customer's) takes a fresh one.
    const QString c
        = withDefaults(bare, QStringLiteral("company"), customerColumns().mid(0, customerColumns().size() - 1))
        + QStringLiteral(",coalesce((select 'B' || s.id || abs(random() % 100000) from main.company m where "
                         "m.company_key = s.company_key), s.company_key)");
    const QString p = withDefaults(bare, QStringLiteral("product"), kProducts);
    const QString o = withDefaults(bare, QStringLiteral("sales"), kOrders);
    const QString l = withDefaults(bare, QStringLiteral("SalesMX"), kLines);
    bare.rows(QStringLiteral("attach database ? as src"), { source });
    bare.exec("begin immediate");
    bare.rows(
        QStringLiteral("insert into company(%1, KH_CZZ) select %2, ? from src.company s order by id").arg(customers, c),
        { owner });
    bare.rows(QStringLiteral("insert into product(%1) select %2 from src.product order by id").arg(products, p));
    bare.rows(
        QStringLiteral("insert into client_type(client_type) select client_type from src.client_type order by id"));
    bare.rows(QStringLiteral("insert into sales(%1) select %2 from src.sales order by id").arg(orders, o));
    bare.rows(QStringLiteral("insert into SalesMX(%1) select %2 from src.SalesMX order by id").arg(lines, l));
    bare.exec("commit");
    bare.exec("detach database src");
}

const QStringList kImported { "company", "product", "client_type", "sales", "SalesMX" };

QList<qint64> lastIds(Bare &bare)
{
    QList<qint64> ids;
    for (const QString &t : kImported)
        ids.append(
            bare.values(QStringLiteral("select coalesce(max(id), 0) from %1").arg(t)).value(0).value(0).toLongLong());
    return ids;
}

// The rows added since `before`, table by table; then removed, so that the next import
// finds the shop as this one did.
QList<qint64> takeBack(Bare &bare, const QList<qint64> &before)
{
    QList<qint64> added;
    bare.exec("begin immediate");
    for (int i = 0; i < kImported.size(); ++i) {
        added.append(
            bare.values(QStringLiteral("select count(*) from %1 where id > ?").arg(kImported.at(i)), { before.at(i) })
                .value(0)
                .value(0)
                .toLongLong());
        bare.rows(QStringLiteral("delete from %1 where id > ?").arg(kImported.at(i)), { before.at(i) });
    }
    bare.exec("commit");
    return added;
}

QString addedText(const QList<qint64> &added)
{
    return QStringLiteral("%1 customers, %2 orders, %3 lines")
        .arg(added.value(0))
        .arg(added.value(3))
        .arg(added.value(4));
}
}

int reportImport(const BenchContext &ctx, Cache cache)
{
    Bare &bare = *ctx.bare;
    const double floorCallMs = callFloorMs(ctx);
    // The floor first, on the shop as it is; its rows are taken back afterwards.
    const QList<qint64> start = lastIds(bare);
    if (cache == Cache::Cold)
        ctx.makeCold();
    QElapsedTimer t;
    t.start();
    bareImport(bare, ctx.importSource, QStringLiteral("system"));
    const Timing floor { t.nsecsElapsed() / 1e6, 0, 0 };
    const QList<qint64> floorAdded = takeBack(bare, start);

    // The program: the first step given the file, the second step preset for a file of
    // our own format, with the orders, and started.
    auto *step1 = new inpordat(ctx.owner);
    step1->Text1->setText(ctx.importSource);
    step1->command2->click();
    QPointer<inpordatnex> step2 = WindowRegistry::instance().find<inpordatnex>();
    if (!step2) {
        std::fprintf(stderr, "the import window did not open: %s\n", qPrintable(lastPrompt()));
        delete step1;
        return 1;
    }
    step2->Check2->click();
    step2->Check1->setChecked(true);
    const int prompts = promptsShown();
    settle(ctx);
    if (cache == Cache::Cold)
        ctx.makeCold();
    int over = 0;
    {
        OtherPc other(ctx.databasePath);
        LockProbe probe(ctx.databasePath);
        const IntakeDuring during = runWithCalls(
            ctx, [&] { step2->command1->click(); },
            [&] { return step2.isNull() || !step2->isVisible() || promptsShown() > prompts; }, 100);
        probe.stop();
        other.stop();
        const QString outcome = lastPrompt();
        const QList<qint64> added = takeBack(bare, start);
        const bool same = added == floorAdded;
        if (!same)
            failRun(QStringLiteral("11 import: the program wrote %1, its floor %2")
                        .arg(addedText(added), addedText(floorAdded)));
        printRow(pathName("11 import of a 10k shop with its orders", cache),
            { during.workMs, during.workMs, during.workMs }, &floor, 1, during.peakMb,
            addedText(added) + (same ? QString() : QStringLiteral("; the floor wrote ") + addedText(floorAdded))
                + (outcome.startsWith(ImportRun::doneText()) ? QString() : QStringLiteral("; ") + outcome));
        // Its own transactions, timed inside the run, beside what the probe saw of the lock
        // (the probe's figure mixes in its own scheduling and the other PC's commits).
        const double ownMs = ImportRuns::lastRunLongestMs();
        const bool ownOver = ownMs >= 250;
        printLine(rowName("11 import", "its own longest transaction", cache),
            QStringLiteral("%1 ms  (the probe beside it saw %2 ms)  target < 250 ms  %3")
                .arg(ownMs, 0, 'f', 1)
                .arg(probe.longestMs(), 0, 'f', 1)
                .arg(ownOver ? "OVER" : "ok"));
        over += int(ownOver);
        over += printBeside("11 import", cache, probe.longestMs(), other);
        over += printIntakeRow(
                    rowName("11 import", "call intake meanwhile", cache), during, floorCallMs, cache == Cache::Warm)
            ? 1
            : 0;
    }
    delete step2;
    delete step1;
    return over;
}

int reportUpgrade(const BenchContext &ctx)
{
    const double floorCallMs = callFloorMs(ctx);
    settle(ctx);
    OtherPc other(ctx.databasePath);
    LockProbe probe(ctx.databasePath);
    // As the login upgrades the file: its tables and triggers in one transaction on the
    // window's thread, then the fill beside the window, batch by batch, until it is done.
    QElapsedTimer total;
    total.start();
    if (const Status s = SchemaUpgrade::install(Db::main()); !s) {
        std::fprintf(stderr, "the upgrade failed: %s\n", qPrintable(s.error()));
        return -1;
    }
    const double installMs = total.nsecsElapsed() / 1e6;
    const IntakeDuring during = runWithCalls(
        ctx, [&] { SchemaFillRun::instance().start(ctx.databasePath); },
        [] { return !SchemaFillRun::instance().running(); }, 50);
    SchemaFillRun::instance().stop();
    probe.stop();
    other.stop();
    if (SchemaUpgrade::fillPending(Db::main())) {
        std::fprintf(stderr, "the fill did not end\n");
        return -1;
    }
    printLine(QStringLiteral("0 upgrade of an older file at its first login"),
        QStringLiteral("%1 ms: its tables and triggers in %2 ms, then %3 batches of the fill beside the window")
            .arg(total.nsecsElapsed() / 1e6, 0, 'f', 0)
            .arg(installMs, 0, 'f', 1)
            .arg(SchemaFillRun::instance().batches()));
    printLine(QStringLiteral("0 upgrade: the fill's longest transaction"),
        QStringLiteral("%1 ms  (the probe beside it saw %2 ms)")
            .arg(SchemaFillRun::instance().longestLockMs(), 0, 'f', 1)
            .arg(probe.longestMs(), 0, 'f', 1));
    int over = printBeside("0 upgrade", Cache::Warm, qMax(probe.longestMs(), installMs), other);
    over += printIntakeRow(QStringLiteral("0 upgrade: call intake meanwhile"), during, floorCallMs, true) ? 1 : 0;
    return over;
}
