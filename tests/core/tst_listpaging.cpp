// Lists read a page at a time by key: every way through a long list (from the top, from
// the end, a jump into the middle, back up) gives exactly the rows of one full read of the
// query, also with nulls, ties and mixed directions in the order, and after the rows change.
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/ListPaging.h"
#include "customers/CustomerList.h"
#include "orders/PendingOrders.h"
#include "ui/core/ListGrid.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>

class TestListPaging : public QObject
{
    Q_OBJECT
private slots:
    void everyWayThroughGivesTheFullRead_data();
    void everyWayThroughGivesTheFullRead();
    void queriesThatCannotBePagedAreReadWhole_data();
    void queriesThatCannotBePagedAreReadWhole();
};

namespace
{
// 2,000 customers: addresses with nulls, empty texts and long runs of equal values;
// amounts with nulls; owners in three kinds; every fifth public; and their orders.
void fillShop(const TestHome &home, int seed)
{
    QRandomGenerator rng(seed);
    Db::Transaction tx(home.db());
    for (int i = 0; i < 2000; ++i) {
        QVariantMap c;
        const int kind = rng.bounded(10);
        c.insert("company_address",
            kind == 0       ? QVariant(QMetaType(QMetaType::QString))
                : kind == 1 ? QVariant(QString())
                            : QVariant(QStringLiteral("路%1号").arg(rng.bounded(40))));
        c.insert(
            "company_prestige", kind == 2 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(rng.bounded(5) * 1.5));
        c.insert("KH_CZZ", QStringList { "system", "小王", "小李" }.at(rng.bounded(3)));
        c.insert("KH_GK", i % 5 == 0 ? "1" : "0");
        c.insert("company_key", QStringLiteral("k%1-%2").arg(seed).arg(i));
        home.addCustomer(QStringLiteral("客户%1").arg(rng.bounded(300)), c);
        if (i % 4 != 3)
            home.insert("sales",
                { { "company_key", QStringLiteral("k%1-%2").arg(seed).arg(i) }, { "ckflag", "0" },
                    { "Createtime", QStringLiteral("2026-12-%1").arg(1 + rng.bounded(9), 2, 10, QLatin1Char('0')) },
                    { "sal_CZZ", "system" }, { "Sal_GK", "1" }, { "orderno", QString::number(i) } });
    }
    tx.commit();
}

// The query's rows in one read, its ties broken by the row id as the pages break them.
QList<QVariantList> fullRead(const QString &sql, const QVariantList &values, const QString &tieBreak)
{
    QList<QVariantList> out;
    QSqlQuery q = Db::run(Db::main(), sql + tieBreak, values);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
        out.append(row);
    }
    return out;
}

QVariantList rowOf(const ListGridModel &m, int row)
{
    QVariantList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out.append(m.value(row, c));
    return out;
}

// Compares the rows in the given order of visits, each from a fresh model.
void compareVisits(const QString &sql, const QVariantList &values, const QList<QVariantList> &expected,
    const QList<int> &rows, const char *how)
{
    const Result<ListGridModel *> made = ListGridModel::create(sql, values, {});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    const std::unique_ptr<ListGridModel> owned(made.value());
    const ListGridModel &m = *owned;
    QCOMPARE(m.rowCount(), int(expected.size()));
    for (int r : rows) {
        if (rowOf(m, r) != expected.at(r))
            QFAIL(qPrintable(QStringLiteral("%1: row %2 differs").arg(QLatin1String(how)).arg(r)));
    }
}
}

void TestListPaging::everyWayThroughGivesTheFullRead_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("tieBreak"); // what the full read adds to order ties as the pages do
    const QString customers = "select id, company_name, company_address, company_prestige, KH_CZZ from company";
    QTest::newRow("newest first") << customers + " order by id desc" << QVariantList() << "";
    QTest::newRow("no order") << customers << QVariantList() << " order by id";
    QTest::newRow("address descending: nulls last")
        << customers + " order by company_address desc" << QVariantList() << ", id desc";
    QTest::newRow("address ascending: nulls first")
        << customers + " order by company_address" << QVariantList() << ", id";
    QTest::newRow("mixed directions with nulls")
        << customers + " where KH_CZZ = ? or KH_GK = '1' order by company_prestige desc, company_name asc"
        << QVariantList { "小王" } << ", id";
    QTest::newRow("name without case") << customers + " order by company_name collate nocase desc" << QVariantList()
                                       << ", id desc";
    {
        const ListQuery q = CustomerList::sortedBy({ "小王", "Uright=2;" }, 3);
        QTest::newRow("customer list by address, own and public") << q.sql() << q.values << ", id desc";
    }
    {
        const ListQuery q = PendingOrders::query({ "system", "Uright=1;" }, QDate(2026, 12, 3));
        QTest::newRow("pending orders: two terms over a join") << q.sql() << q.values << ", b.id desc";
    }
    QTest::newRow("key first, rows by key")
        << "select company_key, company_name from company order by id desc" << QVariantList() << "";
}

void TestListPaging::everyWayThroughGivesTheFullRead()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, tieBreak);
    TestHome home;
    QVERIFY(ListPaging(sql, values).pageable());
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            fillShop(home, 7);
        } else {
            // Rows added, changed and removed since: a new bind shows the list as it is now.
            fillShop(home, 8);
            home.exec("update company set company_address = null where id % 7 = 0");
            home.exec("update company set company_address = '路3号' where id % 11 = 0");
            home.exec("delete from company where id % 13 = 0");
        }
        const QList<QVariantList> expected = fullRead(sql, values, tieBreak);
        QVERIFY(expected.size() > 3 * ListGridModel::kPageSize);
        const int n = int(expected.size());
        QList<int> down, up, middle;
        for (int r = 0; r < n; ++r) {
            down.append(r);
            up.prepend(r);
        }
        // A jump into the middle, a page down, back up, to the end and back.
        for (int r : { n / 2, n / 2 + ListGridModel::kPageSize, n / 2 - 1, n / 2 - ListGridModel::kPageSize - 3, n - 1,
                 n - ListGridModel::kPageSize - 1, 0, ListGridModel::kPageSize + 5 })
            middle.append(r);
        compareVisits(sql, values, expected, down, "top down");
        compareVisits(sql, values, expected, up, "end up");
        compareVisits(sql, values, expected, middle, "jumps");
    }
}

void TestListPaging::queriesThatCannotBePagedAreReadWhole_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    // The dine-in customer has no owner: a fourth group.
    QTest::newRow("grouped") << "select KH_CZZ, count(*) from company group by KH_CZZ order by KH_CZZ" << 4;
    QTest::newRow("star") << "select * from company order by id desc" << 451;
    QTest::newRow("limited") << "select id from company order by id limit 300" << 300;
    QTest::newRow("compound") << "select id from company union all select id from company" << 902;
    QTest::newRow("distinct") << "select distinct KH_CZZ from company" << 4;
    QTest::newRow("by position") << "select id, company_name from company order by 2 desc" << 451;
}

void TestListPaging::queriesThatCannotBePagedAreReadWhole()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestHome home;
    {
        Db::Transaction tx(home.db());
        for (int i = 0; i < 450; ++i)
            home.addCustomer(
                QStringLiteral("客户%1").arg(i), { { "KH_CZZ", QStringList { "a", "b", "c" }.at(i % 3) } });
        tx.commit();
    }
    QVERIFY(!ListPaging(sql, {}).pageable());
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, sql, {}, {}));
    QCOMPARE(grid.rowTotal(), rows);
    QVERIFY(!grid.cell(rows - 1, 0).isNull());
}

QTEST_MAIN(TestListPaging)
#include "tst_listpaging.moc"
