// The main window's list commands and quick search, driven by their controls: the lists of
// each command within the record scope, the since-date, the search fields, the operators
// and field kinds of the search, its messages and the customer query kept for the export.
#include "MainFixture.h"

#include "core/Database.h"
#include "mainwindow/QuickSearch.h"
#include "ui/core/FormSkin.h"
#include "ui/mainwindow/ClickLabel.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>

using namespace MainFixture;

namespace
{
// The names the search field box must offer once a customer list command has run, in this order.
// The tests compare the whole list, so a field added, renamed or moved in the program has to be
// changed here too.
const QStringList kCustomerFields { "客户名称", "客户地址", "电话", "手机", "配送员", "客户来源", "客户状态", "备注",
    "操作者" };
// The same for the order list. 客户地址 and 操作者 stand in both lists, while 单号 is an order field only,
// which one row of the refused searches relies on.
const QStringList kOrderFields { "客户地址", "单号", "分店", "订单金额", "销售日期", "合同内容", "操作者" };

// One order of the customer `key`; its number is the label the tests read.
qint64 addOrder(const TestHome &home, const QString &key, const QString &orderno, const QVariantMap &more = {})
{
    // Defaults of an order nobody cares about in detail: created on the day the window's date
    // picker starts with, not dispatched, owned by system and not public. A test states only what
    // it wants different.
    QVariantMap c { { "company_key", key }, { "orderno", orderno }, { "Createtime", "2026-12-14" }, { "ckflag", "0" },
        { "sal_CZZ", "system" }, { "Sal_GK", "0" } };
    // QVariantMap::insert replaces the value of a key that is already there, so the caller's
    // fields win over the defaults. With `more` holding ckflag "1", the row is stored as
    // dispatched.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        c.insert(it.key(), it.value());
    // Rows are told apart later by the order in which they are inserted, since several lists show
    // the newest row first. Reordering addOrder calls therefore changes the expected results.
    return home.insert("sales", c);
}

// Records of three owners for the scope tests: amy's own, bob's public and bob's private
// record of every kind, and one record of each kind whose customer row is gone.
void addScopedRecords(const TestHome &home)
{
    // Each customer has an address of its own, a-路, b-路 and c-路, so that an order shown with the
    // wrong customer's address is noticed and the list sorted by address has one possible order.
    home.addCustomer("amy-own", { { "company_key", "CA" }, { "company_address", "a-路" }, { "KH_CZZ", "amy" } });
    home.addCustomer("bob-public",
        { { "company_key", "CB" }, { "company_address", "b-路" }, { "KH_CZZ", "bob" }, { "KH_GK", "1" } });
    home.addCustomer("bob-private",
        { { "company_key", "CC" }, { "company_address", "c-路" }, { "KH_CZZ", "bob" }, { "KH_GK", "0" } });
    // Only the first element names std::tuple: the loop's element type is deduced from it, and the
    // two plain brace lists are then converted to that type.
    for (const auto &[owner, pub, label] :
        { std::tuple { "amy", "0", "amy-own" }, { "bob", "1", "bob-public" }, { "bob", "0", "bob-private" } }) {
        // All three interactions hang on bob's public customer CB and all three service records on
        // his private customer CC. As amy still gets her own ones, the lists must go by the owner
        // of the record and not by the owner of its customer.
        home.insert("KH_ACT",
            { { "company_key", "CB" }, { "ActionTitle", label }, { "Action_CZZ", owner }, { "public", pub } });
        home.insert("service",
            { { "company_key", "CC" }, { "service_title", label }, { "service_CZZ", owner }, { "service_GK", pub } });
    }
    // No customer has the key GONE. The orphans belong to amy, so the scope would let them through
    // under every right; only the missing customer row can keep them out of her lists.
    home.insert("KH_ACT", { { "company_key", "GONE" }, { "ActionTitle", "orphan" }, { "Action_CZZ", "amy" } });
    home.insert("service", { { "company_key", "GONE" }, { "service_title", "orphan" }, { "service_CZZ", "amy" } });
    // Orders: number, customer, owner, public, dispatched, created.
    addOrder(home, "CA", "own-sent", { { "sal_CZZ", "amy" }, { "ckflag", "1" } });
    // The one order from before 2026-12-10, the date the scope test picks. It shows in the lists
    // of all orders and drops out of those bound to a date.
    addOrder(home, "CA", "own-sent-old", { { "sal_CZZ", "amy" }, { "ckflag", "1" }, { "Createtime", "2026-12-01" } });
    addOrder(home, "CB", "own-pending", { { "sal_CZZ", "amy" } });
    // Created a day before own-sent but inserted after it, so a list sorted by creation date and
    // one sorted by newest row put the two in different order.
    addOrder(home, "CB", "pub-sent",
        { { "sal_CZZ", "bob" }, { "Sal_GK", "1" }, { "ckflag", "1" }, { "Createtime", "2026-12-13" } });
    addOrder(home, "CC", "priv-sent", { { "sal_CZZ", "bob" }, { "ckflag", "1" } });
    // Dated after priv-sent and before own-later. Its customer CA has the lowest address, which
    // moves it to the end of the undelivered list although it is one of the newest rows.
    addOrder(home, "CA", "pub-pending", { { "sal_CZZ", "bob" }, { "Sal_GK", "1" }, { "Createtime", "2026-12-15" } });
    addOrder(home, "CC", "own-later", { { "sal_CZZ", "amy" }, { "Createtime", "2026-12-16" } });
    addOrder(home, "GONE", "orphan", { { "sal_CZZ", "amy" }, { "ckflag", "1" } });
}

// Runs a list command by its control.
void runCommand(frmMain *w, const QString &command)
{
    // Clicks and menu actions go through the real controls, so their connections are tested along
    // with the lists. An unknown name ends in QFAIL, which records the failure and returns from
    // this helper only; the calling test goes on to its next check.
    if (command == "toolbar")
        QTest::mouseClick(w->Image14, Qt::LeftButton);
    else if (command == "menuCust")
        w->mnuCustList->trigger();
    else if (command == "action")
        w->mnuActionList->trigger();
    else if (command == "service")
        w->mnuServiceList->trigger();
    else if (command == "allOrders")
        w->mnuSalesList->trigger();
    else if (command == "undelivered")
        w->mnuContectList->trigger();
    else if (command == "delivered")
        w->dafsfsadf->trigger();
    else if (command == "since")
        QTest::mouseClick(w->Image18, Qt::LeftButton);
    else
        QFAIL(qPrintable("unknown command " + command));
}
}

// Qt Test runs every private slot as a test, except those ending in _data: such a slot fills a
// table, and the slot of the same name then runs once for each row and reads it with QFETCH. Each
// run creates its own TestHome, and records are added before the main window is opened.
class TestListSearch : public QObject
{
    Q_OBJECT
private slots:
    void searchRowAtStart();
    void insufficientSearchChangesNothing_data();
    void insufficientSearchChangesNothing();
    void customerSearch_data();
    void customerSearch();
    void orderAddressSearchReadsFirstAddressOnly();
    void wholeNumbersHalfToEven_data();
    void wholeNumbersHalfToEven();
    void orderAmountSearch_data();
    void orderAmountSearch();
    void orderDateSearch_data();
    void orderDateSearch();
    void unreadableDateShowsWholeList();
    void redemptionTimeAsShownOrStored_data();
    void redemptionTimeAsShownOrStored();
    void enterSearchesLikeThePictureAndKeepsTheRow();
    void listsFollowTheScope_data();
    void listsFollowTheScope();
    void undeliveredSinceThePickedDate();
    void customerListsAndTheirQuery();
};

// Checks the search row of a freshly opened window, before any list command has replaced the
// fields.
void TestListSearch::searchRowAtStart()
{
    TestHome home;
    frmMain *w = openMain();
    // Comparing with the program's own function shows only that the box was filled from it. The
    // count and the blank first entry checked next would also notice a change inside that list.
    QCOMPARE(items(w->ComboSearch), QuickSearch::initialFieldList());
    QCOMPARE(w->ComboSearch->count(), 19);
    QVERIFY(w->ComboSearch->itemText(0).isEmpty());
    // Index -1 means that nothing is chosen, which is not the same as index 0, the blank entry.
    QCOMPARE(w->ComboSearch->currentIndex(), -1);
    QVERIFY(!w->ComboSearch->isEditable());
    QCOMPARE(items(w->Combo2), QStringList({ "", "包含", "不包含", "等于", "不等于", "从...开始", "以...结束" }));
    // The operator box accepts typed text, which is why the refused searches below include an
    // operator that is not in its list.
    QVERIFY(w->Combo2->isEditable());
    QCOMPARE(w->Combo2->currentText(), QString("包含"));
    // Its longest operators fit; the value box and the search button stand after it.
    for (const QString &op : { QStringLiteral("从...开始"), QStringLiteral("以...结束") })
        QVERIFY2(FormSkin::textRoom(w->Combo2) >= w->Combo2->fontMetrics().horizontalAdvance(op), qPrintable(op));
    // right() is the last pixel column inside a rectangle, x + width - 1. A box at x 100 with
    // width 50 ends at 149, so a neighbour starting at 150 passes and one starting at 149 fails.
    QVERIFY(w->Combo2->geometry().right() < w->Text1->x());
    QVERIFY(w->Text1->geometry().right() < w->Command2->x());
    QVERIFY(w->Command2->geometry().right() < w->Image12->x());
    QVERIFY(w->Text1->text().isEmpty());
    QCOMPARE(w->Label1->text(), QString("快速查询："));
}

// Each row spoils one part of an otherwise complete search: the value, the field or the operator.
// All of them must end in the same message.
void TestListSearch::insufficientSearchChangesNothing_data()
{
    QTest::addColumn<QString>("before"); // a list command run first, or ""
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    // A value of nothing but blanks counts as no value, even with a proper field and operator.
    QTest::newRow("three blanks") << ""
                                  << "客户名称"
                                  << "包含"
                                  << "   ";
    // A list command reloads the field box and leaves nothing chosen in it, so a search straight
    // after the command has no field.
    QTest::newRow("no item after a list command") << "toolbar"
                                                  << ""
                                                  << "包含"
                                                  << "张";
    QTest::newRow("item without a column") << ""
                                           << "职务"
                                           << "包含"
                                           << "经理";
    // Text typed into the editable operator box is refused unless it is one of the known
    // operators; it does not fall back to 包含.
    QTest::newRow("typed operator") << ""
                                    << "客户名称"
                                    << "abc"
                                    << "张";
    QTest::newRow("empty operator") << ""
                                    << "客户名称"
                                    << ""
                                    << "张";
    // 单号 belongs to the orders. The test below first brings the window into a state where that
    // field is on offer while customers are the kind being searched.
    QTest::newRow("item of another list") << ""
                                          << "单号"
                                          << "等于"
                                          << "1";
}

// Takes a picture of grid, count label and kept customer query, runs the refused search and
// expects all three unchanged, with exactly one message asked.
void TestListSearch::insufficientSearchChangesNothing()
{
    QFETCH(QString, before);
    QFETCH(QString, item);
    QFETCH(QString, op);
    QFETCH(QString, value);
    TestHome home;
    home.addCustomer("张三");
    home.addCustomer("李四");
    frmMain *w = openMain();
    if (!before.isEmpty())
        runCommand(w, before);
    // loadFieldList fills the box with the order fields, and setSelectFun then says that customers
    // are shown. The two now disagree, and the search has to judge the field by the kind of list
    // and not by what the box offers.
    if (item == "单号") { // left over from the order list while customers are shown
        w->loadFieldList("SalesList");
        w->setSelectFun("CustList");
    }
    // Taken after the preparing command, so that what the command itself changed is not held
    // against the search.
    const QStringList rows = column(w->DataGrid1, 1);
    const QString count = w->Label2->text();
    const QString kept = app().CustomerListQuery.sql();
    search(w, item, op, value);
    QCOMPARE(home.prompts->texts(), QStringList { "查询条件不足！" });
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    QVERIFY(home.prompts->asked.first().title.isEmpty()); // the program's title
    QCOMPARE(column(w->DataGrid1, 1), rows);
    QCOMPARE(w->Label2->text(), count);
    QCOMPARE(app().CustomerListQuery.sql(), kept);
}

// Names are expected newest row first. 堂吃, the dine-in customer, is already in the database before
// the test adds its own, so it comes last wherever it matches.
void TestListSearch::customerSearch_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("names");
    // 张三 matches by company_address and 张三丰 only by company_fax, which serves as the second
    // address here. 堂吃 matches through the address the test gives it.
    QTest::newRow("either address contains") << "客户地址"
                                             << "包含"
                                             << "东路" << QStringList { "张三丰", "张三", "堂吃" };
    // The negative form needs both addresses to be without the text: 张三丰 stays out because of the
    // second one, although the first is 西街. Customers added without any address must be listed,
    // which a bare SQL "not like" on a NULL column would not do.
    QTest::newRow("neither address contains") << "客户地址"
                                              << "不包含"
                                              << "东路" << QStringList { "王五_", "500号", "50%会员", "李四" };
    QTest::newRow("name equals") << "客户名称"
                                 << "等于"
                                 << "张三" << QStringList { "张三" };
    QTest::newRow("name not equal") << "客户名称"
                                    << "不等于"
                                    << "张三" << QStringList { "王五_", "500号", "50%会员", "李四", "张三丰", "堂吃" };
    // Taken as a LIKE wildcard, "50%" would find 500号 as well. Only the name with a real percent
    // sign may match.
    QTest::newRow("percent matches itself") << "客户名称"
                                            << "包含"
                                            << "50%" << QStringList { "50%会员" };
    // As a wildcard the underscore stands for any one character and would match every name that is
    // not empty.
    QTest::newRow("underscore matches itself") << "客户名称"
                                               << "包含"
                                               << "_" << QStringList { "王五_" };
    QTest::newRow("dine-in customer listed") << "客户名称"
                                             << "包含"
                                             << "堂" << QStringList { "堂吃" };
    QTest::newRow("quote in the value") << "备注"
                                        << "包含"
                                        << "O'Neil" << QStringList { "李四" };
    // The bound itself is included: 025-2 and 025-3 match, 025-1 does not. The customers without a
    // telephone number are not listed.
    QTest::newRow("from a value on") << "电话"
                                     << "从...开始"
                                     << "025-2" << QStringList { "李四", "张三丰" };
    // 以...结束 sets an upper bound and does not ask for a text ending: 025-1 is found although it
    // does not end in 025-2.
    QTest::newRow("up to a value") << "电话"
                                   << "以...结束"
                                   << "025-2" << QStringList { "张三丰", "张三" };
    // 500号 is stored with "vip" and 张三 with "VIP"; both are expected, so equality ignores the case
    // of Latin letters.
    QTest::newRow("initial item: category") << "客户分类"
                                            << "等于"
                                            << "VIP" << QStringList { "500号", "张三" };
    // The day is typed with slashes and without a leading zero, while the row holds 2026-12-01.
    // The search has to read it as a date, as comparing the texts would find nothing.
    QTest::newRow("initial item: created on") << "创建时间"
                                              << "等于"
                                              << "2026/12/1" << QStringList { "张三丰" };
    QTest::newRow("initial item: created from") << "创建时间"
                                                << "从...开始"
                                                << "2026-12-01" << QStringList { "李四", "张三丰" };
}

// One set of customers serves all rows, each customer being there for one or more of them. Besides
// the names found, the test checks the count label, the kind of list and the query kept for the
// export.
void TestListSearch::customerSearch()
{
    QFETCH(QString, item);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QStringList, names);
    TestHome home;
    // The dine-in customer exists already, so it is updated and not added. Its new address
    // contains 东路 and lets it take part in the address rows.
    home.exec("update company set company_address = '店内东路' where company_key = '堂吃'");
    home.addCustomer("张三",
        { { "company_address", "中山东路1号" }, { "company_tel", "025-1" }, { "company_client_type", "VIP" },
            { "company_createtime", "2026-11-30" } });
    home.addCustomer("张三丰",
        { { "company_address", "西街" }, { "company_fax", "人民东路2号" }, { "company_tel", "025-2" },
            { "company_createtime", "2026-12-01" } });
    home.addCustomer("李四",
        { { "company_address", "西路" }, { "company_tel", "025-3" }, { "company_description", "O'Neil 介绍" },
            { "company_createtime", "2026-12-02" } });
    home.addCustomer("50%会员");
    home.addCustomer("500号", { { "company_client_type", "vip" } });
    home.addCustomer("王五_");
    frmMain *w = openMain();
    // The initial field list holds the category and creation items; the customer list the rest.
    if (w->ComboSearch->findText(item) < 0)
        QTest::mouseClick(w->Image14, Qt::LeftButton);
    // Read after the possible click on the toolbar, because that click sets the kind itself; only
    // a change made by the search counts.
    const QString kindBefore = w->selectFun();
    search(w, item, op, value);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->lastText()));
    QCOMPARE(column(w->DataGrid1, 1), names);
    QCOMPARE(w->Label2->text(), QString("显示共 %1 条记录").arg(names.size()));
    QCOMPARE(w->selectFun(), kindBefore);
    // The export takes what the search found.
    QCOMPARE(app().CustomerListQuery.sql(), w->DataGrid1->rows()->sql());
    // The SQL text holds placeholders, so equal text alone would not show that the export gets the
    // same search. The bound values have to agree too.
    QCOMPARE(app().CustomerListQuery.values, w->DataGrid1->rows()->values());
    QVERIFY(!app().CustomerListQuery.sql().contains("'" + value)); // bound, never pasted
}

// The order list searches 客户地址 in company_address alone, unlike the customer list, where the same
// field name covers both addresses. Customer 乙 has 东路 only in company_fax, so that customer's
// order must not be found.
void TestListSearch::orderAddressSearchReadsFirstAddressOnly()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "东路1号" } });
    home.addCustomer("乙", { { "company_key", "B" }, { "company_address", "西路" }, { "company_fax", "东路2号" } });
    addOrder(home, "A", "first");
    addOrder(home, "B", "second");
    frmMain *w = openMain();
    w->mnuSalesList->trigger();
    // Both orders are listed before the search, so a missing "second" afterwards is the work of
    // the search.
    QCOMPARE(column(w->DataGrid1, 2), QStringList({ "second", "first" }));
    search(w, "客户地址", "包含", "东路");
    QCOMPARE(column(w->DataGrid1, 2), QStringList { "first" });
    QCOMPARE(w->selectFun(), QString("SalesList"));
}

// Ties go to the even neighbour: 24.5 gives 24 and 25.5 gives 26. Anything else goes to the
// nearest whole number. Both ties are exact as doubles, so no representation error decides them.
void TestListSearch::wholeNumbersHalfToEven_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qlonglong>("whole");
    QTest::newRow("24.5") << 24.5 << 24LL;
    QTest::newRow("25.5") << 25.5 << 26LL;
    QTest::newRow("24.6") << 24.6 << 25LL;
    QTest::newRow("25.4") << 25.4 << 25LL;
    QTest::newRow("0.5") << 0.5 << 0LL;
    // The rule is the same below zero: -24.5 becomes -24 and -25.5 becomes -26. Cutting off the
    // fraction would give -25 for the second.
    QTest::newRow("-24.5") << -24.5 << -24LL;
    QTest::newRow("-25.5") << -25.5 << -26LL;
    QTest::newRow("-0.6") << -0.6 << -1LL;
    // The result is above 2147483647, the largest signed 32-bit number, so it shows that the
    // expression does not pass through one. Of the neighbours 3000000001 and 3000000002 the even
    // one is taken.
    QTest::newRow("beyond 32 bits") << 3000000001.5 << 3000000002LL;
}

void TestListSearch::wholeNumbersHalfToEven()
{
    QFETCH(double, amount);
    QFETCH(qlonglong, whole);
    TestHome home;
    // The expression is SQL text, so the database has to evaluate it. The inner select makes a
    // single row with the amount bound as column x, and no table is needed.
    const QVariant v = home.value(
        QString("select %1 from (select ? as x)").arg(QuickSearch::wholeNumberExpression("x")), { amount });
    QCOMPARE(v.toLongLong(), whole);
}

// Amounts are compared after rounding to whole numbers: 24.5 counts as 24, 24.6 and 25.4 as 25,
// and 25.5 as 26. The order numbers are the amounts themselves, so the expected lists can be read
// directly.
void TestListSearch::orderAmountSearch_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("orders"); // newest first; "refused" for an emptied grid
    QTest::newRow("equals 25") << "等于"
                               << "25" << QStringList { "25.4", "24.6" };
    QTest::newRow("equals 24") << "等于"
                               << "24" << QStringList { "24.5" };
    QTest::newRow("equals 26") << "等于"
                               << "26" << QStringList { "25.5" };
    QTest::newRow("contains 25: no wildcards") << "包含"
                                               << "25" << QStringList { "25.4", "24.6" };
    // 包含 on an amount means equality. No amount rounds to 2, so the list is empty although every
    // amount begins with that digit.
    QTest::newRow("contains 2: no part match") << "包含"
                                               << "2" << QStringList {};
    QTest::newRow("not 25") << "不等于"
                            << "25" << QStringList { "25.5", "24.5" };
    // 24.6 is below 25 but is listed, because its rounded value 25 meets the bound.
    QTest::newRow("from 25") << "从...开始"
                             << "25" << QStringList { "25.5", "25.4", "24.6" };
    QTest::newRow("letters") << "等于"
                             << "abc" << QStringList { "refused" };
}

void TestListSearch::orderAmountSearch()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QStringList, orders);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    // Inserted in rising order, so newest first shows them falling, from 25.5 down to 24.5.
    // QString::number turns each total into the label, 24.5 into "24.5".
    for (double total : { 24.5, 24.6, 25.4, 25.5 })
        addOrder(home, "A", QString::number(total), { { "totlemoney", total } });
    frmMain *w = openMain();
    w->mnuSalesList->trigger();
    // Kept for the refused case, where the grid is emptied but the label goes on showing the count
    // from before the search.
    const QString count = w->Label2->text();
    search(w, "订单金额", op, value);
    QVERIFY(home.prompts->asked.isEmpty());
    // "refused" is a mark in the table and not an order number. It selects the checks for an
    // emptied grid, after which there are no rows left to compare.
    if (orders == QStringList { "refused" }) {
        // The database cannot compare letters with an amount: the order list is left empty.
        QCOMPARE(w->DataGrid1->rowTotal(), 0);
        QCOMPARE(w->Label2->text(), count);
        QCOMPARE(w->selectFun(), QString("SalesList"));
        return;
    }
    QCOMPARE(column(w->DataGrid1, 2), orders);
}

// Equality on a date covers the 24 hours from the given moment, with the start included and the
// end left out. The bounds 从...开始 and 以...结束 compare with the moment itself.
void TestListSearch::orderDateSearch_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("orders"); // by the moments they were taken, newest row first
    QTest::newRow("one calendar day") << "等于"
                                      << "2024/3/5"
                                      << QStringList { "05 23:59:59", "05 10:00:00", "05 09:59:59", "05 00:00:00" };
    // With a time given, the day runs from 5 March 10:00:00 to just before 6 March 10:00:00: 06
    // 09:59:59 is in, 06 10:00:00 is out.
    QTest::newRow("one day from a moment")
        << "等于"
        << "2024/3/5 10:00" << QStringList { "06 09:59:59", "06 00:00:00", "05 23:59:59", "05 10:00:00" };
    QTest::newRow("from that midnight on") << "从...开始"
                                           << "2024/3/5"
                                           << QStringList { "06 10:00:00", "06 09:59:59", "06 00:00:00", "05 23:59:59",
                                                  "05 10:00:00", "05 09:59:59", "05 00:00:00" };
    // A date without a time means its midnight, so of 5 March only the order taken at 00:00:00 is
    // found and the rest of that day is not.
    QTest::newRow("up to that midnight") << "以...结束"
                                         << "2024-03-05" << QStringList { "05 00:00:00", "04 23:59:59" };
}

void TestListSearch::orderDateSearch()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QStringList, orders);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    // The moments lie on both sides of each limit, one second before it and exactly on it. Each
    // text is both the order number and, behind "2024-03-", the stored sales date.
    for (const char *m : { "04 23:59:59", "05 00:00:00", "05 09:59:59", "05 10:00:00", "05 23:59:59", "06 00:00:00",
             "06 09:59:59", "06 10:00:00" })
        addOrder(home, "A", m, { { "salesdate", QString("2024-03-") + m } });
    // An unreadable stored date must match no row of the table. Compared as plain text it would
    // sort after every digit and turn up in the search from a date on.
    addOrder(home, "A", "not a date", { { "salesdate", "明天" } });
    frmMain *w = openMain();
    w->mnuSalesList->trigger();
    search(w, "销售日期", op, value);
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(column(w->DataGrid1, 2), orders);
}

// An unreadable date is handled differently from an incomplete search: after the message the list
// is loaded again without a condition, and the kept query follows it.
void TestListSearch::unreadableDateShowsWholeList()
{
    TestHome home;
    home.addCustomer("甲", { { "company_createtime", "2026-12-01" } });
    home.addCustomer("乙", { { "company_createtime", "2026-12-02" } });
    frmMain *w = openMain();
    // Narrows the grid to one customer first. Without this step, a search that did nothing after
    // its message would look the same as one that loads the whole list.
    search(w, "客户名称", "等于", "甲");
    QCOMPARE(column(w->DataGrid1, 1), QStringList { "甲" });
    search(w, "创建时间", "等于", "abc");
    QCOMPARE(home.prompts->texts(), QStringList { "请填入正确的日期格式" });
    QVERIFY(home.prompts->asked.first().title.isEmpty());
    // The whole customer list of the scope, the dine-in customer included.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲", "堂吃" }));
    QCOMPARE(w->Label2->text(), QString("显示共 3 条记录"));
    QCOMPARE(app().CustomerListQuery.sql(), w->DataGrid1->rows()->sql());
    // No bound values remain, so neither the earlier name nor the unreadable date reaches the
    // export.
    QVERIFY(app().CustomerListQuery.values.isEmpty());
}

// The redemption time is searched as text in two forms, the one shown in the grid, 2026/12/4, and
// the one stored, 2026-12-04. A match in either form is enough for 包含 and 等于.
void TestListSearch::redemptionTimeAsShownOrStored_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("gifts"); // newest row first
    QTest::newRow("month as the grid shows it") << "包含"
                                                << "2026/12" << QStringList { "餐券", "水杯" };
    QTest::newRow("day as the grid shows it") << "等于"
                                              << "2026/12/4" << QStringList { "餐券" };
    // "2026-12-0" occurs only in the stored form, as the grid shows slashes and no leading zero.
    QTest::newRow("as stored") << "包含"
                               << "2026-12-0" << QStringList { "餐券", "水杯" };
    // For the negative operators neither form may match. 餐券 is stored as 2026-12-04, which differs
    // from the typed text, yet it stays out because its shown form is equal. The gift without a
    // date is listed.
    QTest::newRow("not that day") << "不等于"
                                  << "2026/12/4" << QStringList { "没有日期", "雨伞", "水杯" };
    QTest::newRow("not that month") << "不包含"
                                    << "2026/12" << QStringList { "没有日期", "雨伞" };
}

void TestListSearch::redemptionTimeAsShownOrStored()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QStringList, gifts);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "水杯" }, { "createtime", "2026-12-01" } });
    // Holds a 12 as its day, not as its month, so the search for 2026/12 must pass it by.
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "雨伞" }, { "createtime", "2027-01-12" } });
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "没有日期" } });
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "餐券" }, { "createtime", "2026-12-04" } });
    frmMain *w = openMain();
    clickNode(w, "积分兑换记录");
    // 餐券 was inserted last and is therefore in row 0. This pins the form the grid shows, on which
    // the expected results of the table rest.
    QCOMPARE(w->DataGrid1->model()->index(0, 1).data().toString(), QString("2026/12/4"));
    search(w, "兑换时间", op, value);
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(w->selectFun(), QString("ChanceList"));
    QCOMPARE(column(w->DataGrid1, 3), gifts);
}

// Runs the same search once with the button and once with the Enter key and expects equal rows. It
// then checks what a search leaves alone.
void TestListSearch::enterSearchesLikeThePictureAndKeepsTheRow()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    home.insert("KH_ACT", { { "company_key", "A" }, { "ActionTitle", "回访一" } });
    home.insert("KH_ACT", { { "company_key", "A" }, { "ActionTitle", "送券" } });
    home.insert("KH_ACT", { { "company_key", "A" }, { "ActionTitle", "回访二" } });
    frmMain *w = openMain();
    // A copy of the query as it was at the start; the interaction searches below must not replace
    // it.
    const ListQuery customers = app().CustomerListQuery;
    w->mnuActionList->trigger();
    QCOMPARE(w->selectFun(), QString("ActionList"));
    const QStringList fields = items(w->ComboSearch);
    QCOMPARE(fields.first(), QString("交往主题"));

    search(w, "交往主题", "包含", "回访");
    const QStringList byPicture = column(w->DataGrid1, 2);
    QCOMPARE(byPicture, QStringList({ "回访二", "回访一" }));
    // Loads all three records again, so that the search by key cannot pass on rows left by the
    // search before it.
    w->mnuActionList->trigger();
    QCOMPARE(w->DataGrid1->rowTotal(), 3);
    search(w, "交往主题", "包含", "回访", true);
    QCOMPARE(column(w->DataGrid1, 2), byPicture);
    QCOMPARE(w->Text1->text(), QString("回访")); // the key reaches the box; nothing clears it

    // Other keys run nothing.
    w->mnuActionList->trigger();
    // The letter goes into the value box, yet the grid keeps its three rows: typing alone starts
    // no search. The next search sets the value anew.
    QTest::keyClick(w->Text1, Qt::Key_A);
    QCOMPARE(w->DataGrid1->rowTotal(), 3);

    // The search leaves the kind, the field list, the operator and the value as they were,
    // and a search of another kind leaves the customer query alone.
    search(w, "交往主题", "不包含", "回访");
    QCOMPARE(column(w->DataGrid1, 2), QStringList { "送券" });
    QCOMPARE(w->selectFun(), QString("ActionList"));
    QCOMPARE(items(w->ComboSearch), fields);
    QCOMPARE(w->ComboSearch->currentText(), QString("交往主题"));
    QCOMPARE(w->Combo2->currentText(), QString("不包含"));
    QCOMPARE(w->Text1->text(), QString("回访"));
    QCOMPARE(app().CustomerListQuery.sql(), customers.sql());
    QCOMPARE(app().CustomerListQuery.values, customers.values);
}

// The right decides whose records are listed: 1 gives all, 2 amy's own and the public ones of
// others, 3 only her own. labelColumn is the grid column that holds the label given to each
// record.
void TestListSearch::listsFollowTheScope_data()
{
    QTest::addColumn<QString>("uright");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("labelColumn");
    QTest::addColumn<QStringList>("labels");
    // Every order that has a customer, last inserted first. The orphan is missing even under right
    // 1.
    const QStringList all { "own-later", "pub-pending", "priv-sent", "pub-sent", "own-pending", "own-sent-old",
        "own-sent" };
    QTest::newRow("1 all orders") << "1"
                                  << "allOrders" << 2 << all;
    QTest::newRow("2 all orders: public of others too")
        << "2"
        << "allOrders" << 2
        << QStringList { "own-later", "pub-pending", "pub-sent", "own-pending", "own-sent-old", "own-sent" };
    QTest::newRow("3 all orders") << "3"
                                  << "allOrders" << 2
                                  << QStringList { "own-later", "own-pending", "own-sent-old", "own-sent" };
    // own-sent-old is dispatched and amy's own, but was created on 2026-12-01, before the picked
    // date.
    QTest::newRow("2 delivered since the date") << "2"
                                                << "delivered" << 2 << QStringList { "pub-sent", "own-sent" };
    QTest::newRow("1 delivered since the date")
        << "1"
        << "delivered" << 2 << QStringList { "priv-sent", "pub-sent", "own-sent" };
    QTest::newRow("3 delivered since the date") << "3"
                                                << "delivered" << 2 << QStringList { "own-sent" };
    // Sorted by address downwards, c-路, b-路, a-路. By newest row, pub-pending would stand before
    // own-pending.
    QTest::newRow("2 undelivered since the date")
        << "2"
        << "undelivered" << 2 << QStringList { "own-later", "own-pending", "pub-pending" };
    // This list is stricter than the others under right 2: bob's public orders pub-pending and
    // pub-sent are recent enough and still left out, so the result equals that of right 3.
    QTest::newRow("2 since the date: own only")
        << "2"
        << "since" << 2 << QStringList { "own-later", "own-pending", "own-sent" };
    // Sorted by creation date, newest day first, and within one day by newest row: 16, 15, then
    // the three orders of the 14th, and last pub-sent of the 13th.
    QTest::newRow("1 since the date") << "1"
                                      << "since" << 2
                                      << QStringList { "own-later", "pub-pending", "priv-sent", "own-pending",
                                             "own-sent", "pub-sent" };
    QTest::newRow("3 since the date") << "3"
                                      << "since" << 2 << QStringList { "own-later", "own-pending", "own-sent" };
    QTest::newRow("3 interactions") << "3"
                                    << "action" << 2 << QStringList { "amy-own" };
    QTest::newRow("2 interactions") << "2"
                                    << "action" << 2 << QStringList { "bob-public", "amy-own" };
    QTest::newRow("1 interactions") << "1"
                                    << "action" << 2 << QStringList { "bob-private", "bob-public", "amy-own" };
    QTest::newRow("3 service") << "3"
                               << "service" << 2 << QStringList { "amy-own" };
    QTest::newRow("2 service") << "2"
                               << "service" << 2 << QStringList { "bob-public", "amy-own" };
    QTest::newRow("3 customers") << "3"
                                 << "toolbar" << 1 << QStringList { "amy-own" };
    QTest::newRow("2 customers") << "2"
                                 << "toolbar" << 1 << QStringList { "bob-public", "amy-own" };
    // The menu's customer list is bound by the scope as well: under right 3 it shows neither bob's
    // customers nor the dine-in customer, which it does list in the last test.
    QTest::newRow("3 customers of the menu") << "3"
                                             << "menuCust" << 1 << QStringList { "amy-own" };
}

void TestListSearch::listsFollowTheScope()
{
    QFETCH(QString, uright);
    QFETCH(QString, command);
    QFETCH(int, labelColumn);
    QFETCH(QStringList, labels);
    TestHome home;
    addScopedRecords(home);
    // The login comes before the window is opened, with the right from the table put into the
    // user's rights text.
    home.loginAs("amy", "per=1;Uright=" + uright + ";");
    frmMain *w = openMain();
    // Of the scoped orders only own-sent-old is earlier than this date, so that one order shows
    // whether a command reads the picker.
    w->Stardate->setDate(QDate(2026, 12, 10));
    runCommand(w, command);
    QCOMPARE(column(w->DataGrid1, labelColumn), labels);
    QCOMPARE(w->Label2->text(), QString("显示共 %1 条记录").arg(labels.size()));
    const bool orders
        = command == "allOrders" || command == "undelivered" || command == "delivered" || command == "since";
    if (orders) {
        QCOMPARE(w->selectFun(), QString("SalesList"));
        // The since-date list keeps the search fields it found; the others load the order fields.
        QCOMPARE(items(w->ComboSearch), command == "since" ? QuickSearch::initialFieldList() : kOrderFields);
        // Each order shows its own customer's address.
        const QStringList addresses = column(w->DataGrid1, 3);
        // The expected address is looked up in the database through the order number, which is
        // unique among these records: own-sent leads to CA and so to a-路. The labels were compared
        // with the grid above, so row r of both is the same order.
        for (int r = 0; r < labels.size(); ++r) {
            const QString key
                = home.value("select company_key from sales where orderno = ?", { labels.at(r) }).toString();
            QCOMPARE(addresses.at(r),
                home.value("select company_address from company where company_key = ?", { key }).toString());
        }
    }
}

// Follows the undelivered list through three dates of the picker and checks its order, its limits
// and the rows it must leave out.
void TestListSearch::undeliveredSinceThePickedDate()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "B栋" } });
    home.addCustomer("乙", { { "company_key", "B" }, { "company_address", "C栋" } });
    home.addCustomer("丙", { { "company_key", "C" }, { "company_address", "A栋" } });
    // The order times disagree with the addresses on purpose. By time, latest first, the list
    // would be b-late, a-mid, c-early; by address downwards it is c-early, b-late, a-mid.
    addOrder(home, "A", "b-late", { { "salesdate", "2026-12-14 20:00:00" } });
    addOrder(home, "B", "c-early", { { "salesdate", "2026-12-14 08:00:00" } });
    addOrder(home, "C", "a-mid", { { "salesdate", "2026-12-14 12:00:00" } });
    // B栋2 begins with B栋 and is longer, so it ranks higher as text. Once its order is in range, it
    // stands between C栋 and B栋.
    home.addCustomer("丁", { { "company_key", "D" }, { "company_address", "B栋2" } });
    addOrder(home, "D", "old", { { "Createtime", "2026-12-01" } });
    // Dispatched already, so it is missing from the undelivered list on every date but counts
    // among all orders at the end.
    addOrder(home, "A", "sent", { { "ckflag", "1" } });
    addOrder(home, "GONE", "orphan");
    frmMain *w = openMain();
    // The picker starts on the date that addOrder writes by default, which is why the three orders
    // without a Createtime of their own are in the first list.
    QCOMPARE(w->Stardate->date(), QDate(2026, 12, 14));
    w->mnuContectList->trigger();
    // By address, descending text order, whatever the order times.
    QCOMPARE(column(w->DataGrid1, 2), QStringList({ "c-early", "b-late", "a-mid" }));
    QCOMPARE(column(w->DataGrid1, 3), QStringList({ "C栋", "B栋", "A栋" }));

    // Picking a date runs nothing; the next command reads it.
    w->Stardate->setDate(QDate(2026, 12, 1));
    QCOMPARE(w->DataGrid1->rowTotal(), 3);
    w->mnuContectList->trigger();
    QCOMPARE(column(w->DataGrid1, 2), QStringList({ "c-early", "old", "b-late", "a-mid" }));

    // A date after today: every date-bound order list is empty.
    w->Stardate->setDate(QDate(2026, 12, 15));
    for (const char *c : { "undelivered", "delivered", "since" }) {
        runCommand(w, c);
        QCOMPARE(w->DataGrid1->rowTotal(), 0);
        QCOMPARE(w->Label2->text(), QString("显示共 0 条记录"));
    }
    // The record without its customer is in no list.
    w->mnuSalesList->trigger();
    QVERIFY(!column(w->DataGrid1, 2).contains("orphan"));
    // Six orders were added. All but the orphan are listed, the dispatched and the old one
    // included, and the picked date has no effect here.
    QCOMPARE(w->DataGrid1->rowTotal(), 5);
}

// Two commands list customers and differ in two ways: the toolbar's list leaves out the dine-in
// customer and replaces the query kept for the export, while the menu's list includes that
// customer and leaves the kept query alone.
void TestListSearch::customerListsAndTheirQuery()
{
    TestHome home;
    home.addCustomer("甲");
    home.addCustomer("乙");
    frmMain *w = openMain();
    // Starting from the orders makes the change of kind and of search fields visible when the
    // caption is clicked.
    w->mnuSalesList->trigger();
    // Emptied so that the later comparison with the grid's SQL proves that the click stored the
    // query; otherwise one kept since the window opened might satisfy it.
    app().CustomerListQuery = {};

    QTest::mouseClick(w->Label10, Qt::LeftButton); // the caption does what the picture does
    QCOMPARE(w->selectFun(), QString("CustList"));
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));
    QCOMPARE(items(w->ComboSearch), kCustomerFields);
    QCOMPARE(w->ComboSearch->currentIndex(), -1);
    QCOMPARE(app().CustomerListQuery.sql(), w->DataGrid1->rows()->sql());

    // A customer search, then the menu's list: the dine-in customer is there and the kept
    // query is the search's.
    search(w, "客户名称", "等于", "甲");
    const ListQuery searched = app().CustomerListQuery;
    // The searched name is the last value bound, whatever else the query binds before it.
    QCOMPARE(searched.values.last(), QVariant("甲"));
    w->mnuCustList->trigger();
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲", "堂吃" }));
    QCOMPARE(items(w->ComboSearch), kCustomerFields);
    QCOMPARE(app().CustomerListQuery.sql(), searched.sql());
    QCOMPARE(app().CustomerListQuery.values, searched.values);

    // The since-date orders after the customer list: orders shown, customer fields kept.
    QTest::mouseClick(w->Image18, Qt::LeftButton);
    QCOMPARE(w->selectFun(), QString("SalesList"));
    QCOMPARE(items(w->ComboSearch), kCustomerFields);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class definition.
QTEST_MAIN(TestListSearch)
#include "tst_listsearch.moc"
