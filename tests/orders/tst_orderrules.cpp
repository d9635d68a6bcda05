// The order rules over the database: daily numbering, stock by dish name, balance
// and points, the period discount, line amounts and totals, order storage.
#include "TestHome.h"

#include "core/Database.h"
#include "orders/CustomerAccount.h"
#include "orders/Money.h"
#include "orders/OrderEditSave.h"
#include "orders/OrderLine.h"
#include "orders/OrderNumbering.h"
#include "orders/OrderRecords.h"
#include "orders/PeriodDiscount.h"
#include "orders/StockRule.h"

#include <QTest>

// Checks the order rules by running them against a database and reading the tables back with plain
// SQL. Tests that need stored data each build their own TestHome, so no slot depends on what
// another left or on their order. The numbering tests set the JSQ counter row, call prepare() for
// the number a window shows and take() for the one a save gets, then compare LSH and Today. The
// points tests carry the settings that take() returns on into CustomerAccount, as a save would.
// Money parsing, line amounts and totals are checked on texts alone, without a database. Each slot
// ending in _data supplies the rows for the slot of the same name.
class TestOrderRules : public QObject
{
    Q_OBJECT
private slots:
    void twoWindowsShowOneNumberAndSaveTwo();
    void loadOnANewDayResetsTheCount();
    void numberForm_data();
    void numberForm();
    void storedNumberIsSkipped();
    void shortEditedNumberThatIsTakenIsRefused();
    void takeJoinsTheSaveTransaction();
    void twoPcsNeverIssueOneNumber();
    void missingCounterIsReported();
    void blankShownNumberIsTakenFromTheCounter_data();
    void blankShownNumberIsTakenFromTheCounter();
    void resynchronise_data();
    void resynchronise();

    void stockFollowsExactDishName();
    void stockReturnAndUnreadableValues();

    void balance_data();
    void balance();
    void points_data();
    void points();
    void pointsOffChargesBalanceOnly();
    void unknownCustomerChangesNothing();

    void periodDiscount_data();
    void periodDiscount();

    void money_data();
    void money();
    void lineAmount_data();
    void lineAmount();
    void recalcKeepsUnreadableLines();

    void orderStoredWithLines();
    void storedOrderThatCannotBeReadSaysWhy_data();
    void storedOrderThatCannotBeReadSaysWhy();
};

// LSH holds the last serial issued, not the next one: with 6 the next number ends in 00007. Today
// is the day that count belongs to, and NoTitle the text put before the number.
static void setCounter(TestHome &home, qint64 lsh, const QString &today, const QString &prefix = {})
{
    home.exec("update JSQ set LSH=?, Today=?, NoTitle=?", { lsh, today, prefix });
}

// Both windows are shown 261214-00007 because prepare() reserves nothing. The saves then run one
// after the other: the first take() gets 7, the second is handed the same shown number but finds
// the counter at 7 and gets 8.
void TestOrderRules::twoWindowsShowOneNumberAndSaveTwo()
{
    TestHome home;
    setCounter(home, 6, "2026-12-14");
    // The clock of TestHome stands at 14 December 2026 until a test moves it, so a counter dated
    // 2026-12-14 is one of today.
    OrderNumbering numbering(home.db(), *home.clock);
    const Result<QString> shownFirst = numbering.prepare();
    const Result<QString> shownSecond = numbering.prepare();
    QVERIFY2(shownFirst && shownSecond, qPrintable(shownFirst.error() + shownSecond.error()));
    const QString first = *shownFirst;
    const QString second = *shownSecond;
    QCOMPARE(first, QString("261214-00007"));
    QCOMPARE(second, first);
    // Two calls of prepare() left the counter at 6. If showing a number raised it, every window
    // closed without saving would leave a gap.
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 6);

    auto a = numbering.take(first);
    QVERIFY(a.ok());
    QCOMPARE(a->orderNumber, QString("261214-00007"));
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 7);

    // The number passed in is out of date by now: its serial is replaced by the counter's next one
    // instead of the save being refused.
    auto b = numbering.take(second);
    QVERIFY(b.ok());
    QCOMPARE(b->orderNumber, QString("261214-00008"));
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 8);
}

// When the counter's day is not the clock's day, prepare() writes to JSQ: Today becomes the new
// day and LSH goes back to 0. When the day agrees, as in the test before, it leaves LSH as it was.
void TestOrderRules::loadOnANewDayResetsTheCount()
{
    TestHome home;
    setCounter(home, 41, "2026-12-13");
    OrderNumbering numbering(home.db(), *home.clock);
    const Result<QString> shown = numbering.prepare();
    QVERIFY2(shown, qPrintable(shown.error()));
    QCOMPARE(*shown, QString("261214-00001"));
    QCOMPARE(home.value("select Today from JSQ").toString(), QString("2026-12-14"));
    // The number shown ends in 00001 while LSH is 0, since the serial counts as issued only once
    // take() has run.
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 0);

    // A window opened before midnight keeps its day and continues that day's count.
    setCounter(home, 3, "2026-12-14");
    // Five minutes past midnight the clock says the 15th, but the number handed over is of the
    // 14th. take() goes by the shown number and the counter, so it issues 00004 after LSH 3 and
    // must not move Today on.
    home.clock->moment = QDateTime(QDate(2026, 12, 15), QTime(0, 5));
    auto t = numbering.take("261214-00004");
    QVERIFY2(t, qPrintable(t.error()));
    QCOMPARE(t->orderNumber, QString("261214-00004"));
    QCOMPARE(home.value("select Today from JSQ").toString(), QString("2026-12-14"));
}

// The form is prefix, two-digit year, month and day, a dash, then LSH + 1 padded with zeros to
// five digits.
void TestOrderRules::numberForm_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("lsh");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty prefix, fifth order") << "" << qint64(4) << "261214-00005";
    QTest::newRow("prefix") << "TD" << qint64(6) << "TD261214-00007";
    // Five digits are a minimum, not a limit: 99999 + 1 is written in full as 100000, not cut or
    // wrapped round to 00000.
    QTest::newRow("six digits unpadded") << "" << qint64(99999) << "261214-100000";
}

void TestOrderRules::numberForm()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, lsh);
    QFETCH(QString, expected);
    TestHome home;
    setCounter(home, lsh, "2026-12-14", prefix);
    const Result<QString> shown = OrderNumbering(home.db(), *home.clock).prepare();
    QVERIFY2(shown, qPrintable(shown.error()));
    QCOMPARE(*shown, expected);
}

// From LSH 7 the next serial would be 8, but 8 and 9 are in sales already, so take() goes on until
// it finds a free number, 10. The returned serial and LSH both become 10, so the next save does
// not walk over the stored numbers again.
void TestOrderRules::storedNumberIsSkipped()
{
    TestHome home;
    setCounter(home, 7, "2026-12-14");
    // Another PC stored 00008 and 00009 without this counter knowing (an imported order, an old copy).
    home.insert("sales", { { "orderno", "261214-00008" } });
    home.insert("sales", { { "orderno", "261214-00009" } });
    auto t = OrderNumbering(home.db(), *home.clock).take("261214-00008");
    QVERIFY(t.ok());
    QCOMPARE(t->orderNumber, QString("261214-00010"));
    QCOMPARE(t->serial, qint64(10));
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 10);
}

// A number this short has no serial part to replace, so it cannot be moved on to a free one as a
// longer number is. A duplicate therefore has to come back as an error naming the number.
void TestOrderRules::shortEditedNumberThatIsTakenIsRefused()
{
    TestHome home;
    setCounter(home, 1, "2026-12-14");
    // Fewer than five characters: kept as typed, unless an order already has it.
    auto kept = OrderNumbering(home.db(), *home.clock).take(" A12 ");
    // The blanks around the typed text are dropped, so " A12 " and "A12" count as the same number.
    QVERIFY2(kept, qPrintable(kept.error()));
    QCOMPARE(kept->orderNumber, QString("A12"));
    home.insert("sales", { { "orderno", "A12" } });
    auto refused = OrderNumbering(home.db(), *home.clock).take("A12");
    QVERIFY(!refused.ok());
    QVERIFY(refused.error().contains("A12"));
    // Across the two takes the counter rose by one only, from 1 to 2: a refused save must not use
    // up a serial of its own.
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 2);
}

// take() has to work inside a transaction its caller has opened, without committing it. The raised
// counter then stands or falls with the order it belongs to.
void TestOrderRules::takeJoinsTheSaveTransaction()
{
    TestHome home;
    setCounter(home, 6, "2026-12-14");
    {
        // This scope ends without a commit, so the transaction is rolled back as tx is destroyed,
        // and the raise from 6 to 7 goes with it.
        Db::Transaction tx(home.db());
        auto t = OrderNumbering(home.db(), *home.clock).take("261214-00007");
        QVERIFY(t.ok());
        // A later step of the save fails: no commit.
    }
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 6);
    {
        Db::Transaction tx(home.db());
        // The same number is free again after the rollback: a save that failed leaves no gap.
        QVERIFY(OrderNumbering(home.db(), *home.clock).take("261214-00007").ok());
        tx.commit();
    }
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 7);
}

// Two connections to one database file stand for two PCs. What keeps the numbers apart is the
// database's write lock, held from the take() to the commit, together with the counter being read
// again after it.
void TestOrderRules::twoPcsNeverIssueOneNumber()
{
    TestHome home;
    setCounter(home, 6, "2026-12-14");
    {
        // A second PC: its own connection to the shared file.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "second-pc");
        // The path has to be the very file home.db() has open; with another file there would be no
        // shared lock and no shared counter to test.
        other.setDatabaseName(home.file("tavio/tavio.tvd"));
        // The second connection gives up on a lock after 100 ms, so the take() expected to fail
        // below does so quickly instead of waiting out a longer timeout.
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=100");
        QVERIFY(other.open());
        OrderNumbering here(home.db(), *home.clock);
        OrderNumbering there(other, *home.clock);
        const Result<QString> shownHere = here.prepare();
        const Result<QString> shownThere = there.prepare();
        QVERIFY(shownHere && shownThere);
        const QString shown = *shownHere;
        QCOMPARE(*shownThere, shown);
        {
            // take() and the insert of the order share this transaction, so the other connection
            // sees the raised counter and the stored number together or not at all.
            Db::Transaction tx(home.db());
            QCOMPARE(here.take(shown)->orderNumber, QString("261214-00007"));
            home.insert("sales", { { "orderno", "261214-00007" } });
            // While this save is open the other PC cannot take a number at all.
            QVERIFY(!there.take(shown).ok());
            // The commit releases the write lock. From here the other connection reads LSH 7 and
            // gets 8, although it still hands over the number ending in 00007.
            tx.commit();
        }
        QCOMPARE(there.take(shown)->orderNumber, QString("261214-00008"));
        other.close();
    }
    // A named connection may be removed only when no QSqlDatabase or query uses it any longer.
    // That is why "other" and the numbering built on it live in the inner scope, which has ended
    // here.
    QSqlDatabase::removeDatabase("second-pc");
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 8);
}

// Without its row the counter cannot say what was issued last. Both calls must report an error,
// and neither may put in a new row, which would start again at 1 beside numbers already in use.
void TestOrderRules::missingCounterIsReported()
{
    TestHome home;
    home.exec("delete from JSQ");
    OrderNumbering numbering(home.db(), *home.clock);
    QVERIFY(!numbering.prepare().ok());
    QVERIFY(!numbering.take("261214-00001").ok());
    QCOMPARE(home.count("JSQ"), 0);
}

void TestOrderRules::blankShownNumberIsTakenFromTheCounter_data()
{
    // A window whose counter read failed as it opened hands over an empty box.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("lsh");
    QTest::addColumn<QString>("counterDay");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("alreadyStored"); // a number another order has
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("lshAfter");
    QTest::addColumn<QString>("dayAfter");
    QTest::newRow("empty box, counter of today") << "" << qint64(6) << "2026-12-14"
                                                 << ""
                                                 << ""
                                                 << "261214-00007" << qint64(7) << "2026-12-14";
    // Blanks count as an empty box. There is no shown number to take a prefix from, so TD must
    // come from the counter's own row.
    QTest::newRow("blanks, prefix kept") << "TD" << qint64(6) << "2026-12-14"
                                         << "   "
                                         << ""
                                         << "TD261214-00007" << qint64(7) << "2026-12-14";
    // No window opened today could reset the count: the save does what that load would have.
    QTest::newRow("counter of an earlier day") << "" << qint64(41) << "2026-12-13"
                                               << ""
                                               << ""
                                               << "261214-00001" << qint64(1) << "2026-12-14";
    // The skipping of stored numbers applies to a number built from the counter as well: 7 is
    // taken, so the order gets 8 and LSH ends at 8.
    QTest::newRow("its number already stored") << "" << qint64(6) << "2026-12-14"
                                               << ""
                                               << "261214-00007"
                                               << "261214-00008" << qint64(8) << "2026-12-14";
}

// With nothing shown, take() builds the whole number itself, including the change of day that
// prepare() otherwise makes. The counter of 13 December at 41 thus gives 261214-00001, not serial
// 42.
void TestOrderRules::blankShownNumberIsTakenFromTheCounter()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, lsh);
    QFETCH(QString, counterDay);
    QFETCH(QString, shown);
    QFETCH(QString, alreadyStored);
    QFETCH(QString, expected);
    QFETCH(qint64, lshAfter);
    QFETCH(QString, dayAfter);
    TestHome home;
    setCounter(home, lsh, counterDay, prefix);
    if (!alreadyStored.isEmpty())
        home.insert("sales", { { "orderno", alreadyStored } });
    const auto t = OrderNumbering(home.db(), *home.clock).take(shown);
    QVERIFY2(t, qPrintable(t.error()));
    QCOMPARE(t->orderNumber, expected);
    // The serial given back and the stored LSH are held against the same value, as a difference
    // between them would let a later save issue the number twice.
    QCOMPARE(t->serial, lshAfter);
    QCOMPARE(home.value("select LSH from JSQ").toLongLong(), lshAfter);
    QCOMPARE(home.value("select Today from JSQ").toString(), dayAfter);
}

// Only the serial at the end of the shown number gives way to the one really taken; whatever
// stands before it, an edited date included, is kept as the operator left it.
void TestOrderRules::resynchronise_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same serial") << "261214-00007" << qint64(7) << "261214-00007";
    QTest::newRow("other serial") << "261214-00007" << qint64(8) << "261214-00008";
    QTest::newRow("date part edited kept") << "261201-00003" << qint64(8) << "261201-00008";
    QTest::newRow("blanks ignored") << " 261214-00008 " << qint64(8) << "261214-00008";
    // Four characters cannot hold a five-digit serial, so the text is returned unchanged and the
    // serial 8 does not appear in it.
    QTest::newRow("too short kept") << "1234" << qint64(8) << "1234";
    // The new serial may be longer than the one it replaces: 99999 gives way to 100000 and the
    // number grows by a character.
    QTest::newRow("six-digit serial after the dash") << "261214-99999" << qint64(100000) << "261214-100000";
}

void TestOrderRules::resynchronise()
{
    QFETCH(QString, shown);
    QFETCH(qint64, serial);
    QFETCH(QString, expected);
    QCOMPARE(OrderNumbering::resynchronised(shown, serial), expected);
}

// Names are matched with upper and lower case kept apart, so a sale of "Coke" leaves the row
// "coke" at 10. The name is the only link between a line and the catalogue, so two rows of one
// name are both lowered.
void TestOrderRules::stockFollowsExactDishName()
{
    TestHome home;
    const qint64 coke = home.addProduct("Coke", 3, { { "kcl", 1 } });
    const qint64 lower = home.addProduct("coke", 3, { { "kcl", 10 } });
    const qint64 rice = home.addProduct("米饭", 2, { { "kcl", 20 } });
    const qint64 rice2 = home.addProduct("米饭", 2, { { "kcl", 5 } });

    // The quantity comes as the text of the line. Stock may go below zero, here 1 - 3 = -2: a sale
    // is not held back by a count that is too low.
    StockRule::TakeStockForLine(home.db(), "Coke", "3");
    QCOMPARE(home.value("select kcl from product where id=?", { coke }).toInt(), -2);
    QCOMPARE(home.value("select kcl from product where id=?", { lower }).toInt(), 10);

    // Two lines of one dish: lowered by the sum; both catalogue rows of the name are lowered.
    StockRule::TakeStockForLine(home.db(), "米饭", "2");
    StockRule::TakeStockForLine(home.db(), "米饭", "3");
    // 20 - 2 - 3 = 15 for the first row, and 5 - 2 - 3 = 0 for the second.
    QCOMPARE(home.value("select kcl from product where id=?", { rice }).toInt(), 15);
    QCOMPARE(home.value("select kcl from product where id=?", { rice2 }).toInt(), 0);

    // The exact comparison still reaches the name index.
    QString plan;
    // The name is compared twice on purpose: the first condition uses the column's own collation,
    // which an index on it can serve, and the binary one then keeps only the exact spelling.
    QSqlQuery q = Db::run(home.db(),
        "explain query plan select id from product where product = ? and product = ? "
        "collate binary",
        { "Coke", "Coke" });
    // The fourth column of SQLite's query plan is the readable detail, which names the index used.
    while (q.next())
        plan += q.value(3).toString();
    QVERIFY2(plan.contains("ix_product_name"), qPrintable(plan));
}

// Stock is changed only when both the quantity and the stored count can be read. Otherwise the row
// stays as it is, with no error and no count assumed.
void TestOrderRules::stockReturnAndUnreadableValues()
{
    TestHome home;
    const qint64 coke = home.addProduct("Coke", 3, { { "kcl", -2 } });
    const qint64 tea = home.addProduct("茶", 3);
    home.exec("update product set kcl=NULL where id=?", { tea });

    StockRule::ReturnStockForLine(home.db(), "Coke", QVariant(3));
    QCOMPARE(home.value("select kcl from product where id=?", { coke }).toInt(), 1);
    StockRule::TakeStockForLine(home.db(), "Coke", "两");
    QCOMPARE(home.value("select kcl from product where id=?", { coke }).toInt(), 1);
    StockRule::TakeStockForLine(home.db(), "茶", "1");
    // An empty count stays empty. Treating it as 0 would turn a dish without a stock count into
    // one at -1.
    QVERIFY(home.value("select kcl from product where id=?", { tea }).isNull());
    StockRule::TakeStockForLine(home.db(), "Coke", "1.5");
    QCOMPARE(home.value("select kcl from product where id=?", { coke }).toDouble(), -0.5);
    // A renamed dish: nothing matches, nothing changes.
    QCOMPARE(StockRule::TakeStockForLine(home.db(), "Cola", "1"), 0);
}

// The total is taken off the balance, which may fall below zero and go on falling from there. A
// balance of exactly 0 stands for no prepaid account: 80 is not charged, and the customer does not
// end at -80.
void TestOrderRules::balance_data()
{
    QTest::addColumn<QVariant>("balance");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("50 - 80") << QVariant(50) << "80" << QVariant(-30.0);
    QTest::newRow("no prepaid account") << QVariant(0) << "80" << QVariant(0.0);
    QTest::newRow("100 - 35.5") << QVariant(100) << "35.5" << QVariant(64.5);
    QTest::newRow("already below zero") << QVariant(-30) << "20" << QVariant(-50.0);
    QTest::newRow("exact cents") << QVariant(0.3) << "0.1" << QVariant(0.2);
    QTest::newRow("empty stays") << QVariant() << "20" << QVariant();
}

void TestOrderRules::balance()
{
    QFETCH(QVariant, balance);
    QFETCH(QString, total);
    QFETCH(QVariant, expected);
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_field1", balance } });
    // Points are switched off with the false, so the balance alone is under test and the 10 per
    // point plays no part.
    QVERIFY(CustomerAccount::ApplyBalanceAndPoints(home.db(), "K1", total, false, 10));
    const QVariant after = home.value("select company_field1 from company where company_key='K1'");
    // An empty balance is checked for being null, since a null value read as a number gives 0 and
    // a change from empty to 0 would pass unseen.
    if (expected.isNull())
        QVERIFY(after.isNull());
    else
        QCOMPARE(after.toDouble(), expected.toDouble());
}

// The total is first rounded to a whole number, halves to the even side, and then divided by JFDW
// with the rest dropped. 25.5 becomes 26 and earns 2, 9.99 becomes 10 and earns 1, 9.4 becomes 9
// and earns none. Spending takes the total unrounded.
void TestOrderRules::points_data()
{
    QTest::addColumn<QString>("jfdw");
    QTest::addColumn<QString>("total");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<double>("spending");
    QTest::newRow("25.5 rounds to 26") << "10"
                                       << "25.5" << qint64(2) << 25.5;
    QTest::newRow("24.5 rounds to 24") << "10"
                                       << "24.5" << qint64(2) << 24.5;
    QTest::newRow("9.99 earns one") << "10"
                                    << "9.99" << qint64(1) << 9.99;
    QTest::newRow("9.4 earns none") << "10"
                                    << "9.4" << qint64(0) << 9.4;
    // With a JFDW of 0, empty or in letters there is nothing to divide by: no points are earned,
    // but the spending still grows by the full 25.5.
    QTest::newRow("JFDW 0") << "0"
                            << "25.5" << qint64(0) << 25.5;
    QTest::newRow("JFDW empty") << ""
                                << "25.5" << qint64(0) << 25.5;
    QTest::newRow("JFDW not a number") << "十"
                                       << "25.5" << qint64(0) << 25.5;
    QTest::newRow("beyond 16 bits") << "1"
                                    << "400000" << qint64(400000) << 400000.0;
}

// The three columns start from different values, 5, 7 and 100, so that a mix-up between them
// shows. A total of 25.5 at 10 per point must leave 7, 9 and 125.5.
void TestOrderRules::points()
{
    QFETCH(QString, jfdw);
    QFETCH(QString, total);
    QFETCH(qint64, points);
    QFETCH(double, spending);
    TestHome home;
    home.exec("update JSQ set isJiFen='1', JFDW=?", { jfdw });
    home.addCustomer("张三",
        { { "company_key", "K1" }, { "company_income", 5 }, { "company_zgrs", 7 }, { "company_prestige", 100 } });
    Db::Transaction tx(home.db());
    // take() also reads the points switch and the money per point from JSQ, so the customer is
    // settled by the settings in force when the number was taken.
    auto taken = OrderNumbering(home.db(), *home.clock).take("261214-00001");
    QVERIFY(taken->pointsOn);
    QVERIFY(CustomerAccount::ApplyBalanceAndPoints(home.db(), "K1", total, taken->pointsOn, taken->moneyPerPoint));
    tx.commit();
    QCOMPARE(home.value("select company_income from company where company_key='K1'").toLongLong(), 5 + points);
    QCOMPARE(home.value("select company_zgrs from company where company_key='K1'").toLongLong(), 7 + points);
    QCOMPARE(home.value("select company_prestige from company where company_key='K1'").toDouble(), 100 + spending);
}

// The switch governs points and spending alike: company_income stays at 5 and company_prestige at
// 10, while the balance is charged all the same, 100 - 35.5 = 64.5.
void TestOrderRules::pointsOffChargesBalanceOnly()
{
    TestHome home;
    home.exec("update JSQ set isJiFen='0', JFDW='10'");
    home.addCustomer("张三",
        { { "company_key", "K1" }, { "company_field1", 100 }, { "company_income", 5 }, { "company_prestige", 10 } });
    auto taken = OrderNumbering(home.db(), *home.clock).take("261214-00001");
    QVERIFY(!taken->pointsOn);
    CustomerAccount::ApplyBalanceAndPoints(home.db(), "K1", "35.5", taken->pointsOn, taken->moneyPerPoint);
    QCOMPARE(home.value("select company_field1 from company where company_key='K1'").toDouble(), 64.5);
    QCOMPARE(home.value("select company_income from company where company_key='K1'").toInt(), 5);
    QCOMPARE(home.value("select company_prestige from company where company_key='K1'").toDouble(), 10.0);

    // An empty points column stays empty while the others change.
    const AccountValues after
        = CustomerAccount::applied({ QVariant(0), QVariant(), QVariant(3), QVariant(1.5) }, "20", true, 10);
    // Each column is worked out by itself. A total of 20 at 10 per point gives 2 points, so 3
    // becomes 5, and spending goes from 1.5 to 21.5; the empty income and the balance of 0 stay.
    QVERIFY(after.income.isNull());
    QCOMPARE(after.zgrs.toLongLong(), 5);
    QCOMPARE(after.prestige.toDouble(), 21.5);
    QCOMPARE(after.balance.toInt(), 0);
}

// A key no customer has makes the call return false, which is how a caller learns that nothing was
// charged.
void TestOrderRules::unknownCustomerChangesNothing()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_field1", 100 } });
    QVERIFY(!CustomerAccount::ApplyBalanceAndPoints(home.db(), "K2", "10", true, 10));
    QCOMPARE(home.value("select company_field1 from company where company_key='K1'").toDouble(), 100.0);
}

void TestOrderRules::periodDiscount_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first only") << QTime(11, 30) << "80";
    QTest::newRow("both: last wins") << QTime(12, 30) << "90";
    QTest::newRow("end inclusive") << QTime(13, 0) << "90";
    // Seconds are left out of the comparison, so a period ending at 14:00 holds until 14:00:59 and
    // is over at 14:01.
    QTest::newRow("to the minute") << QTime(14, 0, 59) << "90";
    QTest::newRow("after") << QTime(14, 1) << "100";
    // A period whose end is earlier than its start, 22:00 to 2:00, matches no time, so 23:00 gets
    // the full price, 100, and not 50.
    QTest::newRow("across midnight never") << QTime(23, 0) << "100";
    // 16:00 lies in the period at 70 and in the later one without a percentage. The last match
    // decides even when it is empty, and the result is 100 rather than a return to 70.
    QTest::newRow("last match empty percent") << QTime(16, 0) << "100";
}

// The order of these inserts is part of the test, because the last matching row wins: at 12:30 the
// rows of 80 and 90 both match, and 90 is the answer.
void TestOrderRules::periodDiscount()
{
    QFETCH(QTime, now);
    QFETCH(QString, expected);
    TestHome home;
    home.insert("programstate", { { "fromtime", "11:00" }, { "totime", "13:00" }, { "ZK", "80" } });
    home.insert("programstate", { { "fromtime", "12:00" }, { "totime", "14:00" }, { "ZK", "90" } });
    home.insert("programstate", { { "fromtime", "22:00" }, { "totime", "2:00" }, { "ZK", "50" } });
    home.insert("programstate", { { "fromtime", "15:00" }, { "totime", "17:00:00" }, { "ZK", "70" } });
    home.insert("programstate", { { "fromtime", "16:00" }, { "totime", "16:30" }, { "ZK", "" } });
    const Result<QString> discount = PeriodDiscount::CurrentPeriodDiscount(home.db(), now);
    QVERIFY2(discount, qPrintable(discount.error()));
    QCOMPARE(*discount, expected);
}

// Amounts keep four decimals, and a half in the fifth goes to the even neighbour: 0.00005 becomes
// 0 and 0.00015 becomes 0.0002. Text that is not plainly a number is refused as a whole rather
// than read up to the first odd character, so "12元" is not 12.
void TestOrderRules::money_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("shortest");
    QTest::newRow("12.50") << "12.50" << true << "12.5";
    QTest::newRow("12.00") << "12.00" << true << "12";
    QTest::newRow("zero") << "0.000" << true << "0";
    QTest::newRow("blanks and sign") << " -3 " << true << "-3";
    QTest::newRow("fifth decimal half to even") << "0.00005" << true << "0";
    QTest::newRow("fifth decimal odd") << "0.00015" << true << "0.0002";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("letters") << "12元" << false << "";
    QTest::newRow("thousands") << "1,000" << false << "";
    QTest::newRow("too large") << "123456789012345" << false << "";
    QTest::newRow("full-width, as an input method types it") << "１２．５０" << true << "12.5";
    QTest::newRow("full-width minus") << "－３" << true << "-3";
    QTest::newRow("an exponent") << "1e3" << false << "";
}

void TestOrderRules::money()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QString, shortest);
    // For unreadable text there is no value, and the expected text in those rows is not looked at.
    const auto m = Money::parse(text);
    QCOMPARE(m.has_value(), readable);
    if (m)
        QCOMPARE(m->toText(), shortest);
}

// An amount is price times quantity times the discount in percent, rounded to cents with halves to
// the even side: 12.5 x 3 x 88 / 100 = 33, 0.125 becomes 0.12 and 0.375 becomes 0.38.
void TestOrderRules::lineAmount_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("amount");
    QTest::newRow("12.5 x 3 at 88") << "12.5"
                                    << "3"
                                    << "88"
                                    << "33";
    QTest::newRow("half cent to even down") << "0.125"
                                            << "1"
                                            << "100"
                                            << "0.12";
    QTest::newRow("half cent to even up") << "0.375"
                                          << "1"
                                          << "100"
                                          << "0.38";
    QTest::newRow("10 at 88") << "10"
                              << "1"
                              << "88"
                              << "8.8";
    QTest::newRow("15 x 2 at 88") << "15"
                                  << "2"
                                  << "88"
                                  << "26.4";
    QTest::newRow("fractional quantity") << "12"
                                         << "1.5"
                                         << "100"
                                         << "18";
    // An empty amount means it could not be worked out. It must not be "0", which would read as a
    // free dish.
    QTest::newRow("quantity letters") << "12"
                                      << "两"
                                      << "100"
                                      << "";
    QTest::newRow("empty discount") << "12"
                                    << "1"
                                    << ""
                                    << "";
}

void TestOrderRules::lineAmount()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, discount);
    QFETCH(QString, amount);
    QCOMPARE(OrderTotals::lineAmount(price, quantity, discount), amount);
}

// recalc() writes the new amounts into the lines it is given and returns their sum. A line it
// cannot work out keeps the amount it had, and that amount still counts.
void TestOrderRules::recalcKeepsUnreadableLines()
{
    QList<OrderLine> lines(3);
    // From the third value on, the fields are price, unit, quantity, discount, amount and request.
    // This amount starts empty and has to be filled in.
    lines[0] = { "01", "鸡腿饭", "10", "份", "1", "88", "", "" };
    lines[1] = { "02", "可乐", "15", "瓶", "x", "88", "26.4", "" }; // quantity typed wrong: old amount counts
    lines[2] = {}; // an empty row adds nothing
    // 10 x 1 at 88 gives 8.8, and with the kept 26.4 the sum is 35.2.
    QCOMPARE(OrderTotals::recalc(lines), QString("35.2"));
    QCOMPARE(lines[0].amount, QString("8.8"));
    QCOMPARE(lines[1].amount, QString("26.4"));
    QList<OrderLine> none(1);
    QCOMPARE(OrderTotals::recalc(none), QString("0"));
}

// A header and a line are written in one transaction and read back through the key they share,
// indexflag. The key is made before either insert, since both rows carry it.
void TestOrderRules::orderStoredWithLines()
{
    TestHome home;
    Db::Transaction tx(home.db());
    SalesHeader h;
    h.companyKey = "K1";
    h.orderNo = "261214-00001";
    h.indexFlag = OrderRecords::NewOrderKey(home.db(), *home.clock);
    h.salesDate = "2026-12-14 12:30:00";
    h.createDay = QDate(2026, 12, 14);
    h.ckflag = "0";
    h.total = "35.2";
    h.received = "50";
    h.owner = "system";
    OrderRecords::insertHeader(home.db(), h);
    // The line is given the whole header because it takes its key, customer and date from there;
    // the check on SalesMX below depends on that.
    OrderRecords::insertLine(home.db(), h, { "01", "鸡腿饭", "10", "份", "1", "88", "8.8", "少辣" });
    tx.commit();
    QCOMPARE(h.indexFlag, QString("202612141230012345")); // 2026 12 14 12 30 0, then the draw
    QCOMPARE(home.value("select Createtime from sales").toString(), QString("2026-12-14"));
    QCOMPARE(home.value("select totlemoney from sales").toDouble(), 35.2);
    // The header above sets ckflag but not invoicetype, and both must be stored as 0. Had either
    // been stored as NULL, the joined text would be NULL too.
    QCOMPARE(home.value("select invoicetype || ckflag from sales").toString(), QString("00"));
    const auto lines = OrderRecords::linesOf(home.db(), h.indexFlag);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].productName, QString("鸡腿饭"));
    QCOMPARE(cellText(lines[0].amount), QString("8.8"));
    QCOMPARE(lines[0].request.toString(), QString("少辣"));
    QCOMPARE(home.value("select company_key || '/' || salesdate from SalesMX").toString(),
        QString("K1/2026-12-14 12:30:00"));

    // A key an order already has is drawn again.
    home.random->values.enqueue(12345);
    home.random->values.enqueue(54321);
    // The clock has not moved, so the draw 12345 gives the very key stored above. It is thrown
    // away and 54321 is used; two orders with one key would share their lines.
    QCOMPARE(OrderRecords::NewOrderKey(home.db(), *home.clock), QString("202612141230054321"));
}

void TestOrderRules::storedOrderThatCannotBeReadSaysWhy_data()
{
    QTest::addColumn<QString>("failure"); // SQL that makes the order unreadable
    QTest::addColumn<QString>("detail"); // the driver's words in the message
    QTest::newRow("orders gone") << "alter table sales rename to gone"
                                 << "no such table: sales";
    QTest::newRow("lines gone") << "alter table SalesMX rename to gone"
                                << "no such table: SalesMX";
    // The first line was read already: an order with part of its lines is no answer.
    QTest::newRow("lines stop part way") << "create temp view SalesMX as select * from main.SalesMX where"
                                            " case when productname = '坏' then abs(-9223372036854775808) else 1 end"
                                         << "integer overflow";
}

// The order is loaded whole first, so that the later error can come only from the failure put in
// afterwards and not from the rows.
void TestOrderRules::storedOrderThatCannotBeReadSaysWhy()
{
    QFETCH(QString, failure);
    QFETCH(QString, detail);
    TestHome home;
    const qint64 id = home.insert("sales", { { "orderno", "A1" }, { "indexflag", "F1" } });
    home.insert("SalesMX", { { "productname", "好" }, { "indexflag", "F1" } });
    home.insert("SalesMX", { { "productname", "坏" }, { "indexflag", "F1" } });
    const Result<std::optional<StoredOrder>> whole = StoredOrder::load(home.db(), id);
    QVERIFY2(whole.ok(), qPrintable(whole.error()));
    // A read without error can still hold no order, so the inner value is checked before its lines
    // are counted.
    QVERIFY(whole->has_value());
    QCOMPARE((*whole)->lines.size(), 2);

    // The temporary view of the last row hides the real SalesMX, because SQLite looks for a plain
    // name among temporary objects first. It lives on this connection only, the one load() is
    // given. Reaching the line "坏" then overflows abs() in the middle of the read.
    home.exec(failure);
    const Result<std::optional<StoredOrder>> read = StoredOrder::load(home.db(), id);
    QVERIFY(!read.ok());
    QVERIFY2(read.error().contains(detail), qPrintable(read.error()));
}

// The class is declared in this source file and not in a header, so the generated moc code has to
// be included after it.
QTEST_MAIN(TestOrderRules)
#include "tst_orderrules.moc"
