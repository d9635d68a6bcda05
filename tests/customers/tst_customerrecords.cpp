// The one owner of the customer row: read by key, whether a key is held, the window's
// look-up of a row id, and a new customer with its key, owner and creation date.
#include "TestHome.h"

#include "core/Database.h"
#include "customers/CustomerRecords.h"

#include <QTest>

// Compares the answers of CustomerRecords with rows put into the company table through TestHome
// and read back by plain SQL. Qt Test runs a slot once for each row of the function named like it
// plus _data, and QFETCH takes that row's columns by name. Each run builds its own TestHome, so no
// case leans on rows left by another.
class TestCustomerRecords : public QObject
{
    Q_OBJECT
private slots:
    void readByKey_data();
    void readByKey();
    void unreadableTableIsToldNotTakenForNone();
    void insertWithKeyOwnerAndDay_data();
    void insertWithKeyOwnerAndDay();
};

void TestCustomerRecords::readByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name"); // "" when no customer holds the key
    QTest::addColumn<QString>("address");
    QTest::newRow("stored key") << "K-7"
                                << "张三"
                                << "人民路3号";
    QTest::newRow("letter case ignored") << "k-7"
                                         << "张三"
                                         << "人民路3号";
    QTest::newRow("a later row") << "K-9"
                                 << "李四"
                                 << "";
    // The test adds no such customer: a new TestHome already holds it, with its name as its key.
    QTest::newRow("dine-in customer of every database") << "堂吃"
                                                        << "堂吃"
                                                        << "";
    QTest::newRow("no such key") << "K-8"
                                 << ""
                                 << "";
    // "K-" begins both K-7 and K-9, so a look-up by prefix or containment would find a row where
    // equality finds none.
    QTest::newRow("part of a key") << "K-"
                                   << ""
                                   << "";
    QTest::newRow("empty key") << ""
                               << ""
                               << "";
}

void TestCustomerRecords::readByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, address);
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-7" }, { "company_address", "人民路3号" } });
    home.addCustomer("李四", { { "company_key", "K-9" }, { "company_tel", "5551234" } });
    const bool held = !name.isEmpty();
    // The id is fetched by name in plain SQL, apart from the code under test. It is compared only
    // when the key is held.
    const qint64 id = home.value("select id from company where company_name = ?", { name }).toLongLong();

    // The columns come back in the order asked for.
    const auto row = CustomerRecords::byKey(
        home.db(), key, { QStringLiteral("company_name"), QStringLiteral("company_address"), QStringLiteral("id") });
    QCOMPARE(row.has_value(), held);
    // A failed QCOMPARE leaves the test at once, so here row is known to have a value and may be
    // dereferenced.
    if (held) {
        QCOMPARE(row->value(0).toString(), name);
        QCOMPARE(row->value(1).toString(), address);
        QCOMPARE(row->value(2).toLongLong(), id);
    }
    QCOMPARE(CustomerRecords::exists(home.db(), key), held);
    QCOMPARE(CustomerRecords::findId(home.db(), key).value(), held ? std::optional<qint64>(id) : std::nullopt);

    // A long run asks again and again with one statement, and gets the same answers.
    CustomerRecords::Reader reader(home.db(), { QStringLiteral("company_name") });
    // The second round runs after the miss on "nobody", so a result left over from an earlier
    // execution of the statement would show up as a wrong answer.
    for (int round = 0; round < 2; ++round) {
        const auto again = reader.byKey(key);
        QCOMPARE(again.has_value(), held);
        if (held)
            QCOMPARE(again->value(0).toString(), name);
        QVERIFY(reader.byKey(QStringLiteral("nobody")) == std::nullopt);
    }
}

void TestCustomerRecords::unreadableTableIsToldNotTakenForNone()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-7" } });
    // Renaming the table makes reads fail but keeps its rows, so the same customer can be looked
    // for again once the name is restored.
    home.exec("alter table company rename to company_gone");
    // The reads inside a save fail it; the window's look-up fails with the reason.
    QVERIFY_THROWS_EXCEPTION(DbError, CustomerRecords::byKey(home.db(), "K-7", { QStringLiteral("id") }));
    // A plain false would tell the caller that the key is free, though nothing could be read.
    QVERIFY_THROWS_EXCEPTION(DbError, CustomerRecords::exists(home.db(), "K-7"));
    const Result<std::optional<qint64>> id = CustomerRecords::findId(home.db(), "K-7");
    QVERIFY(!id);
    QVERIFY2(id.error().contains("no such table"), qPrintable(id.error()));
    home.exec("alter table company_gone rename to company");
    QVERIFY(CustomerRecords::findId(home.db(), "K-7").value().has_value());
}

void TestCustomerRecords::insertWithKeyOwnerAndDay_data()
{
    QTest::addColumn<QStringList>("storedKeys");
    QTest::addColumn<QList<qint64>>("draws");
    QTest::addColumn<QString>("key");
    // The key is the moment's digits (2026-12-14 09:05:07 → 20261214957) and the draw.
    QTest::newRow("first draw free") << QStringList {} << QList<qint64> { 12345 } << "2026121495712345";
    // The draw 12345 rebuilds the stored key after 20261214957, so it is dropped and 23456
    // supplies the last five digits.
    QTest::newRow("a clash is redrawn") << QStringList { "2026121495712345" } << QList<qint64> { 12345, 23456 }
                                        << "2026121495723456";
    QTest::newRow("two clashes") << QStringList { "2026121495712345", "2026121495723456" }
                                 << QList<qint64> { 12345, 23456, 34567 } << "2026121495734567";
}

void TestCustomerRecords::insertWithKeyOwnerAndDay()
{
    QFETCH(QStringList, storedKeys);
    QFETCH(QList<qint64>, draws);
    QFETCH(QString, key);
    TestHome home;
    for (const QString &k : storedKeys)
        home.addCustomer("老客户", { { "company_key", k } });
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
    // Draws leave the queue from the front, so values already waiting there would be used before
    // the ones of this case.
    home.random->values.clear();
    for (qint64 d : draws)
        home.random->values.enqueue(d);

    // The test opens and commits the transaction itself and reads the row back only after the
    // commit.
    Db::Transaction tx(home.db());
    const CustomerRecords::Added added = CustomerRecords::insert(home.db(), *home.clock, "小王",
        { { QStringLiteral("company_name"), QStringLiteral("新客户") },
            { QStringLiteral("company_address"), QStringLiteral("幸福路1号") },
            { QStringLiteral("company_tel"), QVariant() } });
    tx.commit();
    QCOMPARE(added.key, key);
    QVERIFY(home.random->values.isEmpty()); // one draw per clash, no more

    QSqlQuery q(home.db());
    QVERIFY(q.exec(QStringLiteral("select id, company_key, KH_CZZ, company_createtime, company_name, company_address, "
                                  "company_tel, company_field1 from company where company_name = '新客户'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), added.id);
    QCOMPARE(q.value(1).toString(), key);
    QCOMPARE(q.value(2).toString(), QString("小王"));
    QCOMPARE(q.value(3).toString(), QString("2026-12-14"));
    QCOMPARE(q.value(4).toString(), QString("新客户"));
    QCOMPARE(q.value(5).toString(), QString("幸福路1号"));
    // The telephone was named with a null value and stays NULL, unlike the unnamed column checked
    // next.
    QVERIFY(q.value(6).isNull());
    QCOMPARE(q.value(7).toDouble(), 0.0); // a column not named keeps its default
    QVERIFY(!q.next());
    QCOMPARE(CustomerRecords::findId(home.db(), key).value(), std::optional<qint64>(added.id));
}

// QTEST_MAIN supplies main(). The .moc include after it is needed because a Q_OBJECT class defined
// in a .cpp has its generated meta-object code compiled in here.
QTEST_MAIN(TestCustomerRecords)
#include "tst_customerrecords.moc"
