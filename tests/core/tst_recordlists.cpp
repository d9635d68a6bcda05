// The record lists of the main window's grid: each kind selects the fields of its column
// table in order, joins its customer, and keeps the record scope one term among the others.
#include "TestHome.h"

#include "core/Database.h"
#include "core/RecordLists.h"

#include <QSqlRecord>
#include <QTest>

// Runs each kind's query against a small database and compares the columns and rows that come
// back, so the column table, the customer join and the operator's scope are checked through real
// results. A kind's name goes into RecordLists, which gives a ListQuery; its SQL and bound values
// go to Db::run together. The two data-driven tests take their cases from the _data slot of the
// same name, and each case builds its own TestHome, so no rows carry over. The last test covers
// names and rights for which no list may be formed.
class TestRecordLists : public QObject
{
    Q_OBJECT
private slots:
    void selectsItsColumnTable_data();
    void selectsItsColumnTable();
    void scopeStaysOneTermBesideFilters_data();
    void scopeStaysOneTermBesideFilters();
    void unknownKindOrNoScopeFormsNoList();
};

// A customerColumn of -1 marks a kind that shows no field of a joined customer, so the row loop
// skips that check. The column counts include the leading id.
void TestRecordLists::selectsItsColumnTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("customerField"); // the column the customer row gives, "" for none
    QTest::addColumn<int>("customerColumn");
    QTest::newRow("customers") << "CustList" << 16 << "" << -1;
    QTest::newRow("interactions") << "ActionList" << 14 << "company_name" << 3;
    QTest::newRow("redemptions") << "ChanceList" << 7 << "company_name" << 2;
    QTest::newRow("orders") << "SalesList" << 11 << "company_address" << 3;
    QTest::newRow("service") << "ServiceList" << 15 << "company_name" << 3;
}

void TestRecordLists::selectsItsColumnTable()
{
    QFETCH(QString, kind);
    QFETCH(int, columns);
    QFETCH(QString, customerField);
    QFETCH(int, customerColumn);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "东路" } });
    const RecordLists::Kind *k = RecordLists::kind(kind);
    // A null kind ends the test here, before the pointer is read below.
    QVERIFY(k);
    // Only joined kinds get records: one for customer A, and one whose key matches no customer and
    // must drop out of the join.
    if (k->joined) {
        home.insert(k->table, { { "company_key", "A" } });
        home.insert(k->table, { { "company_key", "GONE" } });
    }
    const ListQuery q = RecordLists::list(kind, Operator::current());
    QSqlQuery rows = Db::run(home.db(), q.sql(), q.values);
    const QSqlRecord rec = rows.record();
    // Both sizes are checked first, since a failed compare returns and so keeps the loop from
    // indexing past either one.
    QCOMPARE(rec.count(), columns);
    QCOMPARE(k->columns.size(), columns);
    for (int i = 0; i < columns; ++i)
        QCOMPARE(rec.fieldName(i), k->columns.at(i).field);
    QCOMPARE(k->columns.first().caption, QString("id"));
    QCOMPARE(k->columns.first().widthTwips, 0);
    // For the customer kind the expected 2 is the customer added above plus the one a new TestHome
    // already holds.
    int listed = 0;
    while (rows.next()) {
        ++listed;
        if (customerColumn >= 0)
            QCOMPARE(rows.value(customerColumn).toString(), customerField == "company_name" ? "甲" : "东路");
    }
    // A record whose customer row is gone is not listed; the customers are all there.
    QCOMPARE(listed, k->joined ? 1 : 2);
}

void TestRecordLists::scopeStaysOneTermBesideFilters_data()
{
    QTest::addColumn<QString>("uright");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("own and public") << "2" << QStringList { "bob-public", "amy-own" };
    QTest::newRow("own") << "3" << QStringList { "amy-own" };
    QTest::newRow("all") << "1" << QStringList { "bob-private", "bob-public", "amy-own" };
}

// The scope's "or" must stay bracketed beside the type filter. With Uright=2 and no brackets,
// "and" would bind first, and amy-other, amy's own row of type x, would be listed although the
// filter excludes it.
void TestRecordLists::scopeStaysOneTermBesideFilters()
{
    QFETCH(QString, uright);
    QFETCH(QStringList, titles);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    for (const auto &[owner, pub, title] : { std::tuple { "amy", "0", "amy-own" }, { "bob", "1", "bob-public" },
             { "bob", "0", "bob-private" }, { "amy", "0", "amy-other" } })
        home.insert("KH_ACT",
            { { "company_key", "A" }, { "ActionTitle", title }, { "Action_CZZ", owner }, { "public", pub },
                { "ActionType", QString(title) == "amy-other" ? "x" : "回访" } });
    // A filter beside the scope: the private row of another owner that passes it stays out.
    ListQuery q = RecordLists::base("ActionList", { "amy", "per=;Uright=" + uright + ";" });
    // Newest first, so the expected titles run in reverse order of insertion.
    q.where("b.ActionType = ?", { "回访" }).orderBy("b.id desc");
    QVERIFY(!q.sql().contains("amy"));
    QStringList listed;
    QSqlQuery rows = Db::run(home.db(), q.sql(), q.values);
    while (rows.next())
        listed.append(rows.value(2).toString());
    QCOMPARE(listed, titles);
}

// An unknown kind gives a null pointer, a refused query or an empty column list, depending on the
// call. A known kind is refused too when Uright is empty or 4, even though per=1 is held.
void TestRecordLists::unknownKindOrNoScopeFormsNoList()
{
    TestHome home;
    QVERIFY(!RecordLists::kind("salesList")); // compared exactly
    QVERIFY(!RecordLists::list("salesList", Operator::current()).allowed);
    QVERIFY(RecordLists::columns("custlist").isEmpty());
    QVERIFY(!RecordLists::list("SalesList", { "amy", "per=1;Uright=;" }).allowed);
    QVERIFY(!RecordLists::list("CustList", { "amy", "per=1;Uright=4;" }).allowed);
}

QTEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
