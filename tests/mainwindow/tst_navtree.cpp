// The main window's navigation tree, clicked with the mouse: its nodes in order with their
// pictures, the key rules with the customer categories, and what each leaf does.
#include "MainFixture.h"

#include "mainwindow/QuickSearch.h"
#include "ui/mainwindow/NavigationTree.h"

#include <QDateEdit>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>
#include <functional>

using namespace MainFixture;

namespace
{
// One node as the tests compare it: its text, its parent's text, empty for the root, and its
// picture number. The number counts from one, so picture 13 is ImageList1.at(12).
struct Shown {
    QString text, parent;
    int picture;
    bool operator==(const Shown &o) const = default;
};
// QCOMPARE finds this overload through the type's namespace and uses it to print the first entry
// that differs, for example "VIP <客户分类> #13". Qt Test frees the returned string.
char *toString(const Shown &s)
{
    return QTest::toString(QString("%1 <%2> #%3").arg(s.text, s.parent).arg(s.picture));
}

// Every node, top down, as the tree shows it.
QList<Shown> walk(QTreeWidget *tree)
{
    QList<Shown> out;
    // The lambda calls itself and therefore needs a std::function to name it. A node is added
    // before its children, which gives the order in which an expanded tree is read from top to
    // bottom.
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *it) {
        out.append(
            { it->text(0), it->parent() ? it->parent()->text(0) : QString(), it->data(0, Qt::UserRole).toInt() });
        for (int i = 0; i < it->childCount(); ++i)
            visit(it->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        visit(tree->topLevelItem(i));
    return out;
}

// Adds one record per text in the order given, repeated texts included. Call it before openMain(),
// which builds the tree; later changes need BuildNavigationTree().
void addCategories(const TestHome &home, const QStringList &texts)
{
    for (const QString &t : texts)
        home.insert("client_type", { { "client_type", t } });
}

// The windows the leaves may ask for, with the customer window added so that
// groupsDoNothingLeavesRunEachClick() can have one open.
const QStringList kAddWindows { "frmCustAdd", "SalesAdd", "AddChance", "ServiceAdd", "ActionAdd", "AnalySalesQs",
    "AnalySalesGc", "frmCustDetail" };
}

class TestNavTree : public QObject
{
    Q_OBJECT
private slots:
    void nodesInOrderWithPictures_data();
    void nodesInOrderWithPictures();
    void categoryKeys_data();
    void categoryKeys();
    void categoryLeafListsItsCustomers();
    void unreadableCategoriesAreSaid();
    void redemptionLeaf();
    void listLeavesRunTheirCommands_data();
    void listLeavesRunTheirCommands();
    void analysisLeaves();
    void groupsDoNothingLeavesRunEachClick();
};

void TestNavTree::nodesInOrderWithPictures_data()
{
    QTest::addColumn<bool>("reports");
    QTest::newRow("with the report right") << true;
    QTest::newRow("without") << false;
}

void TestNavTree::nodesInOrderWithPictures()
{
    QFETCH(bool, reports);
    TestHome home;
    addCategories(home, { "VIP", "普通" });
    // The user and the remaining rights stay as they are, so any difference in the tree comes from
    // the report right alone.
    if (!reports)
        home.loginAs("system", QString(TestHome::allRights()).replace("b_rept=1;", "b_rept=0;"));
    frmMain *w = openMain();
    const QString root = "澜柏客户管理系统";
    // Listed in display order, each with its parent and picture. The categories stand under 客户分类
    // in the order they were added.
    QList<Shown> expected { { root, "", 2 }, { "客户管理", root, 13 }, { "新建客户", "客户管理", 19 },
        { "客户列表", "客户管理", 13 }, { "客户分类", "客户管理", 13 }, { "VIP", "客户分类", 13 },
        { "普通", "客户分类", 13 }, { "配送管理", root, 11 }, { "新建配送记录", "配送管理", 9 },
        { "未配送记录", "配送管理", 12 }, { "已配送记录", "配送管理", 12 }, { "服务管理", root, 16 },
        { "兑换积分", "服务管理", 9 }, { "积分兑换记录", "服务管理", 12 }, { "新建服务反馈", "服务管理", 15 },
        { "服务列表", "服务管理", 16 }, { "交往管理", root, 7 }, { "新建交往", "交往管理", 8 },
        { "交往列表", "交往管理", 7 } };
    // The report right adds one group with two leaves at the end, 22 nodes in place of 19. Without
    // it the group is left out, not merely disabled.
    if (reports)
        expected << Shown { "销售分析", root, 14 } << Shown { "销售趋势分析", "销售分析", 20 }
                 << Shown { "销售构成分析", "销售分析", 14 };
    QCOMPARE(walk(w->tvTreeView), expected);
    QCOMPARE(w->tvTreeView->topLevelItemCount(), 1);
    for (const Shown &s : expected) {
        QTreeWidgetItem *node = w->treeNode(s.text);
        // A leaf has nothing to expand, so the check is made for nodes with children.
        if (node->childCount() > 0)
            QVERIFY2(node->isExpanded(), qPrintable(s.text));
        // The picture shown is the one of its index, whether selected or not.
        QCOMPARE(node->icon(0).pixmap(18, 19).toImage(), w->ImageList1.at(s.picture - 1).toImage());
    }
    // The highest number used is 20, for 销售趋势分析, which takes the last picture, at(19).
    QCOMPARE(w->ImageList1.size(), 20);
    for (const QPixmap &p : w->ImageList1)
        QCOMPARE(p.size(), QSize(18, 19));
}

// A node's key is its text, and the first node to claim a key keeps it. The root, 客户管理, 新建客户, 客户列表
// and 客户分类 come before the categories and win against them; the groups after 客户分类, with their
// leaves, come later and lose.
void TestNavTree::categoryKeys_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("leaves"); // the children of "客户分类"
    QTest::addColumn<QString>("missing"); // a fixed node that is not in the tree, or ""
    QTest::newRow("a text twice gives one leaf")
        << QStringList { "VIP", "普通", "VIP" } << QStringList { "VIP", "普通" } << "";
    QTest::newRow("the text of an earlier node gives none")
        << QStringList { "客户列表", "澜柏客户管理系统", "普通" } << QStringList { "普通" } << "";
    QTest::newRow("the text of a later leaf takes its key")
        << QStringList { "未配送记录" } << QStringList { "未配送记录" } << "未配送记录";
    QTest::newRow("the text of a later group takes its children")
        << QStringList { "配送管理" } << QStringList { "配送管理" } << "配送管理";
    QTest::newRow("no categories") << QStringList {} << QStringList {} << "";
}

void TestNavTree::categoryKeys()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, leaves);
    QFETCH(QString, missing);
    TestHome home;
    addCategories(home, categories);
    frmMain *w = openMain();
    QTreeWidgetItem *cat = w->treeNode("客户分类");
    QStringList children;
    for (int i = 0; i < cat->childCount(); ++i)
        children.append(cat->child(i)->text(0));
    QCOMPARE(children, leaves);
    // Each key once in the whole tree.
    QStringList texts;
    for (const Shown &s : walk(w->tvTreeView))
        texts.append(s.text);
    // A set drops repeats, so equal sizes mean that no text occurs twice.
    QCOMPARE(texts.size(), QSet<QString>(texts.begin(), texts.end()).size());
    // The look-up by text must now lead to the category's node under 客户分类, and none of the root's
    // direct children may bear the text.
    if (!missing.isEmpty()) {
        // The fixed node's place under the root is empty; its key is the category's.
        QCOMPARE(w->treeNode(missing)->parent(), cat);
        for (int i = 0; i < w->tvTreeView->topLevelItem(0)->childCount(); ++i)
            QVERIFY(w->tvTreeView->topLevelItem(0)->child(i)->text(0) != missing);
    }
    if (missing == "配送管理") {
        // The fixed group's leaves hang under the category of that text, which is a group now.
        QTreeWidgetItem *leaf = w->treeNode("配送管理");
        // The three fixed leaves look for their parent by its key and so end up below the
        // category: 新建配送记录, 未配送记录 and 已配送记录.
        QCOMPARE(leaf->childCount(), 3);
        QCOMPARE(leaf->child(0)->text(0), QString("新建配送记录"));
    }
}

void TestNavTree::categoryLeafListsItsCustomers()
{
    TestHome home;
    addCategories(home, { "VIP", "O'Neil", "未配送记录" });
    // The dine-in customer is already in the test home. As a VIP record with KH_GK = '1' it should
    // appear although it is not made out to amy.
    home.exec("update company set company_client_type = 'VIP', KH_GK = '1' where company_key = '堂吃'");
    home.addCustomer("amy-vip", { { "company_client_type", "VIP" }, { "KH_CZZ", "amy" } });
    home.addCustomer("bob-vip-public", { { "company_client_type", "VIP" }, { "KH_CZZ", "bob" }, { "KH_GK", "1" } });
    // The same category and owner as the record above but without KH_GK, so this is the one VIP
    // customer amy must not see.
    home.addCustomer("bob-vip-private", { { "company_client_type", "VIP" }, { "KH_CZZ", "bob" } });
    home.addCustomer("amy-plain", { { "company_client_type", "普通" }, { "KH_CZZ", "amy" } });
    home.addCustomer("quoted", { { "company_client_type", "O'Neil" }, { "KH_CZZ", "amy" } });
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "东路" }, { "KH_CZZ", "amy" } });
    home.insert("sales",
        { { "company_key", "A" }, { "orderno", "pending" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" },
            { "sal_CZZ", "amy" } });
    // With Uright=2 the list shows amy her own records and those marked KH_GK = '1', whoever owns
    // them.
    home.loginAs("amy", "per=1;Uright=2;");
    frmMain *w = openMain();
    // Starts from the sales list, so that the kind of list, the search fields and the grid each
    // have to change on the click.
    w->mnuSalesList->trigger();

    clickNode(w, "VIP");
    // Newest first. bob-vip-private is kept out by its owner, amy-plain by its category.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "bob-vip-public", "amy-vip", "堂吃" }));
    QCOMPARE(w->selectFun(), QString("CustList"));
    QCOMPARE(items(w->ComboSearch), QuickSearch::fieldList("CustList"));
    QCOMPARE(w->ComboSearch->currentIndex(), -1);
    // The query kept for the customer list must be the one the grid shows, in its text and in its
    // bound values; the same text with another category's value would give other customers.
    QCOMPARE(app().CustomerListQuery.sql(), w->DataGrid1->rows()->sql());
    QCOMPARE(app().CustomerListQuery.values, w->DataGrid1->rows()->values());
    QVERIFY(app().CustomerListQuery.values.contains("VIP")); // bound, never pasted

    // The apostrophe would end the string early in a statement put together from text. Bound as a
    // value, it finds its one customer.
    clickNode(w, "O'Neil");
    QCOMPARE(column(w->DataGrid1, 1), QStringList { "quoted" });

    // A category that took a fixed leaf's key does what that leaf does.
    clickNode(w, "未配送记录");
    // The node stands among the categories, yet the click goes by its key: it shows the sale with
    // ckflag "0" and not the customers of a category.
    QCOMPARE(w->selectFun(), QString("SalesList"));
    QCOMPARE(column(w->DataGrid1, 2), QStringList { "pending" });
}

void TestNavTree::unreadableCategoriesAreSaid()
{
    TestHome home;
    addCategories(home, { "VIP" });
    // Renaming the table makes SQLite refuse the query. The main window must still open, with 客户分类
    // empty and one prompt that passes on the database's own words.
    home.exec("alter table client_type rename to client_type_gone");
    frmMain *w = openMain();
    // The tree without the categories, and why they are missing.
    QVERIFY(w->treeNode("客户分类"));
    QVERIFY(!w->treeNode("VIP"));
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY2(home.prompts->lastText().contains("no such table: client_type"), qPrintable(home.prompts->lastText()));
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
}

void TestNavTree::redemptionLeaf()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" } });
    home.insert("chance",
        { { "company_key", "A" }, { "chance_title", "水杯" }, { "Chance_No", 50 }, { "createtime", "2026-12-01" },
            { "chance_CZZ", "amy" } });
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "雨伞" }, { "chance_CZZ", "bob" } });
    home.insert("chance", { { "company_key", "A" }, { "chance_title", "餐券" }, { "chance_CZZ", "amy" } });
    // With Uright=3 amy sees just her own redemptions, so bob's 雨伞 must be missing below and the
    // count is 2, not 3.
    home.loginAs("amy", "per=1;Uright=3;");
    frmMain *w = openMain();
    // Taken before the click: this leaf lists redemptions and must leave the kept customer query
    // as it was, unlike a category leaf, which replaces it.
    const ListQuery kept = app().CustomerListQuery;
    clickNode(w, "积分兑换记录");
    QCOMPARE(w->selectFun(), QString("ChanceList"));
    QStringList captions;
    for (int c = 0; c < w->DataGrid1->model()->columnCount(); ++c)
        captions.append(w->DataGrid1->caption(c));
    QCOMPARE(captions, QStringList({ "id", "兑换时间", "客户姓名", "兑换奖品", "消耗积分", "备注", "操作者" }));
    // The id stays in the model as column 0, so it counts among the captions, but the operator
    // does not see it.
    QVERIFY(w->DataGrid1->isColumnHidden(0));
    // Newest first again: 餐券 was added after 水杯.
    QCOMPARE(column(w->DataGrid1, 3), QStringList({ "餐券", "水杯" }));
    QCOMPARE(column(w->DataGrid1, 2), QStringList({ "甲", "甲" }));
    QCOMPARE(items(w->ComboSearch), QStringList({ "兑换奖品", "客户姓名", "消耗积分", "兑换时间", "备注", "操作者" }));
    QCOMPARE(app().CustomerListQuery.sql(), kept.sql());
    QCOMPARE(w->Label2->text(), QString("显示共 2 条记录"));
}

void TestNavTree::listLeavesRunTheirCommands_data()
{
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QString>("command"); // the menu item that shows the same
    QTest::newRow("undelivered") << "未配送记录"
                                 << "mnuContectList";
    QTest::newRow("delivered") << "已配送记录"
                               << "dafsfsadf";
    QTest::newRow("interactions") << "交往列表"
                                  << "mnuActionList";
    QTest::newRow("service") << "服务列表"
                             << "mnuServiceList";
}

void TestNavTree::listLeavesRunTheirCommands()
{
    QFETCH(QString, leaf);
    QFETCH(QString, command);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "A" }, { "company_address", "东路" } });
    home.addCustomer("乙", { { "company_key", "B" }, { "company_address", "西路" } });
    // Two open sales for A and two delivered ones for B, so the lists for ckflag "0" and "1" hold
    // different records. The flag is compared through a QString because two char pointers would be
    // compared by address.
    for (const char *flag : { "0", "1", "0", "1" })
        home.insert("sales",
            { { "company_key", flag == QString("0") ? "A" : "B" }, { "ckflag", flag },
                { "Createtime", "2026-12-13" } });
    home.insert("KH_ACT", { { "company_key", "A" }, { "ActionTitle", "回访" } });
    home.insert("service", { { "company_key", "B" }, { "service_title", "投诉" } });
    frmMain *w = openMain();
    // A day before the date of the sales, so they lie after the start date.
    w->Stardate->setDate(QDate(2026, 12, 12));
    QAction *menu = w->findChild<QAction *>(command);
    // The menu command sets the standard: its kind, record ids and search fields are noted, and
    // the leaf has to give the same.
    menu->trigger();
    const QString kind = w->selectFun();
    const QStringList rows = column(w->DataGrid1, 0);
    const QStringList fields = items(w->ComboSearch);
    // Two empty lists would be equal too, so there must be something to compare.
    QVERIFY(!rows.isEmpty());

    // The customer list of the tree, which the export then follows.
    clickNode(w, "客户列表");
    QCOMPARE(w->selectFun(), QString("CustList"));
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲", "堂吃" }));
    const ListQuery customers = app().CustomerListQuery;
    // Going through the customer list in between makes the leaf bring its list back by itself;
    // straight after the menu command, a click without effect would pass.
    QCOMPARE(customers.sql(), w->DataGrid1->rows()->sql());

    clickNode(w, leaf);
    QCOMPARE(w->selectFun(), kind);
    QCOMPARE(column(w->DataGrid1, 0), rows);
    QCOMPARE(items(w->ComboSearch), fields);
    // The leaf changes the grid but not the kept query, so an export still follows the customer
    // list shown before.
    QCOMPARE(app().CustomerListQuery.sql(), customers.sql());
}

void TestNavTree::analysisLeaves()
{
    TestHome home;
    // Without the report right the tree has no analysis leaves. A category with the text of one
    // has its key, however, and so reaches the command, which must check the right itself.
    addCategories(home, { "销售趋势分析" });
    home.loginAs("system", QString(TestHome::allRights()).replace("b_rept=1;", "b_rept=0;"));
    frmMain *w = openMain();
    standIns(kAddWindows);
    QVERIFY(!w->treeNode("销售分析"));
    QCOMPARE(w->treeNode("销售趋势分析")->parent(), w->treeNode("客户分类"));
    clickNode(w, "销售趋势分析");
    QCOMPARE(home.prompts->texts(), QStringList { "您无权查看报表" });
    QCOMPARE(home.prompts->asked.first().title, QString("资料"));
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    QVERIFY(asked().opened.isEmpty());

    // With the right, the two leaves ask for their windows.
    home.exec("delete from client_type");
    home.loginAs("system", TestHome::allRights());
    home.prompts->clear();
    // The login and the emptied table do not alter a tree already built, so it is built again; the
    // fixed leaf now gets its key back.
    w->BuildNavigationTree();
    clickNode(w, "销售趋势分析");
    clickNode(w, "销售构成分析");
    QCOMPARE(asked().opened, QStringList({ "AnalySalesQs", "AnalySalesGc" }));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestNavTree::groupsDoNothingLeavesRunEachClick()
{
    TestHome home;
    home.addCustomer("甲");
    frmMain *w = openMain();
    standIns(kAddWindows);
    WindowOpeners::open("frmCustDetail");
    // The request for the customer window made just above is taken out, leaving the log to what
    // the clicks cause.
    asked().opened.clear();
    const QString kind = w->selectFun();
    const int rows = w->DataGrid1->rowTotal();
    // The root counts as a group as well. Clicking one must leave windows, prompts, kind of list
    // and number of rows as they were.
    for (const char *group : { "澜柏客户管理系统", "客户管理", "配送管理", "服务管理", "交往管理", "销售分析" })
        clickNode(w, group);
    QVERIFY(asked().opened.isEmpty());
    QCOMPARE(w->selectFun(), kind);
    QCOMPARE(w->DataGrid1->rowTotal(), rows);
    QVERIFY(home.prompts->asked.isEmpty());

    // Each add leaf opens its window, nothing handed over; an open one is only raised, and
    // the customer window stays open.
    app().CurrentRecordId = 0;
    for (const char *leaf : { "新建客户", "新建配送记录", "兑换积分", "新建服务反馈", "新建交往" })
        clickNode(w, leaf);
    clickNode(w, "新建交往");
    QCOMPARE(
        asked().opened, QStringList({ "frmCustAdd", "SalesAdd", "AddChance", "ServiceAdd", "ActionAdd", "ActionAdd" }));
    int actionWindows = 0;
    // The comparison gives 0 or 1, so the sum is the number of windows of that name: two requests,
    // one window.
    for (QWidget *x : WindowRegistry::instance().windows())
        actionWindows += x->objectName() == "ActionAdd";
    QCOMPARE(actionWindows, 1);
    // This is where the leaves differ from the menu: mnuAddCust, frmjifenth, mnuAddAction and
    // mnuAddService close the customer window first.
    QVERIFY(asked().closed.isEmpty());
    QCOMPARE(w->selectFun(), kind);

    // A list leaf clicked twice runs twice: the second click shows rows added meanwhile.
    clickNode(w, "客户列表");
    // 甲 and the dine-in customer make two; the record added next makes three, which shows up just
    // if the second click on the already selected leaf runs the query again.
    QCOMPARE(w->DataGrid1->rowTotal(), 2);
    home.addCustomer("乙");
    clickNode(w, "客户列表");
    QCOMPARE(w->DataGrid1->rowTotal(), 3);
}

QTEST_MAIN(TestNavTree)
#include "tst_navtree.moc"
