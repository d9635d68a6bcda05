// The skinned caption and border: the layout of slices, buttons, tiles, title and menu; the
// defaults; the frame it gives a window; its buttons; and a dressed window as it is shown.
#include "ChromeTestSupport.h"

#include "ui/chrome/ChromeMessage.h"
#include "ui/chrome/HitTest.h"
#include "ui/chrome/MSubclass.h"
#include "ui/chrome/NeoCaptionLayout.h"
#include "ui/chrome/cMenuBar.h"
#include "ui/chrome/cNCCalcSize.h"
#include "ui/chrome/cNeoCaption.h"
#include "ui/chrome/mDeclares.h"

#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// A window with a menu bar of its own, recording the frame presses that reach it.
class CaptionWindow : public QWidget
{
public:
    // The children get their places from the layout, so this window follows its contents margins
    // by itself once a caption widens them. PlacingWindow covers the other case, where controls
    // carry fixed client coordinates.
    CaptionWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        menu = new QMenuBar(this);
        fileMenu = menu->addMenu(QStringLiteral("&File"));
        fileMenu->addAction(QStringLiteral("&Open"));
        editMenu = menu->addMenu(QStringLiteral("&Edit"));
        editMenu->addAction(QStringLiteral("&Copy"));
        layout->setMenuBar(menu);
        auto *label = new QLabel(QStringLiteral("Client area"));
        // The label paints its own opaque white, which gives dressedWindowAsShown a known colour
        // to look for at (200, 150), whatever palette the test runs under.
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 255));
        label->setPalette(pal);
        layout->addWidget(label);
        setWindowTitle(QStringLiteral("HHHH Orders"));
        resize(400, 300);
    }
    QMenuBar *menu;
    QMenu *fileMenu;
    QMenu *editMenu;
    QList<QEvent::Type> frameEvents;

protected:
    // Records the press and still hands it to QWidget, so recording changes nothing in how it is
    // handled. Both press types are kept on purpose of comparison: a press on the icon must leave
    // exactly one non-client entry, and a click on the close button must leave none.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::NonClientAreaMouseButtonPress || e->type() == QEvent::MouseButtonPress)
            frameEvents << e->type();
        return QWidget::event(e);
    }
};

// A window that places its controls itself, in client coordinates, as the program's windows
// do: its box at the client area's top-left on every resize, a button once, and its own menu
// bar at the top.
class PlacingWindow : public QWidget
{
public:
    // The menu bar, the box and the button are children without a layout, so nothing but their own
    // setGeometry calls moves them. The box gets its place in resizeEvent, and must therefore
    // exist before the first resize event is delivered.
    PlacingWindow()
    {
        menu = new QMenuBar(this);
        menu->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
        menu->setGeometry(0, 0, 400, 22);
        box = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(200, 100, 80, 28);
        resize(400, 300);
    }
    QMenuBar *menu;
    QLineEdit *box;
    QPushButton *button;

protected:
    // Uses (0, 0) at each resize, dressed or not. With a caption attached, the box is expected to
    // end up at (10, 45), so the shift has to be applied again after this handler has run.
    void resizeEvent(QResizeEvent *) override { box->setGeometry(0, 0, 120, 24); }
};

// Dresses a window with the skin shared by these tests. The heights and widths of the pictures are
// not passed here; testSkin writes them out for the layout tests, so the numbers there and the
// pictures must agree. A caption 45 high and a border of 10 show up later as margins of (10, 45,
// 10, 10).
void attach(cNeoCaption &caption, QWidget *w)
{
    caption.Attach(w, Skin::captionPicture(), Skin::borderPicture(), Skin::ButtonWidth, Skin::ButtonHeight,
        Skin::LeftEnd, Skin::RightStart, Skin::RightEnd, Skin::InactiveOffset);
}

// Delivers the event directly to the widget and returns once it has been handled, so a test can
// check the result on the next line. As Qt reports it, a move has no causing button; the buttons
// argument is the state after the event, which is why a release is sent with NoButton.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPoint global = w->mapToGlobal(local);
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A move is sent between press and release only when the two points differ, which makes it a drag
// off the starting point. Equal points give a plain click.
void click(QWidget *w, const QPoint &press, const QPoint &release)
{
    sendMouse(w, QEvent::MouseButtonPress, press);
    if (press != release)
        sendMouse(w, QEvent::MouseMove, release);
    sendMouse(w, QEvent::MouseButtonRelease, release, Qt::NoButton);
}

// Reads the frame image held by the host, not the screen, so a button's new look can be checked
// straight after the event without waiting for a paint. The caption must be attached first.
QRgb framePixel(const cNeoCaption &caption, const QPoint &p)
{
    return caption.Host()->FrameImage()->pixel(p);
}

// Looks for one pixel of exactly this colour, so the blended edges of smoothed text do not count.
// QRect's right and bottom are inclusive, hence the <= in both loops. Points outside the image are
// skipped, and an empty area gives false.
bool hasPixel(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) == colour)
                return true;
    return false;
}

// The skin as bare numbers, so that the layout can be worked out without a window or a picture.
// Its left end is 90 wide and its right end runs from 160 to 240, 80 wide; the expected values in
// layout and tilesAndBorders are built on these.
NeoCaptionSkin testSkin()
{
    NeoCaptionSkin s;
    s.captionHeight = 45;
    s.borderSize = 10;
    s.borderPictureWidth = 70;
    s.buttonWidth = Skin::ButtonWidth;
    s.buttonHeight = Skin::ButtonHeight;
    s.activeLeftEnd = Skin::LeftEnd;
    s.activeRightStart = Skin::RightStart;
    s.activeRightEnd = Skin::RightEnd;
    s.inactiveOffset = Skin::InactiveOffset;
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once before the
// others. A slot ending in _data is not a test; it fills the rows for the test of the same name.
class TestNeoCaption : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useKnownPalette(); }
    void layout_data();
    void layout();
    void tilesAndBorders();
    void titleFont();
    void newCaptionDefaults();
    void framesTheWindowAndAnswersItsIcon_data();
    void framesTheWindowAndAnswersItsIcon();
    void iconPressOpensTheWindowMenu();
    void controlsStandBelowTheCaptionAndMenu();
    void controlsPlacedAfterAttachStandBelowTheCaption_data();
    void controlsPlacedAfterAttachStandBelowTheCaption();
    void attachHoldsRepaintsUntilDressed();
    void closeButton();
    void maximisedWindowShowsAndSendsRestore();
    void inactiveWindowUsesTheInactiveSlices();
    void detachGivesTheWindowItsOwnLookBack();
    void dressedWindowAsShown();
};

void TestNeoCaption::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("hasClose");
    QTest::addColumn<bool>("hasMaximize");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("rightEndX");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QList<int>>("buttonLefts"); // close, maximise, minimise
    QTest::addColumn<QPoint>("maximizeImage");
    QTest::addColumn<int>("sliceOffset");

    // Right end 80 wide at 400 - 80 + 1; buttons from x + 80 - 10 + 4 = 395 leftwards, 21 apart.
    QTest::newRow("all buttons") << 400 << true << true << true << false << 321 << false << QList<int> { 374, 353, 332 }
                                 << QPoint(280, 0) << 0;
    // The base of 395 stays put and a missing button gives up its 21 pixels. Without close, its
    // own rectangle is left at 395, outside the row, while maximise moves to 374 and minimise to
    // 353.
    QTest::newRow("no close: maximise in its slot")
        << 400 << true << false << true << false << 321 << false << QList<int> { 395, 374, 353 } << QPoint(280, 0) << 0;
    // The absent maximise button still has a rectangle, here the same 374 as close. Code that
    // looks for a button under a point must therefore check present as well as the rectangle.
    QTest::newRow("no maximise: minimise one slot right")
        << 400 << true << true << false << false << 321 << false << QList<int> { 374, 374, 353 } << QPoint(280, 0) << 0;
    QTest::newRow("maximised: restore image")
        << 400 << true << true << true << true << 321 << false << QList<int> { 374, 353, 332 } << QPoint(260, 0) << 0;
    // 150 - 80 + 1 = 71 is less than the right end's own width, so its position is held at 80 and
    // the layout is marked narrow. The buttons follow it: 80 + 80 - 10 + 4 = 154, less 21 for each
    // slot, gives 133, 112 and 91.
    QTest::newRow("narrow: right end after the left")
        << 150 << true << true << true << false << 80 << true << QList<int> { 133, 112, 91 } << QPoint(280, 0) << 0;
    // The boundary: 159 - 80 + 1 = 80, the same position as in the narrow row but reached without
    // being held there, so narrow stays false.
    QTest::newRow("exactly twice the right end")
        << 159 << true << true << true << false << 80 << false << QList<int> { 133, 112, 91 } << QPoint(280, 0) << 0;
    // Being inactive moves where the slices are read from, 320 further right in the picture.
    // Nothing moves in the window, and the button images stay the same.
    QTest::newRow("inactive") << 400 << false << true << true << false << 321 << false << QList<int> { 374, 353, 332 }
                              << QPoint(280, 0) << 320;
}

void TestNeoCaption::layout()
{
    QFETCH(int, width);
    QFETCH(bool, active);
    QFETCH(bool, hasClose);
    QFETCH(bool, hasMaximize);
    QFETCH(bool, maximized);
    QFETCH(int, rightEndX);
    QFETCH(bool, narrow);
    QFETCH(QList<int>, buttonLefts);
    QFETCH(QPoint, maximizeImage);
    QFETCH(int, sliceOffset);

    NeoCaptionFrame f;
    f.right = width;
    f.bottom = 300;
    f.active = active;
    f.hasClose = hasClose;
    f.hasMaximize = hasMaximize;
    f.maximized = maximized;
    const NeoCaptionLayout l = layoutNeoCaption(testSkin(), f);

    QCOMPARE(l.sliceOffset, sliceOffset);
    QCOMPARE(l.rightEndX, rightEndX);
    QCOMPARE(l.narrow, narrow);
    // Sources shift with sliceOffset but targets do not. For an inactive window the left end is
    // read from x 320 and the right end from 480, and both are drawn where the active ones would
    // be.
    QCOMPARE(l.leftEnd.source, QRect(sliceOffset, 0, 90, 45));
    QCOMPARE(l.leftEnd.target, QPoint(0, 0));
    QCOMPARE(l.rightEnd.source, QRect(sliceOffset + 160, 0, 80, 45));
    QCOMPARE(l.rightEnd.target, QPoint(rightEndX, 0));
    QCOMPARE(l.present[NeoCaptionLayout::Close], hasClose);
    QCOMPARE(l.present[NeoCaptionLayout::Maximize], hasMaximize);
    // The button values index these arrays in the order of the buttonLefts column: close,
    // maximise, minimise. Positions are compared for absent buttons too.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(l.buttons[i].left(), buttonLefts[i]);
        QCOMPARE(l.buttons[i].top(), 5);
        QCOMPARE(l.buttons[i].size(), QSize(21, 18));
    }
    QCOMPARE(l.buttonImage[NeoCaptionLayout::Close], QPoint(241, 0));
    QCOMPARE(l.buttonImage[NeoCaptionLayout::Maximize], maximizeImage);
    QCOMPARE(l.buttonImage[NeoCaptionLayout::Minimize], QPoint(300, 0));
    // No title when narrow, but the menu keeps its place.
    if (narrow)
        QVERIFY(l.textRect.isEmpty());
    else
        QCOMPARE(l.textRect, QRect(QPoint(92, 11), QPoint(width - 97, 26)));
    // The menu starts where the left end stops and its width runs to the right end: 321 - 90 = 231
    // at a width of 400. In the 150 and 159 rows the result is 80 - 90 = -10, so users of
    // menuWidth have to cope with a negative value.
    QCOMPARE(l.menuLeft, 90);
    QCOMPARE(l.menuTop, 22);
    QCOMPARE(l.menuWidth, rightEndX - 90);
    QCOMPARE(l.menuHeight, 22);
    QCOMPARE(l.menuYOffset, -21);
}

void TestNeoCaption::tilesAndBorders()
{
    NeoCaptionFrame f;
    f.right = 400;
    f.bottom = 300;
    f.active = false;
    const NeoCaptionLayout l = layoutNeoCaption(testSkin(), f);
    // Middle tiles from 90, 52 apart, the last cut at the right end; from the inactive tile.
    QList<ImageCopy> tiles;
    // Four whole tiles of 52 cover 90 to 297. The fifth starts at 298 and has 321 - 298 = 23
    // pixels left before the right end, so its source is cut to 23 instead of being squeezed.
    for (int x : { 90, 142, 194, 246 })
        tiles << ImageCopy { QRect(411, 0, 52, 45), QPoint(x, 0) };
    tiles << ImageCopy { QRect(411, 0, 23, 45), QPoint(298, 0) };
    QCOMPARE(l.middleTiles, tiles);

    // The two side tiles are aimed side by side, at x 0 and x 10, while the columns themselves
    // belong at 0 and 390. The tile targets and the column targets are thus separate positions and
    // must not be mixed up.
    QCOMPARE(l.leftTile, (ImageCopy { QRect(0, 0, 10, 10), QPoint(0, 45) }));
    QCOMPARE(l.rightTile, (ImageCopy { QRect(40, 0, 10, 10), QPoint(10, 45) }));
    QCOMPARE(l.leftColumnTarget, QPoint(0, 45));
    QCOMPARE(l.rightColumnTarget, QPoint(390, 45));
    // The sides run from under the caption to the window's bottom, 300 - 45 = 255, and so overlap
    // the bottom row, which starts at 300 - 10 = 290.
    QCOMPARE(l.sideHeight, 255);
    QCOMPARE(l.bottomY, 290);
    // Bottom tiles have y 0 because their positions are relative to the bottom row; bottomY places
    // the row in the window. The edge tiles run from 10 to 380, and the two corners come last in
    // the list, at 0 and 390.
    QCOMPARE(l.bottomTiles.first(), (ImageCopy { QRect(30, 0, 10, 10), QPoint(10, 0) }));
    QCOMPARE(l.bottomTiles.at(l.bottomTiles.size() - 3), (ImageCopy { QRect(30, 0, 10, 10), QPoint(380, 0) }));
    QCOMPARE(l.bottomTiles.at(l.bottomTiles.size() - 2), (ImageCopy { QRect(20, 0, 10, 10), QPoint(0, 0) }));
    QCOMPARE(l.bottomTiles.last(), (ImageCopy { QRect(60, 0, 10, 10), QPoint(390, 0) }));

    // A window lower than the caption keeps its bottom border below the caption.
    f.bottom = 40;
    // 40 - 10 = 30 would lie inside the caption, so the position is held at the caption height,
    // 45.
    QCOMPARE(layoutNeoCaption(testSkin(), f).bottomY, 45);
}

void TestNeoCaption::titleFont()
{
    QFont plain(QStringLiteral("MS Sans Serif"));
    plain.setPointSize(8);
    QFont bold = plain;
    bold.setBold(true);
    // The flag can add bold but does not take it away: a font that is bold already stays bold when
    // the flag is false.
    QVERIFY(cNeoCaption::TitleFont(plain, true).bold());
    QVERIFY(!cNeoCaption::TitleFont(plain, false).bold());
    QVERIFY(cNeoCaption::TitleFont(bold, false).bold());
    // 8 points at 96 dots per inch, in a family that is installed.
    QCOMPARE(cNeoCaption::TitleFont(plain, false).pixelSize(), 11);
    QVERIFY(QFontDatabase::hasFamily(cNeoCaption::TitleFont(plain, false).family()));
}

void TestNeoCaption::newCaptionDefaults()
{
    cNeoCaption caption;
    // These defaults read the same with red and blue swapped, so they say nothing about byte
    // order. The tests that set colours through ChromeColors::bgr cover that.
    QCOMPARE(caption.ActiveCaptionColor(), 0xCCCCCCu);
    QCOMPARE(caption.InActiveCaptionColor(), 0x999999u);
    QCOMPARE(caption.ActiveMenuColor(), 0u);
    QCOMPARE(caption.ActiveMenuColorOver(), 0u);
    QCOMPARE(caption.InActiveMenuColor(), 0x808080u);
    QCOMPARE(caption.MenuBackgroundColor(), 0xFFFFFFu);
    QCOMPARE(caption.CaptionFont().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(caption.MenuFont().family(), QStringLiteral("MS Sans Serif"));
    caption.Detach(); // harmless before any Attach
}

void TestNeoCaption::framesTheWindowAndAnswersItsIcon_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("code");
    // The corners of the icon area are inclusive: 12 to 41 across and 11 to 42 down, or 30 by 32
    // pixels. The next two rows step just one pixel outside it.
    QTest::newRow("icon top-left") << QPoint(12, 11) << int(HitTest::HTSYSMENU);
    QTest::newRow("icon bottom-right") << QPoint(41, 42) << int(HitTest::HTSYSMENU);
    QTest::newRow("right of the icon") << QPoint(42, 30) << int(HitTest::HTCAPTION);
    // This point is still inside the caption picture, which is 45 high, yet the answer is the
    // client code. Being above the client area is therefore not enough to count as caption.
    QTest::newRow("below the icon") << QPoint(30, 43) << int(HitTest::HTCLIENT);
    QTest::newRow("left of the icon, in the border") << QPoint(5, 30) << int(HitTest::HTLEFT);
    // The close button lies at 374 to 394 across and 5 to 22 down, and gives the same code as the
    // icon. The code alone cannot tell the two apart.
    QTest::newRow("close button") << QPoint(380, 10) << int(HitTest::HTSYSMENU);
    // The top 10 pixels act as the resizing edge, so y 8 answers HTTOP and y 15, in the same
    // column, answers HTCAPTION.
    QTest::newRow("caption") << QPoint(250, 8) << int(HitTest::HTTOP);
    QTest::newRow("caption below the top band") << QPoint(250, 15) << int(HitTest::HTCAPTION);
    QTest::newRow("client") << QPoint(200, 150) << int(HitTest::HTCLIENT);
}

void TestNeoCaption::framesTheWindowAndAnswersItsIcon()
{
    QFETCH(QPoint, point);
    QFETCH(int, code);
    // The order of these locals matters here and in the tests below. They are destroyed in
    // reverse, so the caption goes while its window still exists, and the doubles outlast both.
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    QCOMPARE(w.contentsMargins(), QMargins(10, 45, 10, 10));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    // The hit test takes a point in screen coordinates, packed into one value, so the window point
    // has to be mapped first.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcHitTest, 0, packPoint(w.mapToGlobal(point))), code);
}

void TestNeoCaption::iconPressOpensTheWindowMenu()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    const QPoint before = w.pos();
    click(&w, QPoint(20, 20), QPoint(20, 20));
    // The window's own handling hears of the press first; then, as on a framed window, the
    // window menu opens below the caption.
    QCOMPARE(w.frameEvents, QList<QEvent::Type>({ QEvent::NonClientAreaMouseButtonPress }));
    // The press must not have been taken as the start of dragging the window.
    QCOMPARE(w.pos(), before);
    QMenu *menu = caption.Host()->WindowMenu();
    QVERIFY(menu);
    QCOMPARE(QApplication::activePopupWidget(), menu);
    QStringList items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a->text() + (a->isEnabled() ? "" : " (off)");
    QCOMPARE(items, QStringList({ "还原(&R) (off)", "最小化(&N)", "最大化(&X)", "关闭(&C)" }));
    QCOMPARE(menu->pos().y(), w.mapToGlobal(QPoint(0, 45)).y());

    // A command from it is carried out like the caption's buttons.
    menu->actions().last()->trigger();
    menu->close();
    QTRY_VERIFY(!w.isVisible());
}

void TestNeoCaption::controlsStandBelowTheCaptionAndMenu()
{
    ChromeDoubles doubles;
    // Controls placed by hand, as the program's windows place theirs, and one in a layout.
    QWidget w;
    w.resize(400, 300);
    auto *topLeft = new QLineEdit(&w);
    topLeft->setGeometry(0, 0, 120, 24);
    auto *lower = new QPushButton(QStringLiteral("OK"), &w);
    lower->setGeometry(200, 100, 80, 28);
    auto *menu = new QMenuBar(&w);
    menu->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    menu->setGeometry(0, 0, 400, 22);
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    // The caption picture holds the menu row: the client area starts under both.
    QCOMPARE(w.contentsRect().topLeft(), QPoint(10, 45));
    QCOMPARE(topLeft->geometry(), QRect(10, 45, 120, 24));
    QCOMPARE(lower->geometry(), QRect(210, 145, 80, 28));
    QVERIFY(menu->isHidden());
    // Nothing of the caption is painted over them: a press on the box is the box's.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcHitTest, 0, packPoint(w.mapToGlobal(topLeft->geometry().center()))),
        int(HitTest::HTCLIENT));

    // Given back as they were.
    caption.Detach();
    QCOMPARE(topLeft->geometry(), QRect(0, 0, 120, 24));
    QCOMPARE(lower->geometry(), QRect(200, 100, 80, 28));
    QVERIFY(!menu->isHidden());
}

// The same control can get its place before or after it is shown, or while it is hidden, and each
// order reaches the caption through a different series of events. Every order has to end with the
// control shifted once, not twice and not left where it was.
enum class Placing { InItsResize, AddedThenShown, AddedShownThenPlaced, PlacedAgain, PlacedAgainWhileHidden };
Q_DECLARE_METATYPE(Placing)

void TestNeoCaption::controlsPlacedAfterAttachStandBelowTheCaption_data()
{
    QTest::addColumn<Placing>("placing");
    QTest::addColumn<QRect>("client"); // where the window puts the control, in client coordinates
    QTest::newRow("in the window's own resize") << Placing::InItsResize << QRect(0, 0, 120, 24);
    QTest::newRow("added, placed, then shown") << Placing::AddedThenShown << QRect(0, 0, 90, 22);
    QTest::newRow("added, shown, then placed") << Placing::AddedShownThenPlaced << QRect(5, 60, 90, 22);
    QTest::newRow("placed again") << Placing::PlacedAgain << QRect(30, 0, 80, 28);
    QTest::newRow("placed again while hidden") << Placing::PlacedAgainWhileHidden << QRect(30, 8, 80, 28);
}

void TestNeoCaption::controlsPlacedAfterAttachStandBelowTheCaption()
{
    QFETCH(Placing, placing);
    QFETCH(QRect, client);
    ChromeDoubles doubles;
    PlacingWindow w;
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    // The caption picture holds the menu row: the client area starts under both.
    const QRect clientArea = w.contentsRect();
    QCOMPARE(clientArea.topLeft(), QPoint(10, 45));
    QWidget *control = nullptr;
    switch (placing) {
    case Placing::InItsResize:
        control = w.box;
        // The larger size makes the window's resizeEvent put the box back at (0, 0) while the
        // caption is attached.
        w.resize(420, 320);
        break;
    case Placing::AddedThenShown:
        control = new QLineEdit(&w);
        control->setGeometry(client);
        control->show();
        break;
    case Placing::AddedShownThenPlaced:
        control = new QLineEdit(&w);
        control->show();
        control->setGeometry(client);
        break;
    case Placing::PlacedAgain:
        control = w.button;
        control->setGeometry(client);
        break;
    case Placing::PlacedAgainWhileHidden:
        control = w.button;
        control->hide();
        control->setGeometry(client);
        control->show();
        break;
    }
    // Lets events still waiting in the queue arrive, so that a late second shift would show in the
    // checks below.
    QCoreApplication::processEvents();
    QCOMPARE(w.contentsRect().topLeft(), clientArea.topLeft());
    // The expected place is the client rectangle moved by (10, 45). For example, (5, 60) becomes
    // (15, 105), with the size unchanged.
    QCOMPARE(control->geometry(), client.translated(clientArea.topLeft()));
    QVERIFY(w.contentsRect().contains(control->geometry()));
    // Nothing of the caption or menu row lies over it: a press on it is its own.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcHitTest, 0, packPoint(w.mapToGlobal(control->geometry().center()))),
        int(HitTest::HTCLIENT));
    // The window's other controls stay in their places.
    QCOMPARE(w.box->pos(), clientArea.topLeft());
    // In the two cases that place the button again it is the control under test, so its first
    // place, (200, 100) shifted to (210, 145), no longer applies.
    if (control != w.button)
        QCOMPARE(w.button->pos(), QPoint(210, 145));

    // Given back in the window's own coordinates, as last placed.
    caption.Detach();
    // Detaching must take the shift off the latest position, not restore the one from before the
    // attach. A button moved to (30, 0) comes back at (30, 0), not at (200, 100).
    QCOMPARE(control->geometry(), client);
    QCOMPARE(w.box->pos(), QPoint(0, 0));
    QCOMPARE(w.menu->geometry(), QRect(0, 0, 400, 22));
}

void TestNeoCaption::attachHoldsRepaintsUntilDressed()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    // A filter the window had before: it still sees the frame being worked out, and the
    // window's repaints are held meanwhile.
    class Watch : public QObject
    {
    public:
        QList<bool> updatesWhileSized;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Chrome messages reach the window as events whose type is the message number, so an
            // ordinary event filter can watch for them. Returning false leaves the message to its
            // other handlers.
            if (int(e->type()) == ChromeMsg::NcCalcSize)
                updatesWhileSized << static_cast<QWidget *>(o)->updatesEnabled();
            return false;
        }
    } watch;
    w.installEventFilter(&watch);
    cNeoCaption caption;
    attach(caption, &w);
    // One entry means the frame was worked out once during the attach, and false means repaints
    // were off at that moment.
    QCOMPARE(watch.updatesWhileSized, QList<bool>({ false }));
    QVERIFY(w.updatesEnabled());
    // A window whose repaints were held already stays so.
    caption.Detach();
    // The earlier state has to be remembered and put back. Simply switching updates on after
    // dressing would undo the window's own hold.
    w.setUpdatesEnabled(false);
    attach(caption, &w);
    QVERIFY(!w.updatesEnabled());
}

void TestNeoCaption::closeButton()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    const QRect close = caption.ButtonRect(NeoCaptionLayout::Close);
    QCOMPARE(close, QRect(374, 5, 21, 18));
    const QPoint inside = close.center();
    QCOMPARE(framePixel(caption, inside), Skin::CloseNormal);

    // Pressed, then released away from it: no command, the button normal again.
    sendMouse(&w, QEvent::MouseButtonPress, inside);
    QVERIFY(caption.ButtonPressed(NeoCaptionLayout::Close));
    QCOMPARE(framePixel(caption, inside), Skin::ClosePressed);
    // Moving off the button while the mouse is held shows it normal at once, before the release.
    sendMouse(&w, QEvent::MouseMove, QPoint(250, 20));
    QCOMPARE(framePixel(caption, inside), Skin::CloseNormal);
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(250, 20), Qt::NoButton);
    // A close is posted, not carried out on the spot. Without running the events here, a close
    // sent by mistake would still be waiting and the window would look open.
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    QVERIFY(!caption.ButtonPressed(NeoCaptionLayout::Close));
    QCOMPARE(framePixel(caption, inside), Skin::CloseNormal);

    // Pressed and released on it: the close is posted and happens after the release.
    click(&w, inside, inside);
    // Still visible at this point, because the posted close has not been delivered. This lets the
    // mouse handling finish before the window goes away.
    QVERIFY(w.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!w.isVisible());
    QVERIFY(w.frameEvents.isEmpty());
}

void TestNeoCaption::maximisedWindowShowsAndSendsRestore()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    cNeoCaption caption;
    attach(caption, &w);
    const QPoint maximize = caption.ButtonRect(NeoCaptionLayout::Maximize).center();
    QCOMPARE(framePixel(caption, maximize), Skin::MaximizeNormal);
    click(&w, maximize, maximize);
    QTRY_VERIFY(w.isMaximized());

    // The rectangle is asked for again because the buttons are placed from the right end, which
    // moves with the window's width. The point found before maximising would miss the button.
    const QPoint restore = caption.ButtonRect(NeoCaptionLayout::Maximize).center();
    QCOMPARE(framePixel(caption, restore), Skin::RestoreNormal);
    click(&w, restore, restore);
    QTRY_VERIFY(!w.isMaximized());
    QCOMPARE(framePixel(caption, caption.ButtonRect(NeoCaptionLayout::Maximize).center()), Skin::MaximizeNormal);
}

void TestNeoCaption::inactiveWindowUsesTheInactiveSlices()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    cNeoCaption caption;
    caption.setActiveCaptionColor(ChromeColors::bgr(0, 0, 0));
    caption.setInActiveCaptionColor(ChromeColors::bgr(255, 255, 0));
    attach(caption, &w);
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    // The title rectangle of the layout at a width of 400: from x 92 to 400 - 97 = 303.
    const QRect title(QPoint(92, 11), QPoint(303, 26));
    QCOMPARE(framePixel(caption, QPoint(5, 5)), Skin::LeftEndColour);
    QVERIFY(hasPixel(*caption.Host()->FrameImage(), title, qRgb(0, 0, 0)));

    SendChromeMessage(&w, ChromeMsg::NcActivate, 0);
    QVERIFY(!caption.Host()->WindowActive());
    // The points are chosen clear of text and buttons: x 5 is in the left end, 330 is past the
    // right end's start at 321 and below the buttons, and (150, 2) is in the middle tiles above
    // the title.
    QCOMPARE(framePixel(caption, QPoint(5, 5)), Skin::InactiveLeft);
    QCOMPARE(framePixel(caption, QPoint(330, 40)), Skin::InactiveRight);
    QCOMPARE(framePixel(caption, QPoint(150, 2)), Skin::InactiveMiddle);
    QVERIFY(hasPixel(*caption.Host()->FrameImage(), title, qRgb(255, 255, 0)));
    // The old title colour must be gone as well, which shows that the frame was drawn afresh and
    // not painted over.
    QVERIFY(!hasPixel(*caption.Host()->FrameImage(), title, qRgb(0, 0, 0)));
}

void TestNeoCaption::detachGivesTheWindowItsOwnLookBack()
{
    ChromeDoubles doubles;
    CaptionWindow w;
    w.show();
    const Qt::WindowFlags flags = w.windowFlags();
    {
        cNeoCaption caption;
        attach(caption, &w);
        QVERIFY(w.menu->isHidden());
        QCOMPARE(caption.Host()->hMenu(), w.menu);
        caption.Detach();
        // The second call must change nothing, since the destructor below also runs after an
        // explicit Detach in ordinary use.
        caption.Detach();
        QVERIFY(!w.menu->isHidden());
        QCOMPARE(w.contentsMargins(), QMargins());
        QCOMPARE(w.windowFlags(), flags);
        QVERIFY(!w.property(cNCCalcSize::ImplementationProperty).isValid());
        QVERIFY(!MSubclass::IsSubclassed(&w));
        QVERIFY(!mDeclares::AltKeyHookInstalled());

        // Ending while attached leaves the same.
        attach(caption, &w);
        QVERIFY(MSubclass::IsSubclassed(&w));
    }
    QVERIFY(!MSubclass::IsSubclassed(&w));
    QVERIFY(!w.menu->isHidden());
    QVERIFY(!mDeclares::AltKeyHookInstalled());
    // Qt hides a widget when setWindowFlags changes its flags, so a window still visible here has
    // been shown again after its frame was swapped.
    QVERIFY(w.isVisible());
}

void TestNeoCaption::dressedWindowAsShown()
{
    ChromeDoubles doubles;
    // Allocated on the heap so that the test can end the window before the caption, the reverse of
    // the other tests.
    auto *w = new CaptionWindow;
    QPointer<CaptionWindow> watch(w);
    w->show();
    cNeoCaption caption;
    caption.setActiveCaptionColor(ChromeColors::bgr(255, 255, 255));
    caption.setActiveMenuColor(ChromeColors::bgr(0, 0, 0));
    caption.setActiveMenuColorOver(ChromeColors::bgr(0, 0, 160));
    attach(caption, w);
    SendChromeMessage(w, ChromeMsg::NcActivate, 1);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    saveShot(w, QStringLiteral("chrome_dressed_window"));
    const QImage shot = w->grab().toImage();
    // Equal to the window's logical size, so one image pixel is one window pixel and the
    // coordinates below can be used unscaled.
    QCOMPARE(shot.size(), QSize(400, 300));

    // Slices, buttons and borders where the layout puts them.
    QCOMPARE(shot.pixel(5, 5), Skin::LeftEndColour);
    QCOMPARE(shot.pixel(150, 2), Skin::MiddleColour);
    QCOMPARE(shot.pixel(325, 40), Skin::RightEndColour);
    QCOMPARE(shot.pixel(caption.ButtonRect(NeoCaptionLayout::Close).center()), Skin::CloseNormal);
    QCOMPARE(shot.pixel(caption.ButtonRect(NeoCaptionLayout::Maximize).center()), Skin::MaximizeNormal);
    QCOMPARE(shot.pixel(caption.ButtonRect(NeoCaptionLayout::Minimize).center()), Skin::MinimizeNormal);
    QCOMPARE(shot.pixel(5, 150), Skin::BorderLeft);
    QCOMPARE(shot.pixel(395, 150), Skin::BorderRight);
    QCOMPARE(shot.pixel(200, 295), Skin::BorderBottom);
    QCOMPARE(shot.pixel(3, 296), Skin::BorderBottomLeft);
    QCOMPARE(shot.pixel(396, 296), Skin::BorderBottomRight);
    QCOMPARE(shot.pixel(200, 150), qRgb(255, 255, 255)); // the client area stays the window's own

    // The title in the caption colour, the two menus in the menu colour, in their frames.
    QVERIFY(hasPixel(shot, QRect(QPoint(92, 11), QPoint(303, 26)), qRgb(255, 255, 255)));
    cMenuBar *bar = caption.MenuBar();
    QCOMPARE(bar->ItemCount(), 2);
    for (int i = 1; i <= 2; ++i) {
        // Item frames are measured from the top of the client area, so the menu row has negative y
        // values and 45 turns them into window coordinates. Taking 2 pixels off each side leaves
        // out the item's frame, so a black pixel found there belongs to the text. Items are
        // numbered from 1.
        const QRect text = bar->ItemFrame(i).translated(0, 45).adjusted(2, 2, -2, -2);
        QVERIFY2(hasPixel(shot, text, qRgb(0, 0, 0)), qPrintable(QStringLiteral("item %1").arg(i)));
        QVERIFY(text.top() >= 22 && text.bottom() < 45);
    }
    QCOMPARE(bar->ItemFrame(1).left(), 90 + 8 - 2);

    // Hovering an item starts the poll; the window ending stops it and lets go of the keys.
    doubles.pointer.position = w->mapToGlobal(bar->ItemFrame(1).translated(0, 45).center());
    sendMouse(w, QEvent::MouseMove, bar->ItemFrame(1).translated(0, 45).center(), Qt::NoButton);
    QCOMPARE(bar->HotItem(), 1);
    QCOMPARE(doubles.timers.running.size(), 1);
    QVERIFY(mDeclares::AltKeyHookInstalled());
    // The caption is still attached here. The window's end alone must stop the timer, remove the
    // key hook and empty the list of hosts, and the Detach that follows must cope with a window
    // that is gone.
    delete w;
    QVERIFY(doubles.timers.running.isEmpty());
    QVERIFY(!mDeclares::AltKeyHookInstalled());
    QVERIFY(mDeclares::AltKeyHosts().isEmpty());
    caption.Detach();
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestNeoCaption)
#include "tst_neocaption.moc"
