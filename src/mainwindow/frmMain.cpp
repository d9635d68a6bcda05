/*
 * Builds and runs the main window: menus, toolbar, search row, record grid, today's calls and
 * status texts. The constructor creates the menus and controls, connects them, and then load()
 * fills the window with the operator's customers, settings and rights. Every list reaches the grid
 * through bindList(), which keeps the hidden SelectFun text, the current list kind, in step with
 * the rows shown. Double-clicks and header clicks read that kind to choose what to do. Changes
 * made in other windows arrive as ChangeNotices and replace the list, and closing the window ends
 * the program.
 */
#include "frmMain.h"

#include "ClickLabel.h"
#include "MainLists.h"
#include "callerid/CallRecordList.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/FormSkin.h"
#include "core/ListGrid.h"
#include "core/ProgramExit.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SettingsRow.h"
#include "core/SharedHelpers.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "customers/CustomerList.h"
#include "followups/InteractionRecords.h"
#include "followups/ReminderChecks.h"
#include "followups/ServiceRecords.h"
#include "orders/PendingOrders.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <limits>

using FormSkin::px;

namespace
{

// &HF8F4DC: red 220, green 244, blue 248.
const QColor kMainBackground(0xDC, 0xF4, 0xF8);

// The client area of the main window, painted with its own variant of the skin.
class MainCanvas : public QWidget
{
public:
    // paintEvent() covers the whole area itself, so Qt need not fill the background first.
    explicit MainCanvas(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("MainCanvas"));
        setAutoFillBackground(false);
    }
    // Set by buildControls() after the labels exist; until then they are null and paintEvent()
    // skips them. The labels belong to the canvas as its children, not to these pointers.
    QLabel *topHolder = nullptr, *bottomHolder = nullptr, *toolHolder = nullptr;

protected:
    // Fetches the pictures on each paint and also hands them to the hidden holder labels. A
    // missing picture leaves the plain background in its place.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kMainBackground);
        const QPixmap top = FormSkin::picture(QStringLiteral("top.bmp"));
        const QPixmap bottom = FormSkin::picture(QStringLiteral("bottom.bmp"));
        const QPixmap tool = FormSkin::picture(QStringLiteral("toolbg.bmp"));
        if (topHolder)
            topHolder->setPixmap(top);
        if (bottomHolder)
            bottomHolder->setPixmap(bottom);
        if (toolHolder)
            toolHolder->setPixmap(tool);
        // Stretched to the window's width and 200 twips taller than the picture itself.
        if (!top.isNull())
            p.drawPixmap(QRect(0, px(800), width(), top.height() + px(200)), top);
        if (!bottom.isNull())
            p.drawPixmap(QRect(0, height() - bottom.height() - px(220), width(), px(660)), bottom);
        // Drawn last on purpose of order: it reaches from 20 to 810 twips and so covers the first
        // 10 twips of the top picture, which starts at 800.
        if (!tool.isNull())
            p.drawPixmap(QRect(0, px(20), width(), px(790)), tool);
    }
};

// The translucent background lets the painted canvas show through. The object name is also the key
// by which applyRights() can find the control.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The icon comes from the parent's style, so its look follows the platform. The caller sets the
// position.
ClickLabel *makePicture(QWidget *parent, const QString &name, QStyle::StandardPixmap icon)
{
    auto *l = new ClickLabel(parent);
    l->setObjectName(name);
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(px(360), px(360)));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

ClickLabel *makeCaption(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new ClickLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The menu owns the action. Its object name must stay as it is, because applyRights() finds
// commands by name. A shortcut with window context works while this window is active, without
// opening the menu.
QAction *item(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &keys = {})
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

}

// The order matters: connectCommands() uses the actions and widgets that the two build steps
// create, and load() fills them. As the window deletes itself on close, it must be created with
// new.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    resize(px(11295), px(7380));
    move(px(165), px(915));
    buildMenus();
    buildControls();
    connectCommands();
    load();
}

frmMain::~frmMain() = default;

// Creates the actions without giving them any effect; connectCommands() does that. The names
// repeat the member names and are looked up as text, so rename both together or a command may no
// longer be disabled for operators without the right.
void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("数据管理【&F】"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuinpordata = item(mnuFile, "mnuinpordata", "导入数据");
    mnuExporttoexcel = item(mnuFile, "mnuExporttoexcel", "查询导出到Excel");
    mnuFile->addSeparator();
    prtList = item(mnuFile, "prtList", "列表打印");
    mnuMailPrint = item(mnuFile, "mnuMailPrint", "打印信封标签");
    mnuFile->addSeparator();
    mnudata = item(mnuFile, "mnudata", "历史数据维护");
    mnuFile->addSeparator();
    mnupwd = item(mnuFile, "mnupwd", "更改密码");
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", " 退  出");

    mnuSysSet = bar->addMenu(QStringLiteral("初始设置【&S】"));
    mnuSysSet->setObjectName(QStringLiteral("mnuSysSet"));
    mnucjflsz = item(mnuSysSet, "mnucjflsz", "菜单分类设置");
    mnuFileRename = item(mnuSysSet, "mnuFileRename", "菜名设置");
    mnuSysSet->addSeparator();
    mnuindustry = item(mnuSysSet, "mnuindustry", "配送员设置");
    mnuGx = item(mnuSysSet, "mnuGx", "客户个性化要求设置");
    mnuFileOpen = item(mnuSysSet, "mnuFileOpen", "客户分类设置");
    mnuAdd = item(mnuSysSet, "mnuAdd", "常用地址设置");
    mnuFileSendTo = item(mnuSysSet, "mnuFileSendTo", "优惠时段设置");
    mnuSysSet->addSeparator();
    mnuFileFind = item(mnuSysSet, "mnuFileFind", "客户来源设置");
    mnuActionType = item(mnuSysSet, "mnuActionType", "交往类型设置");
    mnuFileDelete = item(mnuSysSet, "mnuFileDelete", "服务类型设置");
    mnuSysSet->addSeparator();
    frmjifen = item(mnuSysSet, "frmjifen", "积分规则设置");
    mnuSysSet->addSeparator();
    mnuTX = item(mnuSysSet, "mnuTX", "提醒设置");
    mnuWorkmodel = item(mnuSysSet, "mnuWorkmodel", "工作模式设置");
    mnuSysSet->addSeparator();
    frmprintset = item(mnuSysSet, "frmprintset", "打印设置");
    frmuser = item(mnuSysSet, "frmuser", "操作用户权限设置");
    mnuSysSet->addSeparator();
    mnuother = item(mnuSysSet, "mnuother", "录音及外线设置");

    mnuAddNew = bar->addMenu(QStringLiteral("客户管理【&C】"));
    mnuAddNew->setObjectName(QStringLiteral("mnuAddNew"));
    mnuAddCust = item(mnuAddNew, "mnuAddCust", "新建客户", QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuCustList = item(mnuAddNew, "mnuCustList", "客户列表", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuAddNew->addSeparator();
    frmjifenth = item(mnuAddNew, "frmjifenth", "新建积分兑换记录");
    mnuAddAction = item(mnuAddNew, "mnuAddAction", "新建交往记录");
    mnuActionList = item(mnuAddNew, "mnuActionList", "交往列表", QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuAddService = item(mnuAddNew, "mnuAddService", "新建服务反馈");
    mnuServiceList = item(mnuAddNew, "mnuServiceList", "服务反馈列表", QKeySequence(Qt::CTRL | Qt::Key_S));

    mnuView = bar->addMenu(QStringLiteral("配送管理【&Y】"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuAddSales = item(mnuView, "mnuAddSales", "新建送餐记录");
    mnuTangchi = item(mnuView, "mnuTangchi", "堂吃开单", QKeySequence(Qt::Key_F4));
    mnuSalesList = item(mnuView, "mnuSalesList", "销售记录列表", QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuContectList = item(mnuView, "mnuContectList", "未配送记录", QKeySequence(Qt::CTRL | Qt::Key_N));
    dafsfsadf = item(mnuView, "dafsfsadf", "已配送记录");

    mnuCallMan = bar->addMenu(QStringLiteral("来电管理【&C】"));
    mnuCallMan->setObjectName(QStringLiteral("mnuCallMan"));
    mnuCallList = item(mnuCallMan, "mnuCallList", "来电记录");

    salesanaly = bar->addMenu(QStringLiteral("销售分析【&P】"));
    salesanaly->setObjectName(QStringLiteral("salesanaly"));
    mnuscmx = item(salesanaly, "mnuscmx", "送餐明细表");
    analyqs = item(salesanaly, "analyqs", "销售趋势分析");
    salesGc = item(salesanaly, "salesGc", "销售构成分析");

    mnusms = bar->addMenu(QStringLiteral("手机短讯操作【&M】"));
    mnusms->setObjectName(QStringLiteral("mnusms"));
    mnusendsms = item(mnusms, "mnusendsms", "发送手机短讯");
    mnusms->addSeparator();
    mnusmsCZ = item(mnusms, "mnusmsCZ", "短讯帐户充值");
    mnueditpas = item(mnusms, "mnueditpas", "更改网关密码");
    mnusmsset = item(mnusms, "mnusmsset", "短讯端口设置");

    mnuHelponline = bar->addMenu(QStringLiteral("操作说明【&H】"));
    mnuHelponline->setObjectName(QStringLiteral("mnuHelponline"));
    mnuHelpContents = item(mnuHelponline, "mnuHelpContents", "关  于");
    mnuHelp = item(mnuHelponline, "mnuHelp", "在线帮助");
    mnuHelponline->addSeparator();
    mnuHelpAbout = item(mnuHelponline, "mnuHelpAbout", "常见问题解答");

    // A top-level command without items.
    nududsfsadfasdf = bar->addAction(QStringLiteral("退出系统【&Q】"));
    nududsfsadfasdf->setObjectName(QStringLiteral("nududsfsadfasdf"));
}

void frmMain::buildControls()
{
    // The canvas is the parent of nearly every control below, so the positions count from its
    // corner, beneath the menu bar.
    auto *canvas = new MainCanvas(this);
    m_canvas = canvas;
    setCentralWidget(canvas);
    QWidget *c = canvas;

    // Toolbar band.
    Image5 = makePicture(c, "Image5", QStyle::SP_FileIcon);
    Label8 = makeCaption(c, "Label8", "新增操作");
    Image16 = makePicture(c, "Image16", QStyle::SP_TrashIcon);
    Label9 = makeCaption(c, "Label9", "删除操作");
    Image14 = makePicture(c, "Image14", QStyle::SP_FileDialogDetailedView);
    Label10 = makeCaption(c, "Label10", "客户列表");
    Image17 = makePicture(c, "Image17", QStyle::SP_FileDialogContentsView);
    Label11 = makeCaption(c, "Label11", "打印信封标签");
    Image15 = makePicture(c, "Image15", QStyle::SP_DialogApplyButton);
    Label12 = makeCaption(c, "Label12", "堂吃开单");
    Image7 = makePicture(c, "Image7", QStyle::SP_DialogSaveButton);
    Label13 = makeCaption(c, "Label13", "导出到Excel");
    Image13 = makePicture(c, "Image13", QStyle::SP_MessageBoxInformation);
    Label3 = makeCaption(c, "Label3", "来电记录");
    // One row per toolbar button, with positions in twips. Picture and caption are separate
    // labels, so connectCommands() connects both to the same command.
    const struct {
        ClickLabel *picture, *caption;
        int pictureLeft, captionLeft;
    } band[] = { { Image5, Label8, 480, 240 }, { Image16, Label9, 1560, 1440 }, { Image14, Label10, 2520, 2400 },
        { Image17, Label11, 3600, 3360 }, { Image15, Label12, 4800, 4680 }, { Image7, Label13, 5880, 5640 },
        { Image13, Label3, 6960, 6840 } };
    for (const auto &b : band) {
        b.picture->setGeometry(px(b.pictureLeft), px(120), px(360), b.picture == Image15 ? px(330) : px(360));
        // Centred under the picture, wide enough for six characters.
        const int centre = b.pictureLeft + 180;
        // For Image5 at 480 the centre is 660, so its caption runs from 120 to 1200.
        b.caption->setGeometry(px(centre - 540), px(600), px(1080), px(240));
        QFont f = b.caption->font();
        f.setPointSizeF(8.25);
        b.caption->setFont(f);
    }

    // Call labels at the band's right end.
    RecTel = makeLabel(c, "RecTel");
    RecTel->setFont(FormSkin::heiTi(26.25, true));
    RecTel->setStyleSheet(QStringLiteral("color: #00C000; background: transparent;"));
    Label15 = makeLabel(c, "Label15", QStringLiteral("来电时间："));
    Label15->setStyleSheet(QStringLiteral("color: #008000; background: transparent;"));
    Label14 = makeLabel(c, "Label14"); // the caller's customer: empty until a call
    Label14->setStyleSheet(QStringLiteral("color: #008000; background: transparent;"));
    RecTel->setGeometry(px(7800), px(120), px(4100), px(615));
    Label15->setGeometry(px(7800 + 4100), px(120), px(4000), px(300));
    Label14->setGeometry(px(7800 + 4100), px(480), px(4000), px(300));

    // Search row.
    Image11 = makeLabel(c, "Image11");
    Image11->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(px(300), px(300)));
    Image11->setGeometry(px(480), px(960), px(300), px(300));
    Label6 = makeLabel(c, "Label6");
    Label6->setGeometry(px(840), px(1005), px(2100), px(240));
    Stardate = new QDateEdit(c);
    Stardate->setObjectName(QStringLiteral("Stardate"));
    Stardate->setCalendarPopup(true);
    Stardate->setGeometry(px(3000), px(960), px(1455), px(300));
    Image18 = makePicture(c, "Image18", QStyle::SP_BrowserReload);
    Image18->setGeometry(px(4440), px(930), px(360), px(360));
    Label1 = makeLabel(c, "Label1", QStringLiteral("快速查询："));
    Label1->setGeometry(px(5160), px(1005), px(960), px(240));
    ComboSearch = new QComboBox(c);
    ComboSearch->setObjectName(QStringLiteral("ComboSearch"));
    ComboSearch->setGeometry(px(6120), px(960), px(1335), px(300));
    Combo2 = new QComboBox(c);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setGeometry(px(7560), px(960), px(735), px(300));
    Text1 = new QLineEdit(c);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(8400), px(960), px(975), px(285));
    Command2 = new QPushButton(QStringLiteral("搜索"), c);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(9480), px(960), px(660), px(300));
    Image12 = makeLabel(c, "Image12");
    Image12->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(px(240), px(240)));
    Image12->setGeometry(px(9480 + 2000), px(960), px(300), px(300));
    Label7 = makeLabel(c, "Label7");
    Label7->setGeometry(px(9480 + 2300), px(1005), px(2400), px(240));

    // Work area: tree, splitter handle, grid; today's calls under the tree.
    tvTreeView = new QTreeWidget(c);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView->setHeaderHidden(true);
    imgSplitter = makeLabel(c, "imgSplitter");
    imgSplitter->setCursor(Qt::SizeHorCursor);
    DataGrid1 = new ListGrid(c);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setToolTip(QStringLiteral("双击打开记录详细信息"));
    fraBottom = new QFrame(c);
    fraBottom->setObjectName(QStringLiteral("fraBottom"));
    // Sits inside fraBottom, so layoutControls() places it from the frame's own corner, not the
    // canvas's.
    ListView3 = new QTreeWidget(fraBottom);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setRootIsDecorated(false);
    ListView3->setHeaderLabels({ QStringLiteral("时间"), QStringLiteral("最近来电") });

    // Status bar.
    Image8 = makeLabel(c, "Image8");
    Image8->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(16, 16));
    Label2 = makeLabel(c, "Label2");
    Image9 = makeLabel(c, "Image9");
    Image9->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(16, 16));
    Label4 = makeLabel(c, "Label4");
    Image6 = makeLabel(c, "Image6");
    Image6->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
    Label16 = makeLabel(c, "Label16");

    // Not visible.
    SelectFun = new QLineEdit(ListKind::Cust, c);
    // This edit box serves as storage: its text is the current list kind and starts as customers.
    // selectFun() and setSelectFun() are its accessors.
    SelectFun->setObjectName(QStringLiteral("SelectFun"));
    SelectFun->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The checks get the timer here but are not armed; readSettingsRow() does that once the
    // settings are known.
    m_reminders = new ReminderChecks(Timer1);
    Image1 = makeLabel(c, "Image1");
    Image2 = makeLabel(c, "Image2");
    Image4 = makeLabel(c, "Image4");
    Image3 = makeLabel(c, "Image3");
    for (QLabel *holder : { Image1, Image2, Image4, Image3 })
        holder->hide();
    // From here on each paint refreshes these labels with the pictures it draws.
    canvas->topHolder = Image1;
    canvas->bottomHolder = Image2;
    canvas->toolHolder = Image4;

    // The work area and status bar have no positions until this runs, so it must come after the
    // last control is created.
    layoutControls();
}

// Places everything that depends on the window's size; the toolbar and search row keep the fixed
// positions from buildControls(). Sizes are in twips, turned into pixels by px(). Without a canvas
// there is nothing to place yet.
void frmMain::layoutControls()
{
    if (!m_canvas)
        return;
    const int w = m_canvas->width();
    const int h = m_canvas->height();
    // The tree is 2700 twips wide, less in a narrow window, but at least 1500. A canvas of 4000
    // twips gives 4000 - 1700 = 2300; one of 3000 would give 1300 and is raised to 1500.
    const int split = qBound(px(1500), px(2700), qMax(px(1500), w - px(1700)));
    const int workTop = px(1320);
    // The lower limits here and below keep a very small window from producing negative sizes.
    const int gridHeight = qMax(px(600), h - px(1600));
    // The tree takes half of the grid's height, at most 6930 twips. The call list below gets the
    // rest, so both columns end on the same line.
    const int treeHeight = qMin(px(6930), gridHeight / 2);
    tvTreeView->setGeometry(0, workTop, split, treeHeight);
    imgSplitter->setGeometry(split, workTop, px(90), treeHeight);
    // Starting 40 twips after the split and 140 narrower than the remaining space, the grid leaves
    // 100 free at the right edge.
    DataGrid1->setGeometry(split + px(40), workTop, qMax(px(600), w - split - px(140)), gridHeight);
    fraBottom->setGeometry(0, workTop + treeHeight, split, qMax(0, gridHeight - treeHeight));
    ListView3->setGeometry(0, 0, split, qMax(0, gridHeight - treeHeight));
    Label6->setText(QStringLiteral("操作员：") + app().CurrentUserName);
    // The status texts sit 220 twips above the bottom, or higher when the font needs it.
    const int textHeight = Label2->fontMetrics().height() + 2;
    const int textTop = h - qMax(px(220), textHeight);
    // The icons start 30 twips above the texts.
    const int iconTop = textTop - (px(250) - px(220));
    Image8->setGeometry(px(300), iconTop, 16, 16);
    Label2->setGeometry(px(600), textTop, px(2800), textHeight);
    Image9->setGeometry(px(3500), iconTop, 16, 16);
    Label4->setGeometry(px(3500 + 330), textTop, px(3000), textHeight);
    Image6->setGeometry(px(11500), iconTop, 16, 16);
    Label16->setGeometry(px(11500 + 300), textTop, px(3000), textHeight);
}

// The canvas size is read, not the event's, because the menu bar takes part of the window's
// height.
void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutControls();
}

void frmMain::connectCommands()
{
    // Each pair ties a command to the name under which its window is registered with
    // WindowOpeners. A wrong name causes no error, the command just does nothing, because
    // openNamed() skips unknown names.
    const QList<QPair<QAction *, QString>> opens {
        { mnuinpordata, "inpordat" },
        { mnudata, "delData" },
        { mnupwd, "changePwd" },
        { mnucjflsz, "setFL" },
        { mnuFileRename, "productmgr" },
        { mnuindustry, "setindustry" },
        { mnuGx, "SetGXlan" },
        { mnuFileOpen, "setclient_type" },
        { mnuAdd, "SetAddress" },
        { mnuFileSendTo, "setprogramstate" },
        { mnuFileFind, "setclientsource" },
        { mnuActionType, "setregarding" },
        { mnuFileDelete, "SetServiceType" },
        { frmjifen, "SetJiFen" },
        { mnuTX, "systx" },
        { mnuWorkmodel, "frmNetSet" },
        { frmprintset, "CompanySet" },
        { frmuser, "frmUserManage" },
        { mnuother, "sysOther" },
        { mnuAddSales, "SalesAdd" },
        { mnuTangchi, "Tangchi" },
        { mnuCallList, "QmMain" },
        { mnuscmx, "repSalMx" },
        { mnusendsms, "SMSsend" },
        { mnusmsCZ, "SMSCZ" },
        { mnueditpas, "SMSeditpas" },
        { mnusmsset, "SMSSet" },
        { mnuHelpContents, "frmAbout" },
    };
    for (const auto &o : opens) {
        // A copy, since the lambda runs long after this local table is gone.
        const QString name = o.second;
        connect(o.first, &QAction::triggered, this, [this, name] { openNamed(name); });
    }
    // Kept apart from the table above because these commands also close the open customer window.
    const QList<QPair<QAction *, QString>> adds { { mnuAddCust, "frmCustAdd" }, { frmjifenth, "AddChance" },
        { mnuAddAction, "ActionAdd" }, { mnuAddService, "ServiceAdd" } };
    for (const auto &o : adds) {
        const QString name = o.second;
        connect(o.first, &QAction::triggered, this, [this, name] { openAddWindow(name); });
    }
    // The two analysis windows need the report right, which openAnalysis() checks at the time of
    // the click.
    connect(analyqs, &QAction::triggered, this, [this] { openAnalysis(QStringLiteral("AnalySalesQs")); });
    connect(salesGc, &QAction::triggered, this, [this] { openAnalysis(QStringLiteral("AnalySalesGc")); });
    connect(mnuExit, &QAction::triggered, this, &frmMain::exitCommand);
    connect(nududsfsadfasdf, &QAction::triggered, this, &frmMain::quitCommand);

    for (ClickLabel *l : { Image13, Label3 })
        connect(l, &ClickLabel::clicked, this, [this] { openNamed(QStringLiteral("QmMain")); });
    for (ClickLabel *l : { Image15, Label12 })
        connect(l, &ClickLabel::clicked, this, [this] { openNamed(QStringLiteral("Tangchi")); });
    for (ClickLabel *l : { Image14, Label10 })
        connect(l, &ClickLabel::clicked, this, &frmMain::customerListCommand);
    // The menu command lists customers in the All form, while the toolbar button uses the form
    // without the dine-in customer and also remembers its query.
    connect(mnuCustList, &QAction::triggered, this, [this] {
        setSelectFun(ListKind::Cust);
        CompanyList();
    });

    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmMain::gridHeaderClick);
    // Mouse events of a scrolling view go to its viewport, so a filter on the grid itself would
    // not see them.
    DataGrid1->viewport()->installEventFilter(this);
    DataGrid1->setMouseTracking(true);

    // The press already stores the number, so it is set before a double-click reaches the event
    // filter. Storing it again on the click does no harm.
    connect(ListView3, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { todayCallClicked(it); });
    connect(ListView3, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *it) { todayCallClicked(it); });
    // A double-click anywhere in the list, its empty part included, shows the call window.
    ListView3->viewport()->installEventFilter(this);

    // What other windows change, this one shows.
    ChangeNotices &n = notices();
    // A customer notice brings the customer list to the grid even when another kind was on show.
    // With this window as context, Qt drops the connections when the window is destroyed.
    connect(&n, &ChangeNotices::customerAdded, this, [this] { showCustomers(CustomerListForm::WithoutDineIn); });
    connect(&n, &ChangeNotices::customerChanged, this, [this] { showCustomers(CustomerListForm::All); });
    connect(&n, &ChangeNotices::orderSaved, this, &frmMain::showPendingOrders);
    // The grid changes to interactions, whatever it showed before, provided the operator has a
    // scope for them.
    connect(&n, &ChangeNotices::interactionAdded, this, [this] {
        setSelectFun(ListKind::Action);
        const ListQuery q = InteractionRecords::listQuery(Operator::current());
        if (q.allowed)
            ActionList(q.sql(), q.values);
    });
    connect(&n, &ChangeNotices::serviceAdded, this, [this] {
        setSelectFun(ListKind::Service);
        const ListQuery q = ServiceRecords::listQuery(Operator::current());
        if (q.allowed)
            ServiceList(q.sql(), q.values);
    });
    connect(&n, &ChangeNotices::callLogged, this, &frmMain::showCall);
    // A note changes nothing this list shows; a deleted call leaves it.
    connect(&n, &ChangeNotices::callDeleted, this, [this](qint64 rowId) { RemoveTodayCall(ListView3, rowId); });
}

// Runs once, at the end of the constructor. The numbered steps rely on the controls and object
// names being in place.
void frmMain::load()
{
    // 1. Maximised (the registry shows it in this state).
    setWindowState(windowState() | Qt::WindowMaximized);
    // 3. The customers of the operator's scope, without the dine-in customer.
    const ListQuery customers = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
    // Without a scope the grid stays empty and the remembered customer query is left as it was.
    if (customers.allowed) {
        DataGridFresh(customers.sql(), customers.values);
        // Text and values belong together: the text holds placeholders that the values fill in
        // order, so both must be replaced at the same time.
        app().CustomerListQuery = customers.sql();
        app().CustomerListValues = customers.values;
    }
    // 4. The settings row: companion SMS sender and reminder timer.
    readSettingsRow();
    // 5. Commands the operator has no right to.
    applyRights();
    // 6. The call-record window, loaded but not shown.
    if (WindowOpeners::has(QStringLiteral("QmMain:hidden")))
        WindowOpeners::open(QStringLiteral("QmMain:hidden"));
    // 7.-10. Since-date and status texts.
    const QDate today = appClock().today();
    // This date is also the input of showPendingOrders(), which lists orders from it.
    Stardate->setDate(today);
    Label4->setText(QStringLiteral("当前日期：") + FormatShortDate(today));
    // Both paths are made absolute before they are compared, so a relative path to the local
    // database is still recognised. An empty connection text counts as local too.
    const QString inUse = QFileInfo(ConnectionText::dataSource(app().ConnectionString)).absoluteFilePath();
    const bool local
        = app().ConnectionString.isEmpty() || inUse == QFileInfo(AppPaths::localMainDatabase()).absoluteFilePath();
    Label16->setText(local ? QStringLiteral("工作模式：单机运行") : QStringLiteral("工作模式：联机运行"));
    Label7->setText(QStringLiteral("话机状态：空闲"));
    Label6->setText(QStringLiteral("操作员：") + app().CurrentUserName);
    // 11. Today's calls.
    LoadTodayCalls(ListView3);
}

void frmMain::readSettingsRow()
{
    // Declared outside the try block, so a failed read and a missing row look the same afterwards:
    // no value.
    std::optional<SettingsRow::Values> row;
    try {
        row = SettingsRow::read(Db::main());
    } catch (const DbError &) {
    }
    if (!row)
        return; // no checks this run; the timer keeps its period of 0
    // Only the exact text "1" starts the sender, and only when its file exists.
    if (row->StarSMS == QLatin1String("1")) {
        const QString sender = AppPaths::join(AppPaths::programFolder(), QStringLiteral("Tvsms.exe"));
        if (QFileInfo(sender).isFile())
            launcher().startProgram(sender, {});
    }
    m_reminders->arm(row);
}

// Looks for an action of each name first, then for a widget, and passes over a name that fits
// neither. A disabled action's shortcut stops working too. Nothing here enables a control again,
// so rights gained later do not show in an open window.
void frmMain::applyRights()
{
    for (const QString &name : MainLists::commandsDisabledFor(app().UserRights)) {
        if (auto *a = findChild<QAction *>(name))
            a->setEnabled(false);
        else if (auto *w = findChild<QWidget *>(name))
            w->setEnabled(false);
    }
}

// Every list goes through here. With clearFirst a failed query leaves an empty grid; without it
// the old rows stay. Callers may set SelectFun beforehand, so a failure has to put it back: if the
// grid shows orders and a customer list fails, the kind returns from customers to orders.
bool frmMain::bindList(const QString &kind, const QString &sqlstr, const QVariantList &values, bool clearFirst)
{
    if (clearFirst) {
        DataGrid1->clearRows();
        // An empty grid shows no kind, so after a failed query the kind chosen by the caller stays
        // in SelectFun.
        m_shownKind.clear();
    }
    if (!BindListGrid(DataGrid1, sqlstr, values, MainLists::columnsFor(kind))) {
        // The kind must name what the grid still shows, or a delete would act on the wrong table.
        if (!m_shownKind.isEmpty())
            SelectFun->setText(m_shownKind);
        return false;
    }
    // Written only after the rows are in the grid, so m_shownKind describes rows that are really
    // there.
    m_shownKind = kind;
    SelectFun->setText(kind);
    Label2->setText(MainLists::countText(DataGrid1->rowTotal()));
    return true;
}

// Customers are bound without clearing first, so a failed refresh or sort leaves the previous rows
// in view. The other four lists clear the grid.
void frmMain::DataGridFresh(const QString &sqlstr, const QVariantList &values)
{
    bindList(ListKind::Cust, sqlstr, values, false);
}
void frmMain::ActionList(const QString &sqlstr, const QVariantList &values)
{
    bindList(ListKind::Action, sqlstr, values, true);
}
void frmMain::ChanceList(const QString &sqlstr, const QVariantList &values)
{
    bindList(ListKind::Chance, sqlstr, values, true);
}
void frmMain::SalesList(const QString &sqlstr, const QVariantList &values)
{
    bindList(ListKind::Sales, sqlstr, values, true);
}
void frmMain::ServiceList(const QString &sqlstr, const QVariantList &values)
{
    bindList(ListKind::Service, sqlstr, values, true);
}

// Leaves the query remembered in app() untouched, unlike customerListCommand().
void frmMain::CompanyList()
{
    const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::All);
    if (q.allowed)
        DataGridFresh(q.sql(), q.values);
}

// Besides showing the list, it stores the query and its values in app(), as load() does at the
// start.
void frmMain::customerListCommand()
{
    setSelectFun(ListKind::Cust);
    const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
    if (!q.allowed)
        return;
    DataGridFresh(q.sql(), q.values);
    app().CustomerListQuery = q.sql();
    app().CustomerListValues = q.values;
}

// Used for customer notices. It does not set the kind itself; bindList() does so when the query
// succeeds.
void frmMain::showCustomers(CustomerListForm form)
{
    const ListQuery q = CustomerList::query(Operator::current(), form);
    if (!q.allowed)
        return;
    DataGridFresh(q.sql(), q.values);
    redraw();
}

void frmMain::showPendingOrders()
{
    const ListQuery q = PendingOrders::query(Operator::current(), Stardate->date());
    // Without a scope the grid keeps what it shows, and its kind with it.
    if (!q.allowed)
        return;
    // Set only after the scope test above, so a refused list cannot change the kind under the rows
    // still shown.
    setSelectFun(ListKind::Sales);
    SalesList(q.sql(), q.values);
    redraw();
}

void frmMain::showCall(const LoggedCall &call)
{
    RecTel->setText(call.number);
    Label15->setText(QStringLiteral("来电时间:") + call.moment.toString(QStringLiteral("HH:mm")));
    // A call without a customer key is from an unknown number, whatever the name field holds.
    Label14->setText(call.customerKey.isEmpty() ? QStringLiteral("未知") : call.customerName);
    // The new call at the top; the day is not read again.
    AddTodayCall(ListView3, call.rowId, call.moment, call.callerId);
}

// The grid draws its rows on its viewport, which has to be asked separately. update() only
// schedules the painting.
void frmMain::redraw()
{
    update();
    DataGrid1->viewport()->update();
}

QString frmMain::selectFun() const
{
    return SelectFun->text();
}
// Changes the kind alone and loads nothing. Until a list is bound, the kind and the rows may
// differ, so a binding should follow at once.
void frmMain::setSelectFun(const QString &kind)
{
    SelectFun->setText(kind);
}

// Passes the current row to its detail window through app().CurrentRecordId. The id is reset
// first, so a row without a usable id cannot open the record chosen before.
void frmMain::gridDoubleClick()
{
    app().CurrentRecordId = 0;
    bool ok = false;
    const qint64 id = DataGrid1->currentId().toLongLong(&ok);
    // The shared id has 32 bits. An id such as 2147483648 does not fit and would turn into another
    // number, so it leaves 0 and no window opens.
    if (ok && id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max())
        app().CurrentRecordId = qint32(id);
    if (app().CurrentRecordId == 0)
        return;
    const QString window = MainLists::detailWindowFor(selectFun());
    if (!window.isEmpty())
        WindowOpeners::open(window);
}

// Only the customer list can be sorted by its header. The sort is a new query, not a reordering of
// the rows, and it does not replace the remembered one.
void frmMain::gridHeaderClick(int column)
{
    if (selectFun() != ListKind::Cust)
        return;
    const ListQuery q = CustomerList::sortedBy(Operator::current(), column);
    if (q.allowed)
        DataGridFresh(q.sql(), q.values);
}

// A name without a registered opener is passed over silently.
void frmMain::openNamed(const QString &name)
{
    if (WindowOpeners::has(name))
        WindowOpeners::open(name);
}

// The customer window is closed after the new one has been opened, and also when no opener is
// registered under the name.
void frmMain::openAddWindow(const QString &name)
{
    openNamed(name);
    // The customer window has no closing step: what was typed and not saved goes with it.
    for (QWidget *w : WindowRegistry::instance().windows())
        if (w->objectName() == QLatin1String("frmCustDetail"))
            w->close();
}

void frmMain::openAnalysis(const QString &name)
{
    if (!HasRight(QStringLiteral("b_rept"))) {
        prompts().critical(QStringLiteral("您无权查看报表"), QStringLiteral("资料"));
        return;
    }
    openNamed(name);
}

void frmMain::todayCallClicked(QTreeWidgetItem *item)
{
    // Column 1 is the number, column 0 the time. Without an item the last chosen number stays.
    if (item)
        app().SelectedCallerNumber = item->text(1).trimmed();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click anywhere in the grid opens the current row, as the grid's own
    // double-click event did; its first press has made the clicked row current.
    if (watched == DataGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        gridDoubleClick();
    // Moving the mouse with only the right button held opens the customer menu at the pointer.
    // Moves keep arriving during the drag, so the visibility test keeps the menu from being opened
    // again for each one.
    if (watched == DataGrid1->viewport() && event->type() == QEvent::MouseMove) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->buttons() == Qt::RightButton && !mnuAddNew->isVisible())
            mnuAddNew->popup(m->globalPosition().toPoint());
    }
    // The exact call goes over by its row id, not by its number (a number names many calls).
    if (watched == ListView3->viewport() && event->type() == QEvent::MouseButtonDblClick)
        CallRecordList::doubleClicked(ListView3->currentItem());
    // The events are only observed: the base class's answer is returned, so the views still handle
    // their own clicks.
    return QMainWindow::eventFilter(watched, event);
}

// Takes the ordinary way out through closeEvent(), which closes the other windows and saves the
// position.
void frmMain::exitCommand()
{
    close();
}

void frmMain::quitCommand()
{
    // At once: no window's close step runs and no position is written.
    m_endingAtOnce = true;
    ProgramExit::endNow();
}

// The order is fixed: other windows close first, then the position is saved, and the program ends
// last, since nothing after endNow() can be relied on. When quitCommand() has set its flag, the
// event is accepted and all of that is skipped.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_endingAtOnce) {
        event->accept();
        return;
    }
    // Every other window goes first, newest first (the call-record window closes the box).
    WindowRegistry::instance().closeAllNewestFirst(this);
    // A minimised window has no useful position, so the values saved earlier are kept.
    if (!isMinimized()) {
        const QRect r = frameGeometry();
        UserSettings &s = userSettings();
        const QString section = QStringLiteral("Settings");
        // The frame, title bar included, is stored in twips at 15 per pixel: a left edge of 11
        // pixels is written as 165.
        s.setValue(section, QStringLiteral("MainLeft"), QString::number(r.left() * 15));
        s.setValue(section, QStringLiteral("MainTop"), QString::number(r.top() * 15));
        s.setValue(section, QStringLiteral("MainWidth"), QString::number(r.width() * 15));
        s.setValue(section, QStringLiteral("MainHeight"), QString::number(r.height() * 15));
    }
    event->accept();
    ProgramExit::endNow();
}
