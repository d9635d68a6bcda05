// The main window: start-up, rights gating, the record lists with their grid, the grid's
// double-click and header click, today's calls, and the ways out.
#include "FileDamage.h"
#include "Shots.h"
#include "StandIn.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/PasswordHash.h"
#include "core/ProgramExit.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerList.h"
#include "mainwindow/MainLists.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"

#include "ui/core/CallListView.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
// Stand-ins for the windows of other subsystems: they note how they were opened and closed.
struct Journal {
    // The id part is app().CurrentRecordId as it stands at the moment of opening, so one string
    // proves both which window came up and for which record: an order with id 7 gives
    // "SalesDetail:7".
    QStringList opened; // "name:CurrentRecordId"
    QStringList closed;
};
Journal &journal()
{
    static Journal j;
    return j;
}

void registerFake(const QString &name, bool show = true)
{
    registerStandIn(
        name, [name] { journal().opened.append(QStringLiteral("%1:%2").arg(name).arg(app().CurrentRecordId)); },
        [](const QString &closed) { journal().closed.append(closed); }, show);
}

// Opened through the registry, so that the same window can be found there afterwards by its type.
frmMain *openMain()
{
    return WindowRegistry::instance().open<frmMain>();
}

// The windows of other subsystems as stand-ins; registered over the program's own after
// the test's home is made.
void registerFakes()
{
    for (const char *n : { "frmCustDetail", "ActionDetal", "SalesDetail", "ServiceDetal", "frmComeing", "frmAbout" })
        registerFake(n);
    WindowOpeners::set("frmMain", [] { return static_cast<QWidget *>(openMain()); });
    // No call-record window unless a test asks for one: its unload writes positions too.
    WindowOpeners::set("QmMain:hidden", []() -> QWidget * { return nullptr; });
}

// Reads one column from top to bottom as text, so a single comparison checks content, order and
// number of rows. While a list is still being counted, rowTotal() covers only the rows read so
// far, so use this on lists whose count is finished.
QStringList column(ListGrid *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowTotal(); ++r)
        out.append(grid->cell(r, col).toString());
    return out;
}
}

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startupFillsListsAndLabels();
    void longListCountComesAfterItsFirstPage();
    void startupListFollowsTheScope_data();
    void startupListFollowsTheScope();
    void rightsGating_data();
    void rightsGating();
    void loginOfPlainOperatorGatesMenusAndFillsLists();
    void binderColumnsAndKinds_data();
    void binderColumnsAndKinds();
    void failedBindKeepsKindOfShownRows();
    void unreadablePageIsToldNotShownEmpty();
    void nextPageThatCannotBeReadIsToldAndReadAgain();
    void customerSaveWhileOrdersShownSwitchesToCustomers();
    void doubleClickOpensDetailOfKind_data();
    void doubleClickOpensDetailOfKind();
    void headerClickSortsCustomers();
    void companyListIncludesDineIn();
    void settingsRowStartsSenderAndArmsTimer_data();
    void settingsRowStartsSenderAndArmsTimer();
    void callRecordWindowLoadedHidden();
    void todayCallsClickAndDoubleClick();
    void rightButtonDragPopsCustomerMenu();
    void analysisRefusedWithoutReportRight();
    void closeUnloadsNewestFirstAndSavesPosition();
    void closeWhileMinimisedKeepsPosition();
    void quitEndsAtOnce();
    void screenshot();

private:
    // How often the program was asked to end since init(). Comparing with 1 rather than testing
    // for more than 0 also catches an end that is asked for twice.
    int m_ends = 0;
};

// Runs once, before the first test. The handler counts the request instead of ending the process,
// so the tests of the ways out can go on and check what was saved and closed.
void TestMainWindow::initTestCase()
{
    ProgramExit::setHandler([this] { ++m_ends; });
}

// Qt Test calls this before each test function and again before each data row, so neither the
// journal nor the count of ends carries over.
void TestMainWindow::init()
{
    // Two tests lower the budget to 0 and leave it there. Without this reset, the tests after them
    // could meet a label that still says it is counting where they expect the final number.
    ListGridModel::setCountBudget(20);
    m_ends = 0;
    journal() = Journal {};
}

void TestMainWindow::startupFillsListsAndLabels()
{
    TestHome home;
    registerFakes();
    home.addCustomer("老王", { { "company_tel", "025-1" }, { "company_address", "中山路1号" } });
    home.addCustomer("小李", { { "company_mobil", "13800000000" } });
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 5)), "02588888888");
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(11, 40)), "13912345678");
    // A call late on the day before. Three calls are stored but only the two of 14 December may
    // appear in ListView3.
    home.addCall(QDateTime(QDate(2026, 12, 13), QTime(23, 0)), "yesterday");
    frmMain *w = openMain();

    QVERIFY(w->isMaximized());
    QCOMPARE(w->selectFun(), QString("CustList"));
    QVERIFY(w->SelectFun->isHidden());
    // The dine-in customer is left out; newest first.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "小李", "老王" }));
    QCOMPARE(w->Label2->text(), QString("显示共 2 条记录"));
    QCOMPARE(w->DataGrid1->model()->columnCount(), 16);
    // Column 0 is checked for its caption only: it holds the row id and is hidden, and Qt reports
    // a width of 0 for a hidden column. The other widths are kept in twips and must arrive on
    // screen as FormSkin::px converts them.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(w->DataGrid1->caption(i), MainLists::customerColumns().at(i).caption);
        if (i > 0)
            QCOMPARE(w->DataGrid1->columnWidth(i), FormSkin::px(MainLists::customerColumns().at(i).widthTwips));
    }
    QVERIFY(w->DataGrid1->isColumnHidden(0));
    QCOMPARE(w->DataGrid1->caption(15), QString("操作者"));
    QCOMPARE(w->DataGrid1->toolTip(), QString("双击打开记录详细信息"));
    // The query kept for the export lists what the grid shows.
    QStringList kept;
    // The kept query is run again with its own bound values, as it must stand on its own outside
    // the grid. Field 1 is the customer name, the same position as in the grid.
    QSqlQuery listed = Db::run(home.db(), app().CustomerListQuery.sql(), app().CustomerListQuery.values);
    while (listed.next())
        kept.append(listed.value(1).toString());
    QCOMPARE(kept, QStringList({ "小李", "老王" }));

    // Status texts and the since-date.
    QCOMPARE(w->Stardate->date(), QDate(2026, 12, 14));
    QCOMPARE(w->Label4->text(), "当前日期：" + FormatShortDate(QDate(2026, 12, 14)));
    QCOMPARE(w->Label16->text(), QString("工作模式：单机运行"));
    QCOMPARE(w->Label7->text(), QString("话机状态：空闲"));
    QCOMPARE(w->Label15->text(), QString("来电时间："));
    QVERIFY(w->RecTel->text().isEmpty());
    QCOMPARE(w->Label14->text(), QString("来电归属地：")); // no call yet
    QCOMPARE(w->Command2->text(), QString("搜索"));
    // Today's calls, newest first.
    QCOMPARE(w->ListView3->topLevelItemCount(), 2);
    QCOMPARE(w->ListView3->topLevelItem(0)->text(1), QString("13912345678"));
    QCOMPARE(w->ListView3->topLevelItem(0)->text(0), QString("11:40"));
    QCOMPARE(w->ListView3->headerItem()->text(0), QString("时间"));

    // A call announced: its number, time and customer in the labels, today's calls read again.
    LoggedCall call;
    // The row is stored before the notice goes out, because the window answers the notice by
    // reading today's calls again. In the other order the list would still hold 2 calls instead of
    // 3.
    call.rowId = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(12, 30)), "02588888888");
    call.number = "02588888888";
    call.moment = QDateTime(QDate(2026, 12, 14), QTime(12, 30));
    call.customerKey = "K-LW";
    call.customerName = "老王";
    emit notices().callLogged(call);
    QCOMPARE(w->RecTel->text(), QString("02588888888"));
    // The colon differs from the start-up text: a full-width one while there is no call, a plain
    // one before the time.
    QCOMPARE(w->Label15->text(), QString("来电时间:12:30"));
    QCOMPARE(w->Label14->text(), QString("老王"));
    QCOMPARE(w->ListView3->topLevelItemCount(), 3);
    // A caller no customer has: "未知".
    call.customerKey.clear();
    call.customerName.clear();
    emit notices().callLogged(call);
    QCOMPARE(w->Label14->text(), QString("未知"));
    // A call deleted elsewhere leaves today's list.
    home.exec("delete from Tv_Cidlist where id = ?", { call.rowId });
    emit notices().callDeleted(call.rowId);
    QCOMPARE(w->ListView3->topLevelItemCount(), 2);
}

void TestMainWindow::longListCountComesAfterItsFirstPage()
{
    TestHome home;
    registerFakes();
    // Makes K1 to K1500 in rising order of id. The list shows the newest first, so row r holds
    // customer 1500 - r: row 0 is 客户1500 and row 1499 is 客户1.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
              "insert into company(company_key, company_name) select 'K' || i, '客户' || i from n");
    // A count that does not end at once goes on beside the window.
    ListGridModel::setCountBudget(0);
    frmMain *w = openMain();
    // Checked straight after opening, before the test runs the event loop itself. The QTRY_COMPARE
    // further down then lets events run until the count has come in.
    QVERIFY(w->DataGrid1->rowsCounting());
    QCOMPARE(w->Label2->text(), QString("正在计算记录数…"));
    QCOMPARE(w->DataGrid1->cell(0, 1).toString(), QString("客户1500"));
    QTRY_COMPARE(w->Label2->text(), QString("显示共 1500 条记录"));
    QCOMPARE(w->DataGrid1->rowTotal(), 1500);
    QCOMPARE(w->DataGrid1->cell(1499, 1).toString(), QString("客户1"));
    // The list asked for again in the shown window: the label says it counts, whole.
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->mnuCustList->trigger();
    QCOMPARE(w->Label2->text(), QString("正在计算记录数…"));
    // The text must fit the label's width, otherwise its end would be cut off while the count
    // runs.
    QVERIFY(w->Label2->fontMetrics().horizontalAdvance(w->Label2->text()) <= w->Label2->width());
    if (!shotsFolder().isEmpty())
        QVERIFY(saveShot(w, "main-list-counting")); // before any event runs: the count not yet in
    // (This list holds the dine-in customer too.)
    QTRY_COMPARE(w->Label2->text(), QString("显示共 1501 条记录"));
}

// A scope of 1 lists all records, 2 the operator's own and the public ones, 3 only the operator's
// own, and an empty one nothing. KH_CZZ names the owner and KH_GK is 1 for public. The names stand
// in reverse order of insertion; with scope 2 only bob-private drops out, which leaves 3 of 4.
void TestMainWindow::startupListFollowsTheScope_data()
{
    QTest::addColumn<QString>("uright");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("count");
    QTest::newRow("all") << "1" << QStringList { "bob-public", "bob-private", "amy-public", "amy-private" }
                         << "显示共 4 条记录";
    QTest::newRow("own and public") << "2" << QStringList { "bob-public", "amy-public", "amy-private" }
                                    << "显示共 3 条记录";
    QTest::newRow("own") << "3" << QStringList { "amy-public", "amy-private" } << "显示共 2 条记录";
    QTest::newRow("none") << "" << QStringList {} << "";
}

void TestMainWindow::startupListFollowsTheScope()
{
    QFETCH(QString, uright);
    QFETCH(QStringList, names);
    QFETCH(QString, count);
    TestHome home;
    registerFakes();
    // The dine-in customer is made public and amy's own, so that the scopes 1 to 3 would all let
    // it through. That it is still missing from the expected names then proves that the start-up
    // list leaves it out by itself.
    home.exec("update company set KH_GK='1', KH_CZZ='amy' where company_key='堂吃'");
    home.addCustomer("amy-private", { { "KH_CZZ", "amy" }, { "KH_GK", "0" } });
    home.addCustomer("amy-public", { { "KH_CZZ", "amy" }, { "KH_GK", "1" } });
    home.addCustomer("bob-private", { { "KH_CZZ", "bob" }, { "KH_GK", "0" } });
    home.addCustomer("bob-public", { { "KH_CZZ", "bob" }, { "KH_GK", "1" } });
    // The login has to come before the window opens, since the start-up list is formed from the
    // operator's scope.
    home.loginAs("amy", "per=;Uright=" + uright + ";");
    frmMain *w = openMain();
    QCOMPARE(column(w->DataGrid1, 1), names);
    QCOMPARE(w->Label2->text(), count);
    if (!uright.isEmpty()) {
        // The values stand in the order of their placeholders. Scope 1 needs no owner and binds
        // only the dine-in customer to leave out; scopes 2 and 3 bind the operator's name before
        // it.
        const QVariantList bound = uright == "1" ? QVariantList { "堂吃" } : QVariantList { "amy", "堂吃" };
        QCOMPARE(app().CustomerListQuery.values, bound);
        QVERIFY(!app().CustomerListQuery.sql().contains("amy")); // the name is bound
    } else {
        QVERIFY(app().CustomerListQuery.sql().isEmpty());
    }
}

// Starts from the string with every right and takes away one right per row, so that a control
// gated by the wrong right shows up in the wrong row. The right "per" governs 15 objects; the last
// row adds the four of the two other rights and so expects 19.
void TestMainWindow::rightsGating_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("disabled");
    const QStringList perOff { "mnuFileOpen", "mnuFileFind", "mnuindustry", "mnuActionType", "mnuFileSendTo",
        "mnuFileDelete", "mnudata", "frmuser", "mnuExporttoexcel", "prtList", "mnuMailPrint", "Image17", "Label11",
        "Image7", "Label13" };
    const QString all = TestHome::allRights();
    QTest::newRow("every right") << all << QStringList {};
    QString noPer = all;
    // replace() changes nothing when the text is not found. If allRights() wrote this right
    // differently, the row would run with full rights and fail, because nothing would be disabled.
    noPer.replace("per=1;", "per=0;");
    QTest::newRow("no per") << noPer << perOff;
    QString noDelete = all;
    noDelete.replace("d_cust=1;", "d_cust=0;");
    QTest::newRow("no d_cust") << noDelete << QStringList { "Image16", "Label9" };
    QString noReports = all;
    noReports.replace("b_rept=1;", "b_rept=;");
    QTest::newRow("no b_rept") << noReports << QStringList { "analyqs", "salesGc" };
    QTest::newRow("nothing") << "per=;Uright=1;"
                             << (perOff + QStringList { "Image16", "Label9", "analyqs", "salesGc" });
}

void TestMainWindow::rightsGating()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, disabled);
    TestHome home;
    registerFakes();
    home.loginAs("system", rights);
    frmMain *w = openMain();
    QStringList off;
    // Gathers whatever is disabled in the whole window instead of asking for the expected names
    // one by one, so a control that is disabled by mistake fails the test as well. Actions without
    // an object name, such as separators, are left out because the table could not name them.
    for (QAction *a : w->findChildren<QAction *>())
        if (!a->objectName().isEmpty() && !a->isEnabled())
            off.append(a->objectName());
    for (ClickLabel *l : w->findChildren<ClickLabel *>())
        if (!l->isEnabled())
            off.append(l->objectName());
    // Both lists are sorted because findChildren() follows the object tree, not the order of the
    // table.
    off.sort();
    disabled.sort();
    QCOMPARE(off, disabled);
    // The entries the table names by caption carry these captions.
    const QHash<QString, QString> captions { { "mnuFileOpen", "客户分类设置" }, { "mnuFileFind", "客户来源设置" },
        { "mnuindustry", "配送员设置" }, { "mnuActionType", "交往类型设置" }, { "mnuFileSendTo", "优惠时段设置" },
        { "mnuFileDelete", "服务类型设置" }, { "mnudata", "历史数据维护" }, { "frmuser", "操作用户权限设置" },
        { "mnuExporttoexcel", "查询导出到Excel" }, { "prtList", "列表打印" }, { "mnuMailPrint", "打印信封标签" },
        { "analyqs", "销售趋势分析" }, { "salesGc", "销售构成分析" }, { "mnuExit", " 退  出" },
        { "mnuHelpContents", "关  于" } };
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        QCOMPARE(w->findChild<QAction *>(it.key())->text(), it.value());
    QCOMPARE(w->findChild<QLabel *>("Label9")->text(), QString("删除操作"));
    QCOMPARE(w->findChild<QLabel *>("Label11")->text(), QString("打印信封标签"));
    QCOMPARE(w->findChild<QLabel *>("Label13")->text(), QString("导出到Excel"));
}

// Goes the whole way from the stored user through the login form to the gated window, where the
// other tests set the rights directly with loginAs(). The rights string is therefore built by the
// login from the user's columns.
void TestMainWindow::loginOfPlainOperatorGatesMenusAndFillsLists()
{
    TestHome home({ .login = false });
    registerFakes();
    home.addUser("clerk", PasswordHash::hash("1234"),
        { { "permission", "0" }, { "Uright", "3" }, { "e_cust", "1" }, { "d_cust", "0" }, { "b_rept", "1" } });
    home.addCustomer("mine", { { "KH_CZZ", "clerk" } });
    // Public but owned by someone else. With Uright 3 being public does not help, so only "mine"
    // may be listed.
    home.addCustomer("theirs", { { "KH_CZZ", "system" }, { "KH_GK", "1" } });
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(8, 0)), "13800000000");
    auto *login = WindowRegistry::instance().open<frmLogin>();
    login->text1->setCurrentIndex(login->text1->findText("clerk"));
    QTest::keyClicks(login->Text2, "1234");
    login->command1->click();
    // A refused login would have asked or told something; an empty list means that it went through
    // in silence.
    QVERIFY(home.prompts->asked.isEmpty());
    // find() does not open a window, so a result here shows that the login itself opened it.
    frmMain *w = WindowRegistry::instance().find<frmMain>();
    QVERIFY(w);
    for (QAction *a : { w->mnuFileOpen, w->mnuFileFind, w->mnuindustry, w->mnuActionType, w->mnuFileSendTo,
             w->mnuFileDelete, w->mnudata, w->frmuser, w->mnuExporttoexcel, w->prtList, w->mnuMailPrint })
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    for (QWidget *c :
        { static_cast<QWidget *>(w->Image17), static_cast<QWidget *>(w->Label11), static_cast<QWidget *>(w->Image7),
            static_cast<QWidget *>(w->Label13), static_cast<QWidget *>(w->Image16), static_cast<QWidget *>(w->Label9) })
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // These must stay usable without the right "per". The two analysis commands are among them
    // because b_rept is 1 for this user, although per and d_cust are both 0.
    for (QAction *a : { w->mnucjflsz, w->mnuFileRename, w->mnuGx, w->mnuAdd, w->frmjifen, w->mnuTX, w->mnuWorkmodel,
             w->frmprintset, w->mnuother, w->analyqs, w->salesGc, w->mnupwd })
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QCOMPARE(column(w->DataGrid1, 1), QStringList { "mine" });
    QCOMPARE(w->Label2->text(), QString("显示共 1 条记录"));
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    QCOMPARE(w->Label6->text(), QString("操作员：clerk"));
}

// checkColumn is the position, counted from 0, of the field that carries the marker in the select
// list. For redemptions the fields run id, createtime, company_name, chance_title, Chance_No,
// description, which puts it at 5. A field added to or taken from a query moves this number and
// must be matched in MainLists::columnsFor().
void TestMainWindow::binderColumnsAndKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("checkCaption"); // caption of the column that shows the marker
    QTest::addColumn<int>("checkColumn");
    QTest::newRow("interactions") << "ActionList"
                                  << "select b.id, b.BeginTime, b.ActionTitle, a.company_name, b.ActionType, "
                                     "b.Action_Connect, b.Action_Discription, b.action_Class, b.EndTime, b.field1, "
                                     "b.field2, b.field3, b.field4, b.Action_CZZ from company a, KH_ACT b "
                                     "where a.company_key = b.company_key order by b.id desc"
                                  << "状态" << 7;
    QTest::newRow("redemptions") << "ChanceList"
                                 << "select b.id, b.createtime, a.company_name, b.chance_title, b.Chance_No, "
                                    "b.description, b.chance_CZZ from company a, chance b "
                                    "where a.company_key = b.company_key order by b.id desc"
                                 << "备注" << 5;
    QTest::newRow("orders") << "SalesList"
                            << "select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, "
                               "b.totlemoney, b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ "
                               "from company a, sales b where a.company_key = b.company_key order by b.id desc"
                            << "备注" << 8;
    QTest::newRow("service") << "ServiceList"
                             << "select b.id, b.service_Begintime, b.service_title, a.company_name, "
                                "b.service_connect, b.service_type, b.service_product, b.service_end, "
                                "b.service_endtime, b.description, b.field1, b.field2, b.field3, b.field4, "
                                "b.service_CZZ from company a, service b where a.company_key = b.company_key "
                                "order by b.id desc"
                             << "相关内容" << 9;
}

void TestMainWindow::binderColumnsAndKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, sql);
    QFETCH(QString, checkCaption);
    QFETCH(int, checkColumn);
    TestHome home;
    registerFakes();
    home.addCustomer("甲", { { "company_key", "K1" } });
    home.insert("KH_ACT", { { "company_key", "K1" }, { "action_Class", "MARK" } });
    home.insert("chance", { { "company_key", "K1" }, { "description", "MARK" } });
    home.insert("sales", { { "company_key", "K1" }, { "description", "MARK" } });
    home.insert("service", { { "company_key", "K1" }, { "description", "MARK" } });
    // An interaction whose customer does not exist. The join drops it, so the count stays at 1;
    // were it kept, it would have the highest id and push the marked row out of row 0.
    home.insert("KH_ACT", { { "company_key", "no-such-customer" } });
    frmMain *w = openMain();
    const QList<GridColumn> cols = MainLists::columnsFor(kind);
    // The window lives in the same thread, so the call runs at once and is finished before the
    // checks below. That also makes it sound for the lambda to take sql and kind by reference.
    QMetaObject::invokeMethod(w, [&] {
        if (kind == "ActionList")
            w->ActionList(sql, {});
        else if (kind == "ChanceList")
            w->ChanceList(sql, {});
        else if (kind == "SalesList")
            w->SalesList(sql, {});
        else
            w->ServiceList(sql, {});
    });
    QCOMPARE(w->selectFun(), kind);
    QCOMPARE(w->DataGrid1->model()->columnCount(), cols.size());
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(w->DataGrid1->caption(i), cols.at(i).caption);
    QVERIFY(w->DataGrid1->isColumnHidden(0));
    QCOMPARE(w->DataGrid1->caption(checkColumn), checkCaption);
    QCOMPARE(w->DataGrid1->cell(0, checkColumn).toString(), QString("MARK"));
    QCOMPARE(w->Label2->text(), QString("显示共 1 条记录"));
    // With a search that finds nothing.
    if (kind == "ActionList") {
        // The condition is put in before "order by", where the where clause still goes on, and its
        // value is bound. The stored interaction has no such title, so the list is empty, yet the
        // captions must be set all the same.
        w->ActionList(sql.replace("order by", "and b.ActionTitle = ? order by"), { "无" });
        QCOMPARE(w->DataGrid1->rowTotal(), 0);
        QCOMPARE(w->Label2->text(), QString("显示共 0 条记录"));
        QCOMPARE(w->DataGrid1->caption(1), QString("时间"));
    }
}

void TestMainWindow::failedBindKeepsKindOfShownRows()
{
    TestHome home;
    registerFakes();
    home.addCustomer("甲", { { "company_key", "K1" } });
    // The order number serves as the mark: finding N1 in column 2 later proves that the rows of
    // the order list are still in the grid.
    home.insert("sales", { { "company_key", "K1" }, { "orderno", "N1" } });
    frmMain *w = openMain();
    const QString orders = "select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
                           "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ from company a, "
                           "sales b where a.company_key = b.company_key";
    w->SalesList(orders);
    QCOMPARE(w->selectFun(), QString("SalesList"));
    // A command sets the kind first, then its customer query fails: the grid still shows
    // orders, so the kind must say so (a delete would otherwise take an order id for a customer).
    w->setSelectFun("CustList");
    w->DataGridFresh("select id, no_such_column from company");
    QCOMPARE(w->selectFun(), QString("SalesList"));
    QCOMPARE(w->DataGrid1->cell(0, 2).toString(), QString("N1"));
    QCOMPARE(w->Label2->text(), QString("显示共 1 条记录"));
    // The failure is told, never taken for a list of none.
    QCOMPARE(home.prompts->texts().size(), 1);
    QVERIFY2(home.prompts->lastText().contains("no_such_column"), qPrintable(home.prompts->lastText()));
    // The other binders empty the grid first; a failure leaves it empty, and its count
    // label says the list could not be read (told once until a list is read again).
    w->ActionList("select broken");
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
    // With no rows there must be no current id either, or a command on the current record could
    // still act on a row that is no longer shown.
    QVERIFY(w->DataGrid1->currentId().isNull());
    QCOMPARE(w->Label2->text(), QString("记录读取失败"));
    QCOMPARE(home.prompts->texts().size(), 1);
}

void TestMainWindow::nextPageThatCannotBeReadIsToldAndReadAgain()
{
    TestHome home;
    registerFakes();
    // Row r holds customer 450 - r, so 客户200 stands at row 250, beyond the first page. The first
    // page therefore loads well and only a later one can fail.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 450) "
              "insert into company(company_key, company_name) select 'K' || i, '客户' || i from n");
    ListGridModel::setCountBudget(0);
    frmMain *w = openMain();
    QVERIFY(w->DataGrid1->rowsCounting());
    QCOMPARE(w->DataGrid1->rowTotal(), ListGridModel::kPageSize);
    // Without the count (stopped here, so that its answer cannot come first), the rows
    // after the first page come as the grid scrolls to its end. The window's connection
    // can no longer read the second page.
    w->DataGrid1->rows()->stopCount();
    // SQLite looks up a bare table name among the temporary objects first, so this view hides the
    // real table from queries on this connection. For 客户200 it takes abs() of the smallest 64-bit
    // integer, which has no positive counterpart and raises "integer overflow"; other rows yield 1
    // and pass. The view has to supply rowid as a column of its own, since a view has none.
    home.exec("create temp view company as select main.company.rowid as rowid, * from main.company "
              "where case when company_name = '客户200' then abs(-9223372036854775808) else 1 end");
    w->DataGrid1->rows()->fetchMore({});
    // The failed page adds no rows, and those already read stay.
    QCOMPARE(w->DataGrid1->rowTotal(), ListGridModel::kPageSize);
    QTRY_COMPARE(home.prompts->texts().size(), 1);
    QVERIFY2(home.prompts->lastText().contains("integer overflow"), qPrintable(home.prompts->lastText()));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(w->Label2->text(), QString("记录读取失败"));

    // Once the rows can be read, the next scrolls read on to the list's end.
    home.exec("drop view temp.company");
    // With the view gone, the name company means the real table again. The count was stopped, so
    // the label can give 450 only once the scrolls have reached the last row.
    w->DataGrid1->rows()->fetchMore({});
    w->DataGrid1->rows()->fetchMore({});
    QTRY_COMPARE(w->Label2->text(), QString("显示共 450 条记录"));
    QCOMPARE(w->DataGrid1->cell(250, 1).toString(), QString("客户200"));
    QCOMPARE(w->DataGrid1->cell(449, 1).toString(), QString("客户1"));
    QCOMPARE(home.prompts->texts().size(), 1);
}

void TestMainWindow::unreadablePageIsToldNotShownEmpty()
{
    TestHome home;
    registerFakes();
    // The long addresses spread the 3000 customers over many pages of the database file, so that
    // one damaged page in the middle leaves both ends of the table readable.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
              "insert into company(company_key, company_name, company_address) "
              "select 'K' || i, '客户' || i, '东风路' || i || '号，靠近菜市场的那一栋' from n");
    // Closed before the file is changed, so that the rows are written out and the window's new
    // connection reads the damaged page from the file, not from a cache filled earlier.
    Db::closeAll();
    QVERIFY(FileDamage::damageRows(home.file("tavio/tavio.tvd"), "company", FileDamage::Page::Middle));
    frmMain *w = openMain();
    // The newest customers lie at the far end of the table from the damage, so the first page
    // loads and nobody is told anything yet.
    QCOMPARE(w->DataGrid1->cell(0, 1).toString(), QString("客户3000"));
    QVERIFY(home.prompts->texts().isEmpty());
    // Scrolled to its end the list reaches the damaged page: the operator is told why rows
    // are missing, and the count label no longer vouches for the list.
    for (int row = 0; row < w->DataGrid1->rowTotal(); row += ListGridModel::kPageSize)
        (void)w->DataGrid1->cell(row, 1);
    QTRY_COMPARE(home.prompts->texts().size(), 1);
    QVERIFY2(home.prompts->lastText().contains("损坏"), qPrintable(home.prompts->lastText()));
    QCOMPARE(w->Label2->text(), QString("记录读取失败"));
    // Told once, not at every page that fails again.
    for (int row = 0; row < w->DataGrid1->rowTotal(); row += ListGridModel::kPageSize)
        (void)w->DataGrid1->cell(row, 1);
    // Gives a second message time to arrive through the event loop. Without the wait the count of
    // 1 would prove nothing, since a late message would not be seen.
    QTest::qWait(50);
    QCOMPARE(home.prompts->texts().size(), 1);
}

void TestMainWindow::customerSaveWhileOrdersShownSwitchesToCustomers()
{
    TestHome home;
    registerFakes();
    const qint64 cust = home.addCustomer("甲", { { "company_key", "K1" } });
    home.insert("sales", { { "company_key", "K1" } });
    frmMain *w = openMain();
    w->SalesList("select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
                 "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ from company a, sales b "
                 "where a.company_key = b.company_key");
    const QString before = app().CustomerListQuery.sql();
    emit notices().customerChanged("K1");
    QCOMPARE(w->selectFun(), QString("CustList"));
    // The list formed after a saved customer holds the dine-in customer too, unlike the one at
    // start-up. It comes last, having the lowest id.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "甲", "堂吃" }));
    QCOMPARE(app().CustomerListQuery.sql(), before); // the binder leaves it alone
    // gridDoubleClick() works on the current row, so one has to be set first. The journal must
    // then show the customer's id, which proves that the ids behind the rows changed together with
    // the kind.
    w->DataGrid1->setCurrentIndex(w->DataGrid1->model()->index(0, 1));
    w->gridDoubleClick();
    QCOMPARE(journal().opened, QStringList { QString("frmCustDetail:%1").arg(cust) });
}

void TestMainWindow::doubleClickOpensDetailOfKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("window"); // "" for none
    QTest::newRow("customers") << "CustList"
                               << "company"
                               << "frmCustDetail";
    QTest::newRow("interactions") << "ActionList"
                                  << "KH_ACT"
                                  << "ActionDetal";
    QTest::newRow("redemptions") << "ChanceList"
                                 << "chance"
                                 << "";
    QTest::newRow("orders") << "SalesList"
                            << "sales"
                            << "SalesDetail";
    QTest::newRow("service") << "ServiceList"
                             << "service"
                             << "ServiceDetal";
    // Differs from "SalesList" only in its first letter: the kinds are compared with regard to
    // case, and an unknown one opens nothing.
    QTest::newRow("unknown kind") << "salesList"
                                  << "sales"
                                  << "";
}

void TestMainWindow::doubleClickOpensDetailOfKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, window);
    TestHome home;
    registerFakes();
    home.addCustomer("甲", { { "company_key", "K1" } });
    // The customer already exists, so for the customer row the insert goes to KH_ACT, where it
    // does no harm. max(id) then finds the customer just added and not the dine-in one, which is
    // older.
    home.exec(QString("insert into %1(company_key) values('K1')").arg(table == "company" ? "KH_ACT" : table));
    const qint64 id = table == "company" ? home.value("select max(id) from company").toLongLong()
                                         : home.value(QString("select max(id) from %1").arg(table)).toLongLong();
    frmMain *w = openMain();
    // Any list whose first field is the row id; the kind decides what opens.
    w->ChanceList(QString("select id, company_key, id, id, id, id, id from %1 where id = ?").arg(table), { id });
    // Set after the list is bound, because ChanceList() sets its own kind. The seven fields of the
    // query above match the seven columns of that list.
    w->setSelectFun(kind);
    // A double-click reaches the grid after the click of its first press.
    const QPoint cell = w->DataGrid1->visualRect(w->DataGrid1->model()->index(0, 1)).center();
    QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, cell);
    // The id is taken over even for the kinds that open no window.
    QCOMPARE(app().CurrentRecordId, int(id));
    QCOMPARE(
        journal().opened, window.isEmpty() ? QStringList {} : QStringList { QString("%1:%2").arg(window).arg(id) });

    // Below the rows: the current row opens, as from the row itself.
    journal().opened.clear();
    // The grid holds a single row, so a point 5 pixels above the lower edge lies in the empty area
    // below it.
    QTest::mouseDClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, QPoint(5, w->DataGrid1->viewport()->height() - 5));
    QCOMPARE(
        journal().opened, window.isEmpty() ? QStringList {} : QStringList { QString("%1:%2").arg(window).arg(id) });

    // An empty list: the id goes back to 0 and nothing opens.
    journal().opened.clear();
    w->ChanceList("select id, company_key, id, id, id, id, id from company where id = -1");
    w->setSelectFun(kind);
    w->gridDoubleClick();
    QCOMPARE(app().CurrentRecordId, 0);
    QVERIFY(journal().opened.isEmpty());
}

void TestMainWindow::headerClickSortsCustomers()
{
    TestHome home;
    registerFakes();
    // The values are chosen so that the orders can be told apart: by falling prestige the result
    // is A, C, B, by falling id it is C, B, A.
    home.addCustomer("A", { { "company_prestige", 30 }, { "company_client_type", "z" } });
    home.addCustomer("B", { { "company_prestige", 10 }, { "company_client_type", "a" } });
    home.addCustomer("C", { { "company_prestige", 20 }, { "company_client_type", "m" } });
    frmMain *w = openMain();
    // A search narrowed the list; the header click shows the whole scope again.
    const ListQuery startup = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
    // The added condition is a literal, not a placeholder, so the values of the start-up query
    // still fit the changed text.
    w->DataGridFresh(startup.sql().replace("order by", "and company_name = 'A' order by"), startup.values);
    QCOMPARE(w->DataGrid1->rowTotal(), 1);
    const QString searched = app().CustomerListQuery.sql();
    QTest::mouseClick(w->DataGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(w->DataGrid1->horizontalHeader()->sectionViewportPosition(11) + 5, 5));
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "A", "C", "B", "堂吃" }));
    QCOMPARE(w->Label2->text(), QString("显示共 4 条记录"));
    // Sorting rebinds the grid but leaves the kept query alone, so that one still describes the
    // search and not the sorted list.
    QCOMPARE(app().CustomerListQuery.sql(), searched);
    // "客户分类" sorts by id, newest first.
    w->gridHeaderClick(2);
    // A sort by the type texts z, a, m would give A, C, B or B, C, A, so this order can only come
    // from the ids.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "C", "B", "A", "堂吃" }));
    // Falls by name. The Chinese characters have higher codes than the Latin letters, so 堂吃 comes
    // before C.
    w->gridHeaderClick(1);
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "堂吃", "C", "B", "A" }));
    // Not a customer list: nothing happens.
    w->SalesList("select b.id, b.salesdate, b.orderno, a.company_address, b.sales_connect, b.totlemoney, "
                 "b.receivemoney, b.invoicetype, b.description, b.Createtime, b.sal_CZZ from company a, sales b "
                 "where a.company_key = b.company_key");
    w->gridHeaderClick(11);
    QCOMPARE(w->selectFun(), QString("SalesList"));
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
}

void TestMainWindow::companyListIncludesDineIn()
{
    TestHome home;
    registerFakes();
    home.addCustomer("甲");
    frmMain *w = openMain();
    QCOMPARE(column(w->DataGrid1, 1), QStringList { "甲" });
    // Eleven constants stand for the eleven fields of an order list, enough to switch the kind
    // away from customers without storing an order.
    w->SalesList("select 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11");
    w->CompanyList();
    QCOMPARE(w->selectFun(), QString("CustList"));
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "甲", "堂吃" }));
    // Without a record scope no list is formed and the grid stays as it was.
    home.loginAs("system", "per=1;");
    // Changes the kind first, so that the check below can tell a refused CompanyList() from one
    // that ran: success would have set CustList.
    w->ActionList("select 1, 2");
    w->CompanyList();
    QCOMPARE(w->selectFun(), QString("ActionList"));
}

void TestMainWindow::settingsRowStartsSenderAndArmsTimer_data()
{
    QTest::addColumn<QString>("starSms");
    QTest::addColumn<bool>("senderPresent");
    QTest::addColumn<QString>("sysAlert");
    QTest::addColumn<QString>("alertpl");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("period"); // 0: timer off
    QTest::newRow("sender on") << "1" << true << "0"
                               << "" << true << 0;
    QTest::newRow("sender missing") << "1" << false << "0"
                                    << "" << false << 0;
    QTest::newRow("sender off") << "0" << true << "0"
                                << "" << false << 0;
    QTest::newRow("sender empty") << "" << true << "0"
                                  << "" << false << 0;
    QTest::newRow("reminders every minute") << "0" << false << "1"
                                            << "1" << false << 60000;
    QTest::newRow("half a minute") << "0" << false << "1"
                                   << "0.5" << false << 30000;
    QTest::newRow("reminders off") << "0" << false << "0"
                                   << "5" << false << 0;
    QTest::newRow("period zero") << "0" << false << "1"
                                 << "0" << false << 0;
}

void TestMainWindow::settingsRowStartsSenderAndArmsTimer()
{
    QFETCH(QString, starSms);
    QFETCH(bool, senderPresent);
    QFETCH(QString, sysAlert);
    QFETCH(QString, alertpl);
    QFETCH(bool, started);
    QFETCH(int, period);
    TestHome home;
    registerFakes();
    home.exec("update DriveInfo set StarSMS=?, Sys_alert=?, alertpl=?", { starSms, sysAlert, alertpl });
    // An empty file is enough, because the launcher of the test home only notes what was to be
    // started. Only the presence of the file decides.
    if (senderPresent) {
        QFile f(home.file("Tvsms.exe"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    frmMain *w = openMain();
    QCOMPARE(home.launcher->started.size(), started ? 1 : 0);
    if (started)
        QVERIFY(home.launcher->started.first().startsWith(home.file("Tvsms.exe")));
    QCOMPARE(w->Timer1->isActive(), period > 0);
    if (period > 0)
        QCOMPARE(w->Timer1->interval(), period);
    // A missing sender program is passed over without a message.
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestMainWindow::callRecordWindowLoadedHidden()
{
    TestHome home;
    registerFakes();
    // Takes the place of the opener from registerFakes() that yields no window. It has to be in
    // place before openMain(), since the main window loads this one while it starts.
    registerFake("QmMain:hidden", false);
    frmMain *w = openMain();
    WindowOpeners::set("QmMain:hidden", []() -> QWidget * { return nullptr; });
    QCOMPARE(journal().opened.size(), 1);
    QVERIFY(journal().opened.first().startsWith("QmMain:hidden"));
    // Becomes true only if the window is in the registry and not visible, so a window that was
    // never loaded fails just like one that is shown.
    bool hiddenLoaded = false;
    for (QWidget *x : WindowRegistry::instance().windows())
        if (x->objectName() == "QmMain:hidden")
            hiddenLoaded = !x->isVisible();
    QVERIFY(hiddenLoaded);
    QVERIFY(w->isVisible());
}

void TestMainWindow::todayCallsClickAndDoubleClick()
{
    TestHome home;
    registerFakes();
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(8, 0)), "13800000000");
    // The blanks around the number must be gone when it is taken over as the selected caller. This
    // call is the latest by time but not the last one stored, so the top row proves the order by
    // time, and its id cannot be mistaken for the highest.
    const qint64 clicked = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), " 13800000000 ");
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(8, 30)), "13800000000");
    frmMain *w = openMain();
    w->resize(1000, 800);
    CallRow *it = w->ListView3->topLevelItem(0);
    QVERIFY(it);
    const QPoint at = w->ListView3->visualItemRect(it).center();
    QTest::mouseClick(w->ListView3->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(app().SelectedCallerNumber, QString("13800000000"));
    // The double-clicked call goes over by its row id: the number names three calls.
    QTest::mouseDClick(w->ListView3->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(journal().opened.size(), 1);
    QVERIFY(journal().opened.first().startsWith("frmComeing"));
    QCOMPARE(app().CurrentRecordId, qint32(clicked));
    // The number picked by the single click is cleared, so that the opened window goes by the row
    // id alone.
    QVERIFY(app().SelectedCallerNumber.isEmpty());
}

void TestMainWindow::rightButtonDragPopsCustomerMenu()
{
    TestHome home;
    registerFakes();
    frmMain *w = openMain();
    QWidget *vp = w->DataGrid1->viewport();
    // Built by hand because QTest::mouseMove() cannot say which buttons are held. For a move, the
    // button that caused the event is none and the held ones go into buttons. sendEvent() delivers
    // it at once, so the menu can be checked on the next line.
    auto move = [&](Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), Qt::NoButton, buttons,
            Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // With both buttons held the menu must stay away; it belongs to the right button alone.
    move(Qt::LeftButton | Qt::RightButton);
    QVERIFY(!w->mnuAddNew->isVisible());
    move(Qt::RightButton);
    QVERIFY(w->mnuAddNew->isVisible());
    // Closed by hand, as an open popup would go on catching the mouse and keyboard input.
    w->mnuAddNew->hide();
    QCOMPARE(w->mnuAddNew->title(), QString("客户管理【&C】"));
    QCOMPARE(w->mnuCustList->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
}

void TestMainWindow::analysisRefusedWithoutReportRight()
{
    TestHome home;
    registerFakes();
    registerFake("AnalySalesQs");
    home.loginAs("system", "per=1;Uright=1;b_rept=0;");
    frmMain *w = openMain();
    w->analyqs->setEnabled(true); // the command checks again even if reached
    w->analyqs->trigger();
    QCOMPARE(home.prompts->texts(), QStringList { "您无权查看报表" });
    QCOMPARE(home.prompts->asked.first().title, QString("资料"));
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY(journal().opened.isEmpty());
    // Changed while the window is open: the command reads the rights each time it is triggered, so
    // it now goes through without the window being opened again.
    app().UserRights = TestHome::allRights();
    w->analyqs->trigger();
    QCOMPARE(journal().opened.size(), 1);
}

void TestMainWindow::closeUnloadsNewestFirstAndSavesPosition()
{
    TestHome home;
    registerFakes();
    // An earlier value that is no number, to show that closing overwrites what is stored.
    home.settings->setValue("Settings", "MainLeft", "from earlier");
    frmMain *w = openMain();
    registerFake("frmAbout");
    registerFake("frmCustDetail");
    // Registered only after the main window has started, so it was not loaded with it. The opening
    // order is thus fixed here as QmMain:hidden, frmAbout, frmCustDetail, and the closing order
    // must be its reverse.
    registerFake("QmMain:hidden", false);
    WindowOpeners::open("QmMain:hidden");
    w->mnuHelpContents->trigger();
    w->setSelectFun("CustList");
    WindowOpeners::open("frmCustDetail");
    // Taken before the exit, because the window closes and is deleted afterwards.
    const QRect r = w->frameGeometry();
    QPointer<frmMain> alive(w);
    w->mnuExit->trigger();
    QCOMPARE(journal().closed, QStringList({ "frmCustDetail", "frmAbout", "QmMain:hidden" }));
    // Positions are stored in twips, 15 to the pixel: a left edge at 100 pixels is saved as
    // "1500".
    QCOMPARE(home.settings->value("Settings", "MainLeft", {}).toString(), QString::number(r.left() * 15));
    QCOMPARE(home.settings->value("Settings", "MainTop", {}).toString(), QString::number(r.top() * 15));
    QCOMPARE(home.settings->value("Settings", "MainWidth", {}).toString(), QString::number(r.width() * 15));
    QCOMPARE(home.settings->value("Settings", "MainHeight", {}).toString(), QString::number(r.height() * 15));
    QCOMPARE(m_ends, 1);
    // The deletion comes through the event loop, so it is waited for. The QPointer turns null by
    // itself when the window is destroyed.
    QTRY_VERIFY(!alive);
    // Gone, it listens to nothing more.
    emit notices().customerAdded("K-after");
}

// The width stored earlier must survive and no MainLeft may appear, since a minimised window has
// no useful place to come back to. The program still ends once.
void TestMainWindow::closeWhileMinimisedKeepsPosition()
{
    TestHome home;
    registerFakes();
    home.settings->setValue("Settings", "MainWidth", "4711");
    frmMain *w = openMain();
    w->setWindowState(Qt::WindowMinimized);
    w->close();
    QCOMPARE(home.settings->value("Settings", "MainWidth", {}).toString(), QString("4711"));
    QVERIFY(!home.settings->values.contains("Settings/MainLeft"));
    QCOMPARE(m_ends, 1);
}

void TestMainWindow::quitEndsAtOnce()
{
    TestHome home;
    registerFakes();
    frmMain *w = openMain();
    registerFake("frmAbout");
    WindowOpeners::open("frmAbout");
    QCOMPARE(w->nududsfsadfasdf->text(), QString("退出系统【&Q】"));
    // The command sits in the menu bar itself, not inside one of its menus.
    QVERIFY(w->menuBar()->actions().contains(w->nududsfsadfasdf));
    w->nududsfsadfasdf->trigger();
    QCOMPARE(m_ends, 1);
    QVERIFY(journal().closed.isEmpty());
    // Holds only if starting the window writes no setting either.
    QVERIFY(home.settings->values.isEmpty());
}

// Makes a picture for people to look at and checks no content, so it is skipped unless a folder
// for the pictures is set.
void TestMainWindow::screenshot()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    registerFakes();
    home.addCustomer("王先生",
        { { "company_client_type", "老客户" }, { "company_address", "中山路88号" }, { "company_tel", "025-84561234" },
            { "company_mobil", "13912345678" }, { "company_industry", "小张" },
            { "company_createtime", "2026-12-01" } });
    home.addCustomer("李女士",
        { { "company_client_type", "新客户" }, { "company_address", "长江路2号" }, { "company_mobil", "13800001111" },
            { "company_createtime", "2026-12-13" } });
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(11, 58)), "13912345678");
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(12, 10)), "02584561234");
    frmMain *w = openMain();
    LoggedCall call;
    call.number = "13912345678";
    call.moment = QDateTime(QDate(2026, 12, 14), QTime(12, 10));
    call.customerKey = "K-W";
    call.customerName = "王先生";
    emit notices().callLogged(call);
    // The window opens maximised; it has to return to its normal state before the fixed size can
    // take hold and give pictures of equal size.
    w->showNormal();
    w->resize(1200, 800);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(100);
    QVERIFY(saveShot(w, "frmMain"));
}

// Makes the application object and runs the tests. As the class with Q_OBJECT is declared in a
// .cpp, its generated moc code has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
