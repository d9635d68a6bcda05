#include "frmMain.h"

#include "ClickLabel.h"
#include "NavigationTree.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/ProgramExit.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SettingsRow.h"
#include "core/SettingsRowRetry.h"
#include "core/SharedHelpers.h"
#include "followups/InteractionRecords.h"
#include "followups/ServiceRecords.h"
#include "mainwindow/CustomerExport.h"
#include "mainwindow/HelpLinks.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainListQueries.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/QuickSearch.h"
#include "mainwindow/RecordDelete.h"
#include "orders/PendingOrders.h"
#include "ui/callerid/CallRecordList.h"
#include "ui/core/FormSkin.h"
#include "ui/core/JobProgressBox.h"
#include "ui/core/ListGrid.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WrittenFileNotice.h"
#include "ui/followups/ReminderChecks.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <limits>
#include <utility>

using FormSkin::px;

namespace
{

// &HF8F4DC: red 220, green 244, blue 248.
const QColor kMainBackground(0xDC, 0xF4, 0xF8);

int twips(int pixels)
{
    return pixels * 15;
}

QRect box(const MainLayout::Box &b)
{
    return QRect(px(b.left), px(b.top), px(b.width), px(b.height));
}

// The client area of the main window, painted with its own variant of the skin: its
// background colour, and the three window pictures from their holders (read once).
class MainCanvas : public QWidget
{
public:
    explicit MainCanvas(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("MainCanvas"));
        setAutoFillBackground(false);
    }
    QLabel *topHolder = nullptr, *bottomHolder = nullptr, *toolHolder = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kMainBackground);
        const QPixmap top = topHolder ? topHolder->pixmap() : QPixmap();
        const QPixmap bottom = bottomHolder ? bottomHolder->pixmap() : QPixmap();
        const QPixmap tool = toolHolder ? toolHolder->pixmap() : QPixmap();
        const MainLayout::Frame frame { twips(width()), twips(height()), twips(window()->frameGeometry().width()),
            twips(window()->frameGeometry().height()) };
        const MainLayout::Pictures at = MainLayout::picturePlaces(frame, twips(top.height()), twips(bottom.height()));
        // A missing or unreadable picture leaves the background colour.
        if (!top.isNull())
            p.drawPixmap(box(at.top), top);
        if (!bottom.isNull())
            p.drawPixmap(box(at.bottom), bottom);
        if (!tool.isNull())
            p.drawPixmap(box(at.toolbar), tool);
    }
};

// A status or telephone picture: the installation's file in the home's bmp folder, shown
// at its own size as an image control takes the picture loaded into it; a built-in one, at
// the design's size, only when that is missing.
void showStatusPicture(QLabel *image, const QString &file, QStyle::StandardPixmap builtIn, const QRect &design)
{
    const QPixmap own = FormSkin::picture(file);
    if (!own.isNull()) {
        image->setPixmap(own);
        image->setGeometry(QRect(design.topLeft(), own.deviceIndependentSize().toSize()));
        return;
    }
    image->setPixmap(image->style()->standardIcon(builtIn).pixmap(design.size()));
    image->setGeometry(design);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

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

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    resize(px(11295), px(7380));
    move(px(165), px(915));
    m_export = new JobRunner(this);
    buildMenus();
    buildControls();
    connectCommands();
    load();
}

frmMain::~frmMain() = default;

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
    auto *canvas = new MainCanvas(this);
    m_canvas = canvas;
    setCentralWidget(canvas);
    QWidget *c = canvas;
    CallLogWaiting = new QLabel(this);
    CallLogWaiting->setObjectName(QStringLiteral("CallLogWaiting"));
    CallLogWaiting->setStyleSheet(QStringLiteral("color: #a00000;"));
    CallLogWaiting->setVisible(false);
    statusBar()->addWidget(CallLogWaiting, 1);
    SettingsWaiting = new QLabel(this);
    SettingsWaiting->setObjectName(QStringLiteral("SettingsWaiting"));
    SettingsWaiting->setStyleSheet(QStringLiteral("color: #a00000;"));
    SettingsWaiting->setVisible(false);
    statusBar()->addWidget(SettingsWaiting, 1);
    // The window's own status labels stand on the canvas: this strip shows only while a
    // call waits to be written or the settings wait to be read.
    statusBar()->hide();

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
    const struct {
        ClickLabel *picture, *caption;
        int pictureLeft, captionLeft;
    } band[] = { { Image5, Label8, 480, 240 }, { Image16, Label9, 1560, 1440 }, { Image14, Label10, 2520, 2400 },
        { Image17, Label11, 3600, 3360 }, { Image15, Label12, 4800, 4680 }, { Image7, Label13, 5880, 5640 },
        { Image13, Label3, 6960, 6840 } };
    for (const auto &b : band) {
        const int pictureHeight = b.picture == Image15 ? 330 : 360;
        b.picture->setGeometry(px(b.pictureLeft), px(120), px(360), px(pictureHeight));
        // Centred under the picture, wide enough for six characters. The caption reaches up
        // to the picture, its text still at 600: a click between the two is a click on the
        // button, not on the band.
        const int centre = b.pictureLeft + 180;
        const int captionTop = 120 + pictureHeight;
        b.caption->setGeometry(px(centre - 540), px(captionTop), px(1080), px(600 + 240 - captionTop));
        b.caption->setContentsMargins(0, px(600) - px(captionTop), 0, 0);
        QFont f = b.caption->font();
        f.setPointSizeF(8.25);
        b.caption->setFont(f);
    }

    // Call labels at the band's right end.
    RecTel = makeLabel(c, "RecTel");
    RecTel->setFont(FormSkin::heiTi(26.25, true));
    // Greens dark enough to read on the band: large text needs 3:1, the small labels 4.5:1.
    RecTel->setStyleSheet(QStringLiteral("color: #008000; background: transparent;"));
    Label15 = makeLabel(c, "Label15", QStringLiteral("来电时间："));
    Label15->setStyleSheet(
        FormSkin::textColourRule(FormSkin::noteColour()) + QStringLiteral(" background: transparent;"));
    Label14 = makeLabel(c, "Label14", QStringLiteral("来电归属地："));
    Label14->setStyleSheet(
        FormSkin::textColourRule(FormSkin::noteColour()) + QStringLiteral(" background: transparent;"));
    RecTel->setGeometry(px(7800), px(120), px(4100), px(615));
    Label15->setGeometry(px(7800 + 4100), px(120), px(4000), px(300));
    Label14->setGeometry(px(7800 + 4100), px(480), px(4000), px(300));

    // Search row.
    Image11 = makeLabel(c, "Image11");
    Image11->setGeometry(px(480), px(960), px(300), px(300));
    Label6 = makeLabel(c, "Label6");
    Label6->setGeometry(px(840), px(1005), px(2100), px(240));
    Stardate = new DateBox(DateBox::Holds::Date, c);
    Stardate->setObjectName(QStringLiteral("Stardate"));
    Stardate->setGeometry(px(3000), px(960), px(1455), px(300));
    Image18 = makePicture(c, "Image18", QStyle::SP_BrowserReload);
    Image18->setGeometry(px(4440), px(930), px(360), px(360));
    Label1 = makeLabel(c, "Label1", QStringLiteral("快速查询："));
    Label1->setGeometry(px(5160), px(1005), px(960), px(240));
    ComboSearch = new QComboBox(c);
    ComboSearch->setObjectName(QStringLiteral("ComboSearch"));
    // Its items only; none chosen until the operator picks one.
    ComboSearch->addItems(QuickSearch::initialFieldList());
    ComboSearch->setCurrentIndex(-1);
    ComboSearch->setGeometry(px(6120), px(960), px(1335), px(300));
    Combo2 = new QComboBox(c);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->addItems(QuickSearch::operatorItems());
    Combo2->setCurrentText(QStringLiteral("包含"));
    Combo2->setGeometry(px(7560), px(960), px(735), px(300));
    // "从...开始" and "以...结束" whole: the box grows, and the value box and the search
    // button after it move over by as much.
    FormSkin::fitBox(Combo2, QuickSearch::operatorItems());
    const int grown = Combo2->width() - px(735);
    Text1 = new QLineEdit(c);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(8400) + grown, px(960), px(975), px(285));
    Command2 = new QPushButton(QStringLiteral("搜索"), c);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(9480) + grown, px(960), px(660), px(300));
    Image12 = makeLabel(c, "Image12");
    Image12->setGeometry(px(9480 + 2000), px(960), px(300), px(300));
    Label7 = makeLabel(c, "Label7");
    Label7->setGeometry(px(9480 + 2300), px(1005), px(2400), px(240));

    // Work area: tree, splitter handle, grid; today's calls under the tree.
    tvTreeView = new QTreeWidget(c);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView->setHeaderHidden(true);
    tvTreeView->setIconSize(QSize(18, 19));
    for (int i = 1; i <= NavigationTree::kPictureCount; ++i)
        ImageList1.append(NavigationTree::picture(i));
    imgSplitter = makeLabel(c, "imgSplitter");
    imgSplitter->setCursor(Qt::SizeHorCursor);
    imgSplitter->installEventFilter(this);
    DataGrid1 = new ListGrid(c);
    // A long list's count comes after its first page.
    connect(DataGrid1, &ListGrid::rowTotalChanged, this,
        [this](int rows, bool counting) { Label2->setText(MainLists::countText(rows, counting)); });
    connect(DataGrid1, &ListGrid::readFailed, this, &frmMain::tellListUnreadable);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setToolTip(QStringLiteral("双击打开记录详细信息"));
    fraBottom = new QFrame(c);
    fraBottom->setObjectName(QStringLiteral("fraBottom"));
    // Under the tree, no height until a layout gives it room (never over the toolbar).
    fraBottom->setGeometry(0, px(MainLayout::kTreeTop + MainLayout::kTreeHeight), px(MainLayout::kDesignSplit), 0);
    ListView3 = new CallListView(fraBottom);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setRootIsDecorated(false);
    ListView3->setHeaderLabels({ QStringLiteral("时间"), QStringLiteral("最近来电") });

    // Status bar.
    Image8 = makeLabel(c, "Image8");
    Label2 = makeLabel(c, "Label2");
    Image9 = makeLabel(c, "Image9");
    Label4 = makeLabel(c, "Label4");
    Image6 = makeLabel(c, "Image6");
    Label16 = makeLabel(c, "Label16");

    // Not visible.
    SelectFun = new QLineEdit(ListKind::Cust, c);
    SelectFun->setObjectName(QStringLiteral("SelectFun"));
    SelectFun->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    m_settings = new SettingsRowRetry(this);
    m_reminders = new ReminderChecks(Timer1, m_settings);
    Image1 = makeLabel(c, "Image1");
    Image2 = makeLabel(c, "Image2");
    Image4 = makeLabel(c, "Image4");
    Image3 = makeLabel(c, "Image3");
    for (QLabel *holder : { Image1, Image2, Image4, Image3 })
        holder->hide();
    // The window pictures are read once; each paint draws them from their holders.
    Image1->setPixmap(FormSkin::picture(QStringLiteral("top.bmp")));
    Image2->setPixmap(FormSkin::picture(QStringLiteral("bottom.bmp")));
    Image4->setPixmap(FormSkin::picture(QStringLiteral("toolbg.bmp")));
    picSplitter = new QFrame(c);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    picSplitter->setStyleSheet(QStringLiteral("background: #808080; border: none;"));
    picSplitter->setGeometry(px(2280), px(MainLayout::kDesignBarTop), px(72), px(4800));
    picSplitter->hide();
    canvas->topHolder = Image1;
    canvas->bottomHolder = Image2;
    canvas->toolHolder = Image4;

    double x = m_split;
    SizeControls(x);
}

MainLayout::Frame frmMain::layoutFrame() const
{
    const QRect outer = frameGeometry();
    return { twips(m_canvas->width()), twips(m_canvas->height()), twips(outer.width()), twips(outer.height()) };
}

void frmMain::SizeControls(double &X)
{
    if (!m_canvas)
        return;
    const MainLayout::Box previousPane { twips(fraBottom->x()), twips(fraBottom->y()), twips(fraBottom->width()),
        twips(fraBottom->height()) };
    const MainLayout::Placement p = MainLayout::sizeControls(int(X), layoutFrame(), m_barTop, previousPane);
    X = p.split;
    m_split = p.split;
    tvTreeView->setGeometry(box(p.tree));
    imgSplitter->setGeometry(box(p.handle));
    DataGrid1->setGeometry(box(p.grid));
    // Too low a window keeps the pane's height; its place still follows the tree.
    fraBottom->setGeometry(
        p.paneSized ? box(p.pane) : QRect(px(p.pane.left), px(p.pane.top), px(p.pane.width), fraBottom->height()));
    ListView3->setGeometry(0, 0, fraBottom->width(), fraBottom->height());
    RecTel->setGeometry(box(p.recTel));
    Label15->setGeometry(box(p.label15));
    Label14->setGeometry(box(p.label14));
    Label6->setText(QStringLiteral("操作员：") + app().CurrentUserName);
    // The status texts stand 220 twips above the bottom, or higher when the font needs
    // more room, so that no text is cut.
    const int textHeight = Label2->fontMetrics().height() + 2;
    const int lift = qMax(0, textHeight - px(220));
    for (const auto &[label, at] : { std::pair { Label2, p.label2 }, { Label4, p.label4 }, { Label16, p.label16 } })
        label->setGeometry(px(at.left), px(at.top) - lift, px(at.width), qMax(px(at.height), textHeight));
    // The pictures are read again at every layout: a file put into the bmp folder shows
    // at the next one.
    const auto statusBox = [lift](const MainLayout::Box &at) { return QRect(px(at.left), px(at.top) - lift, 16, 16); };
    showStatusPicture(Image11, QStringLiteral("Security_2.ico"), QStyle::SP_DirHomeIcon, box(p.image11));
    showStatusPicture(
        Image8, QStringLiteral("IMSmallToolbarGroup.ico"), QStyle::SP_FileDialogListView, statusBox(p.image8));
    showStatusPicture(Image9, QStringLiteral("clock.bmp"), QStyle::SP_FileDialogInfoView, statusBox(p.image9));
    showStatusPicture(Image6, QStringLiteral("workmode.ico"), QStyle::SP_DriveNetIcon, statusBox(p.image6));
    showStatusPicture(
        Image12, QStringLiteral("MsgManagerButton.ico"), QStyle::SP_MessageBoxInformation, box(p.image12));
    Label7->setGeometry(px(p.label7.left), px(p.label7.top), px(p.label7.width), qMax(px(p.label7.height), textHeight));
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Never narrower than 3000 twips; the resize that widens it lays out.
    const int outer = twips(frameGeometry().width());
    if (MainLayout::resizedOuterWidth(outer) != outer && !isMinimized()) {
        resize(width() + px(MainLayout::resizedOuterWidth(outer) - outer), height());
        return;
    }
    double x = MainLayout::splitAfterResize(m_split);
    SizeControls(x);
}

void frmMain::connectCommands()
{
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
        const QString name = o.second;
        connect(o.first, &QAction::triggered, this, [this, name] { openNamed(name); });
    }
    const QList<QPair<QAction *, QString>> adds { { mnuAddCust, "frmCustAdd" }, { frmjifenth, "AddChance" },
        { mnuAddAction, "ActionAdd" }, { mnuAddService, "ServiceAdd" } };
    for (const auto &o : adds) {
        const QString name = o.second;
        connect(o.first, &QAction::triggered, this, [this, name] { openAddWindow(name); });
    }
    connect(analyqs, &QAction::triggered, this, [this] { openAnalysis(QStringLiteral("AnalySalesQs")); });
    connect(salesGc, &QAction::triggered, this, [this] { openAnalysis(QStringLiteral("AnalySalesGc")); });
    connect(mnuExit, &QAction::triggered, this, &frmMain::exitCommand);
    connect(mnuHelp, &QAction::triggered, this, [] {
        const Result<QString> file = HelpLinks::helpFileToOpen();
        if (!file)
            prompts().information(file.error());
        else if (!launcher().openFile(*file))
            prompts().information(HelpLinks::helpNotOpenedText(*file));
    });
    connect(mnuHelpAbout, &QAction::triggered, this, [] {
        const Result<QUrl> page = HelpLinks::questionPageToOpen();
        if (!page)
            prompts().information(page.error());
        else if (!launcher().openUrl(*page))
            prompts().information(HelpLinks::pageNotOpenedText(*page));
    });
    // Keys of the menus reach them from every box of the window.
    for (QWidget *child : findChildren<QWidget *>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    connect(nududsfsadfasdf, &QAction::triggered, this, &frmMain::quitCommand);

    for (ClickLabel *l : { Image13, Label3 })
        connect(l, &ClickLabel::clicked, this, [this] { openNamed(QStringLiteral("QmMain")); });
    for (ClickLabel *l : { Image15, Label12 })
        connect(l, &ClickLabel::clicked, this, [this] { openNamed(QStringLiteral("Tangchi")); });
    for (ClickLabel *l : { Image14, Label10 })
        connect(l, &ClickLabel::clicked, this, &frmMain::customerListCommand);
    for (ClickLabel *l : { Image5, Label8 })
        connect(l, &ClickLabel::clicked, this, &frmMain::NewCurrentRecord);
    // One activation deletes one record: the click queued behind it (a double click's
    // second, or one made while the question or the delete ran) would delete the next row.
    for (ClickLabel *l : { Image16, Label9 })
        OnceAction::connect(l, &ClickLabel::clicked, [this] { DeleteCurrentRecord(); });
    for (ClickLabel *l : { Image17, Label11 })
        connect(l, &ClickLabel::clicked, this, &frmMain::mailLabelsCommand);
    for (ClickLabel *l : { Image7, Label13 })
        connect(l, &ClickLabel::clicked, this, &frmMain::exportCommand);
    connect(mnuMailPrint, &QAction::triggered, this, &frmMain::mailLabelsCommand);
    connect(prtList, &QAction::triggered, this, &frmMain::listPrintCommand);
    connect(mnuExporttoexcel, &QAction::triggered, this, &frmMain::exportCommand);
    connect(mnuCustList, &QAction::triggered, this, &frmMain::menuCustomerListCommand);
    connect(mnuActionList, &QAction::triggered, this, &frmMain::interactionListCommand);
    connect(mnuServiceList, &QAction::triggered, this, &frmMain::serviceListCommand);
    connect(mnuSalesList, &QAction::triggered, this, &frmMain::allOrdersCommand);
    connect(mnuContectList, &QAction::triggered, this, &frmMain::undeliveredOrdersCommand);
    connect(dafsfsadf, &QAction::triggered, this, &frmMain::deliveredOrdersCommand);
    connect(Image18, &ClickLabel::clicked, this, &frmMain::ordersSinceCommand);
    connect(Command2, &QPushButton::clicked, this, &frmMain::search);
    connect(tvTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { NodeClick(node); });
    connect(Text1, &QLineEdit::returnPressed, this, &frmMain::search);

    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmMain::gridHeaderClick);
    DataGrid1->viewport()->installEventFilter(this);
    DataGrid1->setMouseTracking(true);

    connect(ListView3, &CallListView::itemClicked, this, [this](CallRow *it) { todayCallClicked(it); });
    connect(ListView3, &CallListView::itemPressed, this, [this](CallRow *it) { todayCallClicked(it); });
    // A double-click anywhere in the list, its empty part included, shows the call window.
    ListView3->viewport()->installEventFilter(this);

    // What other windows change, this one shows.
    ChangeNotices &n = notices();
    connect(&n, &ChangeNotices::customerAdded, this, [this] { showCustomers(CustomerListForm::WithoutDineIn); });
    connect(&n, &ChangeNotices::customerChanged, this, [this] { showCustomers(CustomerListForm::All); });
    connect(&n, &ChangeNotices::orderSaved, this, &frmMain::showPendingOrders);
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
    // Rows edited, dispatched, added without a list of their own, or deleted elsewhere:
    // the list shown follows when it is of their kind (a dispatched order leaves the
    // pending list at once).
    const auto follow = [this](const QString &kind) { return [this, kind] { readShownAgain(kind); }; };
    connect(&n, &ChangeNotices::customerDeleted, this, follow(ListKind::Cust));
    connect(&n, &ChangeNotices::orderChanged, this, follow(ListKind::Sales));
    connect(&n, &ChangeNotices::orderDeleted, this, follow(ListKind::Sales));
    connect(&n, &ChangeNotices::interactionChanged, this, follow(ListKind::Action));
    connect(&n, &ChangeNotices::interactionDeleted, this, follow(ListKind::Action));
    connect(&n, &ChangeNotices::serviceChanged, this, follow(ListKind::Service));
    connect(&n, &ChangeNotices::serviceDeleted, this, follow(ListKind::Service));
    connect(&n, &ChangeNotices::redemptionAdded, this, follow(ListKind::Chance));
    connect(&n, &ChangeNotices::redemptionDeleted, this, follow(ListKind::Chance));
    // An operator renamed: the rows shown carry the new name, and a list narrowed to that
    // operator (by scope or by a search) keeps its rows.
    connect(&n, &ChangeNotices::operatorRenamed, this, [this](const QString &from, const QString &to) {
        for (QVariant &value : m_shownValues) {
            if (value.typeId() == QMetaType::QString && value.toString() == from)
                value = to;
        }
        readShownAgain(m_shownKind);
    });
    connect(&n, &ChangeNotices::callLogged, this, &frmMain::showCall);
    connect(&n, &ChangeNotices::callLogWaiting, this, [this](int waiting, const QString &reason) {
        CallLogWaiting->setText(waiting > 0
                ? QStringLiteral("有 %1 个来电还没有记入通话记录（%2），程序会自动重试。").arg(waiting).arg(reason)
                : QString());
        CallLogWaiting->setVisible(waiting > 0);
        showStatusStrip();
    });
    // A note changes nothing this list shows; a deleted call leaves it. A call that is not
    // listed was written after it had waited: today's calls are read again.
    connect(&n, &ChangeNotices::callChanged, this, [this](qint64 rowId) {
        if (!ListView3->itemOfRow(rowId))
            LoadTodayCalls(ListView3);
    });
    connect(&n, &ChangeNotices::callDeleted, this, [this](qint64 rowId) { RemoveTodayCall(ListView3, rowId); });
    // A call that waited for its row takes its place at the top, as it would have then:
    // every call that came after it waited behind it.
    connect(&n, &ChangeNotices::callWritten, this, [this](const LoggedCall &call) {
        AddTodayCall(ListView3, call.rowId, call.moment, call.callerId);
        // Its customer, read with its row, where the labels still show that call.
        if (call.moment == m_shownCallMoment && call.callerId == m_shownCallNumber)
            showCallCustomer(call);
    });
}

void frmMain::load()
{
    // 1. Maximised (the registry shows it in this state).
    setWindowState(windowState() | Qt::WindowMaximized);
    // 2. The navigation tree.
    BuildNavigationTree();
    // 3. The customers of the operator's scope, without the dine-in customer.
    // Unlike the toolbar's list it keeps the initial search fields.
    const ListQuery customers = MainListQueries::toolbarCustomers(Operator::current());
    if (customers.allowed) {
        DataGridFresh(customers.sql(), customers.values);
        app().CustomerListQuery = customers;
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
    Stardate->setDate(today);
    Label4->setText(QStringLiteral("当前日期：") + FormatShortDate(today));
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
    // The reminder checks arm themselves from each row read; the sender is started (or
    // not) by the first row read. Until then both wait, and the strip says so.
    connect(m_settings, &SettingsRowRetry::rowRead, this, [this](const std::optional<SettingsRow::Values> &row) {
        if (std::exchange(m_senderDecided, true))
            return;
        if (row && row->StarSMS == QLatin1String("1")) {
            const QString sender = AppPaths::join(AppPaths::programFolder(), QStringLiteral("Tvsms.exe"));
            if (QFileInfo(sender).isFile())
                launcher().startProgram(sender, {});
        }
    });
    connect(m_settings, &SettingsRowRetry::waitingStarted, this, [this](const QString &reason) {
        SettingsWaiting->setText(
            (m_senderDecided ? QStringLiteral("系统设置没有读出（%1），新的提醒设置等读出后生效，程序会自动重试。")
                             : QStringLiteral("系统设置没有读出（%1），提醒检查和短信发送程序等读出后再按设置开始，"
                                              "程序会自动重试。"))
                .arg(reason));
        SettingsWaiting->setVisible(true);
        showStatusStrip();
    });
    connect(m_settings, &SettingsRowRetry::waitingEnded, this, [this] {
        SettingsWaiting->clear();
        SettingsWaiting->setVisible(false);
        showStatusStrip();
    });
    m_settings->read();
}

void frmMain::showStatusStrip()
{
    statusBar()->setVisible(!CallLogWaiting->text().isEmpty() || !SettingsWaiting->text().isEmpty());
}

void frmMain::applyRights()
{
    for (const QString &name : MainLists::commandsDisabledFor(app().UserRights)) {
        if (auto *a = findChild<QAction *>(name))
            a->setEnabled(false);
        else if (auto *w = findChild<QWidget *>(name))
            w->setEnabled(false);
    }
}

bool frmMain::bindList(const QString &kind, const QString &sqlstr, const QVariantList &values, bool clearFirst)
{
    if (clearFirst) {
        DataGrid1->clearRows();
        m_shownKind.clear();
    }
    if (!BindListGrid(DataGrid1, sqlstr, values, MainLists::columnsFor(kind))) {
        // The kind must name what the grid still shows, or a delete would act on the wrong table.
        if (!m_shownKind.isEmpty())
            SelectFun->setText(m_shownKind);
        tellListUnreadable(DataGrid1->bindError());
        return false;
    }
    m_listFailureTold = false;
    m_shownKind = kind;
    m_shownSql = sqlstr;
    m_shownValues = values;
    SelectFun->setText(kind);
    Label2->setText(MainLists::countText(DataGrid1->rowTotal(), DataGrid1->rowsCounting()));
    return true;
}

void frmMain::tellListUnreadable(const QString &message)
{
    // A grid that still shows the list before keeps its count; an emptied one never says 0.
    if (DataGrid1->model() == nullptr || DataGrid1->rowTotal() == 0 || sender() == DataGrid1)
        Label2->setText(MainLists::unreadableText());
    if (m_listFailureTold)
        return;
    m_listFailureTold = true;
    prompts().critical(message);
}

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

void frmMain::CompanyList()
{
    const ListQuery q = MainListQueries::scopedCustomers(Operator::current());
    if (q.allowed)
        DataGridFresh(q.sql(), q.values);
}

bool frmMain::showList(const QString &kind, const ListQuery &q)
{
    setSelectFun(kind);
    if (!q.allowed) {
        // No record scope, no list: the kind goes on naming the rows still shown.
        if (!m_shownKind.isEmpty())
            setSelectFun(m_shownKind);
        return false;
    }
    return bindList(kind, q.sql(), q.values, kind != ListKind::Cust);
}

void frmMain::refuseList(const QString &kind)
{
    // As a binder does with a query the database refuses: the customer list stays as it
    // was, any other list is left empty, and the count keeps its text.
    if (kind == ListKind::Cust)
        return;
    DataGrid1->clearRows();
    m_shownKind.clear();
}

void frmMain::readShownAgain(const QString &kind)
{
    if (m_deleting || m_shownKind.isEmpty() || m_shownKind != kind)
        return;
    // Over the rows shown, as DataGridFresh binds: the grid is never empty meanwhile, and a
    // query that fails now leaves them.
    bindList(kind, m_shownSql, m_shownValues, false);
    redraw();
}

void frmMain::loadFieldList(const QString &kind)
{
    ComboSearch->clear();
    ComboSearch->addItems(QuickSearch::fieldList(kind));
    ComboSearch->setCurrentIndex(-1);
}

void frmMain::customerListCommand()
{
    const ListQuery q = MainListQueries::toolbarCustomers(Operator::current());
    showList(ListKind::Cust, q);
    if (q.allowed)
        app().CustomerListQuery = q;
    loadFieldList(ListKind::Cust);
}

void frmMain::menuCustomerListCommand()
{
    // CompanyList's list; the customer query kept for the export stays.
    showList(ListKind::Cust, MainListQueries::scopedCustomers(Operator::current()));
    loadFieldList(ListKind::Cust);
}

void frmMain::interactionListCommand()
{
    showList(ListKind::Action, MainListQueries::interactions(Operator::current()));
    loadFieldList(ListKind::Action);
}

void frmMain::serviceListCommand()
{
    showList(ListKind::Service, MainListQueries::services(Operator::current()));
    loadFieldList(ListKind::Service);
}

void frmMain::allOrdersCommand()
{
    showList(ListKind::Sales, MainListQueries::allOrders(Operator::current()));
    loadFieldList(ListKind::Sales);
}

void frmMain::undeliveredOrdersCommand()
{
    showList(ListKind::Sales, MainListQueries::undelivered(Operator::current(), Stardate->date()));
    loadFieldList(ListKind::Sales);
}

void frmMain::deliveredOrdersCommand()
{
    showList(ListKind::Sales, MainListQueries::delivered(Operator::current(), Stardate->date()));
    loadFieldList(ListKind::Sales);
}

void frmMain::ordersSinceCommand()
{
    showList(ListKind::Sales, MainListQueries::ordersSince(Operator::current(), Stardate->date()));
}

void frmMain::NewCurrentRecord()
{
    // No right is tested: each add window presets its fields by its own rules.
    const QString window = MainLists::addWindowFor(selectFun());
    if (!window.isEmpty())
        openNamed(window);
}

void frmMain::DeleteCurrentRecord()
{
    if (!prompts().confirm(QStringLiteral("真要删除当前记录吗？")))
        return;
    const QString kind = selectFun();
    const QScopedValueRollback deleting(m_deleting, true);
    // A database that cannot be opened or read says so; it is not taken for a record gone.
    const RecordDelete::Outcome out
        = RecordDelete::remove(Db::main(), Operator::current(), kind, DataGrid1->currentId());
    switch (out.action) {
    case RecordDelete::Outcome::Ignored:
        return;
    case RecordDelete::Outcome::Refused:
    case RecordDelete::Outcome::Failed:
        prompts().critical(out.message, QStringLiteral("删除资料"));
        return;
    case RecordDelete::Outcome::NotFound:
        prompts().message(out.message);
        return;
    case RecordDelete::Outcome::Deleted:
        break;
    }
    // The kind's list again; the search fields and the export's query stay.
    const ListQuery q = MainListQueries::afterDelete(kind, Operator::current());
    if (q.allowed)
        bindList(kind, q.sql(), q.values, kind != ListKind::Cust);
}

void frmMain::mailLabelsCommand()
{
    if (selectFun() != ListKind::Cust) {
        prompts().message(QStringLiteral("只有在客户列表状态下才能打印"));
        return;
    }
    openReport(QStringLiteral("DataReport1"));
}

void frmMain::listPrintCommand()
{
    if (selectFun() != ListKind::Cust) {
        prompts().message(QStringLiteral("只有在客户列表状态下才能打印查义结果"));
        return;
    }
    openReport(QStringLiteral("DataReport2"));
}

void frmMain::openReport(const QString &name)
{
    // The reports read their rows themselves; one that cannot be shown is said so.
    if (!WindowOpeners::open(name))
        prompts().warning(QStringLiteral("报表无法显示，请检查报表及打印机的设置。"));
}

void frmMain::exportCommand()
{
    if (selectFun() != ListKind::Cust) {
        prompts().message(QStringLiteral("只有在客户列表状态下才能将查询结果导出到Excel文件"));
        return;
    }
    Exporttoexcel();
}

void frmMain::Exporttoexcel()
{
    if (!HasRight(QStringLiteral("per")) || m_export->busy())
        return;
    // The customers of the list last shown, with its conditions and order; before any
    // customer list was kept, those of the operator's scope.
    ListQuery list = app().CustomerListQuery;
    if (list.select.isEmpty())
        list = MainListQueries::scopedCustomers(Operator::current());
    if (!list.allowed)
        return;
    // Beside this window, which only shows how far it is: the telephone poll and the
    // intake go on however many customers the shop has.
    const QString path = CustomerExport::filePath();
    const bool started = m_export->run<qint64>(
        Db::mainPath(),
        [list, path](const QSqlDatabase &db, JobControl &job) { return CustomerExport::run(db, list, path, job); },
        [path](JobEnd<qint64> end) {
            if (end.cancelled)
                return;
            if (end.result)
                showWhereWritten(path);
            else
                prompts().critical(end.result.error());
        });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
    auto *progress = new JobProgressBox(m_export, CustomerExport::progressText(), QStringLiteral("取消"), this, 500);
    progress->setObjectName(QStringLiteral("ExportProgress"));
    progress->setWindowTitle(QString::fromUtf8(kProgramTitle));
}

bool frmMain::exporting() const
{
    return m_export->busy();
}

void frmMain::BuildNavigationTree()
{
    // An unreadable category table leaves "客户分类" without children, and says so.
    const Result<QStringList> read = ListFromTable(QStringLiteral("client_type"));
    if (!read)
        prompts().critical(listNotReadMessage(read.error()));
    const QStringList categories = read ? *read : QStringList();
    tvTreeView->clear();
    m_treeNodes.clear();
    for (const NavigationTree::Node &n : NavigationTree::nodes(categories, HasRight(QStringLiteral("b_rept")))) {
        QTreeWidgetItem *parent = m_treeNodes.value(n.parent);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvTreeView);
        item->setText(0, n.key);
        item->setData(0, Qt::UserRole, n.picture);
        if (n.picture >= 1 && n.picture <= ImageList1.size())
            item->setIcon(0, QIcon(ImageList1.at(n.picture - 1)));
        m_treeNodes.insert(n.key, item);
    }
    tvTreeView->expandAll();
}

QTreeWidgetItem *frmMain::treeNode(const QString &key) const
{
    return m_treeNodes.value(key);
}

void frmMain::NodeClick(QTreeWidgetItem *node)
{
    if (!node || node->childCount() > 0)
        return;
    const QString text = node->text(0);
    const NavigationTree::LeafAction leaf = NavigationTree::actionFor(text);
    switch (leaf.action) {
    case NavigationTree::Action::OpenWindow:
        openNamed(leaf.window);
        break;
    case NavigationTree::Action::CustomerList: {
        // The menu's customer list, and the export follows it.
        const ListQuery q = MainListQueries::scopedCustomers(Operator::current());
        showList(ListKind::Cust, q);
        loadFieldList(ListKind::Cust);
        if (q.allowed)
            app().CustomerListQuery = q;
        break;
    }
    case NavigationTree::Action::Undelivered:
        undeliveredOrdersCommand();
        break;
    case NavigationTree::Action::Delivered:
        deliveredOrdersCommand();
        break;
    case NavigationTree::Action::Interactions:
        interactionListCommand();
        break;
    case NavigationTree::Action::Services:
        serviceListCommand();
        break;
    case NavigationTree::Action::Redemptions:
        redemptionList();
        break;
    case NavigationTree::Action::Analysis:
        openAnalysis(leaf.window);
        break;
    case NavigationTree::Action::Category:
        categoryList(text);
        break;
    }
}

void frmMain::redemptionList()
{
    showList(ListKind::Chance, MainListQueries::redemptions(Operator::current()));
    loadFieldList(ListKind::Chance);
}

void frmMain::categoryList(const QString &category)
{
    const ListQuery q = MainListQueries::category(Operator::current(), category);
    showList(ListKind::Cust, q);
    loadFieldList(ListKind::Cust);
    if (q.allowed)
        app().CustomerListQuery = q;
}

void frmMain::search()
{
    const QString kind = selectFun();
    const QuickSearch::Outcome out = QuickSearch::build(
        { kind, ComboSearch->currentText(), Combo2->currentText(), Text1->text() }, Operator::current());
    switch (out.action) {
    case QuickSearch::Outcome::Insufficient:
        prompts().message(QStringLiteral("查询条件不足！"));
        return;
    case QuickSearch::Outcome::Ignore:
        return;
    case QuickSearch::Outcome::Refuse:
        refuseList(kind);
        return;
    case QuickSearch::Outcome::Show:
        break;
    }
    if (!out.message.isEmpty())
        prompts().message(out.message);
    if (!out.query.allowed)
        return;
    bindList(kind, out.query.sql(), out.query.values, kind != ListKind::Cust);
    if (kind == ListKind::Cust)
        app().CustomerListQuery = out.query;
}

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
    setSelectFun(ListKind::Sales);
    SalesList(q.sql(), q.values);
    redraw();
}

void frmMain::showCall(const LoggedCall &call)
{
    RecTel->setText(call.number);
    Label15->setText(QStringLiteral("来电时间:") + call.moment.toString(QStringLiteral("HH:mm")));
    m_shownCallMoment = call.moment;
    m_shownCallNumber = call.callerId;
    showCallCustomer(call);
    // The new call at the top; the day is not read again.
    AddTodayCall(ListView3, call.rowId, call.moment, call.callerId);
}

void frmMain::showCallCustomer(const LoggedCall &call)
{
    if (!call.customerNotRead.isEmpty()) {
        // Not an unknown caller: the customer is there and is read with the call's row.
        Label14->setText(LoggedCall::kCustomerNotRead);
        Label14->setToolTip(call.customerNotRead);
        return;
    }
    Label14->setText(call.customerKey.isEmpty() ? QStringLiteral("未知") : call.customerName);
    Label14->setToolTip(QString());
}

void frmMain::redraw()
{
    update();
    DataGrid1->viewport()->update();
}

QString frmMain::selectFun() const
{
    return SelectFun->text();
}
void frmMain::setSelectFun(const QString &kind)
{
    SelectFun->setText(kind);
}

void frmMain::gridDoubleClick()
{
    app().CurrentRecordId = 0;
    bool ok = false;
    const qint64 id = DataGrid1->currentId().toLongLong(&ok);
    if (ok && id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max())
        app().CurrentRecordId = qint32(id);
    if (app().CurrentRecordId == 0)
        return;
    const QString window = MainLists::detailWindowFor(selectFun());
    if (!window.isEmpty())
        WindowOpeners::open(window);
}

void frmMain::gridHeaderClick(int column)
{
    if (selectFun() != ListKind::Cust)
        return;
    const ListQuery q = CustomerList::sortedBy(Operator::current(), column);
    if (q.allowed)
        DataGridFresh(q.sql(), q.values);
}

void frmMain::openNamed(const QString &name)
{
    if (WindowOpeners::has(name))
        WindowOpeners::open(name);
}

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

void frmMain::todayCallClicked(CallRow *item)
{
    if (item)
        app().SelectedCallerNumber = item->text(1).trimmed();
}

bool frmMain::splitterEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const MainLayout::Box handle { m_split, MainLayout::kTreeTop, MainLayout::kHandleWidth,
            twips(imgSplitter->height()) };
        const MainLayout::Box bar = MainLayout::dragBarAtPress(handle);
        m_barLeft = bar.left;
        m_barTop = bar.top; // from the first drag on, the grid ends 400 above the bottom
        picSplitter->setGeometry(box(bar));
        picSplitter->show();
        picSplitter->raise();
        m_dragging = true;
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const auto *m = static_cast<QMouseEvent *>(event);
            m_barLeft
                = MainLayout::dragBarLeft(m_split, twips(qRound(m->position().x())), twips(frameGeometry().width()));
            picSplitter->move(px(m_barLeft), picSplitter->y());
        }
        return m_dragging;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            double x = m_barLeft;
            SizeControls(x);
            picSplitter->hide();
            m_dragging = false;
        }
        return true;
    default:
        return false;
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only the events handled here touch the window's controls: the filter also sees the
    // events of children while the window is being taken down.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == imgSplitter && splitterEvent(event))
            return true;
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The menu's keys run their commands wherever the focus is, also in a text box
        // that would take Ctrl+C as copy or Ctrl+A as select-all.
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *a :
            { mnuAddCust, mnuCustList, mnuActionList, mnuServiceList, mnuTangchi, mnuSalesList, mnuContectList })
            if (a->shortcut() == pressed && a->isEnabled()) {
                event->ignore();
                return true;
            }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click anywhere in the grid opens the current row, as the grid's own
        // double-click event did; its first press has made the clicked row current.
        if (watched == DataGrid1->viewport() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            gridDoubleClick();
        // The exact call goes over by its row id, not by its number (a number names many calls).
        else if (watched == ListView3->viewport())
            CallRecordList::doubleClicked(ListView3->currentItem());
        break;
    case QEvent::MouseMove:
        if (watched == DataGrid1->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->buttons() == Qt::RightButton && !mnuAddNew->isVisible())
                mnuAddNew->popup(m->globalPosition().toPoint());
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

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

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_endingAtOnce) {
        event->accept();
        return;
    }
    // Every other window goes first, newest first (the call-record window closes the box).
    WindowRegistry::instance().closeAllNewestFirst(this);
    if (!isMinimized()) {
        const QRect r = frameGeometry();
        UserSettings &s = userSettings();
        const QString section = QStringLiteral("Settings");
        s.setValue(section, QStringLiteral("MainLeft"), QString::number(r.left() * 15));
        s.setValue(section, QStringLiteral("MainTop"), QString::number(r.top() * 15));
        s.setValue(section, QStringLiteral("MainWidth"), QString::number(r.width() * 15));
        s.setValue(section, QStringLiteral("MainHeight"), QString::number(r.height() * 15));
    }
    event->accept();
    ProgramExit::endNow();
}
