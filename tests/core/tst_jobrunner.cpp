// The one runner of long work and its control: a cancel ends the work at once wherever it
// stands and leaves whole batches only; a failure reaches the end with its message and the
// next work runs clean; an owner that goes stops its work and hears nothing more of it;
// the program's end stops and ends every job before it goes on; and what a job announces
// reaches the windows on the window's thread, before the job's end.
#include "../customers/ImportFixture.h"
#include "OtherPcLock.h"
#include "TestHome.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/ListCountThread.h"
#include "core/PasswordHash.h"
#include "core/ProgramExit.h"
#include "core/Rights.h"
#include "core/WorkThreads.h"
#include "customers/ImportRun.h"
#include "orders/OrderPurge.h"
#include "settings/PasswordChange.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace
{

// Fifty rows of `batch` numbered from `first`, in one statement.
void insertHalf(const QSqlDatabase &db, int batch, int first)
{
    Db::exec(db,
        "with recursive n(i) as (select ? union all select i + 1 from n where i < ?) "
        "insert into batch_row(batch, n) select ?, i from n",
        { first, first + 49, batch });
}

// The same fifty rows at the end of a count that would run for minutes.
void insertHalfSlowly(const QSqlDatabase &db, int batch, int first)
{
    Db::exec(db,
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000000) "
        "insert into batch_row(batch, n) select ?, i - 400000000 + ? + 49 from n where i > 400000000 - 50",
        { batch, first });
}

// A reading that would run for minutes.
void countSlowly(const QSqlDatabase &db)
{
    (void)Db::scalar(db,
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000000) "
        "select count(*) from n");
}

// What a table holds, batch by batch: "batch:rows".
QStringList batches(TestHome &home)
{
    QStringList out;
    QSqlQuery q(home.db());
    q.exec("select batch, count(*) from batch_row group by batch order by batch");
    while (q.next())
        out << QString("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    return out;
}

// Runs the events posted so far, and those they post at once: what would have come by
// now has come once this returns.
void drainEvents()
{
    bool marked = false;
    QTimer::singleShot(0, [&marked] { marked = true; });
    QTRY_VERIFY(marked);
    QCoreApplication::sendPostedEvents();
}

}

class TestJobRunner : public QObject
{
    Q_OBJECT
private slots:
    // First: nothing before it may have asked for the notifier.
    void notifierLivesOnTheWindowThread();
    void jobNoticesReachTheWindowThreadBeforeTheEnd_data();
    void jobNoticesReachTheWindowThreadBeforeTheEnd();
    void cancelLeavesWholeBatches_data();
    void cancelLeavesWholeBatches();
    void failureReachesTheEndAndTheNextWorkReads_data();
    void failureReachesTheEndAndTheNextWorkReads();
    void openGivenUpUnderALockIsLetGo();
    void ownerGoesMidJob_data();
    void ownerGoesMidJob();
    void programEndStopsAndEndsEveryJob();
};

void TestJobRunner::notifierLivesOnTheWindowThread()
{
    // Asked for first on a job's thread, which then ends: the notices must still reach
    // the windows, which live on this thread.
    QThread *job = QThread::create([] { (void)notices(); });
    job->start();
    QVERIFY(job->wait(10000));
    delete job;
    QCOMPARE(notices().thread(), QCoreApplication::instance()->thread());

    QObject window;
    int heard = 0;
    connect(&notices(), &ChangeNotices::customerAdded, &window, [&heard] { ++heard; });
    QThread *teller
        = QThread::create([] { ChangeNotices::tell([](ChangeNotices &n) { emit n.customerAdded("K1"); }); });
    teller->start();
    QVERIFY(teller->wait(10000));
    delete teller;
    QTRY_COMPARE(heard, 1);
}

void TestJobRunner::jobNoticesReachTheWindowThreadBeforeTheEnd_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("notice");
    QTest::newRow("purge of old orders") << "purge"
                                         << "orderDeleted";
    QTest::newRow("records carried to a new name") << "rename"
                                                   << "operatorRenamed";
    QTest::newRow("import") << "import"
                            << "customerAdded";
}

void TestJobRunner::jobNoticesReachTheWindowThreadBeforeTheEnd()
{
    // A receiver connected without a context hears a notice on the thread that emits it:
    // every notice of a job is emitted on the window's thread, as a rule's there is.
    QFETCH(QString, job);
    QFETCH(QString, notice);
    TestHome home;
    std::function<Result<int>(const QSqlDatabase &, JobControl &)> work;
    if (job == "purge") {
        home.insert("sales",
            { { "company_key", "K1" }, { "orderno", "251201-00001" }, { "indexflag", "IF1" },
                { "salesdate", "2025-12-01 12:00:00" }, { "totlemoney", 6 } });
        home.insert("SalesMX",
            { { "indexflag", "IF1" }, { "company_key", "K1" }, { "productname", "可乐" }, { "price", 3 }, { "num", 2 },
                { "salesdate", "2025-12-01 12:00:00" } });
        work = [](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const auto ended = OrderPurge::runJob(
                db, Operator { "system", TestHome::allRights() }, QDate(2025, 12, 13), control, { 4, 1, 0 });
            if (!ended)
                return Result<int>::failure(ended.error());
            return int(ended->outcome.orders);
        };
    } else if (job == "rename") {
        home.addUser("bob", PasswordHash::hash("old"));
        home.addCustomer("张三", { { "company_key", "K1" }, { "KH_CZZ", "bob" } });
        const PasswordChange::Outcome begun
            = PasswordChange::begin(home.db(), "system", { "bob", "old", "robert", "new", "new" });
        QVERIFY(begun.renamed);
        work = [begun](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const PasswordChange::Outcome carried = PasswordChange::carryRecords(db, begun, {}, control);
            return carried.critical ? Result<int>::failure(carried.text) : Result<int>(1);
        };
    } else {
        const QString source = QDir(home.path()).filePath("old.mdb");
        ImportFixture::makeOwnFormatSource(home.path(), source);
        work = [source](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const auto opened = ImportSource::open(source);
            if (!opened)
                return Result<int>::failure(opened.error());
            ImportRun::Request r;
            r.table = "company";
            for (const ImportRun::Field &f : ImportRun::customerFields())
                r.sourceColumns.append(f.column);
            r.owner = "system";
            ImportRun::Control c;
            c.job = &control;
            const auto done = ImportRun::run(db, **opened, r, {}, c);
            if (!done)
                return Result<int>::failure(done.error());
            return int(done->customers);
        };
    }

    QStringList heard;
    const auto hear = [&heard](const QString &what) {
        heard << (QThread::currentThread() == QCoreApplication::instance()->thread()
                ? what
                : what + " off the window's thread");
    };
    const QList<QMetaObject::Connection> connections {
        connect(&notices(), &ChangeNotices::orderDeleted, [&] { hear("orderDeleted"); }),
        connect(&notices(), &ChangeNotices::operatorRenamed, [&] { hear("operatorRenamed"); }),
        connect(&notices(), &ChangeNotices::customerAdded, [&] { hear("customerAdded"); }),
    };
    const auto disconnected = qScopeGuard([&] {
        for (const auto &c : connections)
            disconnect(c);
    });

    JobRunner runner;
    std::optional<JobEnd<int>> end;
    QVERIFY(runner.run<int>(Db::mainPath(), work, [&](JobEnd<int> e) {
        hear("end");
        end.emplace(std::move(e));
    }));
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 30000);
    QVERIFY2(end->result.ok(), qPrintable(end->result.error()));
    QCOMPARE(heard, (QStringList { notice, "end" }));
}

void TestJobRunner::cancelLeavesWholeBatches_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("kept");
    // The work checks nothing itself: the stop reaches its statements.
    QTest::newRow("before the work begins") << "before" << QStringList();
    QTest::newRow("between two statements of a batch") << "between" << QStringList { "1:100", "2:100" };
    QTest::newRow("within a statement of a batch") << "within" << QStringList { "1:100", "2:100" };
}

void TestJobRunner::cancelLeavesWholeBatches()
{
    // Five batches of a hundred rows, each one transaction of two statements; the second
    // statement of the third batch would take minutes.
    QFETCH(QString, when);
    QFETCH(QStringList, kept);
    TestHome home;
    home.exec("create table batch_row(batch integer, n integer)");
    auto gate = std::make_shared<QSemaphore>();
    JobRunner runner;
    qint64 reported = 0;
    QString stage;
    connect(&runner, &JobRunner::progressed, this, [&](qint64 done, qint64, const QString &s) {
        reported = done;
        stage = s;
    });
    std::optional<JobEnd<int>> end;
    QVERIFY(runner.run<int>(
        Db::mainPath(),
        [when, gate](const QSqlDatabase &db, JobControl &job) -> Result<int> {
            if (when == "before")
                gate->acquire();
            for (int b = 1; b <= 5; ++b) {
                Db::Transaction tx(db);
                insertHalf(db, b, 1);
                job.report(b, 5, "half");
                if (b == 3 && when == "between")
                    gate->acquire();
                if (b == 3)
                    insertHalfSlowly(db, b, 51);
                else
                    insertHalf(db, b, 51);
                tx.commit();
                job.report(b, 5, "whole");
            }
            return 5;
        },
        [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
    if (when != "before")
        QTRY_VERIFY_WITH_TIMEOUT(reported == 3 && stage == "half", 30000);
    runner.cancel();
    gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
    QVERIFY(end->cancelled);
    QVERIFY(!end->result.ok());
    QCOMPARE(batches(home), kept);

    // The next work of the same runner runs whole.
    end.reset();
    QVERIFY(runner.run<int>(
        Db::mainPath(),
        [](const QSqlDatabase &db, JobControl &) { return Db::scalar(db, "select count(*) from batch_row").toInt(); },
        [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
    QTRY_VERIFY(end.has_value());
    QVERIFY(!end->cancelled);
    QVERIFY2(end->result.ok(), qPrintable(end->result.error()));
    QCOMPARE(*end->result, int(kept.size()) * 100);
}

void TestJobRunner::failureReachesTheEndAndTheNextWorkReads_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("a file that is not a database") << "file";
    QTest::newRow("a statement that fails") << "statement";
    QTest::newRow("the work's own failure") << "own";
}

void TestJobRunner::failureReachesTheEndAndTheNextWorkReads()
{
    QFETCH(QString, failure);
    TestHome home;
    QString path = Db::mainPath();
    QString expected;
    if (failure == "file") {
        path = QDir(home.path()).filePath("not-a-database.tvd");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        // The reason the file's opening gives, here as on the job's thread.
        expected = Db::openFailure(Db::connection(path));
        QVERIFY(!expected.isEmpty());
    } else if (failure == "own") {
        expected = "汇总没有完成。";
    }
    JobRunner runner;
    std::optional<JobEnd<int>> end;
    QVERIFY(runner.run<int>(
        path,
        [failure](const QSqlDatabase &db, JobControl &) -> Result<int> {
            if (failure == "own")
                return Result<int>::failure("汇总没有完成。");
            return Db::scalar(db, "select count(*) from no_such_table").toInt();
        },
        [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
    QVERIFY(!end->cancelled);
    QVERIFY(!end->result.ok());
    if (failure == "statement")
        QVERIFY2(end->result.error().contains("no such table"), qPrintable(end->result.error()));
    else
        QCOMPARE(end->result.error(), expected);

    // Read again once the cause is gone: the same runner, the shop's file.
    end.reset();
    QVERIFY(runner.run<int>(
        Db::mainPath(),
        [](const QSqlDatabase &db, JobControl &) {
            return Db::scalar(db, "select count(*) from sys_user where user_name = 'system'").toInt();
        },
        [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
    QVERIFY2(end->result.ok(), qPrintable(end->result.error()));
    QCOMPARE(*end->result, 1);
}

void TestJobRunner::openGivenUpUnderALockIsLetGo()
{
    // A shared file another PC holds: the job's connection waits in its open for the lock,
    // the cancel ends that wait, and the open closes the connection it gives up. The job's
    // control let go of it first (it was freed under the control, which touched it again
    // at the job's end).
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    std::optional<JobEnd<int>> end;
    JobRunner runner;
    {
        OtherPcLock lock(home);
        QVERIFY(runner.run<int>(
            Db::mainPath(),
            [](const QSqlDatabase &db, JobControl &) {
                return Db::scalar(db, "select count(*) from sys_user").toInt();
            },
            [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
        QTest::qWait(300);
        QVERIFY(!end);
        runner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 5000);
        QVERIFY(end->cancelled);
        QVERIFY(!end->result.ok());
    }
    // The other PC done: the next work reads.
    end.reset();
    QVERIFY(runner.run<int>(
        Db::mainPath(),
        [](const QSqlDatabase &db, JobControl &) {
            return Db::scalar(db, "select count(*) from sys_user where user_name = 'system'").toInt();
        },
        [&](JobEnd<int> e) { end.emplace(std::move(e)); }));
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
    QVERIFY2(end->result.ok(), qPrintable(end->result.error()));
    QCOMPARE(*end->result, 1);
}

void TestJobRunner::ownerGoesMidJob_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("in a long statement") << "statement";
    QTest::newRow("waiting for another PC's lock") << "lock";
}

void TestJobRunner::ownerGoesMidJob()
{
    // The window goes while its work runs: the work stops where it stands and its thread
    // ends before the window is gone; neither its end nor anything it handed to the
    // window runs afterwards.
    QFETCH(QString, where);
    TestHome home;
    home.exec("create table batch_row(batch integer, n integer)");
    const auto removed = qScopeGuard([] { QSqlDatabase::removeDatabase("other-pc"); });
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-pc");
    other.setDatabaseName(Db::mainPath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    if (where == "lock")
        QVERIFY(lock.exec("begin immediate"));
    const int before = WorkThreads::count();

    auto *owner = new QObject;
    auto *runner = new JobRunner(owner);
    QPointer<JobRunner> gone(runner);
    auto started = std::make_shared<QSemaphore>();
    auto stoppedSeen = std::make_shared<std::atomic_bool>(false);
    auto finished = std::make_shared<std::atomic_bool>(false);
    bool handed = false;
    bool ended = false;
    QVERIFY(runner->run<int>(
        Db::mainPath(),
        [owner, where, started, stoppedSeen, finished, &handed](
            const QSqlDatabase &db, JobControl &job) -> Result<int> {
            // As a reading hands its first page to its window.
            QMetaObject::invokeMethod(
                owner, [&handed] { handed = true; }, Qt::QueuedConnection);
            started->release();
            try {
                Db::Transaction tx(db);
                if (where == "statement")
                    insertHalfSlowly(db, 1, 1);
                tx.commit();
            } catch (const DbError &) {
                stoppedSeen->store(job.stopped());
            }
            finished->store(true);
            return 0;
        },
        [&ended](JobEnd<int>) { ended = true; }));
    // Waited for without running the events: what the work handed over is still to come.
    QVERIFY(started->tryAcquire(1, 10000));
    delete owner;
    QVERIFY(gone.isNull());
    QVERIFY(finished->load());
    QVERIFY(stoppedSeen->load());
    QCOMPARE(WorkThreads::count(), before);
    drainEvents();
    QVERIFY(!handed);
    QVERIFY(!ended);
    if (where == "lock")
        lock.exec("rollback");
    QCOMPARE(batches(home), QStringList());
}

void TestJobRunner::programEndStopsAndEndsEveryJob()
{
    // Two windows' work, one in a long statement, one waiting for another PC's lock, and a
    // list's count in a long statement: the program's end stops them all and waits for
    // them before it goes on (here: the handler).
    TestHome home;
    home.exec("create table batch_row(batch integer, n integer)");
    const auto removed = qScopeGuard([] { QSqlDatabase::removeDatabase("other-pc"); });
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-pc");
    other.setDatabaseName(Db::mainPath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("begin immediate"));

    auto started = std::make_shared<QSemaphore>();
    auto running = std::make_shared<std::atomic_int>(0);
    const auto work = [started, running](bool slow) {
        return [started, running, slow](const QSqlDatabase &db, JobControl &) -> Result<int> {
            ++*running;
            started->release();
            try {
                if (slow) {
                    countSlowly(db);
                } else {
                    Db::Transaction tx(db);
                    insertHalf(db, 1, 1);
                    tx.commit();
                }
            } catch (const DbError &) {
            }
            --*running;
            return 0;
        };
    };
    JobRunner reading, writing;
    int ended = 0;
    QVERIFY(reading.run<int>(Db::mainPath(), work(true), [&ended](JobEnd<int>) { ++ended; }));
    QVERIFY(writing.run<int>(Db::mainPath(), work(false), [&ended](JobEnd<int>) { ++ended; }));
    QVERIFY(started->tryAcquire(2, 10000));
    bool counted = false;
    JobControl count;
    ListCountThread::post({ Db::mainPath(),
        { "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000000) "
          "select count(*) from n",
            {} },
        count, [&counted](std::optional<qint64>) { counted = true; } });
    QCOMPARE(WorkThreads::count(), 3);

    int stillRunning = -1, stillKnown = -1;
    ProgramExit::setHandler([&] {
        stillRunning = running->load();
        stillKnown = WorkThreads::count();
    });
    const auto restored = qScopeGuard([] { ProgramExit::setHandler({}); });
    ProgramExit::endNow();
    QCOMPARE(stillRunning, 0);
    QCOMPARE(stillKnown, 0);
    QVERIFY(!reading.busy() && !writing.busy());
    drainEvents();
    QCOMPARE(ended, 0);
    QVERIFY(!counted);
    lock.exec("rollback");
}

QTEST_GUILESS_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
