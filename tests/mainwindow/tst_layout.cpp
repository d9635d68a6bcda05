// The main window's layout in twips: the split's limits, the resize rule, the splitter drag
// with the mouse, the grid and bottom pane against the window's bottom, a window too low
// for the tree; then the painting of the background and its three pictures, and the call
// and operator labels as the window first shows them.
#include "MainFixture.h"
#include "Shots.h"

#include "core/AppPaths.h"
#include "mainwindow/MainLayout.h"
#include "ui/core/FormSkin.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

using namespace MainFixture;
using FormSkin::px;

namespace
{
const QColor kBackground(220, 244, 248);

// A button held on the splitter handle, moved `dx` pixels from its left edge, released.
void dragSplitter(frmMain *w, int dx, bool *barShown = nullptr)
{
    QWidget *handle = w->imgSplitter;
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 10));
    const QPointF at(dx, 10);
    QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    if (barShown)
        *barShown = w->picSplitter->isVisible();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(dx, 10));
}

// Pixels between the grid's bottom and the client area's.
int gridGap(frmMain *w)
{
    return w->centralWidget()->height() - w->DataGrid1->geometry().bottom() - 1;
}

frmMain *openSized(int width, int height)
{
    frmMain *w = openMain();
    w->showNormal();
    w->resize(width, height);
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("main window not exposed");
    QCoreApplication::processEvents();
    return w;
}
}

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void splitLimits_data();
    void splitLimits();
    void resizeMovesTheSplitWithinItsLimits();
    void gridAndPaneAgainstTheBottom();
    void dragBarWithinTheEdges();
    void dragWithTheMouse();
    void tooNarrowAndTooLowWindows();
    void paintsBackgroundAndPictures();
    void labelsAtFirstShow();
    void statusPicturesFromTheHomesFiles();
    void maximisedScreenshot();
};

void TestLayout::splitLimits_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("split");
    // An outer width of 15000: the right limit is 13500, beyond it 13300.
    QTest::newRow("drag minimum 500") << 500 << 2600;
    QTest::newRow("1499") << 1499 << 2600;
    QTest::newRow("1500") << 1500 << 1500;
    QTest::newRow("design 2400") << 2400 << 2400;
    QTest::newRow("right limit") << 13500 << 13500;
    QTest::newRow("past it") << 13501 << 13300;
    QTest::newRow("drag maximum") << 14500 << 13300;
}

void TestLayout::splitLimits()
{
    QFETCH(int, wanted);
    QFETCH(int, split);
    const MainLayout::Frame frame { 14880, 11000, 15000, 12000 };
    QCOMPARE(MainLayout::clampSplit(wanted, frame.outerWidth), split);
    const MainLayout::Placement p = MainLayout::sizeControls(wanted, frame, MainLayout::kDesignBarTop, {});
    QCOMPARE(p.split, split);
    QCOMPARE(p.tree, (MainLayout::Box { 0, 1320, split, 6930 }));
    QCOMPARE(p.handle, (MainLayout::Box { split, 1320, 90, 6930 }));
    QCOMPARE(p.grid.left, split + 40);
    QCOMPARE(p.grid.width, frame.innerWidth - (split + 140));
    QCOMPARE(p.pane.width, split);
    // The call labels and the status bar do not follow the split.
    QCOMPARE(p.recTel, (MainLayout::Box { 7800, 120, 4100, 615 }));
    QCOMPARE(p.label15.left, 11900);
    QCOMPARE(p.label14.left, 11900);
    QCOMPARE(p.image9.top, frame.innerHeight - 250);
    QCOMPARE(p.label4, (MainLayout::Box { 3830, frame.innerHeight - 220, p.label4.width, p.label4.height }));
    QCOMPARE(p.image12.left, 9480 + 2000);
}

void TestLayout::resizeMovesTheSplitWithinItsLimits()
{
    const MainLayout::Frame frame { 14880, 11000, 15000, 12000 };
    // Each resize moves the split 300 right of the handle: the design handle gives 2700.
    QCOMPARE(MainLayout::splitAfterResize(MainLayout::kDesignSplit), 2700);
    int split = 2700;
    QList<int> seen;
    for (int i = 0; i < 2; ++i) {
        split = MainLayout::sizeControls(MainLayout::splitAfterResize(split), frame, 1200, {}).split;
        seen.append(split);
    }
    QCOMPARE(seen, QList<int>({ 3000, 3300 }));
    // Near the right edge it comes back to outer − 1700 and stays there.
    split = 13200;
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        split = MainLayout::sizeControls(MainLayout::splitAfterResize(split), frame, 1200, {}).split;
        seen.append(split);
    }
    QCOMPARE(seen, QList<int>({ 13500, 13300, 13300 }));
    QCOMPARE(MainLayout::resizedOuterWidth(2500), 3000);
    QCOMPARE(MainLayout::resizedOuterWidth(2999), 3000);
    QCOMPARE(MainLayout::resizedOuterWidth(3000), 3000);
    QCOMPARE(MainLayout::resizedOuterWidth(9000), 9000);
}

void TestLayout::gridAndPaneAgainstTheBottom()
{
    const MainLayout::Frame frame { 14880, 11000, 15000, 12000 };
    const auto bottom = [](const MainLayout::Box &b) { return b.top + b.height; };
    // Before the first drag the bar's top is 1200: the grid ends 280 above the bottom.
    MainLayout::Placement p = MainLayout::sizeControls(2600, frame, 1200, {});
    QCOMPARE(bottom(p.grid), frame.innerHeight - 280);
    QCOMPARE(p.grid.top, 1320);
    QVERIFY(p.paneSized);
    QCOMPARE(p.pane, (MainLayout::Box { 0, 1320 + 6930, 2600, bottom(p.grid) - (1320 + 6930) }));
    // After it the bar's top is the tree's: 400 above, the pane following.
    p = MainLayout::sizeControls(2600, frame, 1320, {});
    QCOMPARE(bottom(p.grid), frame.innerHeight - 400);
    QCOMPARE(bottom(p.pane), bottom(p.grid));

    // Too low for the tree: the tree keeps its height, the pane its previous height,
    // under the tree as wide as it.
    const MainLayout::Box previous { 0, 8250, 2400, 1500 };
    p = MainLayout::sizeControls(2600, { 14880, 6000, 15000, 7000 }, 1200, previous);
    QVERIFY(!p.paneSized);
    QCOMPARE(p.pane, (MainLayout::Box { 0, 8250, 2600, 1500 }));
    QCOMPARE(p.tree.height, 6930);
}

void TestLayout::dragBarWithinTheEdges()
{
    const MainLayout::Box handle { 2400, 1320, 90, 6930 };
    QCOMPARE(MainLayout::dragBarAtPress(handle), (MainLayout::Box { 2400, 1320, 45, 6910 }));
    QCOMPARE(MainLayout::dragBarLeft(2400, -2000, 15000), 500);
    QCOMPARE(MainLayout::dragBarLeft(2400, -1900, 15000), 500);
    QCOMPARE(MainLayout::dragBarLeft(2400, -1899, 15000), 501);
    QCOMPARE(MainLayout::dragBarLeft(2400, 3000, 15000), 5400);
    QCOMPARE(MainLayout::dragBarLeft(2400, 12100, 15000), 14500);
    QCOMPARE(MainLayout::dragBarLeft(2400, 20000, 15000), 14500);
}

void TestLayout::dragWithTheMouse()
{
    TestHome home;
    frmMain *w = openSized(1000, 760);
    const int outer = w->frameGeometry().width() * 15;
    // Before any drag the grid ends 280 twips above the bottom, the pane with it.
    QVERIFY2(qAbs(gridGap(w) - px(280)) <= 1, qPrintable(QString::number(gridGap(w))));
    QCOMPARE(w->fraBottom->geometry().bottom(), w->DataGrid1->geometry().bottom());

    // Released far left: the bar stops at 500, the layout makes the tree 2600 wide.
    bool barShown = false;
    dragSplitter(w, -400, &barShown);
    QVERIFY(barShown);
    QVERIFY(!w->picSplitter->isVisible());
    QCOMPARE(w->tvTreeView->width(), px(2600));
    QCOMPARE(w->imgSplitter->x(), px(2600));
    QCOMPARE(w->DataGrid1->x(), px(2640));
    // From the first drag on, 400 above the bottom.
    QVERIFY2(qAbs(gridGap(w) - px(400)) <= 1, qPrintable(QString::number(gridGap(w))));
    QCOMPARE(w->fraBottom->geometry().bottom(), w->DataGrid1->geometry().bottom());

    // 100 pixels right of the 2600 handle: a split of 4100.
    dragSplitter(w, 100);
    QCOMPARE(w->tvTreeView->width(), px(4100));

    // Released far right: outer − 1700.
    dragSplitter(w, 2000);
    QCOMPARE(w->tvTreeView->width(), px(outer - 1700));

    // A move without a press does nothing.
    const QPointF at(-300, 10);
    QMouseEvent stray(QEvent::MouseMove, at, w->imgSplitter->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(w->imgSplitter, &stray);
    QVERIFY(!w->picSplitter->isVisible());
    QCOMPARE(w->tvTreeView->width(), px(outer - 1700));
}

void TestLayout::tooNarrowAndTooLowWindows()
{
    TestHome home;
    // However low the window starts, today's calls are under the tree, not over the toolbar.
    QCOMPARE(openMain()->fraBottom->y(), px(1320 + 6930));
    frmMain *w = openSized(1000, 760);
    const QRect pane = w->fraBottom->geometry();
    QVERIFY(pane.height() > 0);

    // Too low for the 6930-twip tree: the tree keeps its height, the pane its height,
    // still under the tree.
    w->resize(1000, 400);
    QCoreApplication::processEvents();
    QCOMPARE(w->tvTreeView->height(), px(6930));
    QCOMPARE(w->fraBottom->height(), pane.height());
    QCOMPARE(w->fraBottom->y(), px(1320 + 6930));

    // 2500 twips wide comes back to 3000.
    w->resize(2500 / 15, 760);
    QCoreApplication::processEvents();
    QVERIFY2(w->frameGeometry().width() * 15 >= 3000, qPrintable(QString::number(w->frameGeometry().width())));
}

void TestLayout::paintsBackgroundAndPictures()
{
    TestHome home;
    frmMain *w = openSized(1000, 760);
    QWidget *canvas = w->centralWidget();
    const QImage withPictures = canvas->grab().toImage();
    QVERIFY(!w->Image1->pixmap().isNull());
    QVERIFY(!w->Image2->pixmap().isNull());
    QVERIFY(!w->Image4->pixmap().isNull());

    // Read once: a picture changed on disk shows only in a new window.
    QDir().mkpath(AppPaths::pictureFolder());
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const char *name : { "top.bmp", "bottom.bmp", "toolbg.bmp" })
        QVERIFY(red.save(QDir(AppPaths::pictureFolder()).filePath(name), "BMP"));
    canvas->repaint();
    QCOMPARE(canvas->grab().toImage(), withPictures);

    // Without the pictures the background colour stays.
    for (QLabel *holder : { w->Image1, w->Image2, w->Image4 })
        holder->setPixmap(QPixmap());
    canvas->repaint();
    const QImage bare = canvas->grab().toImage();
    const int h = bare.height();
    // Left of the first caption: the tool band, the banner under it, the bottom banner.
    const QList<QPoint> free { { 2, px(400) }, { 2, px(900) }, { 2, h - 3 } };
    for (const QPoint &p : free)
        QCOMPARE(bare.pixelColor(p), kBackground);
    // Each picture band differs from the bare window somewhere.
    const MainLayout::Frame frame { canvas->width() * 15, h * 15, w->frameGeometry().width() * 15,
        w->frameGeometry().height() * 15 };
    const MainLayout::Pictures at = MainLayout::picturePlaces(frame, 0, 0);
    const auto differs = [&](int fromY, int toY) {
        for (int y = qMax(0, fromY); y < qMin(h, toY); ++y)
            for (int x = 0; x < 8; ++x)
                if (withPictures.pixelColor(x, y) != bare.pixelColor(x, y))
                    return true;
        return false;
    };
    QVERIFY(differs(px(at.toolbar.top), px(at.toolbar.top + at.toolbar.height)));
    QVERIFY(differs(px(800), px(960)));
    QVERIFY(differs(h - 30, h));
}

void TestLayout::labelsAtFirstShow()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    frmMain *w = openMain();
    QCOMPARE(w->Label6->text(), QString("操作员：小王"));
    QVERIFY(w->RecTel->text().isEmpty());
    QCOMPARE(w->Label15->text(), QString("来电时间："));
    QCOMPARE(w->Label14->text(), QString("来电归属地：")); // no call yet
    QCOMPARE(w->RecTel->font().family(), FormSkin::heiTi(26.25, true).family());
    QVERIFY(w->RecTel->font().bold());
    QCOMPARE(w->RecTel->font().pointSizeF(), 26.25);
    // The design's greens, darkened so that they read on the band.
    QCOMPARE(w->RecTel->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QCOMPARE(w->Label15->palette().color(QPalette::WindowText), FormSkin::noteColour());
    QCOMPARE(w->Label14->palette().color(QPalette::WindowText), FormSkin::noteColour());
    QCOMPARE(w->Label1->text(), QString("快速查询："));
    QCOMPARE(w->DataGrid1->toolTip(), QString("双击打开记录详细信息"));
    QCOMPARE(w->picSplitter->geometry(), QRect(px(2280), px(1200), px(72), px(4800)));
    QVERIFY(!w->picSplitter->isVisible());
    QCOMPARE(w->imgSplitter->cursor().shape(), Qt::SizeHorCursor);
}

void TestLayout::statusPicturesFromTheHomesFiles()
{
    TestHome home;
    struct Picture {
        QLabel *frmMain::*label;
        const char *file;
        const char *format;
        QColor colour;
        QSize size; // of the file in the bmp folder
        QSize builtIn; // the design's place, which the built-in picture fills
    };
    const QList<Picture> pictures { { &frmMain::Image11, "Security_2.ico", "ICO", QColor(200, 0, 0), QSize(32, 32),
                                        QSize(20, 20) },
        { &frmMain::Image8, "IMSmallToolbarGroup.ico", "ICO", QColor(0, 200, 0), QSize(24, 20), QSize(16, 16) },
        { &frmMain::Image9, "clock.bmp", "BMP", QColor(0, 0, 200), QSize(24, 20), QSize(16, 16) },
        { &frmMain::Image6, "workmode.ico", "ICO", QColor(200, 200, 0), QSize(12, 10), QSize(16, 16) },
        { &frmMain::Image12, "MsgManagerButton.ico", "ICO", QColor(0, 200, 200), QSize(48, 40), QSize(16, 16) } };
    // Without the files: built-in pictures in the design's places.
    frmMain *w = openSized(1000, 700);
    QList<QPoint> places;
    for (const Picture &p : pictures) {
        QLabel *image = w->*p.label;
        QVERIFY2(!image->pixmap().isNull(), p.file);
        QCOMPARE(image->size(), p.builtIn);
        places << image->pos();
    }
    const QColor builtIn = (w->*pictures.first().label)->pixmap().toImage().pixelColor(8, 8);
    // The installation's files, read at the next layout: each shows at its own size, larger
    // or smaller than the built-in one, from the same top-left corner, as an image control
    // takes the picture loaded into it.
    QVERIFY(QDir().mkpath(home.file("bmp")));
    for (const Picture &p : pictures) {
        QImage image(p.size, QImage::Format_RGB32);
        image.fill(p.colour);
        QVERIFY2(image.save(home.file(QStringLiteral("bmp/") + p.file), p.format), p.file);
    }
    w->resize(1010, 700);
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const Picture &p = pictures.at(i);
        QLabel *image = w->*p.label;
        QCOMPARE(image->geometry(), QRect(places.at(i), p.size));
        const QPixmap shown = image->pixmap();
        QCOMPARE(shown.size(), p.size);
        QCOMPARE(image->grab().toImage().pixelColor(p.size.width() - 1, p.size.height() - 1), p.colour);
    }
    QVERIFY(builtIn != pictures.first().colour);

    // The status labels stand on the window itself: no second, empty strip under them.
    QStatusBar *strip = w->findChild<QStatusBar *>();
    QVERIFY(!strip || strip->isHidden());
    QCOMPARE(w->centralWidget()->geometry().bottom(), w->rect().bottom());
    QVERIFY(w->Label16->geometry().bottom() < w->centralWidget()->height());
}

void TestLayout::maximisedScreenshot()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    home.addCustomer("王先生",
        { { "company_client_type", "VIP" }, { "company_address", "中山路88号" }, { "company_tel", "025-84561234" },
            { "company_mobil", "13912345678" }, { "company_industry", "小张" } });
    home.addCustomer("李女士", { { "company_client_type", "普通" }, { "company_address", "长江路2号" } });
    home.exec("insert into client_type(client_type) values('VIP'), ('普通')");
    home.addCall(QDateTime(home.clock->today(), QTime(11, 58)), "13912345678");
    frmMain *w = openMain();
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A display without a window manager does not maximise: the whole screen then.
    if (w->size().width() < w->screen()->availableGeometry().width() - 40)
        w->setGeometry(w->screen()->availableGeometry());
    QTest::qWait(200);
    QVERIFY(saveShot(w, "frmMain-maximised"));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
