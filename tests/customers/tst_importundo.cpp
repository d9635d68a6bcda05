// An import writes in short transactions and is still all of it or nothing: a failure, a
// cancel, or its process killed while it writes leaves none of its rows once the next
// start has cleared up; the lists and the kept totals are as before it. A run whose
// program still writes is left alone. What another PC built on the import's rows while it
// went on (an edit, an order, a dispatch, a call) stays, with the rows it needs, and the
// message says what stayed.
#include "ImportFixture.h"
#include "NoticeLog.h"
#include "TableRows.h"
#include "TestDoubles.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/ImportRuns.h"
#include "core/Seams.h"
#include "core/UrgentWrite.h"
#include "customers/CustomerDetail.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"
#include "customers/NewCustomerSave.h"
#include "followups/InteractionRecords.h"
#include "followups/PointsRedemption.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/OrderDispatch.h"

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
const char *const kOther = "TAVDESK_TEST_IMPORT_OTHER_PC";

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

// Another PC's operator at work on the import's rows, through the program's own rules:
// the imported customers are 张三 (K-A), 李四 (1234562, no key in the source) and 王五
// (K-C); their orders IF-1 (张三) and IF-2 (王五).
int buildOnImport(const QString &database, const QStringList &actions)
{
    services().clock = std::make_shared<FixedClock>();
    auto random = std::make_shared<ScriptedRandom>();
    for (qint64 v : { 70001, 70002, 70003, 70004 })
        random->values.enqueue(v);
    services().random = random;
    const Operator op { QStringLiteral("小王"), TestHome::allRights() };
    const QSqlDatabase db = Db::open(database);
    const auto idOf = [&db](const QString &sql) { return Db::scalar(db, sql).toLongLong(); };
    for (const QString &action : actions) {
        bool done = false;
        if (action == "edit") {
            const qint64 id = idOf("select id from company where company_key = '1234562'");
            const auto read = CustomerDetail(db).load(id);
            if (read && *read) {
                CustomerForm edited = (*read)->form;
                edited.companyname = QStringLiteral("李思");
                edited.tel = QStringLiteral("0518-7654000");
                done = CustomerDetail(db).save(op, id, (*read)->form, edited).outcome == CustomerDetail::Outcome::Saved;
            }
        } else if (action == "order") {
            DeliveryOrderInput o;
            o.customerKey = QStringLiteral("K-A");
            o.name = QStringLiteral("张三");
            o.address = QStringLiteral("幸福路1号");
            o.salesDate = QStringLiteral("2026-12-14 12:30:00");
            o.total = o.received = QStringLiteral("12");
            o.remark = QStringLiteral("别的电脑");
            OrderLine l;
            l.name = QStringLiteral("炒饭");
            l.price = l.amount = QStringLiteral("12");
            l.quantity = QStringLiteral("1");
            l.discount = QStringLiteral("100");
            o.lines = { l };
            done = DeliveryOrderSave(db, appClock()).save(op, o).ok();
        } else if (action == "dispatch") {
            DispatchRequest r;
            r.orderId = idOf("select id from sales where indexflag = 'IF-2'");
            r.deliveryPerson = QStringLiteral("小张");
            OrderLine l;
            l.name = QStringLiteral("面条");
            l.price = l.amount = QStringLiteral("10");
            l.quantity = QStringLiteral("1");
            l.discount = QStringLiteral("100");
            r.lines = { l };
            r.total = QStringLiteral("10");
            done = OrderDispatch(db, appClock()).dispatch(r).ok();
        } else if (action == "interaction") {
            InteractionForm f;
            f.customerKey = QStringLiteral("K-C");
            f.customerName = QStringLiteral("王五");
            f.title = QStringLiteral("回访");
            done = InteractionRecords::addNew(db, op, f).saved;
        } else if (action == "redemption") {
            RedemptionForm f;
            f.customerKey = QStringLiteral("K-C");
            f.customerName = QStringLiteral("王五");
            f.points = QStringLiteral("5");
            f.gift = QStringLiteral("杯子");
            f.date = QStringLiteral("2026-12-14");
            done = PointsRedemption::redeem(db, op, f).saved;
        } else if (action == "call") {
            // As the intake logs a call: 王五's mobile.
            Db::exec(db,
                QStringLiteral("insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName, WavFile) values (?, ?, ?, "
                               "?, ?)"),
                { "2026-12-14 12:30:00", "13900000000", "1", "小王", QVariant(QMetaType(QMetaType::QString)) });
            done = true;
        } else if (action == "category") {
            CustomerForm f;
            f.companyname = QStringLiteral("赵六");
            f.company_address = QStringLiteral("东风路9号");
            f.tel = QStringLiteral("0518-5559999");
            f.CustType = QStringLiteral("老客户");
            done = NewCustomerSave(db, appClock()).save(op, f).ok();
        }
        if (!done) {
            QTextStream(stderr) << "not done: " << action << Qt::endl;
            return 4;
        }
    }
    return 0;
}

// The other PC, a process of its own; "" once it has done all of `actions`.
QString otherPc(const QString &database, const QStringList &actions)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOther, database);
    env.insert("TAVDESK_TEST_IMPORT_ACTIONS", actions.join(','));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000))
        return QStringLiteral("the other PC did not finish");
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("the other PC failed: ") + QString::fromUtf8(child.readAllStandardError());
    return {};
}

const QStringList &importTables()
{
    static const QStringList t { "company", "sales", "SalesMX", "product", "client_type" };
    return t;
}

QMap<QString, qint64> lastIds(TestHome &home)
{
    QMap<QString, qint64> out;
    for (const QString &t : importTables())
        out.insert(t, home.value(QStringLiteral("select coalesce(max(id), 0) from %1").arg(t)).toLongLong());
    return out;
}

QStringList listed(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q = Db::run(db, sql, values);
    while (q.next())
        out << q.value(0).toString();
    Db::checkRead(q);
    return out;
}

// The rows the shop held before the import, as they stand.
QStringList shopRows(const QSqlDatabase &db, const QMap<QString, qint64> &last)
{
    QStringList out;
    for (const QString &t : importTables()) {
        QSqlQuery q = Db::run(db, QStringLiteral("select * from %1 where id <= ? order by id").arg(t), { last[t] });
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << t + ": " + cells.join('|');
        }
        Db::checkRead(q);
    }
    return out;
}

// What is there beyond the shop's rows: what stayed of the import, and what the other PC
// added; each order with its customer's name, each line with its order's customer.
QStringList whatStayed(const QSqlDatabase &db, const QMap<QString, qint64> &last)
{
    const auto line = [&](const QString &label, const QString &sql, const QString &table) {
        return label + ": " + listed(db, sql, { last[table] }).join(", ");
    };
    return {
        line("客户", "select company_name from company where id > ? order by id", "company"),
        line("订单",
            "select coalesce((select c.company_name from company c where c.company_key = s.company_key), '没有客户') "
            "|| ':' || coalesce(s.description, '') from sales s where s.id > ? order by s.id",
            "sales"),
        line("明细",
            "select l.productname || '@' || coalesce((select c.company_name from sales s join company c on "
            "c.company_key = s.company_key where s.indexflag = l.indexflag), '没有订单') from SalesMX l where l.id > ? "
            "order by l.id",
            "SalesMX"),
        line("菜品", "select product from product where id > ? order by id", "product"),
        line("分类", "select client_type from client_type where id > ? order by id", "client_type"),
    };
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
    void undoKeepsWhatOthersBuiltOn_data();
    void undoKeepsWhatOthersBuiltOn();
    void killedRunIsRemovedAtTheNextStart_data();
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

    JobControl stop;
    ImportRun::Control control;
    control.job = &stop;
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
    NoticeLog log;
    qint64 undoTotal = -1, undoDone = -1;
    const auto result = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage stage, qint64 done, qint64 total) {
            if (how == "cancel" && stage == ImportRun::Stage::Orders && done == 2)
                stop.stop();
            if (stage == ImportRun::Stage::Undo) {
                QVERIFY(done >= undoDone && done <= total);
                undoDone = done;
                undoTotal = total;
            }
        },
        control);
    QVERIFY(!result);
    // The undo told its progress to the end, and the lists that may have shown the rows
    // read again.
    QVERIFY(undoTotal > 0);
    QCOMPARE(undoDone, undoTotal);
    QCOMPARE(log.seen, (QStringList { "customerDeleted:", "orderDeleted:0", "lookupListChanged:client_type" }));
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
    stop = JobControl();
    const auto again = ImportSource::open(path);
    const auto done = ImportRun::run(home.db(), **again, ownFormat(), {}, control);
    QVERIFY2(done.ok(), qPrintable(done.ok() ? QString() : done.error()));
    QCOMPARE(done->customers, 3);
    QCOMPARE(done->lines, 3);
    const QStringList after = shopState(home.db());
    QCOMPARE(ImportRuns::undoUnfinished(home.db()).value().runs, 0);
    QCOMPARE(shopState(home.db()), after);
    QCOMPARE(home.count("import_run_rows"), 0);
}

void TestImportUndo::undoKeepsWhatOthersBuiltOn_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("stayed");
    const QString kept = "导入已取消，已导入的数据已撤销，但以下数据在导入期间已被修改或使用，予以保留：";
    // The customer edited and the one with the other PC's order stay, with the dish that
    // order took from the stock and the category of a customer that stays; the import's
    // orders, which nobody touched, go, and 王五 with them.
    QTest::newRow("a customer edited, another PC's order for another")
        << QStringList { "edit", "order" } << kept + "\n客户资料：2 个\n菜品：1 个\n客户分类：1 个"
        << QStringList { "客户: 张三, 李思", "订单: 张三:别的电脑", "明细: 炒饭@张三", "菜品: 炒饭", "分类: 老客户" };
    QTest::newRow("an imported order dispatched: with its lines and its customer")
        << QStringList { "dispatch" } << kept + "\n客户资料：1 个\n订单：1 个\n订单明细：1 个"
        << QStringList { "客户: 王五", "订单: 王五:", "明细: 面条@王五", "菜品: ", "分类: " };
    QTest::newRow("an interaction") << QStringList { "interaction" } << kept + "\n客户资料：1 个"
                                    << QStringList { "客户: 王五", "订单: ", "明细: ", "菜品: ", "分类: " };
    QTest::newRow("points redeemed") << QStringList { "redemption" } << kept + "\n客户资料：1 个"
                                     << QStringList { "客户: 王五", "订单: ", "明细: ", "菜品: ", "分类: " };
    QTest::newRow("a call from the customer's number")
        << QStringList { "call" } << kept + "\n客户资料：1 个"
        << QStringList { "客户: 王五", "订单: ", "明细: ", "菜品: ", "分类: " };
    QTest::newRow("a new customer of the imported category")
        << QStringList { "category" } << kept + "\n客户分类：1 个"
        << QStringList { "客户: 赵六", "订单: ", "明细: ", "菜品: ", "分类: 老客户" };
}

void TestImportUndo::undoKeepsWhatOthersBuiltOn()
{
    // While the import writes its order lines, another PC works with what it imported;
    // then the import is cancelled.
    QFETCH(QStringList, actions);
    QFETCH(QString, told);
    QFETCH(QStringList, stayed);
    TestHome home;
    addShopOrders(home);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), path);
    // A fourth line: the run stops there, the other PC having done its work after the third.
    ImportFixture::runOn(path,
        QStringList { "insert into SalesMX(indexflag, company_key, productname, num) values('IF-1', 'K-A', '汤', 1)" });
    const QMap<QString, qint64> last = lastIds(home);
    const QStringList shop = shopRows(home.db(), last);

    ImportRun::Control control;
    control.limits.rows = 1;
    control.limits.rest = false;
    JobControl stop;
    control.job = &stop;
    std::optional<ImportRun::Stage> stage;
    qint64 row = 0;
    QString other = QStringLiteral("not asked");
    control.committed = [&](int) {
        if (stop.stopped() || stage != ImportRun::Stage::Lines || row != 3)
            return;
        other = otherPc(home.db().databaseName(), actions);
        stop.stop();
    };
    const auto source = ImportSource::open(path);
    QVERIFY(source.ok());
    const auto result = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage s, qint64 n, qint64) {
            if (s != ImportRun::Stage::Undo) {
                stage = s;
                row = n;
            }
        },
        control);
    QCOMPARE(other, QString());
    QVERIFY(!result);
    QCOMPARE(whatStayed(home.db(), last), stayed);
    QCOMPARE(shopRows(home.db(), last), shop);
    // No order without its customer, no line without its order.
    QCOMPARE(home.count("sales", "not exists (select 1 from company c where c.company_key = sales.company_key)"), 0);
    QCOMPARE(home.count("SalesMX", "not exists (select 1 from sales s where s.indexflag = SalesMX.indexflag)"), 0);
    if (actions.contains("edit"))
        QCOMPARE(home.value("select company_tel from company where company_name = '李思'").toString(),
            QString("0518-7654000"));
    QCOMPARE(result.error(), told);
    for (const char *t : { "import_run", "import_run_rows", "import_run_kept" })
        QCOMPARE(home.count(t), 0);
}

void TestImportUndo::killedRunIsRemovedAtTheNextStart_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("nothing built on") << false;
    // Between the kill and the next start an operator edits an imported customer.
    QTest::newRow("a customer edited meanwhile") << true;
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

    QFETCH(bool, edited);
    if (edited) {
        const Operator op { QStringLiteral("system"), TestHome::allRights() };
        const qint64 id = home.value("select id from company where company_key = 'K-A'").toLongLong();
        const auto read = CustomerDetail(home.db()).load(id);
        QVERIFY(read && *read);
        CustomerForm form = (*read)->form;
        form.companyname = QStringLiteral("张三丰");
        QCOMPARE(CustomerDetail(home.db()).save(op, id, (*read)->form, form).outcome, CustomerDetail::Outcome::Saved);
    }

    // The next start takes it all back, but the edited customer with its category.
    const auto undone = ImportRuns::undoUnfinished(home.db());
    QVERIFY2(undone.ok(), qPrintable(undone.ok() ? QString() : undone.error()));
    QCOMPARE(undone.value().runs, 1);
    QCOMPARE(home.count("import_run_kept"), 0);
    if (edited) {
        QCOMPARE(ImportRuns::undoneAtStartText(undone.value()),
            QString("上次没有完成的导入已撤销，但以下数据在导入期间已被修改或使用，予以保留：\n客户资料：1 "
                    "个\n客户分类：1 个"));
        QCOMPARE(tableRows(home.db(),
                     "select company_key, company_name, company_client_type from company where id > "
                     "(select id from company where company_key = 'OLD1')"),
            QStringList { "K-A|张三丰|老客户" });
        QCOMPARE(tableRows(home.db(), "select client_type from client_type"), QStringList { "老客户" });
        QCOMPARE(home.count("sales"), 1);
        return;
    }
    QCOMPARE(ImportRuns::undoneAtStartText(undone.value()), QString("上次没有完成的导入已撤销。"));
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
    QCOMPARE(undone.value().runs, removed ? 1 : 0);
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
    JobControl stop;
    control.job = &stop;
    const auto source = ImportSource::open(path);
    QVERIFY(source.ok());
    const auto done = ImportRun::run(
        home.db(), **source, ownFormat(),
        [&](ImportRun::Stage stage, qint64 n, qint64) {
            if (cancel && stage == ImportRun::Stage::Lines && n == 2)
                stop.stop();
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
    if (const QString database = qEnvironmentVariable(kOther); !database.isEmpty())
        return buildOnImport(database, qEnvironmentVariable("TAVDESK_TEST_IMPORT_ACTIONS").split(','));
    TestImportUndo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importundo.moc"
