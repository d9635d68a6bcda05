// The main window's add and delete of the current record, and the two customer reports'
// commands, driven by the toolbar and menus: the question, the rights, the cascades in one
// transaction with the stock given back, the list shown afterwards, and the add windows
// and reports asked for.
#include "MainFixture.h"
#include "OperatorInput.h"

#include "core/ChangeNotices.h"
#include "ui/core/OnceAction.h"
#include "ui/mainwindow/ClickLabel.h"

#include <QAction>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace MainFixture;
using namespace OperatorInput;

namespace
{
// Each of these tables holds company_key. The list drives three things at once: the rows
// addRecordsOf makes, the counts in snapshot, and the cascade checks in
// customerGoesWithAllItsRecords. A table added here is therefore covered by all of them.
const QStringList kChildTables { "LXR", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service" };

// One row in each table that stores a customer's key.
void addRecordsOf(const TestHome &home, const QString &key, const QString &flag)
{
    for (const QString &t : kChildTables) {
        QVariantMap c { { "company_key", key } };
        if (t == "sales" || t == "SalesMX" || t == "chance" || t == "chanceMX")
            c.insert("indexflag", flag);
        // The order line names a dish and a quantity so that a stock give-back would show: with 10
        // in stock, giving these 4 back would make 14. Tests that expect no change, or a rollback,
        // rely on that difference.
        if (t == "SalesMX") {
            c.insert("productname", "宫保鸡丁");
            c.insert("num", 4);
        }
        home.insert(t, c);
    }
}

// Makes the grid's row with this text in column `c` the current one, by a click.
void clickRow(frmMain *w, int c, const QString &text)
{
    // The first match is clicked, so the text must be unique in the column when the test cares
    // which row it gets.
    const QStringList texts = column(w->DataGrid1, c);
    const int row = int(texts.indexOf(text));
    // A failed check returns from this helper only. The failure is recorded, but the calling test
    // runs on with whatever row was current.
    QVERIFY2(row >= 0, qPrintable(text));
    // The click lands in column 1 whatever column was searched, since only the row matters.
    const QModelIndex at = w->DataGrid1->model()->index(row, 1);
    // visualRect gives a usable position only for a row inside the viewport, so the row is
    // scrolled into view first.
    w->DataGrid1->scrollTo(at);
    QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, w->DataGrid1->visualRect(at).center());
    QCOMPARE(w->DataGrid1->currentIndex().row(), row);
}

int stock(const TestHome &home, qint64 productId)
{
    return home.value("select kcl from product where id = ?", { productId }).toInt();
}

// A click on the delete picture or caption, as a person makes it: after the last one's
// delete has settled.
void clickDelete(QWidget *control)
{
    // There may be no OnceAction for the window, and the wait below then passes at once. If one
    // stays busy until the wait times out, the helper returns without clicking and the failure is
    // recorded.
    const OnceAction *once = OnceAction::of(control->window());
    QTRY_VERIFY(!once || !once->busy());
    QTest::mouseClick(control, Qt::LeftButton);
}

// Sums up the database as one string, so that "nothing changed" is a single comparison: the row
// count of company and of each child table, then the stock figures. It sees rows come and go and
// stock move, but not an edit to another field, so tests that care about such fields query them
// separately.
QString snapshot(const TestHome &home)
{
    QStringList counts;
    for (const QString &t : QStringList { "company" } + kChildTables)
        counts.append(QString("%1=%2").arg(t).arg(home.count(t)));
    // The inner query sorts by id so that the stock figures come in the same order both times.
    // Products with stock 10 and 5 end the string with "10,5".
    counts.append(home.value("select group_concat(kcl) from (select kcl from product order by id)").toString());
    return counts.join(' ');
}
}

// Each test builds its own TestHome, in most cases fills the database before openMain so that the
// first list already holds the rows, then works the window's controls and reads back the database,
// the grid and the recorded prompts. A question with no queued answer lets the delete go ahead, so
// only the test of the No answer queues one. The _data methods supply the rows for the test of the
// same name.
class TestRecordDelete : public QObject
{
    Q_OBJECT
private slots:
    void noChangesNothingAndMissingRowsAreSaid();
    void refusedWithoutTheKindsRight_data();
    void refusedWithoutTheKindsRight();
    void customerGoesWithAllItsRecords();
    void reservedCustomerAndEmptyKeys();
    void orderGivesItsStockBack();
    void redemptionGoesWithItsLines();
    void failurePartWayChangesNothing_data();
    void failurePartWayChangesNothing();
    void rowThatCannotBeReadIsNotTakenForGone();
    void addOpensTheWindowOfTheKind_data();
    void addOpensTheWindowOfTheKind();
    void reportsForTheCustomerListOnly_data();
    void reportsForTheCustomerListOnly();
    void reportThatCannotBeShownIsSaid();
    void oneActivationDeletesOne_data();
    void oneActivationDeletesOne();
};

// Takes three deletes that must leave the database alone: one answered No, one whose row has
// already gone, and one on an empty list. The row's existence is looked at only after the
// question, so the last two show both prompts.
void TestRecordDelete::noChangesNothingAndMissingRowsAreSaid()
{
    TestHome home;
    home.addCustomer("甲");
    home.addCustomer("乙");
    frmMain *w = openMain();
    const QString before = snapshot(home);

    // The queued answer serves one question. The later deletes in this test run with the default
    // and get past the question.
    home.prompts->answers.enqueue(PromptAnswer::No);
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->texts(), QStringList { "真要删除当前记录吗？" });
    const PromptRequest q = home.prompts->asked.first();
    QCOMPARE(q.buttons, PromptButtons::YesNo);
    QCOMPARE(q.icon, PromptIcon::None);
    QVERIFY(q.title.isEmpty());
    QCOMPARE(snapshot(home), before);
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));

    // A row deleted elsewhere meanwhile: said, and the list is not read again.
    home.prompts->clear();
    // 乙 is the current row and vanishes behind the window's back, while 丙 is added. A list read
    // again would show 丙 and lose 乙, so the unchanged grid further down proves that no reading
    // took place.
    home.exec("delete from company where company_name = '乙'");
    home.addCustomer("丙");
    clickDelete(w->Label9); // the caption does what the picture does
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "记录不存在,可能已经被删除" }));
    QCOMPARE(home.prompts->asked.last().buttons, PromptButtons::Ok);
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::None);
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));

    // An empty list: asked, then the same message.
    home.prompts->clear();
    // There are no interactions yet, so this list comes up empty and there is no current row to
    // delete.
    w->mnuActionList->trigger();
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
    const QString count = w->Label2->text();
    // Added after the list was read, for the same purpose as 丙 above: a fresh reading would show
    // one row and a different count in Label2.
    home.insert("KH_ACT", { { "company_key", home.value("select company_key from company limit 1") } });
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "记录不存在,可能已经被删除" }));
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
    QCOMPARE(w->Label2->text(), count);
}

// The lacks column names the right that the test switches from 1 to 0 in the full set of rights;
// the message is the refusal expected for it.
void TestRecordDelete::refusedWithoutTheKindsRight_data()
{
    QTest::addColumn<QString>("listCommand"); // the menu item that lists the kind
    QTest::addColumn<QString>("lacks");
    QTest::addColumn<QString>("message");
    QTest::newRow("orders") << "mnuSalesList"
                            << "d_sals"
                            << "您无权删除订购资料";
    QTest::newRow("interactions") << "mnuActionList"
                                  << "d_acti"
                                  << "您无权删除交往资料";
    // This is the text of a node, not the object name of an action, so the test finds no QAction
    // for it and clicks the node instead.
    QTest::newRow("redemptions") << "积分兑换记录"
                                 << "d_chan"
                                 << "您无权删除报价资料";
    QTest::newRow("service") << "mnuServiceList"
                             << "d_serv"
                             << "您无权删除服务资料";
    QTest::newRow("customers") << "mnuCustList"
                               << "d_cust"
                               << "您无权删除客户资料";
    // Deleting an order takes the customer right as well as the order right. With only the
    // customer right missing, the refusal is the one for customers.
    QTest::newRow("orders without the customer right") << "mnuSalesList"
                                                       << "d_cust"
                                                       << "您无权删除客户资料";
}

void TestRecordDelete::refusedWithoutTheKindsRight()
{
    QFETCH(QString, listCommand);
    QFETCH(QString, lacks);
    QFETCH(QString, message);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" } });
    addRecordsOf(home, "K1", "F1");
    // replace changes the string in place, so it works on a copy of the full rights. For "d_sals"
    // it turns "d_sals=1;" into "d_sals=0;" and leaves the other rights as they are.
    home.loginAs("system", QString(TestHome::allRights()).replace(lacks + "=1;", lacks + "=0;"));
    frmMain *w = openMain();
    if (auto *a = w->findChild<QAction *>(listCommand))
        a->trigger();
    else
        clickNode(w, listCommand);
    // The refusal has to be met on a real row; an empty list could end in the message about a
    // missing record.
    QVERIFY(w->DataGrid1->rowTotal() >= 1);
    const QString before = snapshot(home);
    // Without the customer right the picture and caption are disabled, and a mouse click on them
    // would do nothing. The command is called directly to reach its own check of the rights.
    if (lacks == "d_cust") {
        QVERIFY(!w->Image16->isEnabled() && !w->Label9->isEnabled());
        w->DeleteCurrentRecord(); // the rule checks again if it is reached at all
    } else {
        clickDelete(w->Image16);
    }
    // The right is checked after the question has been answered, so both prompts appear, in this
    // order.
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", message }));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.last().title, QString("删除资料"));
    QCOMPARE(home.prompts->asked.last().buttons, PromptButtons::Ok);
    QCOMPARE(snapshot(home), before);
}

// Deletes one of two customers that have the same set of records, so that a cascade which is too
// wide shows up as well as one which is too narrow. Both belong to the category VIP, which gives
// the test a filtered list to start from.
void TestRecordDelete::customerGoesWithAllItsRecords()
{
    TestHome home;
    const qint64 dish = home.addProduct("宫保鸡丁", 28, { { "kcl", 10 } });
    home.addCustomer("甲", { { "company_key", "K1" }, { "company_client_type", "VIP" } });
    home.addCustomer("乙", { { "company_key", "K2" }, { "company_client_type", "VIP" } });
    addRecordsOf(home, "K1", "F1");
    addRecordsOf(home, "K2", "F2");
    home.insert("client_type", { { "client_type", "VIP" } });
    frmMain *w = openMain();
    // The spy must exist before the delete, as it records only signals sent after it was made. The
    // signal is expected once, with the deleted customer's key as its first argument.
    QSignalSpy deleted(&notices(), &ChangeNotices::customerDeleted);
    // From a category's list: afterwards the whole customer list of the scope.
    clickNode(w, "VIP");
    // Kept for comparison: the delete puts the whole customer list in the grid but must leave the
    // stored query as the category click set it.
    const ListQuery kept = app().CustomerListQuery;
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));
    clickRow(w, 1, "甲");
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->texts(), QStringList { "真要删除当前记录吗？" });

    QCOMPARE(home.count("company", "company_key = 'K1'"), 0);
    for (const QString &t : kChildTables) {
        QCOMPARE(home.count(t, "company_key = 'K1'"), 0);
        // The other customer's single row in each table must survive.
        QCOMPARE(home.count(t, "company_key = 'K2'"), 1);
    }
    QCOMPARE(stock(home, dish), 10); // a customer's order lines give nothing back
    // 堂吃 was not in the category's list. Its presence shows that the grid now holds the whole list
    // and not the category read again.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "堂吃" }));
    QCOMPARE(w->Label2->text(), QString("显示共 2 条记录"));
    QCOMPARE(w->selectFun(), QString("CustList"));
    QCOMPARE(app().CustomerListQuery.sql(), kept.sql());
    QCOMPARE(app().CustomerListQuery.values, kept.values);
    QCOMPARE(items(w->ComboSearch).first(), QString("客户名称"));
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().toString(), QString("K1"));
}

// Covers two special customers: 堂吃, which is refused even with full rights, and one whose key is
// empty, where a cascade by key would reach rows that are not its own.
void TestRecordDelete::reservedCustomerAndEmptyKeys()
{
    TestHome home;
    // Gives the reserved customer an order, which must still be there after both deletes.
    home.insert("sales", { { "company_key", "堂吃" }, { "indexflag", "T1" } });
    frmMain *w = openMain();
    w->mnuCustList->trigger();
    clickRow(w, 1, "堂吃");
    const QString before = snapshot(home);
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "堂吃是系统保留客户，不能删除" }));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.last().title, QString("删除资料"));
    QCOMPARE(snapshot(home), before);

    // A customer stored without a key goes alone: the rows without a key are not its own.
    home.prompts->clear();
    const qint64 keyless = home.addCustomer("无键");
    // The key is emptied by a direct update once the customer exists, with the returned id as the
    // only handle on the row from then on.
    home.exec("update company set company_key = '' where id = ?", { keyless });
    // One row with an empty key goes into each child table. A cascade on company_key = '' would
    // take all of them, so the test expects each count to stay at 1.
    addRecordsOf(home, "", "");
    // Lists the customers again, because the grid was filled before 无键 was added.
    w->mnuCustList->trigger();
    clickRow(w, 1, "无键");
    clickDelete(w->Image16);
    QCOMPARE(home.count("company", "id = ?", { keyless }), 0);
    for (const QString &t : kChildTables)
        QCOMPARE(home.count(t, "company_key = ''"), 1);
    QCOMPARE(home.count("sales", "company_key = '堂吃'"), 1);
}

// Deletes an order with three lines and checks which products get stock back. Both dishes named
// 宫保鸡丁 receive the 2 of the matching line: 10 becomes 12 and 5 becomes 7. The line for 无此菜 matches
// no product and must not stop the delete.
void TestRecordDelete::orderGivesItsStockBack()
{
    TestHome home;
    const qint64 dish1 = home.addProduct("宫保鸡丁", 28, { { "kcl", 10 } });
    const qint64 dish2 = home.addProduct("宫保鸡丁", 30, { { "kcl", 5 } });
    const qint64 coke = home.addProduct("Coke", 3, { { "kcl", 7 } });
    // The amount and the income are set to values other than zero so that a delete which adjusted
    // them would be noticed; both must read the same afterwards.
    home.addCustomer("甲",
        { { "company_key", "K1" }, { "company_address", "B路" }, { "company_field1", 50.5 },
            { "company_income", 120 } });
    home.addCustomer("乙", { { "company_key", "K2" }, { "company_address", "A路" } });
    home.addCustomer("丙", { { "company_key", "K3" }, { "company_address", "C路" } });
    home.insert("sales",
        { { "company_key", "K1" }, { "orderno", "sent" }, { "indexflag", "F1" }, { "ckflag", "1" },
            { "Createtime", "2026-12-14" } });
    home.insert(
        "SalesMX", { { "indexflag", "F1" }, { "company_key", "K1" }, { "productname", "宫保鸡丁" }, { "num", 2 } });
    home.insert(
        "SalesMX", { { "indexflag", "F1" }, { "company_key", "K1" }, { "productname", "无此菜" }, { "num", 3 } });
    home.insert("SalesMX", { { "indexflag", "F1" }, { "company_key", "K1" }, { "productname", "coke" }, { "num", 1 } });
    // Belongs to the same customer but to another order flag. It must stay, and its 6 must not
    // reach the stock, which would otherwise be 18 and 13 for the two dishes.
    home.insert(
        "SalesMX", { { "indexflag", "F9" }, { "company_key", "K1" }, { "productname", "宫保鸡丁" }, { "num", 6 } });
    // Undelivered orders of any date, listed afterwards by address descending.
    home.insert("sales",
        { { "company_key", "K2" }, { "orderno", "old-pending" }, { "ckflag", "0" }, { "Createtime", "2025-01-01" } });
    home.insert("sales",
        { { "company_key", "K3" }, { "orderno", "pending" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" } });
    frmMain *w = openMain();
    // Of the three orders this command lists only the one with ckflag 1, so the delete needs no
    // row picked first.
    w->dafsfsadf->trigger();
    QCOMPARE(column(w->DataGrid1, 2), QStringList { "sent" });
    clickDelete(w->Image16);

    QCOMPARE(home.count("sales", "orderno = 'sent'"), 0);
    QCOMPARE(home.count("SalesMX", "indexflag = 'F1'"), 0);
    QCOMPARE(home.count("SalesMX", "indexflag = 'F9'"), 1);
    QCOMPARE(stock(home, dish1), 12);
    QCOMPARE(stock(home, dish2), 7);
    QCOMPARE(stock(home, coke), 7); // another name: letter case counts
    QCOMPARE(home.value("select company_field1 from company where company_key = 'K1'").toDouble(), 50.5);
    QCOMPARE(home.value("select company_income from company where company_key = 'K1'").toInt(), 120);
    QCOMPARE(w->selectFun(), QString("SalesList"));
    // 丙 at C路 comes before 乙 at A路. Neither order was in the grid before the delete, so this is a
    // different list of the same kind, not the old one with a row removed.
    QCOMPARE(column(w->DataGrid1, 2), QStringList({ "pending", "old-pending" }));
    QCOMPARE(items(w->ComboSearch).first(), QString("客户地址"));
}

// Deletes two redemptions in turn, the first with a flag that ties lines to it and the second with
// an empty flag. The customer's income stays at 300; the 100 in Chance_No is not added to it.
void TestRecordDelete::redemptionGoesWithItsLines()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" }, { "company_income", 300 } });
    home.insert(
        "chance", { { "company_key", "K1" }, { "chance_title", "水杯" }, { "Chance_No", 100 }, { "indexflag", "R1" } });
    home.insert("chance", { { "company_key", "K1" }, { "chance_title", "雨伞" }, { "indexflag", "" } });
    // Two lines belong to R1, one to another flag and one has none. Deleting R1 leaves 2 of the 4,
    // and the second delete must leave those 2 as well, including the line whose flag is empty
    // like its own.
    for (const char *flag : { "R1", "R1", "R2", "" })
        home.insert("chanceMX", { { "indexflag", flag }, { "company_key", "K1" } });
    frmMain *w = openMain();
    clickNode(w, "积分兑换记录");
    QCOMPARE(column(w->DataGrid1, 3), QStringList({ "雨伞", "水杯" }));
    clickRow(w, 3, "水杯");
    clickDelete(w->Image16);
    QCOMPARE(home.count("chanceMX", "indexflag = 'R1'"), 0);
    QCOMPARE(home.count("chanceMX"), 2);
    QCOMPARE(home.value("select company_income from company where company_key = 'K1'").toInt(), 300);
    QCOMPARE(column(w->DataGrid1, 3), QStringList { "雨伞" });
    QCOMPARE(w->selectFun(), QString("ChanceList"));

    // Without a key of its own it goes alone.
    clickDelete(w->Image16);
    QCOMPARE(home.count("chance"), 0);
    QCOMPARE(home.count("chanceMX"), 2);
}

// Each row names the table whose delete is made to fail. The choice puts the failure after other
// steps have already been carried out, so that there is something to undo.
void TestRecordDelete::failurePartWayChangesNothing_data()
{
    QTest::addColumn<QString>("listCommand");
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("order: the lines after the stock") << "mnuSalesList"
                                                      << "SalesMX";
    QTest::newRow("customer: the service records last") << "mnuCustList"
                                                        << "service";
    QTest::newRow("redemption: its lines") << "积分兑换记录"
                                           << "chanceMX";
}

void TestRecordDelete::failurePartWayChangesNothing()
{
    QFETCH(QString, listCommand);
    QFETCH(QString, failingTable);
    TestHome home;
    home.addProduct("宫保鸡丁", 28, { { "kcl", 10 } });
    home.addCustomer("甲", { { "company_key", "K1" } });
    addRecordsOf(home, "K1", "F1");
    // raise(abort) undoes only the statement that failed and leaves the transaction open with its
    // earlier changes. Those go away only if the delete rolls the transaction back. The trigger
    // fires per deleted row, so it needs the row that addRecordsOf put in the table.
    home.exec(QString("create trigger fail_delete before delete on %1 begin select raise(abort, 'disk full'); end")
                  .arg(failingTable));
    frmMain *w = openMain();
    if (auto *a = w->findChild<QAction *>(listCommand))
        a->trigger();
    else
        clickNode(w, listCommand);
    // The customer list can hold more than the one customer added here, so 甲 is picked by name.
    // The other lists have a single row.
    if (listCommand == "mnuCustList")
        clickRow(w, 1, "甲");
    const QStringList shown = column(w->DataGrid1, 0);
    const QString before = snapshot(home);
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->asked.size(), 2);
    // Only the start is compared, because the database's own error text follows it.
    QVERIFY(home.prompts->lastText().startsWith("删除失败，资料没有任何改动。"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.last().title, QString("删除资料"));
    // For the order case this includes the stock: it must read 10 again, not the 14 that giving
    // back the line's 4 would leave.
    QCOMPARE(snapshot(home), before);
    QCOMPARE(column(w->DataGrid1, 0), shown);
}

// A failed read and a read that finds nothing must be told apart. Here the customer still exists
// but reading it raises an error, so the failure message is expected and not the one about a
// record that may already be deleted.
void TestRecordDelete::rowThatCannotBeReadIsNotTakenForGone()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" } });
    addRecordsOf(home, "K1", "F1");
    home.addCustomer("乙");
    frmMain *w = openMain();
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));
    clickRow(w, 1, "甲");
    const QString before = snapshot(home);
    // The row can no longer be read on the window's connection (a damaged page, a lost share).
    home.exec("create temp view company as select * from main.company "
              "where case when company_key = 'K1' then abs(-9223372036854775808) else 1 end");
    clickDelete(w->Image16);
    QCOMPARE(home.prompts->asked.size(), 2);
    const PromptRequest said = home.prompts->asked.last();
    QVERIFY2(said.text.startsWith("删除失败，资料没有任何改动。\n") && said.text.contains("integer overflow"),
        qPrintable(said.text));
    QCOMPARE(said.icon, PromptIcon::Critical);
    QCOMPARE(said.title, QString("删除资料"));
    // The view has to go before the snapshot, whose count of company would otherwise run into the
    // same error.
    home.exec("drop view temp.company");
    QCOMPARE(snapshot(home), before);
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲" }));

    // Read again, it goes with its records.
    clickDelete(w->Image16);
    // The prompts were not cleared, so 3 means the earlier two and one new question, with no error
    // after it.
    QCOMPARE(home.prompts->asked.size(), 3);
    QCOMPARE(home.count("company", "company_key = 'K1'"), 0);
    QCOMPARE(home.count("LXR", "company_key = 'K1'"), 0);
    QVERIFY(!column(w->DataGrid1, 1).contains("甲"));
}

// The last row differs from "SalesList" only in the case of its first letter. It must open
// nothing, which shows that kinds are compared exactly.
void TestRecordDelete::addOpensTheWindowOfTheKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("window");
    QTest::newRow("customers") << "CustList"
                               << "frmCustAdd";
    QTest::newRow("interactions") << "ActionList"
                                  << "ActionAdd";
    QTest::newRow("redemptions") << "ChanceList"
                                 << "AddChance";
    QTest::newRow("orders") << "SalesList"
                            << "SalesAdd";
    QTest::newRow("service") << "ServiceList"
                             << "ServiceAdd";
    QTest::newRow("no kind") << "salesList"
                             << "";
}

// Adding is offered whatever the rights: the user here has none, and the window still opens
// without a prompt.
void TestRecordDelete::addOpensTheWindowOfTheKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, window);
    TestHome home;
    home.loginAs("clerk", "per=0;Uright=3;"); // no right at all
    frmMain *w = openMain();
    standIns({ "frmCustAdd", "ActionAdd", "AddChance", "SalesAdd", "ServiceAdd" });
    // The kind is set directly, without listing anything, and the current record is 0, so the
    // choice of window can depend only on the kind.
    w->setSelectFun(kind);
    app().CurrentRecordId = 0;
    QTest::mouseClick(w->Image5, Qt::LeftButton);
    QTest::mouseClick(w->Label8, Qt::LeftButton);
    // The picture and the caption are each clicked once, hence the same name twice, or an empty
    // list when the kind is unknown.
    const QStringList expected = window.isEmpty() ? QStringList {} : QStringList { window, window };
    QCOMPARE(asked().opened, expected);
    QVERIFY(home.prompts->asked.isEmpty());
}

// A command is the object name of either an action or a ClickLabel; the test tries the action
// first.
void TestRecordDelete::reportsForTheCustomerListOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("labels by the menu") << "mnuMailPrint"
                                        << "DataReport1"
                                        << "只有在客户列表状态下才能打印";
    QTest::newRow("labels by the picture") << "Image17"
                                           << "DataReport1"
                                           << "只有在客户列表状态下才能打印";
    QTest::newRow("labels by the caption") << "Label11"
                                           << "DataReport1"
                                           << "只有在客户列表状态下才能打印";
    QTest::newRow("list print") << "prtList"
                                << "DataReport2"
                                << "只有在客户列表状态下才能打印查义结果";
}

void TestRecordDelete::reportsForTheCustomerListOnly()
{
    QFETCH(QString, command);
    QFETCH(QString, report);
    QFETCH(QString, refusal);
    TestHome home;
    frmMain *w = openMain();
    standIns({ "DataReport1", "DataReport2" });
    auto run = [&] {
        if (auto *a = w->findChild<QAction *>(command))
            a->trigger();
        else
            QTest::mouseClick(w->findChild<ClickLabel *>(command), Qt::LeftButton);
    };
    // The order list is a list of the wrong kind, so the command must refuse and open nothing.
    w->mnuSalesList->trigger();
    run();
    QCOMPARE(home.prompts->texts(), QStringList { refusal });
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    QVERIFY(home.prompts->asked.first().title.isEmpty());
    QVERIFY(asked().opened.isEmpty());

    // On the customer list, also an empty one, the report opens.
    home.prompts->clear();
    QTest::mouseClick(w->Image14, Qt::LeftButton);
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
    run();
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(asked().opened, QStringList { report });
}

// The opener registered here returns no window. The command must then warn the user instead of
// going on with a null pointer. The icon is Warning, whereas failed deletes use Critical.
void TestRecordDelete::reportThatCannotBeShownIsSaid()
{
    TestHome home;
    frmMain *w = openMain();
    WindowOpeners::set("DataReport2", []() -> QWidget * { return nullptr; });
    w->prtList->trigger();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Warning);
    QVERIFY(home.prompts->lastText().startsWith("报表无法显示"));
}

// The deleted column is the number of customers that go and also the number of times the question
// may appear.
void TestRecordDelete::oneActivationDeletesOne_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("deleted");
    QTest::newRow("two clicks") << "two clicks" << 1;
    QTest::newRow("double click") << "double click" << 1;
    QTest::newRow("click and Enter with its repeats") << "click, Enter" << 1;
    QTest::newRow("second click while the question is up") << "second click while asked" << 1;
    QTest::newRow("the caption clicked as the picture's double click ends") << "picture, caption" << 1;
    QTest::newRow("a new click after the end") << "new click" << 2;
}

// Starts with 丙 current in 丁, 丙, 乙, 甲. One delete leaves 丁, 乙, 甲 and 堂吃. A second one then takes
// the first row of the new list, 丁, and leaves 乙, 甲 and 堂吃, so an extra activation shows in the
// grid as well as in the counts.
void TestRecordDelete::oneActivationDeletesOne()
{
    // The input of each case is queued back to back before the program sees any of it, as it
    // is while the program is busy: the click queued behind the first deleted the next row.
    QFETCH(QString, shape);
    QFETCH(int, deleted);
    TestHome home;
    for (const char *name : { "甲", "乙", "丙", "丁" })
        home.addCustomer(QString::fromUtf8(name));
    frmMain *w = openMain();
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "丁", "丙", "乙", "甲" }));
    clickRow(w, 1, "丙");
    home.prompts->clear();
    const int before = home.count("company");
    // Runs the event loop for twice the settling time, so that the queued input is delivered and
    // the guard is free again. Objects waiting on deleteLater are then removed explicitly instead
    // of being left for a later return to an event loop.
    const auto spend = [] {
        QTest::qWait(OnceAction::kSettleMs * 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    if (shape == "two clicks") {
        postClick(w->Image16);
        postClick(w->Image16);
    } else if (shape == "double click") {
        // Qt reports a double click as press, release, double-click press, release. The third
        // event takes the place of a second ordinary press, so it needs its own case.
        postMouse(w->Image16, QEvent::MouseButtonPress);
        postMouse(w->Image16, QEvent::MouseButtonRelease);
        postMouse(w->Image16, QEvent::MouseButtonDblClick);
        postMouse(w->Image16, QEvent::MouseButtonRelease);
    } else if (shape == "click, Enter") {
        postClick(w->Image16);
        // Keys go to the widget with the focus; the window itself receives them if none has it.
        QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
        // One real press and two auto-repeats, as when the key is held down. postEvent takes
        // ownership of the events, so they must be created with new.
        for (bool repeat : { false, true, true })
            QCoreApplication::postEvent(
                focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", repeat));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
    } else if (shape == "second click while asked") {
        // The question's event loop delivers what is queued; the answer comes after.
        home.prompts->onAsk = [](const PromptRequest &) { QCoreApplication::processEvents(); };
        postClick(w->Image16);
        postClick(w->Image16);
    } else if (shape == "picture, caption") {
        postClick(w->Image16);
        postClick(w->Label9);
    } else {
        // Waiting between the clicks makes the second one a separate activation, which must be
        // accepted. The guard may hold back repeats but not a later, deliberate click.
        postClick(w->Image16);
        spend();
        postClick(w->Label9);
    }
    spend();

    QCOMPARE(home.count("company"), before - deleted);
    // Counting the questions too catches an activation that asked again without deleting anything.
    QCOMPARE(home.prompts->texts().count("真要删除当前记录吗？"), deleted);
    // The list after a delete is the whole kind's, the dine-in customer with it.
    QCOMPARE(column(w->DataGrid1, 1),
        deleted == 1 ? QStringList({ "丁", "乙", "甲", "堂吃" }) : QStringList({ "乙", "甲", "堂吃" }));
}

// Supplies main with an application object and runs the slots of the class. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestRecordDelete)
#include "tst_recorddelete.moc"
