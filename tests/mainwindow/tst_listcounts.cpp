// The count of every order list, in every record scope, equals the rows the list shows:
// after saves (dine-in among them), deletes of orders and customers, orders whose customer
// is missing, a customer coming back for them, and a key changed. The count reads the
// orders alone over the index of the list's conditions where no condition reads the
// customer.
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListPaging.h"
#include "core/RecordLists.h"
#include "core/SchemaUpgrade.h"
#include "mainwindow/MainListQueries.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DineInSave.h"
#include "orders/OrderLine.h"
#include "orders/PendingOrders.h"

#include <QTest>

namespace
{
const QDate kSince(2026, 12, 1);

struct NamedList {
    const char *name;
    ListQuery (*make)(const Operator &op);
};

const QList<NamedList> &orderLists()
{
    static const QList<NamedList> lists {
        { "all orders", [](const Operator &op) { return MainListQueries::allOrders(op); } },
        { "undelivered since", [](const Operator &op) { return MainListQueries::undelivered(op, kSince); } },
        { "delivered since", [](const Operator &op) { return MainListQueries::delivered(op, kSince); } },
        { "orders since", [](const Operator &op) { return MainListQueries::ordersSince(op, kSince); } },
        { "undelivered any date", [](const Operator &op) { return MainListQueries::undeliveredAnyDate(op); } },
        { "pending", [](const Operator &op) { return PendingOrders::query(op, kSince); } },
        { "after an order delete",
            [](const Operator &op) { return MainListQueries::afterDelete(ListKind::Sales, op); } },
    };
    return lists;
}

const QList<Operator> &operators()
{
    static const QList<Operator> ops { { "system", "Uright=1;" }, { "小王", "Uright=2;" }, { "小王", "Uright=3;" },
        { "小李", "Uright=3;" } };
    return ops;
}

qint64 shownRows(const TestHome &home, const ListQuery &q)
{
    qint64 n = 0;
    QSqlQuery rows = Db::run(home.db(), q.sql(), q.values);
    while (rows.next())
        ++n;
    return n;
}

// Every list in every scope: the count the grid runs against the rows shown.
void compareCounts(const TestHome &home, const char *after, bool joinFree = true)
{
    for (const NamedList &list : orderLists())
        for (const Operator &op : operators()) {
            const ListQuery q = list.make(op);
            const ListPaging paging(q.sql(), q.values);
            const ListPaging::Statement count = RecordLists::leastCount(home.db(), paging.count());
            const QByteArray where
                = QByteArray(after) + ", " + list.name + ", " + op.name.toUtf8() + " " + op.rights.toUtf8();
            QVERIFY2(count.sql.contains(QLatin1String("inner join")) != joinFree, where.constData());
            QVERIFY2(
                Db::scalar(home.db(), count.sql, count.values).toLongLong() == shownRows(home, q), where.constData());
        }
}

void addOrder(const TestHome &home, const QVariant &key, const QString &owner, const QString &day, bool delivered,
    bool isPublic = false)
{
    home.insert("sales",
        { { "company_key", key }, { "salesdate", day + " 12:00:00" }, { "Createtime", day }, { "sal_CZZ", owner },
            { "Sal_GK", isPublic ? "1" : "0" }, { "ckflag", delivered ? "1" : "0" }, { "totlemoney", 10 },
            { "indexflag", QStringLiteral("F%1%2").arg(owner, day) + key.toString() } });
}

OrderLine dish(const QString &name)
{
    OrderLine l;
    l.name = name;
    l.price = QStringLiteral("12");
    l.quantity = QStringLiteral("1");
    l.discount = QStringLiteral("100");
    l.amount = OrderTotals::lineAmount(l.price, l.quantity, l.discount);
    return l;
}
}

class TestListCounts : public QObject
{
    Q_OBJECT
private slots:
    void countsEqualTheListsAfterEveryKindOfWrite();
    void aCustomerConditionKeepsTheJoin();
    void anOlderFileCountsWithTheJoinUntilFilled();
};

void TestListCounts::countsEqualTheListsAfterEveryKindOfWrite()
{
    TestHome home;
    const QStringList owners { "小王", "小李", "system" };
    const QStringList days { "2026-11-20", "2026-12-01", "2026-12-10", "2026-12-14" };
    home.addCustomer("甲", { { "company_key", "K1" }, { "KH_CZZ", "小王" } });
    home.addCustomer("乙", { { "company_key", "K2" }, { "KH_CZZ", "小李" } });
    home.addCustomer("丙", { { "company_key", "K3" }, { "KH_CZZ", "小王" } });
    int n = 0;
    for (const char *key : { "K1", "K2", "K3", "k1" })
        for (const QString &day : days)
            addOrder(home, key, owners.at(n % 3), day, n % 2, n % 5 == 0), ++n;
    compareCounts(home, "saved");

    // Orders whose customer is missing: an unknown key, none, an empty one.
    addOrder(home, "GONE", "小王", "2026-12-10", false);
    addOrder(home, QVariant(), "小王", "2026-12-14", true, true);
    addOrder(home, "", "小李", "2026-12-01", false);
    compareCounts(home, "orders without a customer");

    // Dine-in orders hang on the dine-in customer.
    if (home.count("JSQ") == 0)
        home.insert("JSQ", { { "NoTitle", "" }, { "Today", "" }, { "LSH", 0 }, { "isJiFen", "0" }, { "JFDW", "10" } });
    for (int i = 0; i < 2; ++i) {
        DineInOrder order;
        home.clock->moment = home.clock->moment.addSecs(60); // a key of its own
        order.shownNumber = QStringLiteral("261214-0000%1").arg(i + 1);
        order.salesDate = QStringLiteral("2026-12-14 12:00:00");
        order.lines = { dish("米饭") };
        order.total = QStringLiteral("12");
        order.received = QStringLiteral("12");
        const Result<SavedDineIn> saved = DineInSave(home.db(), *home.clock).save({ "小王", "Uright=1;" }, order);
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
    }
    compareCounts(home, "dine-in orders");

    // A customer delete takes its orders along; an order deleted by itself.
    const qint64 k2 = home.value("select id from company where company_key = 'K2'").toLongLong();
    QCOMPARE(RecordDelete::remove(home.db(), { "system", TestHome::allRights() }, ListKind::Cust, k2).action,
        RecordDelete::Outcome::Deleted);
    const qint64 anOrder = home.value("select min(id) from sales where company_key = 'K3'").toLongLong();
    QCOMPARE(RecordDelete::remove(home.db(), { "system", TestHome::allRights() }, ListKind::Sales, anOrder).action,
        RecordDelete::Outcome::Deleted);
    compareCounts(home, "deletes");

    // A customer row removed without its orders (another program, an older file), then
    // one coming for the unknown key, another's key changed, an order moved to another key.
    home.exec("delete from company where company_key = 'K3'");
    compareCounts(home, "customer removed alone");
    home.addCustomer("丁", { { "company_key", "gone" } });
    home.exec("update company set company_key = 'K9' where company_key = 'K1'");
    compareCounts(home, "customer keys");
    home.exec("update sales set company_key = 'K9' where company_key is null");
    home.exec(
        "update sales set company_key = 'nobody' where id = (select max(id) from sales where company_key = 'K9')");
    compareCounts(home, "order keys");
    QVERIFY(home.count("SalesWithoutCustomer") > 0);
}

void TestListCounts::aCustomerConditionKeepsTheJoin()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" }, { "company_address", "东风路1号" } });
    addOrder(home, "K1", "小王", "2026-12-10", false);
    addOrder(home, "GONE", "小王", "2026-12-10", false);
    const ListQuery q = MainListQueries::allOrders({ "system", "Uright=1;" })
                            .where(QStringLiteral("a.company_address like ?"), { "%东风%" });
    const ListPaging::Statement count = RecordLists::leastCount(home.db(), ListPaging(q.sql(), q.values).count());
    QVERIFY(count.sql.contains(QLatin1String("inner join")));
    QCOMPARE(Db::scalar(home.db(), count.sql, count.values).toLongLong(), 1);
}

void TestListCounts::anOlderFileCountsWithTheJoinUntilFilled()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" } });
    for (int i = 0; i < 12; ++i)
        addOrder(home, i % 4 ? "K1" : "GONE", "小王", QStringLiteral("2026-12-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
            i % 3);
    // The earlier version's file: nothing kept of its orders without a customer.
    for (const char *trigger : { "tr_sales_customer_insert", "tr_sales_customer_delete", "tr_sales_customer_update",
             "tr_company_orders_insert", "tr_company_orders_delete", "tr_company_orders_update" })
        home.exec(QStringLiteral("drop trigger %1").arg(trigger));
    home.exec("drop table SalesWithoutCustomer");
    compareCounts(home, "older file", false);

    QVERIFY(SchemaUpgrade::install(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(5);
    QVERIFY(SchemaUpgrade::fillBatch(home.db()).value());
    compareCounts(home, "half filled", false);
    addOrder(home, "GONE", "小王", "2026-12-20", false); // beyond the batches done
    home.exec("delete from sales where id = 1"); // within them
    QVERIFY(SchemaUpgrade::upgrade(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(0);
    QVERIFY(!SchemaUpgrade::fillPending(home.db()));
    compareCounts(home, "filled");
}

QTEST_GUILESS_MAIN(TestListCounts)
#include "tst_listcounts.moc"
