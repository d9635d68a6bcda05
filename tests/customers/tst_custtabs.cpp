// The record tabs of the customer detail window: each list's columns and rows, the
// redemption scope, the calls of the customer's numbers, the spending totals and what
// a double-click hands to the record windows.
#include "MainWindowSpy.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "customers/CustomerTabs.h"
#include "ui/core/FormSkin.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace
{
// The customer that openDetail stores carries this key, so a row belongs to the open window when
// its company_key equals it. Rows under another key, such as "别人", are there to show that a list
// leaves them out, or, for redemptions, that it does not.
const QString kKey = QStringLiteral("2026121412305555");

// What a record window found in the program-wide values when it was opened.
struct Opened {
    // The name the window was asked for under, one of those the spy registers.
    QString window;
    // CurrentRecordId at the moment of opening. The double-click tests preset it to 0 or 77, so a
    // changed value can only come from the click.
    qint32 recordId = 0;
    QString callerNumber;
    // Matters for the new order, which must find this empty even when an older key stood there
    // before.
    QString customerKey;
};

// Puts itself in place of the real record windows by registering its own opener under each name.
// The openers hold a pointer to this object, so it must stay alive for as long as one of these
// names can still be opened. frmCustDetail is not in the list and keeps its real opener.
struct OpenSpy {
    QList<Opened> opened;
    OpenSpy()
    {
        for (const char *name : { "ActionAdd", "ActionDetal", "AddChance", "SalesAdd", "SalesDetail", "ServiceAdd",
                 "ServiceDetal", "frmComeing" }) {
            const QString window = QString::fromLatin1(name);
            // The program-wide values are copied inside the call, since later code may change them
            // again. Returning null means that no window is created, only recorded.
            WindowOpeners::set(window, [this, window]() -> QWidget * {
                opened.append({ window, app().CurrentRecordId, app().SelectedCallerNumber, app().CurrentCustomerKey });
                return nullptr;
            });
        }
    }
};

// Stores a customer, makes it the current record and opens the detail window on it. Entries in
// extra replace the defaults of the same name, because inserting into a QVariantMap overwrites:
// passing company_tel "" removes the "1234". Without extra, the numbers are 1234 and 5678, which
// the call lists are matched against. The result is null when the opener yields no frmCustDetail,
// so callers check it first.
frmCustDetail *openDetail(const TestHome &home, const QVariantMap &extra = {})
{
    QVariantMap columns { { "company_key", kKey }, { "company_address", "幸福路1号" }, { "company_tel", "1234" },
        { "company_mobil", "5678" } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        columns.insert(it.key(), it.value());
    // Must be set before the open call, because the window is told which customer to show only
    // through this value.
    app().CurrentRecordId = qint32(home.addCustomer("张三", columns));
    return qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
}

// Reads the hidden id column from top to bottom, so comparing the result checks the order of the
// rows as well as which ones are listed.
QList<qint64> ids(ListGrid *grid)
{
    QList<qint64> out;
    for (int r = 0; r < grid->rowTotal(); ++r)
        out.append(grid->cell(r, 0).toLongLong());
    return out;
}

// Aims at column 1, since column 0 holds the hidden id and has no area to hit. The window must
// already be shown, otherwise the row has no dependable position. The single click comes first so
// that the double-click falls on a cell that was already pressed.
void doubleClickRow(ListGrid *grid, int row)
{
    const QRect at = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at.center());
}
}

class TestCustTabs : public QObject
{
    Q_OBJECT
private slots:
    void tabsListTheCustomersRecordsNewestFirst();
    // Qt Test runs the slot ending in _data first and then the test itself once for each row it
    // added, with a fresh TestHome every time.
    void redemptionsFollowTheRecordScope_data();
    void redemptionsFollowTheRecordScope();
    void callsLieInsideTheJoinedNumbers_data();
    void callsLieInsideTheJoinedNumbers();
    void callTabReadsTheBoxesAndHidesRecordingsWithoutRight();
    void spendingTotal_data();
    void spendingTotal();
    void tooltipsOfTheOrderAndCallTabs();
    void doubleClickHandsOverTheRowId();
    void doubleClickOnEmptyListsOpensTheAddWindows();
    void rightButtonPopsUpTheMainCustomerMenu();
};

// Stores records of two customers, opens the window and visits every tab, comparing columns,
// widths and row ids. It also pins down when a list is read: the interactions at load, the others
// only when their tab is chosen.
void TestCustTabs::tabsListTheCustomersRecordsNewestFirst()
{
    TestHome home;
    // Rows of another customer in between, and older rows first.
    const qint64 act1 = home.insert("KH_ACT", { { "company_key", kKey }, { "ActionTitle", "回访" } });
    home.insert("KH_ACT", { { "company_key", "别人" }, { "ActionTitle", "别人的" } });
    const qint64 act2 = home.insert("KH_ACT", { { "company_key", kKey }, { "ActionTitle", "投诉" } });
    const qint64 sale1 = home.insert("sales", { { "company_key", kKey }, { "orderno", "261214-00001" } });
    home.insert("sales", { { "company_key", "别人" }, { "orderno", "261214-00002" } });
    const qint64 sale2 = home.insert("sales", { { "company_key", kKey }, { "orderno", "261214-00003" } });
    const qint64 line1 = home.insert("SalesMX", { { "company_key", kKey }, { "productname", "米饭" } });
    const qint64 line2 = home.insert("SalesMX", { { "company_key", kKey }, { "productname", "汤" } });
    home.insert("SalesMX", { { "company_key", "别人" }, { "productname", "面" } });
    const qint64 serv1 = home.insert("service", { { "company_key", kKey }, { "service_title", "慢" } });
    home.insert("service", { { "company_key", "别人" }, { "service_title", "冷" } });
    const qint64 serv2 = home.insert("service", { { "company_key", kKey }, { "service_title", "好" } });
    // The redemption list leaves out entries whose customer does not exist, so the other key needs
    // a customer of its own here for ch1 to appear.
    home.addCustomer("李四", { { "company_key", "别人" }, { "company_address", "x" } });
    // Belongs to the other customer and is still expected in DataGrid3: the redemption tab is not
    // limited to the customer being shown.
    const qint64 ch1 = home.insert("chance", { { "company_key", "别人" }, { "chance_title", "杯子" } });
    const qint64 ch2 = home.insert("chance", { { "company_key", kKey }, { "chance_title", "伞" } });
    const qint64 call1 = home.addCall(QDateTime({ 2026, 12, 13 }, { 9, 0 }), "1234");
    // 9999 is in neither of the customer's numbers, so this call must stay out although it lies
    // between the two that match.
    home.addCall(QDateTime({ 2026, 12, 13 }, { 9, 5 }), "9999");
    const qint64 call2 = home.addCall(QDateTime({ 2026, 12, 14 }, { 9, 0 }), "5678");

    frmCustDetail *w = openDetail(home);
    QVERIFY(w);
    // At load the interactions stand in stored order.
    QCOMPARE(ids(w->DataGrid1), (QList<qint64> { act1, act2 }));
    for (ListGrid *g : { w->DataGrid3, w->DataGrid4, w->DataGrid5, w->DataGrid6, w->DataGrid7 })
        QCOMPARE(g->rowTotal(), 0);

    // What one tab must show. The widths start at column 1, because the id column is hidden, and
    // are therefore one fewer than the captions.
    struct Expected {
        ListGrid *grid;
        QStringList captions;
        QList<int> widths;
        QList<qint64> rows;
        int column; // a column to read for the first row
        QString first;
    };
    const QList<Expected> expected {
        { w->DataGrid3, { "id", "兑换时间", "客户姓名", "兑换奖品", "消耗积分", "备注", "操作者" },
            { 1000, 1500, 1500, 1000, 3000, 1500 }, { ch2, ch1 }, 2, "张三" },
        { w->DataGrid4, { "id", "销售时间", "流水号", "联系人", "总金额", "已收金额", "备注" },
            { 1000, 1000, 2000, 1000, 1000, 3000 }, { sale2, sale1 }, 2, "261214-00003" },
        { w->DataGrid5, { "id", "销售日期", "菜名", "单价", "数量", "折扣", "小计" },
            { 1000, 2000, 1000, 1000, 1000, 1000 }, { line2, line1 }, 2, "汤" },
        { w->DataGrid6, { "id", "反馈时间", "服务主题", "服务类型", "结束服务", "结束时间", "细节" },
            { 1000, 2000, 1000, 1000, 3000, 3000 }, { serv2, serv1 }, 2, "好" },
        { w->DataGrid7, { "id", "来电时间", "来电号码", "对方姓名", "来电内容", "录音文件" },
            { 2000, 1500, 800, 3000, 1500 }, { call2, call1 }, 2, "5678" },
        { w->DataGrid1, { "id", "交往时间", "交往主题", "交往类型", "联系人", "细节" },
            { 1000, 2000, 1000, 1000, 3000 }, { act2, act1 }, 2, "投诉" },
    };
    for (int tab = 1; tab <= 6; ++tab) {
        // The window opens on tab 0, and choosing the tab that is already current would signal no
        // change. The loop therefore visits 1, 2, 3, 4, 5 and then 0, where tab 6 gives index 0
        // and the last entry, DataGrid1.
        w->SSTab1->setCurrentIndex(tab % 6); // ends on tab 0 again: newest first now
        const Expected &e = expected.at(tab - 1);
        QCOMPARE(w->SSTab1->currentIndex(), tab % 6);
        QStringList captions;
        for (int c = 0; c < e.captions.size(); ++c)
            captions.append(e.grid->caption(c));
        QCOMPARE(captions, e.captions);
        QVERIFY(e.grid->isColumnHidden(0));
        // The design widths, grown where the font needs more room.
        for (int c = 0; c < e.widths.size(); ++c)
            QVERIFY(e.grid->columnWidth(c + 1) >= FormSkin::px(e.widths.at(c)));
        QCOMPARE(ids(e.grid), e.rows);
        QCOMPARE(e.grid->cell(0, e.column).toString(), e.first);
    }
    QCOMPARE(w->SSTab1->tabText(1), QString("积分兑换"));
    QCOMPARE(w->SSTab1->tabText(3), QString("订餐明细"));
    QCOMPARE(w->SSTab1->widget(2)->findChild<ListGrid *>(), w->DataGrid4);

    // A record added meanwhile shows only when its tab is chosen again.
    const qint64 act3 = home.insert("KH_ACT", { { "company_key", kKey }, { "ActionTitle", "新" } });
    QCOMPARE(w->DataGrid1->rowTotal(), 2);
    // Leaving for another tab and coming back is what triggers the reading. Setting index 0 again
    // directly would do nothing.
    w->SSTab1->setCurrentIndex(2);
    w->SSTab1->setCurrentIndex(0);
    QCOMPARE(ids(w->DataGrid1), (QList<qint64> { act3, act2, act1 }));
    saveShot(w, "frmCustDetail-tabs", ShotShow::ShowFirst);
}

// The titles stand newest first, the reverse of the order in which the test inserts them. The
// logged-in operator is 小李, so "own" means chance_CZZ 小李 and "public" means chance_GK 1.
void TestCustTabs::redemptionsFollowTheRecordScope_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("all") << "Uright=1;" << QStringList { "孤儿", "公开的", "自己的私", "别人的私" };
    // 公开的 passes as public although 小王 entered it, and 自己的私 passes as own although it is not
    // public. 孤儿 is neither.
    QTest::newRow("own and public") << "Uright=2;" << QStringList { "公开的", "自己的私" };
    QTest::newRow("own") << "Uright=3;" << QStringList { "自己的私" };
    // With scope 0 even the operator's own entries are withheld.
    QTest::newRow("none") << "Uright=0;" << QStringList {};
}

void TestCustTabs::redemptionsFollowTheRecordScope()
{
    QFETCH(QString, scope);
    QFETCH(QStringList, titles);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "x" } });
    home.addCustomer("乙", { { "company_key", "B" }, { "company_address", "y" } });
    home.insert("chance",
        { { "company_key", "A" }, { "chance_title", "别人的私" }, { "chance_CZZ", "小王" }, { "chance_GK", "0" } });
    home.insert("chance",
        { { "company_key", "B" }, { "chance_title", "自己的私" }, { "chance_CZZ", "小李" }, { "chance_GK", "0" } });
    home.insert("chance",
        { { "company_key", "A" }, { "chance_title", "公开的" }, { "chance_CZZ", "小王" }, { "chance_GK", "1" } });
    // Whose customer is gone: never listed, whoever may see it.
    home.insert("chance",
        { { "company_key", "gone" }, { "chance_title", "无主" }, { "chance_CZZ", "小李" }, { "chance_GK", "1" } });
    home.insert("chance",
        { { "company_key", "B" }, { "chance_title", "孤儿" }, { "chance_CZZ", "别人" }, { "chance_GK", "0" } });
    home.loginAs("小李", "per=0;" + scope + "e_cust=1;b_work=1;");

    // Runs the query without a window, so only the scope condition and the join with the customers
    // are tested. Column 3 is the title and column 2 the customer's name.
    const ListQuery q = CustomerTabs::redemptions(Operator::current());
    QSqlQuery rows = Db::run(Db::main(), q.sql(), q.values);
    QStringList listed;
    QStringList names;
    while (rows.next()) {
        listed.append(rows.value(3).toString());
        names.append(rows.value(2).toString());
    }
    QCOMPARE(listed, titles);
    // Each with its own customer's name.
    for (int i = 0; i < listed.size(); ++i) {
        // These two were stored under key B, whose customer is 乙; the other listed ones are under
        // A.
        const QString expected = (listed.at(i) == "自己的私" || listed.at(i) == "孤儿") ? "乙" : "甲";
        QCOMPARE(names.at(i), expected);
    }
}

// A call is listed when its number occurs anywhere in the telephone and mobile numbers written one
// after the other. "1234" and "5678" give "12345678", so 3456 matches across the seam, while 01234
// and 56789 do not. An empty caller number occurs in any text and is listed too. In the long case
// the text is 82 characters, and 3456 is not in it.
void TestCustTabs::callsLieInsideTheJoinedNumbers_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobil");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("join") << "1234"
                          << "5678" << QStringList { "", "3456", "1234", "234" };
    // If the spaces stayed, they would separate the two numbers and 3456 would drop out.
    QTest::newRow("spaces trimmed") << " 1234 "
                                    << " 5678" << QStringList { "", "3456", "1234", "234" };
    QTest::newRow("mobile only") << ""
                                 << "0123456789" << QStringList { "", "56789", "01234", "3456", "1234", "234" };
    // After trimming nothing is left to compare with, and the list is empty. Even the call with an
    // empty number, which would otherwise match, is left out.
    QTest::newRow("both empty") << "  "
                                << "" << QStringList {};
    // Long texts are compared call by call, with the same answer.
    QTest::newRow("long") << QString("1234").repeated(20) << "99" << QStringList { "99", "", "1234", "234" };
}

void TestCustTabs::callsLieInsideTheJoinedNumbers()
{
    QFETCH(QString, tel);
    QFETCH(QString, mobil);
    QFETCH(QStringList, listed);
    TestHome home;
    int minute = 0;
    // Each call is one minute later than the one before, so newest first is unambiguous: the
    // expected lists run from the end of this list to its start.
    for (const char *n : { "234", "1234", "3456", "01234", "56789", "", "99" })
        home.addCall(QDateTime({ 2026, 12, 14 }, { 9, minute++ }), QString::fromUtf8(n));
    // A call with a null number must never be listed. As the latest of all it would show up as an
    // additional empty text at the head of the result.
    home.insert("Tv_Cidlist", { { "DateTime", "2026-12-14 10:00:00" }, { "CallerID", QVariant() } });

    const ListQuery q = CustomerTabs::calls(Operator::current(), tel, mobil);
    QSqlQuery rows = Db::run(Db::main(), q.sql(), q.values);
    QStringList got;
    while (rows.next())
        got.append(rows.value(2).toString());
    QCOMPARE(got, listed);
}

// Checks two things about the call tab: which numbers it searches for, and that an operator
// without b_work gets no recording names.
void TestCustTabs::callTabReadsTheBoxesAndHidesRecordingsWithoutRight()
{
    TestHome home;
    const qint64 old = home.addCall(QDateTime({ 2026, 12, 14 }, { 9, 0 }), "1234", { { "WavFile", "a.wav" } });
    const qint64 changed = home.addCall(QDateTime({ 2026, 12, 14 }, { 9, 1 }), "7777", { { "WavFile", "b.wav" } });

    frmCustDetail *w = openDetail(home);
    QVERIFY(w);
    w->SSTab1->setCurrentIndex(5);
    QCOMPARE(ids(w->DataGrid7), QList<qint64> { old });
    QCOMPARE(w->DataGrid7->cell(0, 5).toString(), QString("a.wav"));
    QVERIFY(!w->DataGrid7->isColumnHidden(5));

    // The boxes as typed, not saved; without b_work the names never reach the grid.
    home.loginAs("system", TestHome::allRights().replace("b_work=1;", "b_work=0;"));
    // Typing alone does not refresh the list. The tab has to be left and chosen again below before
    // 7777 counts.
    w->tel->setText("7777");
    w->mobil->clear();
    w->SSTab1->setCurrentIndex(0);
    w->SSTab1->setCurrentIndex(5);
    QCOMPARE(ids(w->DataGrid7), QList<qint64> { changed });
    // Hiding the column would not be enough, as the name could still be read from the cell. The
    // value itself must be missing.
    QVERIFY(w->DataGrid7->cell(0, 5).isNull());
    QVERIFY(w->DataGrid7->isColumnHidden(5));
    QCOMPARE(w->DataGrid7->cell(0, 2).toString(), QString("7777"));
}

void TestCustTabs::spendingTotal_data()
{
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("none") << QVariantList {} << "消费累计:0";
    QTest::newRow("thirty and a half") << QVariantList { 30.0, 0.5 } << "消费累计:30.5";
    // Added as doubles these give 0.30000000000000004, so the total has to be formed in a way that
    // keeps cents exact.
    QTest::newRow("exact cents") << QVariantList { 0.1, 0.2 } << "消费累计:0.3";
    QTest::newRow("whole") << QVariantList { 12.0, qint64(8) } << "消费累计:20";
    // 12.5 and " 3 " make 15.5: spaces around a number are accepted, while "abc" and the empty
    // text add nothing.
    QTest::newRow("text numbers, other text skipped")
        << QVariantList { QString("12.5"), QString("abc"), QString(""), QString(" 3 ") } << "消费累计:15.5";
    QTest::newRow("refund") << QVariantList { 10.0, -12.25 } << "消费累计:-2.25";
    // A null amount is treated differently from an empty text: it is not skipped but leaves the
    // whole total blank, even though 10 and 5 are known.
    QTest::newRow("empty amount empties the total") << QVariantList { 10.0, QVariant(), 5.0 } << "消费累计:";
}

void TestCustTabs::spendingTotal()
{
    QFETCH(QVariantList, amounts);
    QFETCH(QString, tooltip);
    QCOMPARE(CustomerTabs::spendingTooltip(amounts), tooltip);
}

// Follows the tooltips through four states: no records, ordinary amounts, an order with a null
// total, and tables that cannot be read.
void TestCustTabs::tooltipsOfTheOrderAndCallTabs()
{
    TestHome home;
    {
        // A customer without records.
        frmCustDetail *w = openDetail(home);
        QVERIFY(w);
        for (int tab : { 2, 3, 5 })
            w->SSTab1->setCurrentIndex(tab);
        QCOMPARE(w->DataGrid4->toolTip(), QString("消费累计:0"));
        QCOMPARE(w->DataGrid5->toolTip(), QString("消费累计:0"));
        QCOMPARE(w->DataGrid7->toolTip(), QString("来电次数:0"));
        // The first window must really be gone before openDetail runs again, because opening a
        // window that still exists brings back the same one. processEvents does not carry out
        // deferred deletes posted at this level, so they are sent explicitly.
        w->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());
    }
    const QString key = kKey;
    // The second openDetail stores a customer with the same key again, so the first one is removed
    // to keep the key unique.
    home.exec("delete from company");
    // The two orders differ in ckflag, and both count: 30 + 0.5 = 30.5. The 100 of the other
    // customer must not.
    home.insert("sales", { { "company_key", key }, { "totlemoney", 30.0 }, { "ckflag", "0" } });
    home.insert("sales", { { "company_key", key }, { "totlemoney", 0.5 }, { "ckflag", "1" } });
    home.insert("sales", { { "company_key", "别人" }, { "totlemoney", 100.0 } });
    home.insert("SalesMX", { { "company_key", key }, { "unitprice", 0.1 } });
    home.insert("SalesMX", { { "company_key", key }, { "unitprice", 0.2 } });
    home.addCall(QDateTime({ 2026, 12, 14 }, { 9, 0 }), "1234");
    home.addCall(QDateTime({ 2026, 12, 14 }, { 9, 1 }), "5678");
    frmCustDetail *w = openDetail(home);
    QVERIFY(w);
    for (int tab : { 2, 3, 5 })
        w->SSTab1->setCurrentIndex(tab);
    QCOMPARE(w->DataGrid4->toolTip(), QString("消费累计:30.5"));
    QCOMPARE(w->DataGrid5->toolTip(), QString("消费累计:0.3"));
    QCOMPARE(w->DataGrid7->toolTip(), QString("来电次数:2"));
    // An order without a total leaves the label alone.
    home.insert("sales", { { "company_key", key }, { "totlemoney", QVariant() } });
    w->SSTab1->setCurrentIndex(0);
    w->SSTab1->setCurrentIndex(2);
    QCOMPARE(w->DataGrid4->toolTip(), QString("消费累计:"));

    // Lists that cannot be read: the order tab falls back to 0, the call tab keeps its count.
    home.exec("drop table SalesMX");
    home.exec("drop table Tv_Cidlist");
    w->SSTab1->setCurrentIndex(3);
    QCOMPARE(w->DataGrid5->toolTip(), QString("消费累计:0"));
    w->SSTab1->setCurrentIndex(5);
    QCOMPARE(w->DataGrid7->toolTip(), QString("来电次数:2"));
}

// Double-clicks the second of three rows on each tab and compares what the opened window found.
// Three records are used because the middle one is the second row in either order. That matters on
// tab 0, which is current from the start and may still stand in stored order.
void TestCustTabs::doubleClickHandsOverTheRowId()
{
    TestHome home;
    home.addCustomer("李四", { { "company_key", "别人" }, { "company_address", "x" } });
    QList<qint64> act, chance, sale, line, serv, call;
    for (int i = 0; i < 3; ++i) {
        act << home.insert("KH_ACT", { { "company_key", kKey }, { "ActionTitle", QString::number(i) } });
        chance << home.insert("chance", { { "company_key", kKey }, { "chance_title", QString::number(i) } });
        sale << home.insert("sales", { { "company_key", kKey }, { "orderno", QString::number(i) } });
        line << home.insert("SalesMX", { { "company_key", kKey }, { "productname", QString::number(i) } });
        serv << home.insert("service", { { "company_key", kKey }, { "service_title", QString::number(i) } });
        call << home.addCall(QDateTime({ 2026, 12, 14 }, { 9, i }), "1234");
    }
    frmCustDetail *w = openDetail(home);
    QVERIFY(w);
    OpenSpy spy;
    // Mouse events need a window that is laid out on screen, because the click position is
    // computed from the row's rectangle.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    struct Case {
        int tab;
        QString window; // "" when nothing opens
        qint64 id; // the second row, newest first: the middle record
    };
    const QList<Case> cases { { 0, "ActionDetal", act.at(1) }, { 1, "", 0 }, { 2, "SalesDetail", sale.at(1) },
        { 3, "", 0 }, { 4, "ServiceDetal", serv.at(1) }, { 5, "frmComeing", call.at(1) } };
    for (const Case &c : cases) {
        spy.opened.clear();
        // Cleared for each tab, so that an id left over from the previous one cannot pass for the
        // right answer.
        app().CurrentRecordId = 0;
        // A number clicked in another list of calls must not take precedence.
        app().SelectedCallerNumber = "5678";
        w->SSTab1->setCurrentIndex(c.tab);
        ListGrid *grid = w->grid(c.tab);
        QVERIFY(grid->rowTotal() == 3);
        doubleClickRow(grid, 1);
        // Redemptions and order lines have no window for a single record, so a double-click on a
        // row there must open nothing.
        if (c.window.isEmpty()) {
            QVERIFY2(spy.opened.isEmpty(), qPrintable(QString::number(c.tab)));
            continue;
        }
        QCOMPARE(spy.opened.size(), 1);
        QCOMPARE(spy.opened.at(0).window, c.window);
        QCOMPARE(spy.opened.at(0).recordId, qint32(c.id));
        // The number preset to 5678 must have been emptied by the time the call window opens, so
        // that the row id decides which call is shown.
        if (c.tab == 5)
            QCOMPARE(spy.opened.at(0).callerNumber, QString());
    }
    Q_UNUSED(chance);
    Q_UNUSED(line);
}

// With no rows to hit, a double-click on the blank area opens the window for adding a record
// instead. Order lines and calls have none and must stay silent.
void TestCustTabs::doubleClickOnEmptyListsOpensTheAddWindows()
{
    TestHome home;
    frmCustDetail *w = openDetail(home, { { "company_tel", "" }, { "company_mobil", "" } });
    QVERIFY(w);
    OpenSpy spy;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList expected { "ActionAdd", "AddChance", "SalesAdd", "", "ServiceAdd", "" };
    for (int tab = 0; tab < 6; ++tab) {
        spy.opened.clear();
        // Stale values put there on purpose: the record id must pass through untouched, while the
        // customer key must be cleared for a new order.
        app().CurrentCustomerKey = "旧的";
        app().CurrentRecordId = 77;
        w->SSTab1->setCurrentIndex(tab);
        QCOMPARE(w->grid(tab)->rowTotal(), 0);
        // There is no cell to aim at, so a fixed point inside the empty viewport is used.
        QTest::mouseDClick(w->grid(tab)->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        if (expected.at(tab).isEmpty()) {
            QVERIFY(spy.opened.isEmpty());
            continue;
        }
        QCOMPARE(spy.opened.size(), 1);
        QCOMPARE(spy.opened.at(0).window, expected.at(tab));
        QCOMPARE(spy.opened.at(0).recordId, 77); // an add window reads no row id
        if (tab == 2)
            QCOMPARE(spy.opened.at(0).customerKey, QString()); // no customer handed to the new order
    }
}

// Asks for the menu on each surface of the window and checks that the main window's own menu
// appears. The main window has to exist before the detail window is opened, as the menu belongs to
// it.
void TestCustTabs::rightButtonPopsUpTheMainCustomerMenu()
{
    TestHome home;
    // The main window's customer menu, handed to the customer window that the program opens.
    MainWindowSpy main;
    QMenu *menu = main.window()->mnuAddNew;
    frmCustDetail *w = openDetail(home);
    QVERIFY(w);
    QSignalSpy wanted(w, &frmCustDetail::customerMenuWanted);
    QList<QWidget *> surfaces { w, w->Frame1, w->DataGrid1, w->DataGrid3, w->DataGrid4, w->DataGrid5, w->DataGrid6 };
    for (QWidget *surface : surfaces) {
        QCOMPARE(surface->contextMenuPolicy(), Qt::CustomContextMenu);
        // The signal is emitted directly, without a mouse event. The policy is checked just
        // before, because Qt sends this signal on a real right click only under that policy.
        emit surface->customContextMenuRequested(QPoint(5, 5));
        QVERIFY2(menu->isVisible(), qPrintable(surface->objectName()));
        // Hidden again so that the next surface has to bring the menu up itself.
        menu->hide();
    }
    QCOMPARE(wanted.count(), surfaces.size());
    // Brought to the front again, the window still pops the menu once.
    QCOMPARE(qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail")), w);
    int shown = 0;
    // Visibility could not tell one popup from two. Counting aboutToShow can: if reopening the
    // window connected the menu a second time, the count would be 2.
    connect(menu, &QMenu::aboutToShow, menu, [&shown] { ++shown; });
    emit w->Frame1->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(shown, 1);
    menu->hide();
    // The call list has no menu of its own.
    QVERIFY(w->DataGrid7->contextMenuPolicy() != Qt::CustomContextMenu);
}

QTEST_MAIN(TestCustTabs)
#include "tst_custtabs.moc"
