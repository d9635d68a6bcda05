// The list grid's row count on lists longer than a page, where it comes from a count query,
// and the count of a long list that goes on beside the grid.
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListCountThread.h"
#include "core/ListGridModel.h"
#include "ui/core/ListGrid.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestListGridCount : public QObject
{
    Q_OBJECT
private slots:
    void countMatchesRows_data();
    void countMatchesRows();
    void longCountComesAfterTheFirstPage_data();
    void longCountComesAfterTheFirstPage();
    void scrolledToTheEndBeforeTheCount();
    void rebindWhileCounting();
    void aFilePutInPlaceIsCountedAnew();
    void cleanup() { ListGridModel::setCountBudget(20); }
};

namespace
{
void addCustomers(TestHome &home, int n)
{
    home.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "insert into company(company_key, company_name, company_address) "
                             "select 'K' || i, '客户' || i, '路' || (i % 7) || '号' from n")
                  .arg(n));
}

const QString kByAddress = QStringLiteral("select id, company_name, company_address from company "
                                          "where company_name like '客户%' order by company_address, id desc");

QStringList ids(ListGrid &grid)
{
    QStringList out;
    for (int r = 0; r < grid.rowTotal(); ++r)
        out.append(grid.cell(r, 0).toString());
    return out;
}

// Every count posted so far has ended, and any answer it gave has reached the window's
// thread: one more count is posted behind them, and its answer comes after theirs.
bool countsSettled()
{
    const auto reached = std::make_shared<bool>(false);
    ListCountThread::post(
        { Db::mainPath(), { QStringLiteral("select 1"), {} }, JobControl(), [reached](std::optional<qint64>) {
             QMetaObject::invokeMethod(
                 QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
         } });
    return QTest::qWaitFor([reached] { return *reached; }, 10000);
}

// The rows a list shows when its count ends at once.
QStringList idsCountedAtOnce(const QString &sql)
{
    ListGridModel::setCountBudget(60000);
    ListGrid grid;
    if (!BindListGrid(&grid, sql, {}, { { "编号", "id", 0 } }))
        return {};
    return ids(grid);
}
}

void TestListGridCount::longCountComesAfterTheFirstPage_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("beside");
    // A file other PCs share keeps a rollback journal: a long read beside this PC's own
    // saves would hold them off, so the window counts there itself.
    QTest::newRow("one PC (WAL)") << "wal" << true;
    QTest::newRow("shared file (rollback journal)") << "delete" << false;
}

void TestListGridCount::longCountComesAfterTheFirstPage()
{
    QFETCH(QString, journal);
    QFETCH(bool, beside);
    TestHome home;
    home.exec("pragma journal_mode=" + journal);
    addCustomers(home, 1234);
    const QStringList whole = idsCountedAtOnce(kByAddress);
    QCOMPARE(whole.size(), 1234);

    ListGridModel::setCountBudget(0);
    ListGrid grid;
    QSignalSpy changed(&grid, &ListGrid::rowTotalChanged);
    QVERIFY(BindListGrid(&grid, kByAddress, {}, { { "编号", "id", 0 } }));
    if (!beside) {
        QVERIFY(!grid.rowsCounting());
        QCOMPARE(grid.rowTotal(), 1234);
        QCOMPARE(ids(grid), whole);
        return;
    }
    // The first page at once, the length when the count comes.
    QVERIFY(grid.rowsCounting());
    QCOMPARE(grid.rowTotal(), ListGridModel::kPageSize);
    QCOMPARE(grid.cell(0, 0).toString(), whole.first());
    QTRY_VERIFY(!grid.rowsCounting());
    QCOMPARE(grid.rowTotal(), 1234);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toInt(), 1234);
    QCOMPARE(changed.first().at(1).toBool(), false);
    // Then the key before every page: a jump anywhere reads after it. Every row as a
    // count that ended at once gives it, the far ones read first.
    QTRY_VERIFY(grid.rows()->everyPageKeyed());
    QCOMPARE(grid.cell(700, 0).toString(), whole.at(700));
    QCOMPARE(grid.cell(1233, 0).toString(), whole.last());
    QCOMPARE(grid.cell(1000, 0).toString(), whole.at(1000));
    QCOMPARE(grid.cell(399, 0).toString(), whole.at(399));
    QCOMPARE(ids(grid), whole);
}

void TestListGridCount::scrolledToTheEndBeforeTheCount()
{
    TestHome home;
    addCustomers(home, 450);
    const QStringList whole = idsCountedAtOnce(kByAddress);
    ListGridModel::setCountBudget(0);
    ListGrid grid;
    QSignalSpy changed(&grid, &ListGrid::rowTotalChanged);
    QVERIFY(BindListGrid(&grid, kByAddress, {}, { { "编号", "id", 0 } }));
    QVERIFY(grid.rowsCounting());
    // The count's answer waits in the event queue; the grid reads on by page meanwhile.
    ListGridModel *rows = grid.rows();
    QVERIFY(rows->canFetchMore({}));
    rows->fetchMore({});
    QCOMPARE(grid.rowTotal(), 400);
    QVERIFY(grid.rowsCounting());
    rows->fetchMore({});
    // A short page is the end: the length is known without the count.
    QCOMPARE(grid.rowTotal(), 450);
    QVERIFY(!grid.rowsCounting());
    QVERIFY(!rows->canFetchMore({}));
    QCOMPARE(ids(grid), whole);
    // The count's answer, given or not, changes nothing once it has come.
    QVERIFY(countsSettled());
    QCOMPARE(grid.rowTotal(), 450);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 450);
    QCOMPARE(changed.last().at(1).toBool(), false);
}

void TestListGridCount::rebindWhileCounting()
{
    TestHome home;
    addCustomers(home, 900);
    ListGridModel::setCountBudget(0);
    ListGrid grid;
    QSignalSpy changed(&grid, &ListGrid::rowTotalChanged);
    QVERIFY(BindListGrid(&grid, kByAddress, {}, { { "编号", "id", 0 } }));
    QVERIFY(grid.rowsCounting());
    // Another list in the grid before the first count came: only the new list's count
    // reaches the grid.
    const QString few = QStringLiteral("select id, company_name from company where company_name like '客户1%' "
                                       "order by id");
    QVERIFY(BindListGrid(&grid, few, {}, { { "编号", "id", 0 } }));
    const int expected = home.value("select count(*) from company where company_name like '客户1%'").toInt();
    QTRY_VERIFY(!grid.rowsCounting());
    QVERIFY(countsSettled()); // the first list's count too
    QCOMPARE(grid.rowTotal(), expected);
    QVERIFY(changed.isEmpty()); // the new list is shorter than a page: counted at once
    // A grid that goes while its count runs stops the count (no crash, no late answer).
    {
        ListGrid gone;
        QVERIFY(BindListGrid(&gone, kByAddress, {}, { { "编号", "id", 0 } }));
        QVERIFY(gone.rowsCounting());
    }
    QVERIFY(countsSettled());
    QCOMPARE(grid.rowTotal(), expected);
}

void TestListGridCount::countMatchesRows_data()
{
    QTest::addColumn<int>("customers");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    const QString ordered = "select id, company_name from company where company_name like '客户%' order by id desc";
    QTest::newRow("shorter than a page") << 20 << ordered << 20;
    QTest::newRow("exactly a page") << 200 << ordered << 200;
    QTest::newRow("longer than a page") << 450 << ordered << 450;
    // " order by " inside a text is part of the condition, not the ordering.
    QTest::newRow("order by in a text") << 450
                                        << "select id from company where company_name <> ' order by x' order by id"
                                        << 451;
    QTest::newRow("ordered with a limit") << 450 << "select id from company order by id limit 300" << 300;
}

void TestListGridCount::countMatchesRows()
{
    QFETCH(int, customers);
    QFETCH(QString, sql);
    QFETCH(int, expected);
    TestHome home;
    {
        Db::Transaction tx(home.db());
        for (int i = 0; i < customers; ++i)
            home.addCustomer(QStringLiteral("客户%1").arg(i));
        tx.commit();
    }
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, sql, {}, { { "编号", "id", 0 } }));
    QCOMPARE(grid.rowTotal(), expected);
    // The last row can be read: the count and the pages agree.
    QVERIFY(!grid.cell(expected - 1, 0).isNull());
}

// The counts beside the window keep their connection from one list to the next. Once the
// window's thread has let go of its own connections, a file put in the place of the one in
// use (a copy put back) is what the next count reads, not the file that was there.
void TestListGridCount::aFilePutInPlaceIsCountedAnew()
{
    TestHome home;
    addCustomers(home, 1234);
    const QString path = Db::mainPath();
    const QString copy = path + QStringLiteral(".copy");
    home.exec("vacuum into ?", { copy });
    ListGridModel::setCountBudget(0);
    const auto counted = [] {
        ListGrid grid;
        if (!BindListGrid(&grid, kByAddress, {}, { { "编号", "id", 0 } }) || !grid.rowsCounting())
            return -1;
        if (!QTest::qWaitFor([&grid] { return !grid.rowsCounting(); }))
            return -2;
        return grid.rowTotal();
    };
    QCOMPARE(counted(), 1234);
    QCOMPARE(counted(), 1234);
    qint64 removed = 0;
    {
        const QSqlDatabase db = Db::open(copy);
        const auto rows = [&db] { return Db::scalar(db, "select count(*) from company").toLongLong(); };
        const qint64 before = rows();
        Db::exec(db, "delete from company where id > 700");
        removed = before - rows();
    }
    Db::closeAll();
    for (const QString &gone : { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") })
        QFile::remove(gone);
    QVERIFY(QFile::rename(copy, path));
    QVERIFY(removed > 500);
    QCOMPARE(counted(), 1234 - removed);
}

QTEST_MAIN(TestListGridCount)
#include "tst_listgridcount.moc"
