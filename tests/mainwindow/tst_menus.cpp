// The main window's menu bar and toolbar: every caption, separator and key in its place,
// each command asking the window registry for its window, the add commands closing the
// customer window, the keys reaching their commands from the search box, the caption
// labels acting as their pictures, and the two help links.
#include "MainFixture.h"

#include "core/AppPaths.h"
#include "ui/core/OnceAction.h"
#include "ui/mainwindow/ClickLabel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>

using namespace MainFixture;

namespace
{
// A menu's items as "caption|shortcut", a separator as "-".
QStringList itemsOf(const QMenu *menu)
{
    // Each entry also carries the action's object name in front, as in "mnuAddCust=新建客户|Ctrl+K",
    // so a caption wired to the wrong action is caught too. An action without a key ends in a bare
    // "|". PortableText keeps the key names independent of platform and language.
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator())
            out.append("-");
        else
            out.append(a->objectName() + "=" + a->text() + "|" + a->shortcut().toString(QKeySequence::PortableText));
    }
    return out;
}

// Every window any command of the main window may ask for.
const QStringList kWindows { "inpordat", "delData", "changePwd", "setFL", "productmgr", "setindustry", "SetGXlan",
    "setclient_type", "SetAddress", "setprogramstate", "setclientsource", "setregarding", "SetServiceType", "SetJiFen",
    "systx", "frmNetSet", "CompanySet", "frmUserManage", "sysOther", "frmCustAdd", "AddChance", "ActionAdd",
    "ServiceAdd", "SalesAdd", "Tangchi", "QmMain", "repSalMx", "AnalySalesQs", "AnalySalesGc", "SMSsend", "SMSCZ",
    "SMSeditpas", "SMSSet", "frmAbout", "DataReport1", "DataReport2", "frmCustDetail" };

// Until the last toolbar action has settled: a person's next click comes later.
void settled(const QWidget *w)
{
    // A window without a OnceAction gives null here and the wait passes at once. Otherwise the
    // event loop keeps running until the action is no longer busy. On a timeout QTRY_VERIFY marks
    // the test failed but returns from this helper alone; the caller goes on.
    const OnceAction *once = OnceAction::of(w);
    QTRY_VERIFY(!once || !once->busy());
}

// Looks a window up in the registry by object name and gives the first match, or null when there
// is none. It neither opens nor raises anything, so a test can use it without disturbing the log
// of requests.
QWidget *openWindow(const QString &name)
{
    for (QWidget *w : WindowRegistry::instance().windows())
        if (w->objectName() == name)
            return w;
    return nullptr;
}
}

// Qt Test fills a table from the slot whose name ends in _data and then runs the slot of the plain
// name once per row. Each run sets up its own TestHome and main window, so rights, records and
// settings have to be put in place inside the slot, in most cases before openMain().
class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    void menuBarMatchesItsTable_data();
    void menuBarMatchesItsTable();
    void commandsAskForTheirWindows_data();
    void commandsAskForTheirWindows();
    void addCommandsCloseTheCustomerWindow_data();
    void addCommandsCloseTheCustomerWindow();
    void keysRunTheirCommandsFromTheSearchBox();
    void captionLabelsActAsTheirPictures_data();
    void captionLabelsActAsTheirPictures();
    // The same seven picture and caption pairs serve both tests, so a new toolbar button is
    // entered once, in captionLabelsActAsTheirPictures_data().
    void everyPartOfAToolbarButtonTakesAClick_data() { captionLabelsActAsTheirPictures_data(); }
    void everyPartOfAToolbarButtonTakesAClick();
    void analysesRefusedWithoutTheReportRight();
    void disabledPicturesGoWithTheirLabels();
    void helpFileAndQuestionPage_data();
    void helpFileAndQuestionPage();
};

// The strings are compared exactly, including the double spaces in captions such as "关  于".
// Moving, adding or renaming a menu item therefore means changing its row here, and a change of
// key shows after the bar.
void TestMenus::menuBarMatchesItsTable_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("file") << "mnuFile"
                          << "数据管理【&F】"
                          << QStringList { "mnuinpordata=导入数据|", "mnuExporttoexcel=查询导出到Excel|", "-",
                                 "prtList=列表打印|", "mnuMailPrint=打印信封标签|", "-", "mnudata=历史数据维护|", "-",
                                 "mnupwd=更改密码|", "-", "mnuExit= 退  出|" };
    QTest::newRow("settings") << "mnuSysSet"
                              << "初始设置【&S】"
                              << QStringList { "mnucjflsz=菜单分类设置|", "mnuFileRename=菜名设置|", "-",
                                     "mnuindustry=配送员设置|", "mnuGx=客户个性化要求设置|",
                                     "mnuFileOpen=客户分类设置|", "mnuAdd=常用地址设置|", "mnuFileSendTo=优惠时段设置|",
                                     "-", "mnuFileFind=客户来源设置|", "mnuActionType=交往类型设置|",
                                     "mnuFileDelete=服务类型设置|", "-", "frmjifen=积分规则设置|", "-",
                                     "mnuTX=提醒设置|", "mnuWorkmodel=工作模式设置|", "-", "frmprintset=打印设置|",
                                     "frmuser=操作用户权限设置|", "-", "mnuother=录音及外线设置|" };
    QTest::newRow("customers") << "mnuAddNew"
                               << "客户管理【&C】"
                               << QStringList { "mnuAddCust=新建客户|Ctrl+K", "mnuCustList=客户列表|Ctrl+C", "-",
                                      "frmjifenth=新建积分兑换记录|", "mnuAddAction=新建交往记录|",
                                      "mnuActionList=交往列表|Ctrl+A", "mnuAddService=新建服务反馈|",
                                      "mnuServiceList=服务反馈列表|Ctrl+S" };
    QTest::newRow("delivery") << "mnuView"
                              << "配送管理【&Y】"
                              << QStringList { "mnuAddSales=新建送餐记录|", "mnuTangchi=堂吃开单|F4",
                                     "mnuSalesList=销售记录列表|Ctrl+O", "mnuContectList=未配送记录|Ctrl+N",
                                     "dafsfsadf=已配送记录|" };
    QTest::newRow("calls") << "mnuCallMan"
                           << "来电管理【&C】" << QStringList { "mnuCallList=来电记录|" };
    QTest::newRow("analysis") << "salesanaly"
                              << "销售分析【&P】"
                              << QStringList { "mnuscmx=送餐明细表|", "analyqs=销售趋势分析|",
                                     "salesGc=销售构成分析|" };
    QTest::newRow("sms") << "mnusms"
                         << "手机短讯操作【&M】"
                         << QStringList { "mnusendsms=发送手机短讯|", "-", "mnusmsCZ=短讯帐户充值|",
                                "mnueditpas=更改网关密码|", "mnusmsset=短讯端口设置|" };
    QTest::newRow("help") << "mnuHelponline"
                          << "操作说明【&H】"
                          << QStringList { "mnuHelpContents=关  于|", "mnuHelp=在线帮助|", "-",
                                 "mnuHelpAbout=常见问题解答|" };
}

// The menu is found by its object name, and its whole item list is compared at once, so a missing,
// extra or misplaced entry fails as surely as a wrong caption.
void TestMenus::menuBarMatchesItsTable()
{
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QStringList, items);
    TestHome home;
    frmMain *w = openMain();
    auto *m = w->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), caption);
    QCOMPARE(itemsOf(m), items);

    // The bar itself: eight menus in order, then the command without items.
    QStringList top;
    // The action that stands for a menu in the bar carries the menu's title as its text, so menus
    // and the plain command can be read in the same way.
    for (const QAction *a : w->menuBar()->actions())
        top.append(a->text());
    QCOMPARE(top,
        QStringList({ "数据管理【&F】", "初始设置【&S】", "客户管理【&C】", "配送管理【&Y】", "来电管理【&C】",
            "销售分析【&P】", "手机短讯操作【&M】", "操作说明【&H】", "退出系统【&Q】" }));
    // The ninth entry is a plain action without a submenu, so choosing it runs its command
    // directly. Comparing it with the last action pins it to the end of the bar.
    QVERIFY(!w->nududsfsadfasdf->menu());
    QCOMPARE(w->menuBar()->actions().last(), w->nududsfsadfasdf);
}

// A command is named by the object name of a menu action, a toolbar picture or a caption label.
// Several may lead to one window: mnuTangchi, Image15 and Label12 each ask for "Tangchi".
void TestMenus::commandsAskForTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    const QList<QPair<QString, QString>> table { { "mnuinpordata", "inpordat" }, { "mnudata", "delData" },
        { "mnupwd", "changePwd" }, { "mnucjflsz", "setFL" }, { "mnuFileRename", "productmgr" },
        { "mnuindustry", "setindustry" }, { "mnuGx", "SetGXlan" }, { "mnuFileOpen", "setclient_type" },
        { "mnuAdd", "SetAddress" }, { "mnuFileSendTo", "setprogramstate" }, { "mnuFileFind", "setclientsource" },
        { "mnuActionType", "setregarding" }, { "mnuFileDelete", "SetServiceType" }, { "frmjifen", "SetJiFen" },
        { "mnuTX", "systx" }, { "mnuWorkmodel", "frmNetSet" }, { "frmprintset", "CompanySet" },
        { "frmuser", "frmUserManage" }, { "mnuother", "sysOther" }, { "mnuAddCust", "frmCustAdd" },
        { "frmjifenth", "AddChance" }, { "mnuAddAction", "ActionAdd" }, { "mnuAddService", "ServiceAdd" },
        { "mnuAddSales", "SalesAdd" }, { "mnuTangchi", "Tangchi" }, { "Image15", "Tangchi" }, { "Label12", "Tangchi" },
        { "mnuCallList", "QmMain" }, { "Image13", "QmMain" }, { "Label3", "QmMain" }, { "mnuscmx", "repSalMx" },
        { "analyqs", "AnalySalesQs" }, { "salesGc", "AnalySalesGc" }, { "mnusendsms", "SMSsend" },
        { "mnusmsCZ", "SMSCZ" }, { "mnueditpas", "SMSeditpas" }, { "mnusmsset", "SMSSet" },
        { "mnuHelpContents", "frmAbout" }, { "mnuMailPrint", "DataReport1" }, { "Image17", "DataReport1" },
        { "Label11", "DataReport1" }, { "prtList", "DataReport2" }, { "Image5", "frmCustAdd" },
        { "Label8", "frmCustAdd" } };
    // The command names the row, so names must stay unique for a failure to point at one command.
    // The buffer behind qPrintable lasts until the end of this statement, which is enough because
    // newRow copies the name.
    for (const auto &[command, window] : table)
        QTest::newRow(qPrintable(command)) << command << window;
}

void TestMenus::commandsAskForTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    TestHome home;
    standIns(kWindows);
    frmMain *w = openMain();
    QCOMPARE(w->selectFun(), QString("CustList"));
    // Looks for an action first and for a label second; a label has no trigger and needs a real
    // mouse click, which lands in its middle. QFAIL leaves the lambda alone, so after an unknown
    // name the test goes on to the next comparison, already marked as failed.
    auto run = [&] {
        if (auto *a = w->findChild<QAction *>(command))
            a->trigger();
        else if (auto *l = w->findChild<ClickLabel *>(command))
            QTest::mouseClick(l, Qt::LeftButton);
        else
            QFAIL(qPrintable("no command " + command));
    };
    run();
    QCOMPARE(asked().opened, QStringList { window });
    QWidget *first = openWindow(window);
    QVERIFY(first);
    // The title serves as a mark. A window closed and created anew could happen to get the same
    // address and pass the pointer comparison below, but it would not bear this title.
    first->setWindowTitle("as the operator left it");

    // Asked again: the one window, brought forward as it was.
    run();
    // The log holds requests, not windows created: two runs give two equal entries although one
    // window exists.
    QCOMPARE(asked().opened, QStringList(2, window));
    QCOMPARE(openWindow(window), first);
    QCOMPARE(first->windowTitle(), QString("as the operator left it"));
    QVERIFY(home.prompts->asked.isEmpty());
}

// Four of the add commands close an open customer window first; the new delivery record,
// mnuAddSales, leaves it open. The row names show in the test output.
void TestMenus::addCommandsCloseTheCustomerWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("closesCustomer");
    QTest::newRow("新建客户") << "mnuAddCust"
                              << "frmCustAdd" << true;
    QTest::newRow("新建积分兑换记录") << "frmjifenth"
                                      << "AddChance" << true;
    QTest::newRow("新建交往记录") << "mnuAddAction"
                                  << "ActionAdd" << true;
    QTest::newRow("新建服务反馈") << "mnuAddService"
                                  << "ServiceAdd" << true;
    QTest::newRow("新建送餐记录") << "mnuAddSales"
                                  << "SalesAdd" << false;
}

void TestMenus::addCommandsCloseTheCustomerWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(bool, closesCustomer);
    TestHome home;
    standIns(kWindows);
    frmMain *w = openMain();
    // Opened through the same registry as the command's window, so it comes first in the log of
    // requests compared below.
    WindowOpeners::open("frmCustDetail");
    w->findChild<QAction *>(command)->trigger();
    QCOMPARE(asked().opened, QStringList({ "frmCustDetail", window }));
    // The expected list is empty for mnuAddSales, so closing the customer window there would fail
    // just as not closing it would for the other four.
    QCOMPARE(asked().closed, closesCustomer ? QStringList { "frmCustDetail" } : QStringList {});
    QVERIFY(openWindow(window)->isVisible());

    // Without a customer window the add window opens all the same.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deletions asked for with deleteLater wait for the event loop, so they were sent by hand just
    // before; otherwise a window already closed could still be found here. In the mnuAddSales row
    // the customer window is still open and has to be closed by the test.
    if (QWidget *detail = openWindow("frmCustDetail"))
        detail->close();
    // Carries out the deletion that closing may have posted, so that the second trigger really
    // starts without a customer window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first trigger's entries go, since otherwise the log would still begin with
    // "frmCustDetail" and the comparison below would say nothing about the second trigger.
    asked() = Asked {};
    w->findChild<QAction *>(command)->trigger();
    QCOMPARE(asked().opened, QStringList { window });
}

void TestMenus::keysRunTheirCommandsFromTheSearchBox()
{
    TestHome home;
    standIns(kWindows);
    home.addCustomer("甲");
    home.addCustomer("乙");
    frmMain *w = openMain();
    w->showNormal();
    w->activateWindow();
    // Qt matches a window's shortcuts while that window is active, so the keys below would reach
    // no command if the test did not wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Starts from the interaction list, because the main window opens on the customer list and
    // Ctrl+C would then change nothing that could be seen.
    w->interactionListCommand();
    QCOMPARE(w->selectFun(), QString("ActionList"));

    w->Text1->setText("甲乙");
    w->Text1->setFocus();
    // With text selected a line edit has something to copy, so the empty clipboard below shows
    // that the box did not treat Ctrl+C as its own.
    w->Text1->selectAll();
    // A Qt line edit normally claims its editing keys before a menu shortcut can run. The box has
    // to give up Ctrl+C, and Ctrl+A further down, for the menu commands to be reached while it has
    // the focus.
    QTest::keyClick(w->Text1, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C is the menu's customer list, with the dine-in customer; nothing copied.
    QCOMPARE(w->selectFun(), QString("CustList"));
    // The newest customer comes first: 乙 was added after 甲, and 堂吃 is the record the test home
    // already has.
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "乙", "甲", "堂吃" }));
    QVERIFY(home.clipboard->content.isEmpty());

    // Ctrl+A the interaction list, not select-all.
    w->Text1->deselect();
    // The selection was removed just before; left over from selectAll(), it would make the check
    // below fail even when the box ignored Ctrl+A.
    QTest::keyClick(w->Text1, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->selectFun(), QString("ActionList"));
    QVERIFY(!w->Text1->hasSelectedText());
    QTest::keyClick(w->Text1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->selectFun(), QString("ServiceList"));
    QTest::keyClick(w->Text1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->selectFun(), QString("SalesList"));
    // Ctrl+N shows the same kind of list as Ctrl+O, "SalesList". Going back to the customer list
    // first means that an ignored Ctrl+N leaves "CustList" and is noticed.
    QTest::keyClick(w->Text1, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->Text1, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->selectFun(), QString("SalesList"));

    QTest::keyClick(w->Text1, Qt::Key_F4);
    QTest::keyClick(w->Text1, Qt::Key_K, Qt::ControlModifier);
    // The two keys that open windows are checked together, in the order pressed: F4 for "Tangchi",
    // then Ctrl+K for "frmCustAdd".
    QCOMPARE(asked().opened, QStringList({ "Tangchi", "frmCustAdd" }));
    // None of the keys changed the box: no letter was typed over the text that was selected at the
    // start.
    QCOMPARE(w->Text1->text(), QString("甲乙"));
}

// The row name is the Chinese caption of the button, the first column its picture and the second
// the label beneath it.
void TestMenus::captionLabelsActAsTheirPictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("label");
    QTest::newRow("新增操作") << "Image5"
                              << "Label8";
    QTest::newRow("删除操作") << "Image16"
                              << "Label9";
    QTest::newRow("客户列表") << "Image14"
                              << "Label10";
    QTest::newRow("打印信封标签") << "Image17"
                                  << "Label11";
    QTest::newRow("堂吃开单") << "Image15"
                              << "Label12";
    QTest::newRow("导出到Excel") << "Image7"
                                 << "Label13";
    QTest::newRow("来电记录") << "Image13"
                              << "Label3";
}

// Rather than stating what each button does, the test clicks the picture, notes what followed, and
// demands the same of the label. What the commands themselves open is held by
// commandsAskForTheirWindows().
void TestMenus::captionLabelsActAsTheirPictures()
{
    QFETCH(QString, picture);
    QFETCH(QString, label);
    TestHome home;
    standIns(kWindows);
    home.addCustomer("甲");
    frmMain *w = openMain();
    // What one click left behind: windows asked for, texts of the prompts, what was handed to the
    // desktop, the kind of list shown and its number of rows.
    struct Seen {
        QStringList opened, prompts, launched;
        QString kind;
        int rows = 0;
    };
    // Brings the window back to one starting state before each click, so that a difference between
    // two results can come from the widget clicked and not from the click before.
    auto clickOn = [&](const QString &name) {
        // From the interaction list, so that the customer list shows a change.
        w->interactionListCommand();
        // The logs are emptied after the switch to the interaction list, so nothing that switch
        // may cause is counted as the click's doing.
        asked() = Asked {};
        home.prompts->clear();
        home.launcher->opened.clear();
        // The answer is queued for every button, though just the deletion asks. It has to be No: a
        // deletion carried out on the first click could leave the second one with other data.
        home.prompts->answers.enqueue(PromptAnswer::No); // the delete's question
        // The second call follows at once, while the first button's action may still be busy;
        // without the wait its click could be lost and the label would seem to do nothing.
        settled(w);
        QTest::mouseClick(w->findChild<ClickLabel *>(name), Qt::LeftButton);
        return Seen { asked().opened, home.prompts->texts(), home.launcher->opened, w->selectFun(),
            w->DataGrid1->rowTotal() };
    };
    const Seen byPicture = clickOn(picture);
    const Seen byLabel = clickOn(label);
    // Two clicks that both do nothing would compare equal, so the picture must first have had an
    // effect. For 客户列表 the one sign is the list's kind, which turns from "ActionList" into
    // "CustList".
    QVERIFY(byPicture.opened.size() + byPicture.prompts.size() + byPicture.launched.size() > 0
        || byPicture.kind != "ActionList");
    QCOMPARE(byLabel.opened, byPicture.opened);
    QCOMPARE(byLabel.prompts, byPicture.prompts);
    QCOMPARE(byLabel.launched, byPicture.launched);
    QCOMPARE(byLabel.kind, byPicture.kind);
    QCOMPARE(byLabel.rows, byPicture.rows);
}

// A toolbar button is its picture, its caption and what lies between them: a click anywhere
// from the picture's top to the caption text's bottom, across the picture, runs its command.
void TestMenus::everyPartOfAToolbarButtonTakesAClick()
{
    QFETCH(QString, picture);
    QFETCH(QString, label);
    TestHome home;
    standIns(kWindows);
    frmMain *w = openMain();
    w->show();
    // Clicks are aimed by geometry below, so the window has to be on the screen with its layout
    // done.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *pic = w->findChild<ClickLabel *>(picture);
    auto *caption = w->findChild<ClickLabel *>(label);
    QWidget *canvas = pic->parentWidget();
    // Where the caption's text is drawn on the canvas, as its font draws it.
    const QRect drawnCaption = QStyle::alignedRect(Qt::LeftToRight, caption->alignment(),
        caption->fontMetrics().size(0, caption->text()), caption->contentsRect().translated(caption->pos()))
                                   .intersected(caption->geometry());
    // united() gives the bounding rectangle, which takes in the gap. With the picture on rows 0 to
    // 31 and the text on rows 40 to 51 the button covers rows 0 to 51, so rows 32 to 39 must
    // answer too. The width stays the picture's, however wide the caption is.
    const QRect button
        = pic->geometry().united(QRect(pic->x(), drawnCaption.top(), pic->width(), drawnCaption.height()));
    // bottom() and right() of a QRect are the last row and column inside it, so the loop runs up
    // to and including bottom(), and the three columns are both edges and the middle.
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (const int x : { button.left(), button.center().x(), button.right() }) {
            const QPoint at(x, y);
            // A click lands on the widget on top at that point, as the window system finds it.
            QWidget *hit = canvas->childAt(at);
            // In the gap, a bare canvas makes childAt() give null, shown as "-" in the message;
            // some other widget lying on top is named there.
            QVERIFY2(hit == pic || hit == caption,
                qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(hit ? hit->objectName() : "-")));
            // The spies are made anew for each point and so count from zero. The sum must be
            // exactly one: zero is a dead spot, two would run the command twice.
            QSignalSpy byPicture(pic, &ClickLabel::clicked);
            QSignalSpy byCaption(caption, &ClickLabel::clicked);
            settled(w);
            // mouseClick wants a position inside the widget it is given. The point (12, 70) on the
            // canvas is (2, 10) in a label placed at (10, 60).
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(canvas, at));
            QCOMPARE(byPicture.count() + byCaption.count(), 1);
            // The command may have opened a window that took the activation, so the main window is
            // made active again before the next point.
            w->activateWindow();
        }
    }
}

void TestMenus::analysesRefusedWithoutTheReportRight()
{
    TestHome home;
    standIns(kWindows);
    // The login comes before openMain(), and b_rept=0 is what takes the report right away; the
    // main window then shows both analysis actions disabled.
    home.loginAs("clerk", "per=1;Uright=1;b_rept=0;");
    frmMain *w = openMain();
    for (QAction *a : { w->analyqs, w->salesGc }) {
        QVERIFY(!a->isEnabled());
        // Triggering a disabled QAction does nothing, so without this the command's own check
        // would not be reached.
        a->setEnabled(true); // reached anyway, the command checks the right itself
        a->trigger();
    }
    // One refusal for each of the two commands, with the same text; neither may go on to ask for a
    // window.
    QCOMPARE(home.prompts->texts(), QStringList(2, "您无权查看报表"));
    for (const auto &p : home.prompts->asked) {
        QCOMPARE(p.title, QString("资料"));
        QCOMPARE(p.icon, PromptIcon::Critical);
        QCOMPARE(p.buttons, PromptButtons::Ok);
    }
    QVERIFY(asked().opened.isEmpty());
}

void TestMenus::disabledPicturesGoWithTheirLabels()
{
    // The pictures without their right go with their labels, and a click on either does nothing.
    TestHome home;
    standIns(kWindows);
    // A login with per=0 and d_cust=0 switches off three buttons: Image16, Image17 and Image7,
    // each with its caption label.
    home.loginAs("clerk", "per=0;Uright=1;d_cust=0;");
    frmMain *plain = openMain();
    for (const char *name : { "Image16", "Label9", "Image17", "Label11", "Image7", "Label13" }) {
        auto *l = plain->findChild<ClickLabel *>(name);
        QVERIFY2(!l->isEnabled(), name);
        QTest::mouseClick(l, Qt::LeftButton);
    }
    // The other four buttons must stay usable, so disabling the whole toolbar would not satisfy
    // the test.
    for (const char *name : { "Image5", "Label8", "Image14", "Label10", "Image15", "Label12", "Image13", "Label3" })
        QVERIFY2(plain->findChild<ClickLabel *>(name)->isEnabled(), name);
    // A click could have shown itself in three ways: a window asked for, a prompt, or something
    // handed to the desktop. Enabled, Image17 asks for "DataReport1", for example.
    QVERIFY(asked().opened.isEmpty());
    QVERIFY(home.prompts->asked.isEmpty());
    QVERIFY(home.launcher->opened.isEmpty());
}

void TestMenus::helpFileAndQuestionPage_data()
{
    // The first column is the setting as written, the second the page expected to be handed to the
    // desktop. The page's path is appended with a single slash, whether or not the setting ends in
    // one.
    QTest::addColumn<QString>("site");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("message"); // a part of what the window says; "" nothing
    QTest::newRow("web site") << "http://www.tavio.example.cn"
                              << QStringList { "http://www.tavio.example.cn/artical/hylist.asp" } << "";
    QTest::newRow("secure, trailing slash")
        << "https://help.example.com/shop/" << QStringList { "https://help.example.com/shop/artical/hylist.asp" } << "";
    // The setting is text from a file and is handed to the desktop, which would open other things
    // than web pages. Anything that is not http or https is refused, and the message quotes the
    // value, so this row checks the quoted part as well.
    QTest::newRow("a program") << "file:///bin/sh" << QStringList {} << "“file:///bin/sh”不是 http 或 https 地址";
    QTest::newRow("a bare path") << "/usr/bin/xterm" << QStringList {} << "不是 http 或 https 地址";
    QTest::newRow("script") << "javascript:alert(1)" << QStringList {} << "不是 http 或 https 地址";
    QTest::newRow("not set") << "" << QStringList {} << "没有设置常见问题解答的网站";
}

void TestMenus::helpFileAndQuestionPage()
{
    QFETCH(QString, site);
    QFETCH(QStringList, opened);
    QFETCH(QString, message);
    TestHome home;
    {
        // The inner block ends the QSettings object, whose destructor writes the file, so the
        // value is on disk before the main window is opened.
        QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
        s.setValue("Install/HelpSite", site);
    }
    frmMain *w = openMain();
    const QString helpFile = home.file("TavioSimple.CHM");
    // No help file: the window says so and hands nothing to the desktop.
    QVERIFY(!QFile::exists(helpFile));
    w->mnuHelp->trigger();
    QVERIFY(home.launcher->opened.isEmpty());
    QCOMPARE(home.prompts->texts(), QStringList { "没有找到帮助文件：\n" + helpFile });
    home.prompts->clear();
    // The file there: the desktop gets it; when nothing opens it, the window says so.
    QFile file(helpFile);
    // Opening for writing creates an empty file. That is enough, because the launcher of the test
    // home just notes the path.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    w->mnuHelp->trigger();
    QCOMPARE(home.launcher->opened, QStringList { helpFile });
    QVERIFY(home.prompts->asked.isEmpty());
    // The launcher now reports failure, as a desktop without a program for the file would. It
    // still logs the request, so its log is emptied before the question page is tried.
    home.launcher->result = false;
    w->mnuHelp->trigger();
    QCOMPARE(home.prompts->texts(), QStringList { "没有找到能打开帮助文件的程序：\n" + helpFile });
    home.prompts->clear();
    home.launcher->opened.clear();

    home.launcher->result = true;
    w->mnuHelpAbout->trigger();
    QCOMPARE(home.launcher->opened, opened);
    // An empty message in the row means a usable address, and those rows have exactly one page in
    // "opened", which is why opened.first() may be taken below.
    if (message.isEmpty()) {
        QVERIFY(home.prompts->asked.isEmpty());
        // A page the desktop cannot show is named.
        home.launcher->result = false;
        w->mnuHelpAbout->trigger();
        QCOMPARE(home.prompts->texts(), QStringList { "没有找到能打开网页的程序：\n" + opened.first() });
    } else {
        // What is wrong, and where the setting is.
        QCOMPARE(home.prompts->asked.size(), 1);
        const QString said = home.prompts->lastText();
        QVERIFY2(said.contains(message), qPrintable(said));
        // The message must lead the operator to the cure: it names the settings file with its path
        // and the key in it.
        QVERIFY2(said.contains(AppPaths::settingsFile()) && said.contains("HelpSite"), qPrintable(said));
        QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included afterwards
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
