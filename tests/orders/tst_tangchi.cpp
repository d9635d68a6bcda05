// The dine-in window and its save: what the window opens with, the total check, the
// stored order under "堂吃" with its table number, stock and untouched customers, the
// ticket with the change, the printers, the main window's list and a failing write.
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/TicketComposer.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/DishMenu.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/Tangchi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace
{

// Several tests rely on these exact figures. Three of each dish cost 36.75 and 10.5, together
// 47.25, which is a tie when rounded to one decimal, and the stocks of 10 and 20 then fall to 7
// and 17. The two departments, two dishes and single request are counted by opensEmptyForATable().
void seedMenu(TestHome &home)
{
    home.addProduct(QStringLiteral("宫保鸡丁"), 12.25, { { "Product_no", "A01" }, { "dw", "份" }, { "kcl", 10 } });
    home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "B01" }, { "dw", "瓶" }, { "kcl", 20 } });
    for (const char *name : { "热菜", "饮料" })
        home.insert(QStringLiteral("department"), { { "department", QString::fromUtf8(name) } });
    home.insert(QStringLiteral("Prestige"), { { "Prestige", "少辣" } });
}

// Opens the window by name through the same opener table the program uses and returns null if the
// result is of another class. The outcome of the exposure wait is discarded, so a slow display
// does not fail a test here. With the window already open, the call returns that same window.
Tangchi *openTangchi()
{
    auto *w = qobject_cast<Tangchi *>(WindowOpeners::open(QStringLiteral("Tangchi")));
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

// Enters a dish by its code, as the operator does in "编号录单".
void enterCode(Tangchi *w, const QString &code)
{
    // The keys go to the code box as real key events, and Return is what commits the dish. The
    // dish fills the waiting empty line, so a second code lands on the line after it.
    w->Text2->setFocus();
    QTest::keyClicks(w->Text2, code);
    QTest::keyClick(w->Text2, Qt::Key_Return);
}

// 宫保鸡丁 x3 (36.75) and 可乐 x3 (10.5): total 47.25.
void enterOrder(Tangchi *w)
{
    enterCode(w, QStringLiteral("A01"));
    enterCode(w, QStringLiteral("B01"));
    w->lines()->setCellText(1, OrderLineEditor::ColQuantity, QStringLiteral("3"));
    w->lines()->setCellText(2, OrderLineEditor::ColQuantity, QStringLiteral("3"));
    w->lines()->RecalcOrderTotals();
}

qint64 stockOf(const TestHome &home, const QString &dish)
{
    return home.value(QStringLiteral("select kcl from product where product = ?"), { dish }).toLongLong();
}

// The main window as the save leaves it, and the notices the save sent.
struct MainListSpy {
    // The tests that use this pair create it before the order window, so that it is already
    // watching when the save button is pressed.
    MainWindowSpy main;
    NoticeLog notices;
    // Nothing was announced and the main window still shows its customers.
    bool untouched() const { return notices.seen.isEmpty() && main.kind() == QStringLiteral("CustList"); }
};

}

// Each slot builds its own TestHome, and with it the database, prompts, printers, clipboard and
// clock the window works with. A successful save closes and destroys the window, so the tests that
// save hold it in a QPointer, which turns null at that moment. After a refusal or failure the same
// pointer must still lead to a visible window.
class TestTangchi : public QObject
{
    Q_OBJECT
private slots:
    void opensEmptyForATable();
    void existsOnce();
    void reachedFromMainMenu();
    void opensAgainAfterClosing();
    void totalCheck_data();
    void totalCheck();
    void savesDineInOrder();
    void tableNumberAsTyped();
    void printBoxAndPrinters();
    void invoiceRemark();
    void failingWriteRollsBack();
    void unreadableCounterSaysTheSaveFailed_data();
    void unreadableCounterSaysTheSaveFailed();
};

void TestTangchi::opensEmptyForATable()
{
    TestHome home;
    seedMenu(home);
    // The counter is left on the previous day with serial 41, so opening the window has to start
    // the new day: the row becomes 2026-12-14 with serial 0.
    home.exec("update JSQ set Today = '2026-12-13', LSH = 41");
    // A customer left selected elsewhere must not leak into a dine-in order; opening the window
    // clears this global key.
    app().CurrentCustomerKey = QStringLiteral("K9");
    Tangchi *w = openTangchi();
    QVERIFY(w);
    saveShot(w, QStringLiteral("Tangchi"));

    QCOMPARE(w->windowTitle(), QStringLiteral("堂吃开单"));
    QCOMPARE(w->size(), QSize(875, 572));
    // The reserved customer key sits in a hidden field; a saved order carries the same text in
    // company_key.
    QCOMPARE(w->KH_ID->text(), QStringLiteral("堂吃"));
    QVERIFY(w->KH_ID->isHidden());
    QCOMPARE(app().CurrentCustomerKey, QString());
    QCOMPARE(w->Allzk->text(), QStringLiteral("100"));
    // The number is the clock's day as yymmdd and the next serial in five digits: serial 0 shows
    // as 00001. Showing it does not use it up, for the counter still reads 0 on the next line; the
    // save is what raises it to 1.
    QCOMPARE(w->orderno->text(), QStringLiteral("261214-00001"));
    QCOMPARE(home.value("select Today || '/' || LSH from JSQ").toString(), QStringLiteral("2026-12-14/0"));
    QCOMPARE(w->salesdate->text(), QStringLiteral("2026/12/14 12:30:00"));
    QCOMPARE(w->Text3->text(), QString());
    QCOMPARE(w->Text3->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(w->totalMx->text(), QString());
    QCOMPARE(w->receivemoney->text(), QString());
    QVERIFY(w->ckflag->isChecked());
    QVERIFY(!w->invoicetype->isChecked());
    QCOMPARE(w->HtContent->toPlainText(), QString());
    QCOMPARE(w->ListView1->topLevelItemCount(), 2);
    QCOMPARE(w->ListView1->topLevelItem(1)->text(0), QStringLiteral("饮料"));
    QCOMPARE(w->combo1->count(), 1);
    QCOMPARE(w->combo1->itemText(0), QStringLiteral("少辣"));
    QCOMPARE(w->menu()->dishCount(), 2);
    // The grid opens with one empty line ready for the first dish, and that line is included in
    // the count.
    QCOMPARE(w->lines()->lineCount(), 1);
    QCOMPARE(w->lines()->cellText(1, OrderLineEditor::ColName), QString());
    // No customer or delivery controls.
    for (const char *name : { "companyname", "industry", "SMStz", "Custadd", "Combo2" })
        QVERIFY2(!w->findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(w->Text3->geometry(), QRect(264, 24, 105, 19));
    QCOMPARE(w->command1->geometry(), QRect(416, 512, 49, 22));
}

void TestTangchi::existsOnce()
{
    TestHome home;
    seedMenu(home);
    Tangchi *w = openTangchi();
    w->Text3->setText(QStringLiteral("5"));
    enterCode(w, QStringLiteral("A01"));
    // Another order saved meanwhile does not change the open window.
    home.exec("update JSQ set LSH = 7");
    // Opening again must return the same window with its input untouched. The number shown stays
    // 00001 although the counter now reads 7; the save takes the serial afresh, as
    // tableNumberAsTyped() shows.
    QCOMPARE(openTangchi(), w);
    QCOMPARE(w->Text3->text(), QStringLiteral("5"));
    QCOMPARE(w->orderno->text(), QStringLiteral("261214-00001"));
    QCOMPARE(w->lines()->cellText(1, OrderLineEditor::ColName), QStringLiteral("宫保鸡丁"));
}

void TestTangchi::reachedFromMainMenu()
{
    TestHome home;
    seedMenu(home);
    frmMain *main = WindowRegistry::instance().open<frmMain>();
    QVERIFY(main);
    QCOMPARE(main->mnuTangchi->text(), QStringLiteral("堂吃开单"));
    QCOMPARE(main->mnuTangchi->shortcut(), QKeySequence(Qt::Key_F4));
    // Triggering the action runs its handler without opening the menu. The window is then looked
    // up in the registry, because trigger() returns nothing.
    main->mnuTangchi->trigger();
    Tangchi *w = WindowRegistry::instance().find<Tangchi>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->KH_ID->text(), QStringLiteral("堂吃"));
}

void TestTangchi::opensAgainAfterClosing()
{
    TestHome home;
    seedMenu(home);
    frmMain *main = WindowRegistry::instance().open<frmMain>();
    // The F4 shortcut reaches its action only while the main window is active, so the test waits
    // for that here and again at the end of each round.
    QVERIFY(QTest::qWaitForWindowActive(main));
    // Closed from its title bar, then opened by the picture, its caption and the key.
    const QList<std::function<void()>> opens { [&] { QTest::mouseClick(main->Image15, Qt::LeftButton); },
        [&] { QTest::mouseClick(main->Label12, Qt::LeftButton); }, [&] { QTest::keyClick(main, Qt::Key_F4); },
        [&] { QTest::mouseClick(main->Image15, Qt::LeftButton); } };
    // The picture comes first and last, which shows that it still works after the window has been
    // opened and closed in other ways.
    for (const auto &open : opens) {
        open();
        QPointer<Tangchi> w = WindowRegistry::instance().find<Tangchi>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->close());
        // The window object may outlive close() until the event loop runs, so this waits for its
        // destruction. Otherwise the next round could find the old window instead of a new one.
        QTRY_VERIFY(!w);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }
}

void TestTangchi::totalCheck_data()
{
    QTest::addColumn<QString>("total");
    QTest::newRow("empty") << "";
    QTest::newRow("zero with blanks") << " 0 ";
    // A number followed by other text is refused as a whole; the leading 12 does not count as the
    // total.
    QTest::newRow("not a number") << "12元";
    QTest::newRow("zero with decimals") << "0.00";
    QTest::newRow("negative") << "-5";
}

void TestTangchi::totalCheck()
{
    QFETCH(QString, total);
    TestHome home;
    seedMenu(home);
    MainListSpy spy;
    QPointer<Tangchi> w = openTangchi();
    enterCode(w, QStringLiteral("A01"));
    // Overwrites the total that the grid computed for one dish, so the refusal can only come from
    // the text in the total box.
    w->totalMx->setText(total);
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("总金额为空或为0，不能创建配送记录"));
    QCOMPARE(home.prompts->asked[0].title, QStringLiteral("订餐"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("SalesMX"), 0);
    // The serial is still 0: the check runs before an order number is taken, so a refused order
    // leaves no gap in the numbering.
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 0);
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QVERIFY(w && w->isVisible());
    // An empty table number is stored as "未知" in the order, but the box itself must stay empty
    // when the save does not go through.
    QCOMPARE(w->Text3->text(), QString());
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.clipboard->content, QString());
    QVERIFY(spy.untouched());

    // Corrected, the same window saves.
    w->totalMx->setText(QStringLiteral("12.25"));
    // 12.25 is the price of the one dish entered. Saving from the same window shows that the
    // refusal left it usable.
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.count("sales"), 1);
}

void TestTangchi::savesDineInOrder()
{
    TestHome home;
    seedMenu(home);
    home.printers->names = QStringList { "前台" };
    home.exec("update DriveInfo set Serno = '1'");
    // The account columns start with values other than zero, so that any change by the save would
    // show in the comparison below.
    const qint64 customer = home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K1" }, { "company_field1", 100 }, { "company_income", 5 }, { "company_zgrs", 5 },
            { "company_prestige", 50 }, { "company_address", "东风路1号" } });
    home.exec("update JSQ set isJiFen = '1', JFDW = '10'");
    // A pending delivery order of today: the list the save shows afterwards holds it alone.
    home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", "261214-00009" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" },
            { "sal_CZZ", "system" } });
    MainListSpy spy;
    // The four columns are joined into one string, so a single comparison before and after the
    // save covers them all.
    const QString customerBefore = home.value("select company_field1 || '/' || company_income || '/' || "
                                              "company_zgrs || '/' || company_prestige from company where id = ?",
                                           { customer })
                                       .toString();
    // In SQL, joining with NULL gives NULL, so coalesce keeps the other column visible when
    // company_income is empty.
    const QString reservedBefore = home.value("select company_field1 || '/' || coalesce(company_income, '') "
                                              "from company where company_key = '堂吃'")
                                       .toString();

    QPointer<Tangchi> w = openTangchi();
    enterOrder(w);
    QCOMPARE(w->totalMx->text(), QStringLiteral("47.25"));
    // The ticket rounds 47.25 to the even 47.2 and prints 50 less 47.2, a change of 2.8, while the
    // sales row keeps the unrounded 47.25.
    w->receivemoney->setText(QStringLiteral("50"));
    w->HtContent->setPlainText(QStringLiteral("快点"));
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("订单录入操作成功！"));
    QCOMPARE(home.prompts->asked[0].title, QStringLiteral("订餐"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Information);
    QTRY_VERIFY(w.isNull());

    QSqlQuery q(home.db());
    q.exec("select company_key, orderno, sales_connect, ckflag, salesdate, totlemoney, receivemoney, invoicetype, "
           "description, Createtime, sal_CZZ, Sal_GK, indexflag from sales where company_key = '堂吃'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("堂吃"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("261214-00001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("未知"));
    // This column is the dispatch state, not the window's ckflag box, which controls printing.
    // With the value 1 the order counts as dispatched and so stays out of the main window's
    // pending list.
    QCOMPARE(q.value(3).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("2026-12-14 12:30:00"));
    QCOMPARE(q.value(5).toDouble(), 47.25);
    QCOMPARE(q.value(6).toDouble(), 50.0);
    QCOMPARE(q.value(7).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("快点"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("2026-12-14"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("system"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("0"));
    // This key ties the order lines to their order. The query for SalesMX uses it, and the second
    // next() proves that exactly one dine-in order was stored.
    const QString key = q.value(12).toString();
    QVERIFY(!key.isEmpty());
    QVERIFY(!q.next());
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 1);

    QCOMPARE(home.count("SalesMX", "indexflag = ? and company_key = '堂吃'", { key }), 2);
    // The unitprice column holds the amount of the line, not the price of one piece: 3 times 12.25
    // is 36.75. The inner select sorts by id to give the joined text a settled order.
    QCOMPARE(home.value("select group_concat(productname || ':' || num || ':' || unitprice, ',') from "
                        "(select * from SalesMX order by id)")
                 .toString(),
        QStringLiteral("宫保鸡丁:3:36.75,可乐:3:10.5"));
    // Each stock falls by the three pieces sold, from 10 to 7 and from 20 to 17.
    QCOMPARE(stockOf(home, "宫保鸡丁"), 7);
    QCOMPARE(stockOf(home, "可乐"), 17);
    // No customer account changes, no message queued.
    QCOMPARE(home.value("select company_field1 || '/' || company_income || '/' || company_zgrs || '/' || "
                        "company_prestige from company where id = ?",
                     { customer })
                 .toString(),
        customerBefore);
    QCOMPARE(home.value("select company_field1 || '/' || coalesce(company_income, '') from company "
                        "where company_key = '堂吃'")
                 .toString(),
        reservedBefore);
    // The SMS table lies in a database of its own, so a query on the order database would not
    // reveal a queued message.
    QSqlQuery sms(home.smsDb());
    QVERIFY(sms.exec(QStringLiteral("select count(*) from sms")) && sms.next());
    QCOMPARE(sms.value(0).toInt(), 0);

    // The ticket: table "未知", the total rounded to one decimal, received and change.
    const QString ticket = home.clipboard->content;
    // The print time is computed from the same test clock the window uses, so the comparison does
    // not depend on the real time of day.
    QVERIFY(ticket.startsWith(QStringLiteral("\n餐台号:未知\n订单号:261214-00001\n打印时间:")
        + TicketComposer::printTime(home.clock->moment) + QStringLiteral("\n\n\n")));
    QVERIFY(ticket.contains(QStringLiteral("\n总计:47.2元   收款:50  找零:2.8\n")));
    QVERIFY(ticket.endsWith(QStringLiteral("注:快点\n")));
    QCOMPARE(home.printers->jobs.size(), 1);
    QCOMPARE(home.printers->jobs[0].printerName, QStringLiteral("前台"));
    // Only the end is compared, since the first copy for a printer may carry a shop header in
    // front of the ticket.
    QVERIFY(home.printers->jobs[0].text.endsWith(ticket));

    // The main window shows the pending orders: the dine-in order is not among them.
    const QString saleId = home.value("select id from sales where company_key = '堂吃'").toString();
    // The announcement carries the database id of the new order, not its order number, and is sent
    // exactly once.
    QCOMPARE(spy.notices.of("orderSaved"), QStringList { saleId });
    QCOMPARE(spy.main.kind(), QStringLiteral("SalesList"));
    QCOMPARE(spy.main.column(2), QStringList({ "261214-00009" }));
    // It is found among the dispatched orders while the reserved customer exists.
    QCOMPARE(home.value("select count(*) from company a join sales b on a.company_key = b.company_key "
                        "where b.ckflag = '1'")
                 .toInt(),
        1);
}

void TestTangchi::tableNumberAsTyped()
{
    TestHome home;
    seedMenu(home);
    QPointer<Tangchi> w = openTangchi();
    w->Text3->setText(QStringLiteral(" 8 "));
    enterOrder(w);
    // An order number edited (or taken elsewhere meanwhile) gets the current serial.
    w->orderno->setText(QStringLiteral("261214-00077"));
    home.exec("update JSQ set LSH = 4");
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select sales_connect from sales").toString(), QStringLiteral(" 8 "));
    // The counter stands at 4, so the save takes 5. The 00077 in the box is discarded, and the
    // ticket must carry the number that was really stored.
    QCOMPARE(home.value("select orderno from sales").toString(), QStringLiteral("261214-00005"));
    QVERIFY(home.clipboard->content.startsWith(QStringLiteral("\n餐台号: 8 \n订单号:261214-00005\n")));
}

void TestTangchi::printBoxAndPrinters()
{
    TestHome home;
    seedMenu(home);
    home.printers->names = QStringList { "前台", "厨房" };
    // Two copies on two printers make four jobs, sent printer by printer. Jobs 0 and 2 are
    // therefore the first copies, the ones that carry the shop header.
    home.exec("update DriveInfo set kh_name = '好味快餐', kh_tel = '8888', kh_add = '中山路', Serno = '2'");
    QPointer<Tangchi> w = openTangchi();
    enterOrder(w);
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    // Every printer, Serno copies each, the shop header (without signature) on each first copy.
    QCOMPARE(home.printers->jobs.size(), 4);
    QStringList printers;
    for (const PrintedJob &job : home.printers->jobs)
        printers.append(job.printerName);
    QCOMPARE(printers, QStringList({ "前台", "前台", "厨房", "厨房" }));
    QVERIFY(home.printers->jobs[0].text.startsWith(QStringLiteral("\n 好味快餐\n电话:8888\n餐厅地址:中山路\n\n")));
    QVERIFY(!home.printers->jobs[0].text.contains(QStringLiteral("顾客签收")));
    QVERIFY(!home.printers->jobs[1].text.contains(QStringLiteral("好味快餐")));
    QVERIFY(home.printers->jobs[2].text.contains(QStringLiteral("好味快餐")));

    // Print box cleared: nothing printed, the ticket still on the clipboard.
    home.printers->jobs.clear();
    // Emptied so that the ticket text found at the end can only come from the second save.
    home.clipboard->content.clear();
    home.random->values.enqueue(54321); // the clock stands still: another draw for the second key
    w = openTangchi();
    enterOrder(w);
    // On the window, ckflag is the print box. Clearing it stops the printers but neither the save
    // nor the copy to the clipboard.
    w->ckflag->setChecked(false);
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("订单录入操作成功！"));
    QTRY_VERIFY(w.isNull());
    QVERIFY(home.printers->jobs.isEmpty());
    // The first save took serial 1, so the second order is 00002.
    QVERIFY(home.clipboard->content.contains(QStringLiteral("订单号:261214-00002")));
}

void TestTangchi::invoiceRemark()
{
    TestHome home;
    seedMenu(home);
    Tangchi *w = openTangchi();
    // Ticking the box writes the invoice request into the remark, and clearing it takes the
    // request out again.
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QStringLiteral("要求提供发票"));
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QString());
    // With the phrase already typed twice, clearing the box removes every occurrence and not just
    // one, which leaves the single blank that stood between them.
    w->HtContent->setPlainText(QStringLiteral("要求提供发票 要求提供发票"));
    w->invoicetype->click();
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QStringLiteral(" "));
}

void TestTangchi::failingWriteRollsBack()
{
    TestHome home;
    seedMenu(home);
    MainListSpy spy;
    QPointer<Tangchi> w = openTangchi();
    enterOrder(w);
    // In SQLite, raise(abort) undoes the failing statement but keeps the transaction's earlier
    // changes. The untouched order table, serial and stock below therefore depend on the save
    // rolling back itself.
    home.exec(QStringLiteral("create trigger fail_lines before insert on SalesMX "
                             "begin select raise(abort, 'disk full'); end"));
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    // The database's own reason must reach the operator inside the message, not just a general
    // failure text.
    QVERIFY(home.prompts->asked[0].text.contains(QStringLiteral("disk full")));
    QCOMPARE(home.prompts->asked[0].title, QStringLiteral("订餐"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 0);
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.clipboard->content, QString());
    QVERIFY(spy.untouched());
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->Text3->text(), QString());
}

void TestTangchi::unreadableCounterSaysTheSaveFailed_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("mend");
    QTest::addColumn<QString>("reason");
    // The copy has to be made before the rows are deleted, because the mend statement refills the
    // counter from it. The table exists here but is empty, which gives a message of the program's
    // own.
    QTest::newRow("no counter row") << "create table JSQ_kept as select * from JSQ; delete from JSQ"
                                    << "insert into JSQ select * from JSQ_kept"
                                    << "订单计数器(JSQ)不存在，无法生成流水号";
    // Renaming the table makes the read itself fail, so this reason is SQLite's own wording.
    QTest::newRow("counter table unreadable") << "alter table JSQ rename to JSQ_kept"
                                              << "alter table JSQ_kept rename to JSQ"
                                              << "no such table: JSQ";
}

// The order number cannot be taken: the message opens as the delivery save's does, and
// nothing is stored; once the counter is back the same order saves.
void TestTangchi::unreadableCounterSaysTheSaveFailed()
{
    QFETCH(QString, spoil);
    QFETCH(QString, mend);
    QFETCH(QString, reason);
    TestHome home;
    seedMenu(home);
    // The window is opened and filled while the counter is still intact, since opening already
    // needs it for the number on display. The failure then falls in the save.
    QPointer<Tangchi> w = openTangchi();
    enterOrder(w);
    // The statements are run one at a time, so the text is cut at a semicolon followed by a blank;
    // that pair must not occur inside a statement. The mend text is a single statement and is run
    // whole.
    for (const QString &sql : spoil.split(QStringLiteral("; ")))
        home.exec(sql);
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    const QString said = home.prompts->asked[0].text;
    QVERIFY2(
        said.startsWith(QStringLiteral("订单保存失败，未写入任何数据：")) && said.contains(reason), qPrintable(said));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("SalesMX"), 0);
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QVERIFY(w && w->isVisible());

    home.exec(mend);
    // Nothing is typed again between the two clicks, which shows that the failed save left the
    // order in the window complete.
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), DeliveryOrderSave::kSaved);
    QCOMPARE(home.count("sales"), 1);
}

QTEST_MAIN(TestTangchi)
#include "tst_tangchi.moc"
