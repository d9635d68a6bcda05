// An import writes in short transactions and is still all of it or nothing: a failure, a
// cancel, or its process killed while it writes leaves none of its rows once the next
// start has cleared up; the lists and the kept totals are as before it. A run whose
// program still writes is left alone.
#include "ImportFixture.h"
#include "TableRows.h"
#include "TestDoubles.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/ImportRuns.h"
#include "core/Seams.h"
#include "core/UrgentWrite.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <sqlite3.h>

namespace
{
const char *const kChild = "TAVDESK_TEST_IMPORT_CHILD";

ImportRun::Request ownFormat()
{
    ImportRun::Request r;
    r.table = QStringLiteral("company");
    for (const ImportRun::Field &f : ImportRun::customerFields())
        r.sourceColumns.append(f.column);
    r.owner = QStringLiteral("system");
    return r;
}

// Everything the operator could see of an import: the rows of its tables, the phone and
// name search, and the kept totals.
QStringList shopState(const QSqlDatabase &db)
{
    QStringList out;
    for (const QString &sql : {
             QStringLiteral("select id, company_key, company_name, company_tel from company order by id"),
             QStringLiteral("select id, product from product order by id"),
             QStringLiteral("select id, client_type from client_type order by id"),
             QStringLiteral("select id, indexflag, company_key, totlemoney from sales order by id"),
             QStringLiteral("select id, indexflag, productname, num from SalesMX order by id"),
             QStringLiteral("select count(*) from company_phone_suffix"),
             QStringLiteral("select rowid from company_text where company_text match '张三' order by rowid"),
             QStringLiteral("select * from SalesDay order by day"),
             QStringLiteral("select * from SalesDayDish order by day, productname"),
         }) {
        out << tableRows(db, sql);
    }
    return out;
}

// A shop with orders of its own, so that removing the import's rows must leave others.
void addShopOrders(TestHome &home)
{
    home.addCustomer(QStringLiteral("老顾客"), { { "company_key", "OLD1" }, { "company_tel", "0518-5550001" } });
    home.exec("insert into sales(indexflag, company_key, salesdate, totlemoney, receivemoney) "
              "values('OLD-F1', 'OLD1', '2026-01-02 11:00:00', 30, 30)");
    home.exec("insert into SalesMX(indexflag, productname, price, num, zk, unitprice, salesdate, company_key) "
              "values('OLD-F1', '米饭', 2, 3, 100, 6, '2026-01-02 11:00:00', 'OLD1')");
}

// The second process: an import that stops in its order lines, with earlier
// transactions committed and one open, and waits to be killed.
int importAndWait(const QString &database, const QString &sourcePath)
{
    services().clock = std::make_shared<FixedClock>(QDateTime::currentDateTime());
    const QSqlDatabase db = Db::open(database);
    const auto source = ImportSource::open(sourcePath);
    if (!source)
        return 2;
    ImportRun::Control control;
    control.limits.rows = 1;
    const auto result = ImportRun::run(
        db, **source, ownFormat(),
        [](ImportRun::Stage stage, qint64 done, qint64) {
            if (stage == ImportRun::Stage::Lines && done == 2) {
                QTextStream(stdout) << "writing" << Qt::endl;
                for (;;)
                    QThread::sleep(60);
            }
        },
        control);
    return result ? 0 : 3;
}
}

class TestImportUndo : public QObject
{
    Q_OBJECT
private slots:
    void stoppedRunLeavesNothing_data();
    void stoppedRunLeavesNothing();
    void killedRunIsRemovedAtTheNextStart();
    void runOfAProgramStillWritingIsKept_data();
    void runOfAProgramStillWritingIsKept();
    void waitingCallEndsTheTransaction();
    void otherPcWritesBetweenTransactions_data();
    void otherPcWritesBetweenTransactions();
};

void TestImportUndo::stoppedRunLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("failure in the lines") << "failure";
    QTest::newRow("cancel in the orders") << "cancel";
    QTest::newRow("failure of the last transaction") << "last";
}

void TestImportUndo::stoppedRunLeavesNothing()
{
    QFETCH(QString, how);
    TestHome home;
    addShopOrders(home);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), path);
    const QStringList before = shopState(home.db());

    std::atomic_bool stop = false;
    ImportRun::Control control;
    control.cancel = &stop;
    control.limits.rows = 1; // a transaction a row: much is committed before the stop
    int commits = 0;
    control.committed = [&](int n) { commits = n; };
    if (how == "failure")
        home.exec("create trigger no_lines before insert on SalesMX when (select count(*) from SalesMX) >= 2 "
                  "begin select raise(abort, '磁盘已满'); end");
    if (how == "last")
        home.exec("create trigger no_finish before update of finished on import_run "
                  "begin select raise(abort, '磁盘已满'); end");
    const auto source = ImportSource::open(path);
    QVERIFY(source.ok());
    const auto result = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage stage, qint64 done, qint64) {
            if (how == "cancel" && stage == ImportRun::Stage::Orders && done == 2)
                stop = true;
        },
        control);
    QVERIFY(!result);
    if (how == "cancel")
        QCOMPARE(result.error(), QString("导入已取消，没有导入任何数据。"));
    else
        QVERIFY2(result.error().startsWith("导入失败，没有导入任何数据。\n") && result.error().contains("磁盘已满"),
            qPrintable(result.error()));
    QVERIFY2(commits >= 5, qPrintable(QString::number(commits)));
    QCOMPARE(shopState(home.db()), before);
    QCOMPARE(home.count("import_run"), 0);
    QCOMPARE(home.count("import_run_rows"), 0);

    // The next run, unhindered, writes all of it; a finished run is left by the start.
    home.exec("drop trigger if exists no_lines");
    home.exec("drop trigger if exists no_finish");
    stop = false;
    const auto again = ImportSource::open(path);
    const auto done = ImportRun::run(home.db(), **again, ownFormat(), {}, control);
    QVERIFY2(done.ok(), qPrintable(done.ok() ? QString() : done.error()));
    QCOMPARE(done->customers, 3);
    QCOMPARE(done->lines, 3);
    const QStringList after = shopState(home.db());
    QCOMPARE(ImportRuns::undoUnfinished(home.db()).value(), 0);
    QCOMPARE(shopState(home.db()), after);
    QCOMPARE(home.count("import_run_rows"), 0);
}

void TestImportUndo::killedRunIsRemovedAtTheNextStart()
{
    TestHome home;
    addShopOrders(home);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), path);
    const QStringList before = shopState(home.db());
    const int customers = home.count("company");
    const QString database = home.db().databaseName();
    Db::closeAll();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChild, database);
    env.insert("TAVDESK_TEST_IMPORT_SOURCE", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("writing") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    QVERIFY2(said.contains("writing"), child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());

    // Killed while it wrote: what it committed is in the file, its last transaction not.
    QCOMPARE(home.count("company"), customers + 3);
    QCOMPARE(home.count("import_run", "finished is null"), 1);

    // The next start takes it all back.
    const auto undone = ImportRuns::undoUnfinished(home.db());
    QVERIFY2(undone.ok(), qPrintable(undone.ok() ? QString() : undone.error()));
    QCOMPARE(undone.value(), 1);
    QCOMPARE(shopState(home.db()), before);
    QCOMPARE(home.count("import_run"), 0);
    QCOMPARE(home.count("import_run_rows"), 0);
}

void TestImportUndo::runOfAProgramStillWritingIsKept_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("silentSeconds");
    QTest::addColumn<bool>("removed");
    const QString here = QSysInfo::machineHostName();
    // Process 1 always runs; a process id far above any in use runs no more.
    QTest::newRow("this PC, its process runs") << here + "/1" << 3600 << false;
    QTest::newRow("this PC, its process gone") << here + "/999999999" << 0 << true;
    QTest::newRow("another PC writing") << "其他电脑/1234" << 30 << false;
    QTest::newRow("another PC silent") << "其他电脑/1234" << 3600 << true;
}

void TestImportUndo::runOfAProgramStillWritingIsKept()
{
    QFETCH(QString, host);
    QFETCH(int, silentSeconds);
    QFETCH(bool, removed);
    TestHome home;
    const int customers = home.count("company");
    const QString beat = QDateTime::currentDateTimeUtc().addSecs(-silentSeconds).toString(Qt::ISODate);
    home.exec("insert into import_run(id, started, host, beat) values(7, ?, ?, ?)", { beat, host, beat });
    const qint64 a = home.addCustomer("导入甲");
    const qint64 b = home.addCustomer("导入乙");
    home.exec("insert into import_run_rows(run, tbl, first_id, last_id) values(7, 'company', ?, ?)", { a, b });

    const auto undone = ImportRuns::undoUnfinished(home.db());
    QVERIFY(undone.ok());
    QCOMPARE(undone.value(), removed ? 1 : 0);
    QCOMPARE(home.count("company"), removed ? customers : customers + 2);
    QCOMPARE(home.count("import_run"), removed ? 0 : 1);
}

void TestImportUndo::waitingCallEndsTheTransaction()
{
    // Transactions that neither the clock nor the rows end: the import commits once a
    // table (before the next table is opened), and besides only when a call waits to be
    // logged; then the open transaction commits after its next row, the call goes in, and
    // the import goes on. It writes the same.
    QTemporaryDir dir;
    const QString path = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), path);
    ImportRun::Control control;
    control.limits = { 1000000, 1000000, false };
    int commits = 0;
    control.committed = [&](int n) { commits = n; };

    TestHome plain;
    addShopOrders(plain);
    const auto plainSource = ImportSource::open(path);
    QVERIFY(plainSource.ok());
    QVERIFY(ImportRun::run(plain.db(), **plainSource, ownFormat(), {}, control).ok());
    QCOMPARE(commits, 5); // customers, dishes, categories, orders, lines
    const QStringList expected = shopState(plain.db());

    TestHome home;
    addShopOrders(home);
    const auto source = ImportSource::open(path);
    QVERIFY(source.ok());
    commits = 0;
    std::optional<Db::UrgentWrite> call;
    int committedWithCall = 0;
    control.committed = [&](int n) {
        commits = n;
        if (call) {
            ++committedWithCall;
            call.reset(); // the call's row is written now
        }
    };
    const auto done = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage stage, qint64 n, qint64) {
            if ((stage == ImportRun::Stage::Customers || stage == ImportRun::Stage::Lines) && n == 1)
                call.emplace();
        },
        control);
    QVERIFY2(done.ok(), qPrintable(done.ok() ? QString() : done.error()));
    QCOMPARE(committedWithCall, 2);
    QCOMPARE(commits, 5 + 2);
    QCOMPARE(shopState(home.db()), expected);
    QCOMPARE(home.count("import_run_rows"), 0);
}

void TestImportUndo::otherPcWritesBetweenTransactions_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the file alone (log)") << false << false;
    // With a rollback journal a statement left open holds a shared lock through the
    // rests, and no other PC could commit until the import ends.
    QTest::newRow("a shared file (rollback journal)") << true << false;
    QTest::newRow("a shared file, cancelled in the lines") << true << true;
}

void TestImportUndo::otherPcWritesBetweenTransactions()
{
    // Another PC that cannot wait at all (busy timeout 0) adds a customer after every
    // transaction of the import: the file is free each time. Its customers stay its own:
    // the import writes the same around them, and a cancel removes the import's alone.
    QFETCH(bool, shared);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), path);
    ImportRun::Control control;
    control.limits.rows = 7;
    control.limits.rest = false;

    TestHome plain;
    addShopOrders(plain);
    const auto plainSource = ImportSource::open(path);
    QVERIFY(plainSource.ok());
    QVERIFY(ImportRun::run(plain.db(), **plainSource, ownFormat(), {}, control).ok());
    const QStringList customers
        = tableRows(plain.db(), "select company_key, company_name from company order by company_key");
    QList<int> counts;
    const QStringList tables { "product", "client_type", "sales", "SalesMX", "SalesDay", "SalesDayDish" };
    for (const QString &t : tables)
        counts.append(plain.count(t));

    Db::setJournal(shared ? Db::Journal::Rollback : Db::Journal::Wal);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    addShopOrders(home);
    QCOMPARE(Db::scalar(home.db(), "pragma journal_mode").toString(), shared ? "delete" : "wal");
    const QStringList before = shopState(home.db());
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(
                 QFile::encodeName(home.db().databaseName()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    const auto close = qScopeGuard([other] { sqlite3_close(other); });
    sqlite3_busy_timeout(other, 0);
    int commits = 0;
    QStringList refused;
    control.committed = [&](int n) {
        commits = n;
        const QByteArray sql = QStringLiteral("insert into company(company_key, company_name) values('OTHER%1', '%2')")
                                   .arg(n)
                                   .arg(QStringLiteral("别的电脑"))
                                   .toUtf8();
        if (sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            refused.append(QStringLiteral("after transaction %1: %2").arg(n).arg(sqlite3_errmsg(other)));
    };
    std::atomic_bool stop = false;
    control.cancel = &stop;
    const auto source = ImportSource::open(path);
    QVERIFY(source.ok());
    const auto done = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage stage, qint64 n, qint64) {
            if (cancel && stage == ImportRun::Stage::Lines && n == 2)
                stop = true;
        },
        control);
    QCOMPARE(done.ok(), !cancel);
    QVERIFY(commits > 3);
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
    QCOMPARE(home.count("company", "company_key like 'OTHER%'"), commits);
    if (!cancel) {
        QCOMPARE(tableRows(home.db(),
                     "select company_key, company_name from company where company_key not like 'OTHER%' "
                     "order by company_key"),
            customers);
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(home.count(tables.at(i)), counts.at(i));
    }
    home.exec("delete from company where company_key like 'OTHER%'");
    if (cancel)
        QCOMPARE(shopState(home.db()), before);
    QCOMPARE(home.count("import_run_rows"), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication a(argc, argv);
    if (const QString database = qEnvironmentVariable(kChild); !database.isEmpty())
        return importAndWait(database, qEnvironmentVariable("TAVDESK_TEST_IMPORT_SOURCE"));
    TestImportUndo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importundo.moc"
