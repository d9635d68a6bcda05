// Points redemption: the checks, the deduction with its row, and the window.
#include "FollowUpFixture.h"
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/SharedHelpers.h"
#include "followups/PointsRedemption.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/followups/AddChance.h"

#include <QTest>

// Checks points redemption twice: once by calling PointsRedemption::redeem straight on a form, and
// once through the controls of the AddChance window. The table in redeem_data feeds redeem, which
// compares the message, the customer's remaining company_income and the row left in chance. Points
// and row must change together: a refused redemption leaves both as they were. The window test
// then shows that the customer comes from picking one, not from the typed name. Both tests build
// their own TestHome, so no balance carries over from one row to the next.
class TestRedemption : public QObject
{
    Q_OBJECT
private slots:
    void redeem_data();
    void redeem();
    void windowThroughControls();
};

// Each row starts from one customer, K1, holding 10 points. A refused row breaks one condition
// only, so its message points to a single check, and its last column stays at 10 because nothing
// may be deducted.
void TestRedemption::redeem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("left"); // company_income afterwards (10 before)

    const QString ok = QStringLiteral("兑换积分录入操作成功！");
    const QString few = QStringLiteral("客户积分不足，无法兑换");
    QTest::newRow("all points") << "张三"
                                << "杯子"
                                << "K1"
                                << "10" << ok << 0;
    QTest::newRow("one too many") << "张三"
                                  << "杯子"
                                  << "K1"
                                  << "11" << few << 10;
    // 32768 is one more than a signed 16-bit integer holds. It must be refused like any other
    // amount above the balance, not wrap round or end in an overflow error.
    QTest::newRow("beyond 16 bits") << "张三"
                                    << "杯子"
                                    << "K1"
                                    << "32768" << few << 10;
    // Halves go to the even neighbour: 2.5 deducts 2 and leaves 8, while the next row's 3.5
    // deducts 4 and leaves 6. Rounding halves up would leave 7 here, so the two rows together pin
    // the rule.
    QTest::newRow("2.5 rounds to 2") << "张三"
                                     << "杯子"
                                     << "K1"
                                     << "2.5" << ok << 8;
    QTest::newRow("3.5 rounds to 4") << "张三"
                                     << "杯子"
                                     << "K1"
                                     << "3.5" << ok << 6;
    // Zero is accepted: the balance stays at 10, yet a chance row is still written.
    QTest::newRow("zero") << "张三"
                          << "杯子"
                          << "K1"
                          << "0" << ok << 10;
    QTest::newRow("negative refused") << "张三"
                                      << "杯子"
                                      << "K1"
                                      << "-5"
                                      << "使用积分不能为负数" << 10;
    QTest::newRow("no number") << "张三"
                               << "杯子"
                               << "K1"
                               << ""
                               << "使用积分不能为空" << 10;
    // A single space counts as empty, here and for the gift below.
    QTest::newRow("blank customer") << " "
                                    << "杯子"
                                    << "K1"
                                    << "1"
                                    << "客户不能为空" << 10;
    QTest::newRow("blank gift") << "张三"
                                << " "
                                << "K1"
                                << "1"
                                << "兑换礼品不能为空" << 10;
    QTest::newRow("not chosen") << "张三"
                                << "杯子"
                                << ""
                                << "1"
                                << "客户没选定" << 10;
    // A key that matches no customer gets the same answer as too few points, and K1 is not
    // touched.
    QTest::newRow("unknown key") << "张三"
                                 << "杯子"
                                 << "K9"
                                 << "1" << few << 10;
}

void TestRedemption::redeem()
{
    QFETCH(QString, name);
    QFETCH(QString, gift);
    QFETCH(QString, key);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QFETCH(int, left);
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_income", 10 } });
    const FollowUpOutcome o = PointsRedemption::redeem(
        home.db(), Operator::current(), RedemptionForm { key, name, points, gift, "2026-12-14", "备注", true });
    QCOMPARE(o.message, message);
    QCOMPARE(home.value("select company_income from company where company_key = 'K1'").toInt(), left);
    // A success writes exactly one row, a refusal none.
    QCOMPARE(home.count("chance"), o.saved ? 1 : 0);
    // The row keeps the points as typed: for 2.5 it holds 2.5 although 2 were deducted. In SQL a
    // null makes the whole concatenation null, so only indexflag, which may be null, goes through
    // coalesce; a null in another column fails the comparison.
    if (o.saved)
        QCOMPARE(home.value("select chance_title || '|' || Chance_No || '|' || createtime || '|' || chance_GK || '|'"
                            " || chance_CZZ || '|' || coalesce(indexflag, '') from chance")
                     .toString(),
            QStringLiteral("%1|%2|2026-12-14|1|小王|").arg(gift, points));
}

void TestRedemption::windowThroughControls()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_income", 50 }, { "company_address", "中山路1号" } });
    MainWindowSpy main;
    auto *w = qobject_cast<AddChance *>(WindowOpeners::open(QStringLiteral("AddChance")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("新建兑换记录"));
    QVERIFY(w->KH_ID->text().isEmpty());
    QCOMPARE(w->salesdate->text(), FormatShortDate(home.clock->moment.date()));
    w->chance_title->setText(QStringLiteral("杯子"));
    w->Chance_No->setText(QStringLiteral("20"));
    w->CustName->setText(QStringLiteral("张三"));
    // The name is filled in but KH_ID is still empty, so typing a name alone does not choose a
    // customer.
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("客户没选定"));
    // Picked, then the name edited by hand: the redemption still goes to the picked customer.
    QVERIFY(pickCustomer(w->command3, QStringLiteral("K1")));
    // After the pick CustName shows the customer's address, not the name 张三.
    QCOMPARE(w->CustName->text(), QStringLiteral("中山路1号"));
    w->CustName->setText(QStringLiteral("别的名字"));
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("兑换积分录入操作成功！"));
    // 50 points less the 20 typed above. The refused first click took nothing, or 10 would be
    // left.
    QCOMPARE(home.value("select company_income from company where company_key = 'K1'").toInt(), 30);
    QCOMPARE(
        home.value("select company_key || '|' || createtime from chance").toString(), QStringLiteral("K1|2026-12-14"));
    QCOMPARE(main.kind(), QStringLiteral("CustList")); // no list is refreshed
    QVERIFY(!w->isVisible());
}

// Supplies main() with the application object that the widgets need. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRedemption)
#include "tst_redemption.moc"
