// The program's windows under a real window manager (openbox on an X display of the test's
// own, see scripts/with-openbox.sh): every window opened from the maximised main window
// stays above it after a click into the main window, as the window manager's stacking
// order says; the previews open with their whole frame on the screen and close with Esc;
// the quick search's operators show whole in the installed font; the work-mode window that
// the login window opens stands in front of it with the focus; a rename's outcome is told
// with no progress box left beside it, and Enter answers it. With TAVDESK_SHOTS set,
// `screenshots` saves the screen as a person sees it (and the rename its outcome).
#include "ProgressBoxWatch.h"
#include "Shots.h"
#include "ShownWindows.h"
#include "TestHome.h"
#include "XDisplay.h"

#include "callerid/CallIntake.h"
#include "core/Database.h"
#include "core/PasswordHash.h"
#include "core/SharedHelpers.h"
#include "ui/core/FocusOrder.h"
#include "ui/core/FormSkin.h"
#include "ui/core/OnceAction.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/settings/changePwd.h"
#include "ui/settings/frmNetSet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

using XDisplay::run;
using XDisplay::waitFor;
using XDisplay::windowManagerRuns;

QList<WId> windowIds(const QString &xpropLine)
{
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(xpropLine.section(QLatin1Char('#'), 1)); it.hasNext();)
        ids.append(WId(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

// The managed windows, bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    return windowIds(
        run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") }));
}

QString xProperty(WId window, const char *name)
{
    return run(QStringLiteral("xprop"), { QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name) });
}

// The window that WM_TRANSIENT_FOR names (0: none).
WId transientFor(WId window)
{
    const QList<WId> ids = windowIds(xProperty(window, "WM_TRANSIENT_FOR"));
    return ids.isEmpty() ? 0 : ids.first();
}

// A real click of the X server's pointer, as a person's.
void clickAt(const QPoint &global)
{
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1") });
}

void pressKey(const QString &key)
{
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), key });
}

frmMain *openMain()
{
    auto *main = qobject_cast<frmMain *>(WindowOpeners::open(QStringLiteral("frmMain")));
    if (!main || !QTest::qWaitForWindowExposed(main))
        return nullptr;
    // Maximised by the window manager, and active.
    if (!waitFor([main] { return main->isMaximized() && main->width() > 1300 && stacking().contains(main->winId()); }))
        return nullptr;
    main->activateWindow();
    return waitFor([main] { return main->isActiveWindow(); }) ? main : nullptr;
}

// A place of the main window's own canvas (no control on it) that `other` does not cover.
QPoint freeSpotOfMain(frmMain *main, const QWidget *other)
{
    QWidget *canvas = main->centralWidget();
    const int w = canvas->width(), h = canvas->height();
    for (const QPoint local : { QPoint(6, 58), QPoint(w - 6, 58), QPoint(w - 6, h - 4), QPoint(6, h - 4) }) {
        const QPoint global = canvas->mapToGlobal(local);
        if (!other->frameGeometry().contains(global))
            return global;
    }
    return {};
}

// The window shown since `before`.
QWidget *newWindow(const QSet<QWidget *> &before)
{
    QWidget *found = nullptr;
    waitFor([&] {
        for (QWidget *w : shownWindows())
            if (!before.contains(w))
                found = w;
        return found != nullptr;
    });
    return found;
}

void shootScreen(const QString &name)
{
    QTest::qWait(300); // the window manager draws its frames
    QCoreApplication::processEvents();
    QDir().mkpath(shotsFolder());
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(shotsFolder()).filePath(name + QStringLiteral(".png"))));
}

}

class TestWindowManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newCustomerStaysAboveAfterAClickIntoTheMainWindow();
    void windowsOpenedFromTheMainWindowStayAbove_data();
    void windowsOpenedFromTheMainWindowStayAbove();
    void previewsOnTheScreenAndClosedByEsc_data();
    void previewsOnTheScreenAndClosedByEsc();
    void quickSearchOperatorsWholeInTheInstalledFont();
    void workModeWindowInFrontOfTheLogin();
    void renameOutcomeAloneOnTheScreen();
    void toolbarButtonsAnswerARealClickAllOver();
    void screenshots();
    void newUserScreenshots();
};

void TestWindowManager::initTestCase()
{
    // Run by CTest through scripts/with-openbox.sh; run alone it needs a display and a
    // window manager of its own.
    const XDisplay::Unusable display = XDisplay::unusable({ QStringLiteral("xdotool"), QStringLiteral("xprop") });
    if (display.failure)
        QFAIL(qPrintable(display.why));
    if (!display.why.isEmpty())
        QSKIP(qPrintable(display.why));
}

void TestWindowManager::newCustomerStaysAboveAfterAClickIntoTheMainWindow()
{
    TestHome home;
    frmMain *main = openMain();
    QVERIFY(main);
    const QSet<QWidget *> before = shownWindows();
    pressKey(QStringLiteral("ctrl+k"));
    QWidget *added = newWindow(before);
    QVERIFY(added);
    QCOMPARE(added->objectName(), QStringLiteral("frmCustAdd"));
    QCOMPARE(added->windowTitle(), QStringLiteral("新增客户资料"));
    QVERIFY(QTest::qWaitForWindowExposed(added));
    QTRY_VERIFY_WITH_TIMEOUT(stacking().contains(added->winId()), 5000);
    QCOMPARE(transientFor(added->winId()), main->winId());

    clickAt(freeSpotOfMain(main, added));
    QTRY_VERIFY_WITH_TIMEOUT(main->isActiveWindow(), 5000);
    QTest::qWait(200);
    const QList<WId> order = stacking();
    QVERIFY2(order.indexOf(added->winId()) > order.indexOf(main->winId()),
        "the new-customer window went behind the main window");
}

void TestWindowManager::windowsOpenedFromTheMainWindowStayAbove_data()
{
    // How the window is opened: "menu:<action>", "click:<picture or label>",
    // "opener:<registered name>", "intake" (an order window for a call) or "prompt".
    QTest::addColumn<QString>("how");
    QTest::newRow("lookup list 客户分类设置") << "menu:mnuFileOpen";
    QTest::newRow("lookup list 配送员设置") << "menu:mnuindustry";
    QTest::newRow("dishes 菜名设置") << "menu:mnuFileRename";
    QTest::newRow("call record 来电记录") << "click:Image13";
    QTest::newRow("new order 新建送餐记录") << "menu:mnuAddSales";
    QTest::newRow("dine-in 堂吃开单") << "click:Label12";
    QTest::newRow("order window of a call") << "intake";
    QTest::newRow("operators 用户管理") << "menu:frmuser";
    QTest::newRow("import 导入数据") << "menu:mnuinpordata";
    QTest::newRow("delivery detail 送餐明细表") << "menu:mnuscmx";
    QTest::newRow("label preview 打印信封标签") << "click:Label11";
    QTest::newRow("list preview 列表打印") << "menu:prtList";
    QTest::newRow("about 关于") << "menu:mnuHelpContents";
    QTest::newRow("message box") << "prompt";
}

void TestWindowManager::windowsOpenedFromTheMainWindowStayAbove()
{
    QFETCH(QString, how);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_address", QStringLiteral("海州区朝阳中路88号") } });
    frmMain *main = openMain();
    QVERIFY(main);
    const QSet<QWidget *> before = shownWindows();
    std::unique_ptr<QMessageBox> box;
    const QString target = how.section(QLatin1Char(':'), 1);
    if (how.startsWith(QLatin1String("menu:"))) {
        QAction *action = main->findChild<QAction *>(target);
        QVERIFY2(action, qPrintable(target));
        action->trigger();
    } else if (how.startsWith(QLatin1String("click:"))) {
        auto *label = main->findChild<ClickLabel *>(target);
        QVERIFY2(label, qPrintable(target));
        clickAt(label->mapToGlobal(label->rect().center()));
    } else if (how == QLatin1String("intake")) {
        emit CallIntake::instance().orderWanted();
    } else {
        box = PromptBox::build({ QStringLiteral("客户资料已保存"), {}, PromptIcon::Information, PromptButtons::Ok },
            PromptBox::ownerWindow());
        box->show();
    }
    QWidget *w = newWindow(before);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const WId id = w->winId();
    QTRY_VERIFY_WITH_TIMEOUT(stacking().contains(id), 5000);
    QVERIFY2(transientFor(id) != 0, qPrintable(w->objectName() + QStringLiteral(" has no WM_TRANSIENT_FOR")));

    clickAt(freeSpotOfMain(main, w));
    QTest::qWait(300);
    const QList<WId> order = stacking();
    QVERIFY2(order.indexOf(id) > order.indexOf(main->winId()),
        qPrintable(w->objectName() + QStringLiteral(" went behind the main window")));
}

void TestWindowManager::previewsOnTheScreenAndClosedByEsc_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("window");
    QTest::newRow("labels 打印信封标签") << "click:Label11"
                                         << "DataReport1";
    QTest::newRow("list 列表打印") << "menu:prtList"
                                   << "DataReport2";
}

void TestWindowManager::previewsOnTheScreenAndClosedByEsc()
{
    QFETCH(QString, how);
    QFETCH(QString, window);
    TestHome home;
    for (int i = 0; i < 30; ++i)
        home.addCustomer(
            QStringLiteral("客户%1").arg(i), { { "company_address", QStringLiteral("人民路%1号").arg(i) } });
    frmMain *main = openMain();
    QVERIFY(main);
    const QSet<QWidget *> before = shownWindows();
    const QString target = how.section(QLatin1Char(':'), 1);
    if (how.startsWith(QLatin1String("menu:")))
        main->findChild<QAction *>(target)->trigger();
    else
        clickAt(main->findChild<ClickLabel *>(target)->mapToGlobal(QPoint(5, 5)));
    QPointer<QWidget> preview = newWindow(before);
    QVERIFY(preview);
    QCOMPARE(preview->objectName(), window);
    QVERIFY(QTest::qWaitForWindowActive(preview));
    // The frame is known once the window manager has put it on.
    QTRY_VERIFY_WITH_TIMEOUT(preview->frameGeometry().top() < preview->geometry().top(), 5000);
    const QRect screen = preview->screen()->geometry();
    const QRect frame = preview->frameGeometry();
    QVERIFY2(screen.contains(frame),
        qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(screen.width())
                       .arg(screen.height())));
    // A close button and a frame that moves.
    const QString actions = xProperty(preview->winId(), "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    // Esc from the keyboard of the X server closes it.
    pressKey(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(preview.isNull(), 5000);
}

void TestWindowManager::quickSearchOperatorsWholeInTheInstalledFont()
{
    TestHome home;
    frmMain *main = openMain();
    QVERIFY(main);
    for (const QString &op : { QStringLiteral("从...开始"), QStringLiteral("以...结束") }) {
        main->Combo2->setCurrentIndex(main->Combo2->findText(op));
        QCOMPARE(main->Combo2->currentText(), op);
        const int needs = main->Combo2->fontMetrics().horizontalAdvance(op);
        QVERIFY2(FormSkin::textRoom(main->Combo2) >= needs,
            qPrintable(QStringLiteral("%1 needs %2 px, the box gives %3")
                           .arg(op)
                           .arg(needs)
                           .arg(FormSkin::textRoom(main->Combo2))));
    }
    // The value box and the search button stand after it, not under it.
    QVERIFY(main->Combo2->geometry().right() < main->Text1->x());
    QVERIFY(main->Text1->geometry().right() < main->Command2->x());
}

void TestWindowManager::workModeWindowInFrontOfTheLogin()
{
    TestHome home({ .login = false });
    // This PC works on a share whose file is no database; the operator chooses to set the mode.
    QTemporaryDir share;
    QFile shared(QDir(share.path()).filePath(QStringLiteral("tavio.tvd")));
    QVERIFY(shared.open(QIODevice::WriteOnly));
    shared.write(QByteArray(4096, '\0'));
    shared.close();
    home.exec("update DriveInfo set Workmodel = '1', WorkPath = ?", { share.path() });
    Db::closeAll();
    home.prompts->answers.enqueue(PromptAnswer::No);

    auto *login = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(login->refused());
    QVERIFY(QTest::qWaitForWindowExposed(login));
    QPointer<frmNetSet> net;
    QVERIFY(waitFor([&] { return (net = WindowRegistry::instance().find<frmNetSet>()) && net->isVisible(); }));
    QVERIFY(QTest::qWaitForWindowExposed(net));
    QTRY_VERIFY_WITH_TIMEOUT(stacking().contains(net->winId()) && stacking().contains(login->winId()), 5000);
    QCOMPARE(transientFor(net->winId()), login->winId());
    QTRY_VERIFY_WITH_TIMEOUT(net->isActiveWindow(), 5000);
    QWidget *first = FocusOrder::firstBox(net);
    QVERIFY(first);
    QCOMPARE(QApplication::focusWidget(), first);
    QList<WId> order = stacking();
    QVERIFY2(order.indexOf(net->winId()) > order.indexOf(login->winId()), "the work-mode window is behind the login");

    // Moved aside by the operator, it stays in front after a click into the login window.
    net->move(0, 0);
    QVERIFY(waitFor([&] { return net->frameGeometry().topLeft() == QPoint(0, 0); }));
    QPoint spot;
    for (const QPoint local : { QPoint(4, 4), QPoint(login->width() - 4, 4),
             QPoint(login->width() - 4, login->height() - 4), QPoint(4, login->height() - 4) })
        if (!net->frameGeometry().contains(login->mapToGlobal(local))) {
            spot = login->mapToGlobal(local);
            break;
        }
    QVERIFY2(!spot.isNull(), "the work-mode window covers the whole login window");
    clickAt(spot);
    QTest::qWait(300);
    order = stacking();
    QVERIFY2(order.indexOf(net->winId()) > order.indexOf(login->winId()),
        "the work-mode window went behind the login after a click into it");
}

namespace
{
// The running program's message boxes, for a test that looks at the screen.
class BoxPrompts : public Prompts
{
public:
    std::function<void(QMessageBox *)> onShown;
    PromptAnswer ask(const PromptRequest &r) override
    {
        const std::unique_ptr<QMessageBox> box = PromptBox::build(r, PromptBox::ownerWindow());
        if (onShown)
            QTimer::singleShot(0, box.get(), [this, b = box.get()] { onShown(b); });
        return PromptBox::answerOf(box->exec());
    }
};
}

void TestWindowManager::renameOutcomeAloneOnTheScreen()
{
    TestHome home;
    home.addUser(QStringLiteral("张三"), PasswordHash::hash(QStringLiteral("old")));
    for (int i = 0; i < 20; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i), { { "KH_CZZ", QStringLiteral("张三") } });
    auto prompts = std::make_shared<BoxPrompts>();
    services().prompts = prompts;
    frmMain *main = openMain();
    QVERIFY(main);
    auto *w = qobject_cast<changePwd *>(WindowOpeners::open(QStringLiteral("changePwd")));
    QVERIFY(w && QTest::qWaitForWindowExposed(w));
    const QStringList typed { QStringLiteral("张三"), QStringLiteral("old"), QStringLiteral("李四"),
        QStringLiteral("new"), QStringLiteral("new") };
    const QList<QLineEdit *> boxes { w->Text1, w->Text2, w->Text5, w->Text3, w->Text4 };
    for (int i = 0; i < 5; ++i)
        boxes[i]->setText(typed.at(i));

    // Another PC writes while the records wait, long enough for the progress box to show.
    QSqlDatabase otherPc = Db::open(Db::mainPath(), Db::Wait::Brief);
    bool otherPcWrites = false;
    ProgressBoxWatch watch(w, [&] { otherPcWrites = QSqlQuery(otherPc).exec(QStringLiteral("begin immediate")); });
    w->command2->click();
    QVERIFY(otherPcWrites && w->carrying());
    QProgressDialog *progress = nullptr;
    QVERIFY(waitFor([&] { return (progress = w->findChild<QProgressDialog *>()) && progress->isVisible(); }));
    QVERIFY(QTest::qWaitForWindowExposed(progress));

    // What the screen shows while the message is up; Enter from the X server's keyboard
    // then answers it.
    QString told;
    bool active = false;
    QStringList boxesBeside;
    bool enterClosed = false;
    prompts->onShown = [&](QMessageBox *box) {
        told = box->text();
        active = waitFor([box] { return box->isActiveWindow(); });
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != box && t->isVisible() && qobject_cast<QDialog *>(t))
                boxesBeside.append(QString::fromLatin1(t->metaObject()->className()));
        if (!shotsFolder().isEmpty())
            shootScreen(QStringLiteral("rename-result"));
        pressKey(QStringLiteral("Return"));
        enterClosed = waitFor([box] { return !box->isVisible(); });
        if (!enterClosed)
            box->done(QMessageBox::Ok);
    };
    QVERIFY(QSqlQuery(otherPc).exec(QStringLiteral("commit")));
    QVERIFY(waitFor([&] { return !w->carrying() && !told.isEmpty(); }, 15000));
    QCOMPARE(told, QString("已成功更改密码，下次登录生效"));
    QCOMPARE(boxesBeside, QStringList());
    QVERIFY2(active, "the message is not the active window");
    QVERIFY2(enterClosed, "Enter did not answer the message");
    QVERIFY(!w->findChild<QProgressDialog *>());
    QCOMPARE(home.count("company", "KH_CZZ = ?", { QStringLiteral("李四") }), 20);
}

// Pressed by the X server's pointer, every part of a toolbar button answers: the lower edge
// of its picture, the band between the picture and the caption, the caption's text.
void TestWindowManager::toolbarButtonsAnswerARealClickAllOver()
{
    TestHome home;
    frmMain *main = openMain();
    QVERIFY(main);
    const QList<std::pair<const char *, const char *>> band { { "Image5", "Label8" }, { "Image16", "Label9" },
        { "Image14", "Label10" }, { "Image17", "Label11" }, { "Image15", "Label12" }, { "Image7", "Label13" },
        { "Image13", "Label3" } };
    for (const auto &[pictureName, captionName] : band) {
        auto *picture = main->findChild<ClickLabel *>(QString::fromLatin1(pictureName));
        auto *caption = main->findChild<ClickLabel *>(QString::fromLatin1(captionName));
        QVERIFY(picture && caption);
        // Disconnected from their commands: only the click itself is counted.
        for (QObject *commands : { static_cast<QObject *>(main), static_cast<QObject *>(OnceAction::of(main)) }) {
            picture->disconnect(commands);
            caption->disconnect(commands);
        }
        QSignalSpy byPicture(picture, &ClickLabel::clicked);
        QSignalSpy byCaption(caption, &ClickLabel::clicked);
        const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, picture->alignment(),
            picture->pixmap().deviceIndependentSize().toSize(), picture->contentsRect())
                                .intersected(picture->rect());
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, caption->alignment(),
            caption->fontMetrics().size(0, caption->text()), caption->contentsRect())
                               .intersected(caption->rect());
        // Between the picture and the caption's text too.
        const int pictureBottom = picture->mapToGlobal(QPoint(0, picture->height())).y();
        const int textTop = caption->mapToGlobal(text.topLeft()).y();
        const QPoint gap(picture->mapToGlobal(picture->rect().center()).x(), (pictureBottom + textTop) / 2);
        const QList<QPoint> points { picture->mapToGlobal(drawn.center()),
            picture->mapToGlobal(QPoint(drawn.center().x(), drawn.bottom() - 1)), gap,
            caption->mapToGlobal(text.center()), caption->mapToGlobal(QPoint(text.left() + 1, text.bottom() - 1)),
            caption->mapToGlobal(QPoint(text.right() - 1, text.bottom() - 1)) };
        int expected = 0;
        for (const QPoint &at : points) {
            clickAt(at);
            ++expected;
            QVERIFY2(waitFor([&] { return byPicture.count() + byCaption.count() == expected; }, 3000),
                qPrintable(QStringLiteral("%1 at (%2, %3): %4 clicks taken of %5")
                               .arg(QString::fromLatin1(captionName))
                               .arg(at.x())
                               .arg(at.y())
                               .arg(byPicture.count() + byCaption.count())
                               .arg(expected)));
        }
    }
}

void TestWindowManager::screenshots()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS names no folder");
    TestHome home;
    for (int i = 0; i < 40; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i, 2, 10, QLatin1Char('0')),
            { { "company_address", QStringLiteral("海州区朝阳中路%1号").arg(i + 1) },
                { "company_mobil", QStringLiteral("138%1").arg(12345600 + i) },
                { "company_connect", QStringLiteral("张先生") }, { "company_postcode", "222000" } });
    frmMain *main = openMain();
    QVERIFY(main);
    shootScreen(QStringLiteral("main-window-before-the-first-call"));

    QSet<QWidget *> before = shownWindows();
    pressKey(QStringLiteral("ctrl+k"));
    QWidget *added = newWindow(before);
    QVERIFY(added && QTest::qWaitForWindowExposed(added));
    clickAt(freeSpotOfMain(main, added));
    QTRY_VERIFY_WITH_TIMEOUT(main->isActiveWindow(), 5000);
    shootScreen(QStringLiteral("new-customer-above-the-main-window-after-a-click-into-it"));
    added->close();

    before = shownWindows();
    clickAt(main->Label11->mapToGlobal(QPoint(5, 5)));
    QWidget *labels = newWindow(before);
    QVERIFY(labels && QTest::qWaitForWindowExposed(labels));
    shootScreen(QStringLiteral("label-preview"));
    labels->close();
}

// What a new user met, as the screen shows it now: the toolbar's dine-in button, the dine-in
// window's dish menu with a four-digit stock, and a date typed over the delivery detail
// list's start date.
void TestWindowManager::newUserScreenshots()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS names no folder");
    TestHome home;
    home.addProduct(QStringLiteral("宫保鸡丁"), 12.25, { { "Product_no", "A01" }, { "dw", "份" }, { "kcl", 1000 } });
    home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "B01" }, { "dw", "瓶" }, { "kcl", 99999 } });
    for (const char *name : { "热菜", "饮料" })
        home.insert(QStringLiteral("department"), { { "department", QString::fromUtf8(name) } });
    frmMain *main = openMain();
    QVERIFY(main);
    main->Image15->disconnect(main);
    main->Label12->disconnect(main);
    // The pointer between the picture and its caption, where a click now answers.
    const QPoint gap(main->Image15->mapToGlobal(main->Image15->rect().center()).x(),
        main->Image15->mapToGlobal(QPoint(0, main->Image15->height() + 3)).y());
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(gap.x()), QString::number(gap.y()) });
    shootScreen(QStringLiteral("toolbar-tangchi"));

    QSet<QWidget *> before = shownWindows();
    pressKey(QStringLiteral("F4"));
    QWidget *dineIn = newWindow(before);
    QVERIFY(dineIn && QTest::qWaitForWindowExposed(dineIn));
    auto *refresh = dineIn->findChild<QToolButton *>(QStringLiteral("Image3"));
    QVERIFY(refresh);
    clickAt(refresh->mapToGlobal(refresh->rect().center()));
    shootScreen(QStringLiteral("order-texts"));
    dineIn->close();

    before = shownWindows();
    WindowOpeners::open(QStringLiteral("repSalMx"));
    QWidget *detail = newWindow(before);
    QVERIFY(detail && QTest::qWaitForWindowExposed(detail));
    auto *from = detail->findChild<QLineEdit *>(QStringLiteral("text1"));
    QVERIFY(from);
    // The year clicked, then a whole date typed over the box, as the operator did.
    clickAt(
        from->mapToGlobal(QPoint(from->fontMetrics().horizontalAdvance(QStringLiteral("20")) + 4, from->height() / 2)));
    QTest::qWait(200);
    pressKey(QStringLiteral("ctrl+a"));
    run(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("2026/12/01") });
    pressKey(QStringLiteral("Tab"));
    QTRY_COMPARE(from->text(), FormatShortDate(QDate(2026, 12, 1)));
    shootScreen(QStringLiteral("typed-date"));
    detail->close();
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
