// The count of every order list, in every record scope, equals the rows the list shows:
// after saves (dine-in among them), deletes of orders and customers, orders whose customer
// is missing, a customer coming back for them, and a key changed. The count reads the
// orders alone over the index of the list's conditions where no condition reads the
// customer. The customer list's count, from the customers kept counted per owner and
// public flag, equals its rows in every scope and form after every kind of write to the
// customers, and while an older file's count is filled it counts them plainly.
#include "../customers/ImportFixture.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListPaging.h"
#include "core/PasswordHash.h"
#include "core/RecordKey.h"
#include "core/RecordLists.h"
#include "core/SchemaUpgrade.h"
#include "customers/CustomerList.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"
#include "mainwindow/MainListQueries.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DineInSave.h"
#include "orders/OrderLine.h"
#include "orders/PendingOrders.h"
#include "settings/PasswordChange.h"

#include <QTemporaryDir>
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

// The customer lists: the start-up form, the menu's form with the dine-in customer, a
// column's order, and one searched (which keeps its plain count).
struct CustomerListCase {
    const char *name;
    ListQuery (*make)(const Operator &op);
    bool kept; // counted from the kept counts
};

const QList<CustomerListCase> &customerLists()
{
    static const QList<CustomerListCase> lists {
        { "without dine-in",
            [](const Operator &op) { return CustomerList::query(op, CustomerListForm::WithoutDineIn); }, true },
        { "with dine-in", [](const Operator &op) { return CustomerList::query(op, CustomerListForm::All); }, true },
        { "by address", [](const Operator &op) { return CustomerList::sortedBy(op, 3); }, true },
        { "searched",
            [](const Operator &op) {
                return CustomerList::query(op, CustomerListForm::WithoutDineIn)
                    .where(QStringLiteral("company_tel like ?"), { "%1%" });
            },
            false },
    };
    return lists;
}

// Every scope; owners that differ from the operator's name only in letter case count as
// the operator's, as the list's own condition has them.
const QList<Operator> &customerOperators()
{
    static const QList<Operator> ops { { "system", "Uright=1;" }, { "小王", "Uright=2;" }, { "小王", "Uright=3;" },
        { "小李", "Uright=2;" }, { "小张", "Uright=3;" }, { "ANN", "Uright=2;" }, { "ann", "Uright=3;" },
        { "", "Uright=3;" } };
    return ops;
}

void compareCustomerCounts(const TestHome &home, const char *after, bool kept = true)
{
    for (const CustomerListCase &list : customerLists())
        for (const Operator &op : customerOperators()) {
            const ListQuery q = list.make(op);
            const ListPaging::Statement count
                = RecordLists::leastCount(home.db(), ListPaging(q.sql(), q.values).count());
            const QByteArray where
                = QByteArray(after) + ", " + list.name + ", " + op.name.toUtf8() + " " + op.rights.toUtf8();
            QVERIFY2(count.sql.contains(QLatin1String("CompanyCount")) == (kept && list.kept), where.constData());
            QVERIFY2(
                Db::scalar(home.db(), count.sql, count.values).toLongLong() == shownRows(home, q), where.constData());
            // The dine-in customers are found over an index, never by reading every customer.
            QSqlQuery plan = Db::run(home.db(), QStringLiteral("explain query plan ") + count.sql, count.values);
            while (plan.next())
                QVERIFY2(!(kept && list.kept) || !plan.value(3).toString().startsWith(QLatin1String("SCAN company")),
                    qPrintable(QString::fromUtf8(where) + QStringLiteral(": ") + plan.value(3).toString()));
        }
}

// The file of an earlier version: no customers kept counted.
void dropCustomerCount(const TestHome &home)
{
    for (const char *trigger : { "tr_company_count_insert", "tr_company_count_delete", "tr_company_count_update" })
        home.exec(QStringLiteral("drop trigger %1").arg(trigger));
    home.exec("drop table CompanyCount");
    home.exec("drop table CompanyCountFill");
}

// Customers of every kind of owner and public flag: NULL and empty ones, owners that
// differ in letter case, the flag stored as a number, more customers of the dine-in name.
void addCustomers(const TestHome &home)
{
    const QVariantList owners { "小王", "小李", "Ann", "ann", QVariant(), "", "小王" };
    const QVariantList flags { "1", "0", QVariant(), 1, "", "0", "1", "0" };
    for (int i = 0; i < 24; ++i)
        home.addCustomer(i % 9 == 4 ? kDineInCustomer : QStringLiteral("客户%1").arg(i),
            { { "KH_CZZ", owners.at(i % owners.size()) }, { "KH_GK", flags.at(i % flags.size()) },
                { "company_tel", QStringLiteral("0518-%1").arg(i) } });
    home.addCustomer(QString(), { { "KH_CZZ", "小王" } }); // no name, the flag left to its default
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
    void customerCountsEqualTheListsAfterEveryKindOfWrite();
    void anInterruptedCustomerCountFillResumes();
    void theFillStepsOverMissingIds();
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

void TestListCounts::customerCountsEqualTheListsAfterEveryKindOfWrite()
{
    TestHome home;
    compareCustomerCounts(home, "a new home");
    addCustomers(home);
    compareCustomerCounts(home, "customers added");

    const qint64 first = home.value("select min(id) from company where KH_CZZ = '小李'").toLongLong();
    QCOMPARE(RecordDelete::remove(home.db(), { "system", TestHome::allRights() }, ListKind::Cust, first).action,
        RecordDelete::Outcome::Deleted);
    home.exec("delete from company where id = (select min(id) from company where KH_CZZ is null and KH_GK is null)");
    home.exec("delete from company where KH_CZZ = 'ann'"); // both spellings
    compareCustomerCounts(home, "customers deleted");

    home.exec("update company set KH_CZZ = '小张' where id in (select id from company where KH_CZZ = '小王' limit 3)");
    home.exec("update company set KH_CZZ = null where id = (select max(id) from company where KH_CZZ = '小李')");
    home.exec("update company set KH_CZZ = 'ANN' where KH_CZZ is null and KH_GK = '1'");
    home.exec("update company set KH_CZZ = KH_CZZ"); // no change at all
    compareCustomerCounts(home, "owners changed");

    home.exec("update company set KH_GK = '1' where id = (select min(id) from company where KH_GK = '0')");
    home.exec("update company set KH_GK = null where id = (select min(id) from company where KH_GK = '1')");
    home.exec("update company set KH_GK = '1' where KH_GK = ''");
    home.exec("update company set KH_GK = 0 where id = (select max(id) from company where KH_GK = '1')");
    compareCustomerCounts(home, "public flags changed");

    home.exec("update company set company_name = ? where id = (select max(id) from company where company_name <> ?)",
        { kDineInCustomer, kDineInCustomer });
    home.exec("update company set company_name = upper(company_name) || '1' where company_name = ? and id = (select "
              "min(id) from company where company_name = ?)",
        { kDineInCustomer, kDineInCustomer });
    home.exec("update company set company_name = null where id = (select min(id) from company where company_name = ?)",
        { kDineInCustomer });
    compareCustomerCounts(home, "renamed to and from the dine-in name");

    // An import, then the same file imported again and stopped after its customers were
    // committed: taken back row by row.
    QTemporaryDir dir;
    const QString file = dir.filePath("other.tvd");
    ImportFixture::makeOwnFormatSource(dir.path(), file);
    ImportRun::Request request;
    request.table = QStringLiteral("company");
    for (const ImportRun::Field &f : ImportRun::customerFields())
        request.sourceColumns.append(f.column);
    request.owner = QStringLiteral("小李");
    {
        const auto source = ImportSource::open(file);
        QVERIFY(source.ok());
        const auto imported = ImportRun::run(home.db(), **source, request);
        QVERIFY2(imported.ok(), qPrintable(imported.ok() ? QString() : imported.error()));
    }
    compareCustomerCounts(home, "an import");
    const int customers = home.count("company");
    for (int i = 1; i <= 50; ++i)
        home.random->values.enqueue(20000 + i * 7);
    {
        const auto source = ImportSource::open(file);
        QVERIFY(source.ok());
        JobControl stop;
        ImportRun::Control control;
        control.job = &stop;
        control.limits.rows = 1;
        bool customersIn = false;
        const auto undone = ImportRun::run(
            home.db(), **source, request,
            [&](ImportRun::Stage stage, qint64, qint64) {
                if (stage != ImportRun::Stage::Customers) {
                    customersIn = customersIn || home.count("company") > customers;
                    stop.stop();
                }
            },
            control);
        QCOMPARE(undone.error(), QString("导入已取消，没有导入任何数据。"));
        QVERIFY(customersIn);
    }
    QCOMPARE(home.count("company"), customers);
    compareCustomerCounts(home, "an import taken back");

    home.addUser("小王", PasswordHash::hash("old"));
    const PasswordChange::Outcome begun
        = PasswordChange::begin(home.db(), "system", { "小王", "old", "小张", "new", "new" });
    QVERIFY(begun.ok && begun.renamed);
    QVERIFY(!PasswordChange::carryRecords(home.db(), begun, { 3, 0, false }).critical);
    QCOMPARE(home.count("company", "KH_CZZ = '小王'"), 0);
    compareCustomerCounts(home, "an operator renamed");
}

// A fill in small batches stopped after a few and taken up at the next start, with
// customers added, deleted, moved to another owner or flag, and moved across the last
// customer counted, both among those counted and those still to count: each counts once.
void TestListCounts::anInterruptedCustomerCountFillResumes()
{
    TestHome home;
    addCustomers(home);
    dropCustomerCount(home);
    QVERIFY(!SchemaUpgrade::keepsCustomerCount(home.db()));
    compareCustomerCounts(home, "older file", false);

    QVERIFY(SchemaUpgrade::install(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(4);
    for (int i = 0; i < 3; ++i) {
        const Result<bool> more = SchemaUpgrade::fillBatch(home.db());
        QVERIFY2(more.ok(), qPrintable(more.ok() ? QString() : more.error()));
        QVERIFY(more.value());
    }
    QVERIFY(!SchemaUpgrade::keepsCustomerCount(home.db()));
    compareCustomerCounts(home, "partly filled", false);
    const qint64 upTo = home.value("select upto from CompanyCountFill").toLongLong();
    QVERIFY(upTo > 4 && upTo < home.value("select max(id) from company").toLongLong() - 6);

    home.addCustomer("新客户", { { "KH_CZZ", "小李" }, { "KH_GK", "1" } });
    // Owners with customers on both sides, so that a customer taken twice or not at all
    // shows; one per side, so that no mistake on one side hides one on the other.
    for (const auto &[side, owner] : { std::pair { ">", "小王" }, std::pair { "<=", "小李" } }) {
        const QString among
            = QStringLiteral(" where id = (select %1(id) from company where KH_CZZ = '%2' and id %3 %4)")
                  .arg(QLatin1String(side[0] == '<' ? "max" : "min"), QString::fromUtf8(owner), QLatin1String(side))
                  .arg(upTo);
        home.exec("delete from company" + among);
        home.exec("update company set KH_CZZ = '小张'" + among);
        home.exec("update company set KH_GK = case when KH_GK = '1' then null else '1' end" + among);
    }
    home.exec("update company set id = 1000 where id = ?", { upTo - 1 }); // counted, moved beyond
    home.exec("update company set id = -5 where id = ?", { upTo + 2 }); // still to count, moved among the counted
    compareCustomerCounts(home, "written meanwhile", false);

    // The program ends here; the next start takes the fill up from its mark.
    Db::closeAll();
    QVERIFY(SchemaUpgrade::fillPending(home.db()));
    QVERIFY(SchemaUpgrade::upgrade(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(0);
    QVERIFY(SchemaUpgrade::keepsCustomerCount(home.db()));
    QCOMPARE(home.count("CompanyCountFill"), 0);
    compareCustomerCounts(home, "filled");
    home.addCustomer("再来", { { "KH_CZZ", QVariant() }, { "KH_GK", QVariant() } });
    home.exec("delete from company where id = 1000");
    compareCustomerCounts(home, "after the fill");
}

// Ids far apart (a row moved, another program's keys): a batch starts at the next id there
// is, so the fill of an older file ends in a few batches and counts every row once.
void TestListCounts::theFillStepsOverMissingIds()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" }, { "KH_CZZ", "小王" } });
    home.addCustomer("乙", { { "company_key", "K2" }, { "KH_CZZ", "小李" } });
    home.addCustomer("丙", { { "company_key", "K3" } });
    for (int i = 0; i < 6; ++i)
        addOrder(home, i % 3 ? "K1" : "GONE", "小王", QStringLiteral("2026-12-0%1").arg(i + 1), i % 2);
    const qint64 far = 4000000000000;
    home.exec("update company set id = id + ? where company_key <> 'K1'", { far });
    home.exec("update sales set id = id + ? where id > 2", { far });
    for (const char *trigger : { "tr_sales_customer_insert", "tr_sales_customer_delete", "tr_sales_customer_update",
             "tr_company_orders_insert", "tr_company_orders_delete", "tr_company_orders_update" })
        home.exec(QStringLiteral("drop trigger %1").arg(trigger));
    home.exec("drop table SalesWithoutCustomer");
    dropCustomerCount(home);

    QVERIFY(SchemaUpgrade::install(home.db()).ok());
    SchemaUpgrade::setFillBatchOrders(2);
    int batches = 0;
    for (bool more = true; more && batches < 100; ++batches) {
        const Result<bool> done = SchemaUpgrade::fillBatch(home.db());
        QVERIFY2(done.ok(), qPrintable(done.ok() ? QString() : done.error()));
        more = done.value();
    }
    SchemaUpgrade::setFillBatchOrders(0);
    QVERIFY2(batches < 20, qPrintable(QString::number(batches)));
    QVERIFY(!SchemaUpgrade::fillPending(home.db()));
    compareCounts(home, "filled");
    compareCustomerCounts(home, "filled");
}

QTEST_GUILESS_MAIN(TestListCounts)
#include "tst_listcounts.moc"
