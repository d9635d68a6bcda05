// The sales kept per day: equal to a recount after every kind of order write, filled at
// the upgrade of an older file, and giving the analyses exactly the figures they count
// from the orders themselves. Also the cancel of work beside the window.
#include "TableRows.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/ListQuery.h"
#include "core/SchemaScript.h"
#include "core/SchemaUpgrade.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/OrderDispatch.h"
#include "orders/OrderEditSave.h"
#include "orders/OrderLine.h"
#include "orders/OrderPurge.h"
#include "reports/SalesComposition.h"
#include "reports/SalesTrend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QStringList kDishes { "宫保鸡丁", "鱼香肉丝", "Cola", "cola", "COLA", "米饭", "酸辣汤", "红烧肉", "炒青菜",
    "水饺", "馒头", "啤酒", "", "豆浆" };

// A small deterministic draw, so the fixture is the same every run.
struct Draw {
    quint32 state = 12345;
    int next(int bound)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % quint32(bound));
    }
};

// Orders over seven weeks across a new year, three a day at most, written as the order
// windows write them (lines carry the order's moment and key), with discounts, halves,
// four-decimal prices, midnights and unpaid rest.
void addOrders(const TestHome &home)
{
    Draw d;
    const QDate first(2025, 12, 1);
    const QStringList prices { "12.5", "3", "0.0005", "18.88", "7.125", "25", "-2" };
    const QStringList quantities { "1", "2", "2.5", "3.5", "0.5", "10", "1.25" };
    const QStringList discounts { "100", "90", "85.5", "0", "100", "95.55", "100" };
    const QStringList times { "00:00:00", "10:15:00", "12:30:30", "19:59:59", "23:59:59" };
    for (int c = 0; c < 9; ++c)
        home.addCustomer(QStringLiteral("客户%1").arg(c), { { "company_key", QStringLiteral("K%1").arg(c) } });
    int order = 0;
    for (int day = 0; day < 49; ++day) {
        const int count = d.next(4);
        for (int o = 0; o < count; ++o, ++order) {
            const QString key = d.next(10) == 9 ? QStringLiteral("k1") : QStringLiteral("K%1").arg(d.next(9));
            const QString moment = first.addDays(day).toString(Qt::ISODate) + QLatin1Char(' ') + times.at(d.next(5));
            const QString flag = QStringLiteral("F%1").arg(order);
            const QVariant total = QStringLiteral("%1.%2").arg(d.next(300)).arg(d.next(100)).toDouble();
            const QVariant received = d.next(3) == 0 ? QVariant() : QVariant(double(d.next(200)));
            home.insert("sales",
                { { "company_key", key }, { "salesdate", moment }, { "indexflag", flag }, { "totlemoney", total },
                    { "receivemoney", received }, { "orderno", QStringLiteral("N%1").arg(order) } });
            const int lines = 1 + d.next(4);
            for (int l = 0; l < lines; ++l)
                home.insert("SalesMX",
                    { { "indexflag", flag }, { "company_key", key }, { "salesdate", moment },
                        { "productname", kDishes.at(d.next(kDishes.size())) },
                        { "price", prices.at(d.next(prices.size())).toDouble() },
                        { "num", quantities.at(d.next(quantities.size())).toDouble() },
                        { "zk", discounts.at(d.next(discounts.size())).toDouble() } });
        }
    }
    // A moment stored without its time, and the midnight closing 2026-01-04.
    home.insert("sales",
        { { "company_key", "K2" }, { "salesdate", "2026-01-04" }, { "indexflag", "FD" }, { "totlemoney", 10.5 },
            { "receivemoney", 0 } });
    home.insert("SalesMX",
        { { "indexflag", "FD" }, { "salesdate", "2026-01-04" }, { "productname", "米饭" }, { "price", 2 }, { "num", 3 },
            { "zk", 100 } });
    home.insert("sales",
        { { "company_key", "K3" }, { "salesdate", "2026-01-05 00:00:00" }, { "indexflag", "FM" }, { "totlemoney", 8 },
            { "receivemoney", 8 } });
    home.insert("SalesMX",
        { { "indexflag", "FM" }, { "salesdate", "2026-01-05 00:00:00" }, { "productname", "Cola" }, { "price", 4 },
            { "num", 2 }, { "zk", 100 } });
}

// Orders without a date among them: none stored, an empty text, texts that are no moment
// (other forms, a time past the day, a month past the year, a date with more after it),
// and two that SQLite reads as moments though no calendar has them. Their lines carry the
// order's date as stored.
void addUndatedOrders(const TestHome &home)
{
    const QList<QVariant> dates { QVariant(), "", "soon", "2026/01/03 10:00:00", "2026-01-03 25:00:00", "2026-13-03",
        "2025-12-3", "2026-01-03xyz", "2026-02-30 10:00:00", "2026-01-03 24:00:00", QVariant(), "" };
    for (int i = 0; i < dates.size(); ++i) {
        const QString flag = QStringLiteral("U%1").arg(i);
        const QString key = QStringLiteral("K%1").arg(i % 4);
        home.insert("sales",
            { { "company_key", key }, { "salesdate", dates.at(i) }, { "indexflag", flag },
                { "totlemoney", 100 + i * 10.25 }, { "receivemoney", i % 3 == 0 ? QVariant() : QVariant(50) } });
        for (int l = 0; l < 1 + i % 2; ++l)
            home.insert("SalesMX",
                { { "indexflag", flag }, { "company_key", key }, { "salesdate", dates.at(i) },
                    { "productname", kDishes.at((i + l) % kDishes.size()) }, { "price", 12.5 + i },
                    { "num", 1 + l * 1.5 }, { "zk", 100 - i } });
    }
}

OrderLine line(const QString &name, const QString &price, const QString &quantity, const QString &discount)
{
    OrderLine l;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.discount = discount;
    l.amount = OrderTotals::lineAmount(price, quantity, discount);
    return l;
}

qint64 orderId(const TestHome &home, const QString &flag)
{
    return home.value("select id from sales where indexflag = ?", { flag }).toLongLong();
}

// An order edited (new moment, other lines, a part paid), another dispatched with a
// line added, a third deleted: through the rules the windows call.
void editDispatchDelete(TestHome &home)
{
    OrderEdit edit;
    edit.orderId = orderId(home, "F3");
    edit.salesDate = QStringLiteral("2026-01-02 11:00:00");
    edit.lines = { line("红烧肉", "28", "2", "90"), line("cola", "3.5", "2.5", "100") };
    edit.total = OrderTotals::recalc(edit.lines);
    edit.received = QStringLiteral("20");
    QVERIFY2(OrderEditSave(home.db(), *home.clock).save(Operator::current(), edit).ok(), "edit");

    DispatchRequest dispatch;
    dispatch.orderId = orderId(home, "F7");
    dispatch.deliveryPerson = QStringLiteral("李四");
    dispatch.lines = StoredOrder::loadLines(home.db(), "F7");
    dispatch.lines.append(line("水饺", "15", "1", "100"));
    dispatch.total = OrderTotals::recalc(dispatch.lines);
    QVERIFY2(OrderDispatch(home.db(), *home.clock).dispatch(dispatch).ok(), "dispatch");

    const RecordDelete::Outcome removed
        = RecordDelete::remove(home.db(), Operator::current(), ListKind::Sales, orderId(home, "F11"));
    QCOMPARE(removed.action, RecordDelete::Outcome::Deleted);
}

// Rows of a statement as text, for comparing whole tables.
QStringList rowsOf(const TestHome &home, const QString &sql)
{
    return tableRows(home.db(), sql);
}

// The kept tables against the totals counted again from every stored line and order.
void compareWithRecount(const TestHome &home, const char *after)
{
    const QStringList keptLines = rowsOf(
        home, "select day, productname, lines, amount, quantity, num from SalesDayDish order by day, productname");
    const QStringList countedLines = rowsOf(home,
        "select day, productname, count(*), sum(amount), sum(quantity), sum(num) from SalesLineUnits "
        "group by day, productname order by day, productname");
    QVERIFY2(keptLines == countedLines, after);
    const QStringList keptOrders
        = rowsOf(home, "select day, orders, amount, unpaid, quantity, matched from SalesDay order by day");
    const QStringList countedOrders = rowsOf(home,
        "select o.day, count(*), sum(amount), sum(unpaid), coalesce(sum(m.q), 0), coalesce(sum(m.n), 0) "
        "from SalesOrderUnits o left join (select o2.id, sum(l.quantity) as q, count(*) as n "
        "from SalesOrderUnits o2 join SalesLineUnits l on l.indexflag = o2.indexflag collate binary "
        "and l.salesdate = o2.salesdate group by o2.id) m on m.id = o.id group by o.day order by o.day");
    // Every line of these fixtures carries its order's key and moment (none matches no date).
    QCOMPARE(home.value("select sum(matched) from SalesDay"),
        home.value("select count(*) from SalesMX where salesdate is not null"));
    QVERIFY2(keptOrders == countedOrders, after);
    QVERIFY2(!keptLines.isEmpty() && !keptOrders.isEmpty(), after);
}

struct Figures {
    QString text, label3, label4, title;
    QStringList rows;
    QString failure;
    bool operator==(const Figures &) const = default;
};

Figures figuresOf(const Result<AnalysisResult> &read)
{
    if (!read)
        return { {}, {}, {}, {}, {}, read.error() };
    const AnalysisResult &r = *read;
    Figures f { r.text, r.label3, r.label4, r.title, {}, {} };
    // The chart's values as the table shows them: a sum of the lines' floating amounts
    // and the exact sum differ only beyond the fifteen digits shown.
    for (const AnalysisChartRow &row : r.rows)
        f.rows << row.label + QLatin1Char('=') + QString::number(row.value, 'g', 15);
    return f;
}

AnalysisRange range(const QString &from, const QString &to)
{
    AnalysisRange r;
    if (!from.isEmpty())
        r.from = QDate::fromString(from, Qt::ISODate);
    if (!to.isEmpty())
        r.to = QDate::fromString(to, Qt::ISODate);
    return r;
}

// Every analysis over the range; `name` says which in a failure.
QList<QPair<QString, Figures>> everyAnalysis(const QSqlDatabase &db, const AnalysisRange &r)
{
    using SalesTrend::Grouping;
    QList<QPair<QString, Figures>> out;
    out.append({ "by dish", figuresOf(SalesComposition::analyse(db, SalesComposition::Mode::ByDish, r)) });
    out.append({ "by customer", figuresOf(SalesComposition::analyse(db, SalesComposition::Mode::ByCustomer, r)) });
    for (const auto &[name, g] : { std::pair { "year", Grouping::Year }, std::pair { "month", Grouping::Month },
             std::pair { "moment", Grouping::Day } }) {
        out.append({ QStringLiteral("trend by %1").arg(name), figuresOf(SalesTrend::analyse(db, g, r)) });
        for (const QString &dish : { QStringLiteral("cola"), QStringLiteral("宫保鸡丁"), QStringLiteral("无此菜") })
            out.append({ QStringLiteral("trend of %1 by %2").arg(dish, name),
                figuresOf(SalesTrend::analyse(db, g, r, dish)) });
    }
    return out;
}

// The analyses counted from the orders themselves, as a file without kept totals gives
// them: the kept table is out of sight for the while.
QList<QPair<QString, Figures>> countedFromOrders(const TestHome &home, const AnalysisRange &r)
{
    Db::exec(home.db(), "savepoint counted");
    Db::exec(home.db(), "drop table SalesDayDish");
    const auto out = everyAnalysis(home.db(), r);
    Db::exec(home.db(), "rollback to counted");
    Db::exec(home.db(), "release counted");
    return out;
}

void compareAnalyses(const TestHome &home, const AnalysisRange &r)
{
    QVERIFY(SchemaUpgrade::hasSalesTotals(home.db()));
    const auto kept = everyAnalysis(home.db(), r);
    const auto counted = countedFromOrders(home, r);
    QVERIFY(SchemaUpgrade::hasSalesTotals(home.db()));
    QCOMPARE(kept.size(), counted.size());
    for (int i = 0; i < kept.size(); ++i) {
        const Figures &a = kept.at(i).second;
        const Figures &b = counted.at(i).second;
        QVERIFY2(a.failure.isEmpty() && b.failure.isEmpty(), qPrintable(a.failure + b.failure));
        QCOMPARE(a.text, b.text);
        QCOMPARE(a.label3, b.label3);
        QCOMPARE(a.label4, b.label4);
        QCOMPARE(a.title, b.title);
        QVERIFY2(a.rows == b.rows, qPrintable(kept.at(i).first));
    }
}

// An own-format file to import: a customer with two orders of its own.
QString importSource(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("source.mdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "import-source");
        db.setDatabaseName(path);
        db.open();
        for (const QString &s : SchemaScript::statements(":/schema/main.sql"))
            Db::exec(db, s);
        Db::exec(db, "insert into company(company_key, company_name) values ('IMP1', '导入客户')");
        for (int i = 0; i < 2; ++i) {
            const QString flag = QStringLiteral("IF%1").arg(i);
            const QString moment = QStringLiteral("2026-01-0%1 12:00:00").arg(3 + i);
            Db::exec(db,
                "insert into sales(company_key, salesdate, indexflag, totlemoney, receivemoney) "
                "values ('IMP1', ?, ?, 31.5, 0)",
                { moment, flag });
            Db::exec(db,
                "insert into SalesMX(indexflag, company_key, salesdate, productname, price, num, zk) "
                "values (?, 'IMP1', ?, '宫保鸡丁', 12.6, 2.5, 100)",
                { flag, moment });
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("import-source");
    return path;
}

}

class TestSalesTotals : public QObject
{
    Q_OBJECT
private slots:
    void keptTotalsEqualRecountAfterEveryWrite();
    void analysesEqualTheCountFromOrders_data();
    void analysesEqualTheCountFromOrders();
    void upgradeFillsAnOlderFile();
    void anInterruptedFillResumes();
    void cancelStopsTheWork();
};

void TestSalesTotals::keptTotalsEqualRecountAfterEveryWrite()
{
    TestHome home;
    addOrders(home);
    compareWithRecount(home, "the orders written");

    DeliveryOrderInput order;
    order.customerKey = QStringLiteral("K4");
    order.address = QStringLiteral("东风路1号");
    order.shownNumber = QStringLiteral("260105-00001");
    order.salesDate = QStringLiteral("2026-01-05 12:30:00");
    order.lines = { line("宫保鸡丁", "12.5", "2", "85.5"), line("Cola", "3.5", "3", "100") };
    order.total = OrderTotals::recalc(order.lines);
    order.received = QStringLiteral("10");
    const auto saved = DeliveryOrderSave(home.db(), *home.clock).save(Operator::current(), order);
    QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.error()));
    compareWithRecount(home, "a save");

    OrderEdit edit;
    edit.orderId = saved.value().id;
    edit.salesDate = QStringLiteral("2025-12-31 18:00:00");
    edit.lines = { line("米饭", "2", "5", "100") };
    edit.total = OrderTotals::recalc(edit.lines);
    QVERIFY(OrderEditSave(home.db(), *home.clock).save(Operator::current(), edit).ok());
    compareWithRecount(home, "an edit");

    DispatchRequest dispatch;
    dispatch.orderId = saved.value().id;
    dispatch.deliveryPerson = QStringLiteral("李四");
    dispatch.lines = StoredOrder::loadLines(home.db(), saved.value().indexFlag);
    dispatch.total = OrderTotals::recalc(dispatch.lines);
    QVERIFY(OrderDispatch(home.db(), *home.clock).dispatch(dispatch).ok());
    compareWithRecount(home, "a dispatch");

    QCOMPARE(RecordDelete::remove(home.db(), Operator::current(), ListKind::Sales, saved.value().id).action,
        RecordDelete::Outcome::Deleted);
    compareWithRecount(home, "a delete");
    QCOMPARE(home.count("SalesDayDish", "day = '2025-12-31' and productname = '米饭'"),
        home.count("SalesMX", "salesdate like '2025-12-31%' and productname = '米饭'") > 0 ? 1 : 0);

    QTemporaryDir dir;
    const auto source = ImportSource::open(importSource(dir));
    QVERIFY(source.ok());
    ImportRun::Request request;
    request.table = QStringLiteral("company");
    for (const ImportRun::Field &f : ImportRun::customerFields())
        request.sourceColumns.append(f.column);
    request.owner = app().CurrentUserName;
    const auto imported = ImportRun::run(home.db(), **source, request, {});
    QVERIFY2(imported.ok(), qPrintable(imported.ok() ? QString() : imported.error()));
    QCOMPARE(home.count("sales", "company_key = 'IMP1'"), 2);
    compareWithRecount(home, "an import");

    // An import stopped in its order lines, after its customers and orders were committed
    // in transactions of their own: taken back through the same triggers.
    const auto keptDays = [&] {
        return rowsOf(home, "select * from SalesDay order by day")
            + rowsOf(home, "select * from SalesDayDish order by day, productname");
    };
    const QStringList daysBefore = keptDays();
    const int linesBefore = home.count("SalesMX");
    // The same source again: its keys, now the shop's, are replaced by fresh ones.
    for (int i = 1; i <= 50; ++i)
        home.random->values.enqueue(1000 + i * 7);
    JobControl stop;
    ImportRun::Control control;
    control.job = &stop;
    control.limits.rows = 1;
    int commits = 0;
    control.committed = [&](int n) { commits = n; };
    const auto undone = ImportRun::run(
        home.db(), **source, request,
        [&](ImportRun::Stage stage, qint64 done, qint64) {
            if (stage == ImportRun::Stage::Lines && done == 1)
                stop.stop();
        },
        control);
    QVERIFY(!undone);
    QCOMPARE(undone.error(), QString("导入已取消，没有导入任何数据。"));
    QVERIFY2(commits >= 3, qPrintable(QString::number(commits)));
    compareWithRecount(home, "an import undone");
    QCOMPARE(keptDays(), daysBefore);
    QCOMPARE(home.count("SalesMX"), linesBefore);

    const auto purged = OrderPurge::run(home.db(), Operator::current(), QDate(2026, 1, 1));
    QVERIFY2(purged.ok(), qPrintable(purged.ok() ? QString() : purged.error()));
    compareWithRecount(home, "a purge");
    QCOMPARE(home.count("SalesDay", "day < '2026-01-01'"), 0);
}

void TestSalesTotals::analysesEqualTheCountFromOrders_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("everything") << ""
                                << "";
    QTest::newRow("from a day on") << "2025-12-20"
                                   << "";
    QTest::newRow("up to a day") << ""
                                 << "2025-12-24";
    QTest::newRow("one day") << "2025-12-15"
                             << "2025-12-15";
    QTest::newRow("across the new year") << "2025-12-28"
                                         << "2026-01-09";
    QTest::newRow("ending before a midnight order") << "2026-01-01"
                                                    << "2026-01-04";
    QTest::newRow("only the closing midnight") << "2026-01-05"
                                               << "2026-01-04";
    QTest::newRow("starting after the closing midnight") << "2026-01-06"
                                                         << "2026-01-04";
    QTest::newRow("after every order") << "2027-01-01"
                                       << "2027-12-31";
    QTest::newRow("start cleared, past every order") << ""
                                                     << "2027-12-31";
    QTest::newRow("end cleared, before every order") << "2020-01-01"
                                                     << "";
}

// Over every range, open ends included, with orders of no date among the others.
void TestSalesTotals::analysesEqualTheCountFromOrders()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TestHome home;
    addOrders(home);
    addUndatedOrders(home);
    editDispatchDelete(home);
    compareAnalyses(home, range(from, to));
}

// A file of the earlier version: no kept totals, no triggers, no views.
void makeOlder(const TestHome &home)
{
    for (const char *trigger :
        { "tr_SalesMX_insert", "tr_SalesMX_delete", "tr_SalesMX_update_before", "tr_SalesMX_update_after",
            "tr_sales_insert", "tr_sales_delete", "tr_sales_update_before", "tr_sales_update_after" })
        home.exec(QStringLiteral("drop trigger %1").arg(trigger));
    home.exec("drop table SalesDayDish");
    home.exec("drop table SalesDay");
    home.exec("drop view SalesLineUnits");
    home.exec("drop view SalesOrderUnits");
}

void TestSalesTotals::upgradeFillsAnOlderFile()
{
    TestHome home;
    addOrders(home);
    addUndatedOrders(home);
    makeOlder(home);
    editDispatchDelete(home);
    QVERIFY(!SchemaUpgrade::hasSalesTotals(home.db()));

    QVERIFY(SchemaUpgrade::upgrade(home.db()).ok());
    QVERIFY(SchemaUpgrade::hasSalesTotals(home.db()));
    compareWithRecount(home, "the upgrade");
    compareAnalyses(home, range("2025-12-10", "2026-01-04"));
    compareAnalyses(home, range("", "2026-01-04"));
    // Once is enough: a second start changes nothing.
    const QStringList before = rowsOf(home, "select * from SalesDayDish");
    QVERIFY(SchemaUpgrade::upgrade(home.db()).ok());
    QCOMPARE(rowsOf(home, "select * from SalesDayDish"), before);
}

// A fill in small batches (days of more orders than a batch among them), stopped after a
// few and taken up again at the next start, with orders saved, edited, dispatched and
// deleted on days already filled and days still to fill: every order counts once.
void TestSalesTotals::anInterruptedFillResumes()
{
    TestHome home;
    addOrders(home);
    makeOlder(home);
    QVERIFY(SchemaUpgrade::install(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(2);
    for (int i = 0; i < 6; ++i) {
        const Result<bool> more = SchemaUpgrade::fillBatch(home.db());
        QVERIFY2(more.ok(), qPrintable(more.ok() ? QString() : more.error()));
        QVERIFY(more.value());
        // Nothing reads the totals until they are whole.
        QVERIFY(!SchemaUpgrade::hasSalesTotals(home.db()));
    }
    // Meanwhile the analyses count from the orders.
    const AnalysisRange partly = range("2025-12-10", "2026-01-04");
    QVERIFY(everyAnalysis(home.db(), partly) == countedFromOrders(home, partly));
    editDispatchDelete(home); // early days: F3 and F7 already filled, F11 not yet
    home.insert("sales",
        { { "company_key", "K1" }, { "salesdate", "2025-12-01 09:00:00" }, { "indexflag", "NEW1" }, { "totlemoney", 7 },
            { "receivemoney", 7 } });
    home.insert("SalesMX",
        { { "indexflag", "NEW1" }, { "salesdate", "2025-12-01 09:00:00" }, { "productname", "米饭" }, { "price", 7 },
            { "num", 1 }, { "zk", 100 } });
    home.insert("sales",
        { { "company_key", "K2" }, { "salesdate", "2026-01-15 09:00:00" }, { "indexflag", "NEW2" }, { "totlemoney", 9 },
            { "receivemoney", 0 } });
    home.insert("SalesMX",
        { { "indexflag", "NEW2" }, { "salesdate", "2026-01-15 09:00:00" }, { "productname", "水饺" }, { "price", 9 },
            { "num", 1 }, { "zk", 90 } });
    home.exec(
        "delete from SalesMX where indexflag = (select max(indexflag) from sales where salesdate < '2026-01-10')");
    home.exec("update sales set totlemoney = totlemoney + 1 where salesdate >= '2026-01-12'");
    // The program ends here; the next start takes the fill up from its mark.
    Db::closeAll();
    QVERIFY(SchemaUpgrade::fillPending(home.db()));
    QVERIFY(SchemaUpgrade::upgrade(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(0);
    QVERIFY(SchemaUpgrade::hasSalesTotals(home.db()));
    QVERIFY(!SchemaUpgrade::fillPending(home.db()));
    compareWithRecount(home, "the resumed fill");
    compareAnalyses(home, range("2025-12-10", "2026-01-04"));
}

void TestSalesTotals::cancelStopsTheWork()
{
    TestHome home;
    JobRunner worker;
    bool done = false;
    qint64 counted = -1;
    bool cancelled = false;
    // A count that would run for hours.
    const bool started = worker.run<qint64>(
        Db::mainPath(),
        [](const QSqlDatabase &db, JobControl &) {
            try {
                return Db::scalar(db,
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000000000) "
                    "select count(*) from n")
                    .toLongLong();
            } catch (const DbError &) {
                return qint64(-2);
            }
        },
        [&](JobEnd<qint64> end) {
            done = true;
            counted = end.result ? *end.result : -3;
            cancelled = end.cancelled;
        });
    QVERIFY(started);
    QVERIFY(worker.busy());
    QVERIFY(!worker.run<int>(
        Db::mainPath(), [](const QSqlDatabase &, JobControl &) { return 0; }, [](JobEnd<int>) {}));
    QTest::qWait(100);
    worker.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QVERIFY(cancelled);
    QCOMPARE(counted, qint64(-2));
    QVERIFY(!worker.busy());

    // The next piece of work runs whole.
    done = false;
    QVERIFY(worker.run<qint64>(
        Db::mainPath(), [](const QSqlDatabase &db, JobControl &) { return Db::scalar(db, "select 42").toLongLong(); },
        [&](JobEnd<qint64> end) {
            done = true;
            counted = end.result ? *end.result : -3;
            cancelled = end.cancelled;
        }));
    QTRY_VERIFY(done);
    QVERIFY(!cancelled);
    QCOMPARE(counted, qint64(42));
}

QTEST_GUILESS_MAIN(TestSalesTotals)
#include "tst_salestotals.moc"
