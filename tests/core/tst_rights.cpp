// The right test and the record scope over the owned tables.
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "customers/CustomerList.h"
#include "orders/PendingOrders.h"

#include <QSqlQuery>
#include <QTest>

// One column of a list as the database gives it, in the list's order.
static QStringList column(const TestHome &home, const ListQuery &list, int c)
{
    // The values are bound in the order of the list's placeholders; c counts the selected columns
    // from 0.
    QStringList out;
    QSqlQuery q = Db::run(home.db(), list.sql(), list.values);
    while (q.next())
        out.append(q.value(c).toString());
    return out;
}

// Follows rights from the text of key=value pairs to the rows an operator sees: single rights
// first, then the scope read from Uright, the condition built from it, and last the customer and
// pending order lists that use that condition.
class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void hasRight_data();
    void hasRight();
    void scopeFromRights_data();
    void scopeFromRights();
    void scopeConditionShapes();
    void customerListByScope_data();
    void customerListByScope();
    void pendingOrdersOwnAndPublic();
    void operatorNameIsBoundNeverPasted();
};

// A right is held only when its key matches exactly, letter case included, and its value is
// exactly "1". An empty value, "0", "1 " with a blank or a missing key all count as not held.
void TestRights::hasRight_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("held");
    const QString admin = "per=1;Uright=1;e_cust=1;e_conn=;e_acti=1;e_chan=1;e_sals=1;e_serv=1;d_cust=1;d_conn=;"
                          "d_acti=1;d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;";
    QTest::newRow("admin per") << admin << "per" << true;
    QTest::newRow("admin b_work (last pair)") << admin << "b_work" << true;
    QTest::newRow("admin e_conn empty") << admin << "e_conn" << false;
    QTest::newRow("admin d_conn empty") << admin << "d_conn" << false;
    QTest::newRow("zero") << "per=0;d_cust=0;"
                          << "d_cust" << false;
    QTest::newRow("trailing blank") << "per=1 ;"
                                    << "per" << false;
    QTest::newRow("letter case") << "PER=1;"
                                 << "per" << false;
    QTest::newRow("missing key") << "per=1;"
                                 << "b_rept" << false;
    QTest::newRow("empty string") << ""
                                  << "per" << false;
    QTest::newRow("new operator") << "per=;Uright=2;e_cust=1;e_conn=;"
                                  << "per" << false;
}

// The same case goes through both forms: HasRightIn takes the text as an argument, HasRight reads
// it from the application state.
void TestRights::hasRight()
{
    QFETCH(QString, rights);
    QFETCH(QString, key);
    QFETCH(bool, held);
    QCOMPARE(HasRightIn(rights, key), held);
    app().UserRights = rights;
    QCOMPARE(HasRight(key), held);
    // The application state outlives this data row, so the rights are emptied for whatever runs
    // next.
    app().UserRights.clear();
}

// Uright is matched as whole text: "2 " with a blank and the unlisted "4" give None, just as an
// empty or absent value does, so unclear rights show no records rather than all of them.
void TestRights::scopeFromRights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("scope");
    QTest::newRow("1") << "per=1;Uright=1;" << int(RecordScope::All);
    QTest::newRow("2") << "per=;Uright=2;" << int(RecordScope::OwnAndPublic);
    QTest::newRow("3") << "per=;Uright=3;" << int(RecordScope::Own);
    QTest::newRow("empty") << "per=;Uright=;" << int(RecordScope::None);
    QTest::newRow("other text") << "per=;Uright=4;" << int(RecordScope::None);
    QTest::newRow("blank after") << "per=;Uright=2 ;" << int(RecordScope::None);
    QTest::newRow("nothing") << "" << int(RecordScope::None);
}

void TestRights::scopeFromRights()
{
    QFETCH(QString, rights);
    QFETCH(int, scope);
    QCOMPARE(int(recordScope(rights)), scope);
}

// All and None must not be confused: All adds no condition but stays allowed, while None is marked
// by allowed being false. A caller that looked only at the condition's text could not rely on it
// to tell a full list from a refused one.
void TestRights::scopeConditionShapes()
{
    const ListQuery all = RecordScopeClauseFor(RecordScope::All, "amy", "b.sal_CZZ", "b.Sal_GK");
    QVERIFY(all.allowed);
    QVERIFY(all.condition().isEmpty());
    QVERIFY(all.values.isEmpty());
    const ListQuery mixed = RecordScopeClauseFor(RecordScope::OwnAndPublic, "amy", "b.sal_CZZ", "b.Sal_GK");
    // The public flag is a fixed '1' in the text, so this pair has one placeholder and one value,
    // the operator's name.
    QCOMPARE(mixed.condition(), QString("(b.sal_CZZ = ? or b.Sal_GK = '1')"));
    QCOMPARE(mixed.values, QVariantList { "amy" });
    const ListQuery own = RecordScopeClauseFor(RecordScope::Own, "amy", "KH_CZZ", "KH_GK");
    QCOMPARE(own.condition(), QString("KH_CZZ = ?"));
    QCOMPARE(own.values, QVariantList { "amy" });
    QVERIFY(!RecordScopeClauseFor(RecordScope::None, "amy", "KH_CZZ", "KH_GK").allowed);
    // The scope-2 pair stays one term when joined with the others, its value in its place.
    ListQuery list;
    list.select = "select b.id from company a, sales b";
    // The empty term adds neither a condition nor a stray "and". The terms keep the order of the
    // calls, so the date's value comes before the scope's, matching the placeholders.
    list.where("b.Createtime >= ?", { "2026-12-14" }).where(mixed).where("").where("a.company_key = b.company_key");
    list.orderBy("b.id desc");
    QCOMPARE(list.sql(),
        QString("select b.id from company a, sales b where b.Createtime >= ? and (b.sal_CZZ = ? or b.Sal_GK = '1') "
                "and a.company_key = b.company_key order by b.id desc"));
    QCOMPARE(list.values, (QVariantList { "2026-12-14", "amy" }));
    // A scope of none refuses the list it joins.
    QVERIFY(!ListQuery(list).where(RecordScopeClauseFor(RecordScope::None, "amy", "KH_CZZ", "KH_GK")).allowed);
}

// The names are expected newest first, the reverse of the order in which the test adds the
// customers.
void TestRights::customerListByScope_data()
{
    QTest::addColumn<QString>("uright");
    QTest::addColumn<QStringList>("names");
    // amy's own private and public customers, bob's private and public ones, the dine-in row (public).
    QTest::newRow("all") << "1" << QStringList { "bob-public", "bob-private", "amy-public", "amy-private" };
    QTest::newRow("own and public") << "2" << QStringList { "bob-public", "amy-public", "amy-private" };
    QTest::newRow("own") << "3" << QStringList { "amy-public", "amy-private" };
}

void TestRights::customerListByScope()
{
    QFETCH(QString, uright);
    QFETCH(QStringList, names);
    TestHome home;
    // Made public, the dine-in row would pass scopes 1 and 2, so only the WithoutDineIn form can
    // keep it out of those lists.
    home.exec("update company set KH_GK='1' where company_key='堂吃'");
    home.addCustomer("amy-private", { { "KH_CZZ", "amy" }, { "KH_GK", "0" } });
    home.addCustomer("amy-public", { { "KH_CZZ", "amy" }, { "KH_GK", "1" } });
    home.addCustomer("bob-private", { { "KH_CZZ", "bob" }, { "KH_GK", "0" } });
    home.addCustomer("bob-public", { { "KH_CZZ", "bob" }, { "KH_GK", "1" } });
    // The list without the dine-in customer leaves it out whatever the scope and its flag.
    const ListQuery list
        = CustomerList::query({ "amy", "per=;Uright=" + uright + ";" }, CustomerListForm::WithoutDineIn);
    QVERIFY(list.allowed);
    QCOMPARE(column(home, list, 1), names);
}

// Scope and pending state must both hold. Order 1 is amy's own but has ckflag 1, order 3 is
// pending but is bob's and not public, and only order 2 passes both. All three carry the queried
// day, so the date does not decide the result.
void TestRights::pendingOrdersOwnAndPublic()
{
    TestHome home;
    home.addCustomer("A", { { "company_key", "KA" }, { "company_address", "addr A" }, { "KH_CZZ", "bob" } });
    home.addCustomer("B", { { "company_key", "KB" }, { "company_address", "addr B" }, { "KH_CZZ", "bob" } });
    // amy's dispatched order, bob's public pending one, bob's private pending one.
    home.insert("sales",
        { { "company_key", "KA" }, { "orderno", "1" }, { "ckflag", "1" }, { "Createtime", "2026-12-14" },
            { "sal_CZZ", "amy" }, { "Sal_GK", "0" } });
    home.insert("sales",
        { { "company_key", "KB" }, { "orderno", "2" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" },
            { "sal_CZZ", "bob" }, { "Sal_GK", "1" } });
    home.insert("sales",
        { { "company_key", "KA" }, { "orderno", "3" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" },
            { "sal_CZZ", "bob" }, { "Sal_GK", "0" } });
    const ListQuery pending = PendingOrders::query({ "amy", "per=;Uright=2;" }, QDate(2026, 12, 14));
    QCOMPARE(column(home, pending, 2), QStringList { "2" });
    // The address comes from the customer row, which shows that order 2 was joined to KB and not
    // to the other customer.
    QCOMPARE(column(home, pending, 3), QStringList { "addr B" });
}

// The apostrophe in the name would end a quoted SQL literal early if the name were pasted into the
// text. Bound as a value, it is compared as it stands and finds the one customer it owns.
void TestRights::operatorNameIsBoundNeverPasted()
{
    TestHome home;
    home.addCustomer("mine", { { "KH_CZZ", "o'hara" } });
    home.addCustomer("other", { { "KH_CZZ", "x" } });
    // The login has to come before the query is built, because Operator::current() supplies the
    // name and the rights. Uright=3 limits the list to own records, so the result depends on the
    // name alone.
    home.loginAs("o'hara", "per=;Uright=3;");
    const ListQuery list = CustomerList::query(Operator::current(), CustomerListForm::All);
    // The part after the apostrophe is searched for, so a name pasted with its quote doubled would
    // be found as well.
    QVERIFY(!list.sql().contains("hara"));
    QCOMPARE(column(home, list, 1), QStringList { "mine" });
}

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
