// The list grid's row count on lists longer than a page, where it comes from a count query.
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListGrid.h"

#include <QTest>

class TestListGridCount : public QObject
{
    Q_OBJECT
private slots:
    void countMatchesRows_data();
    void countMatchesRows();
};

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

QTEST_MAIN(TestListGridCount)
#include "tst_listgridcount.moc"
