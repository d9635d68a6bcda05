// The frame host of a frameless window: hit codes, margins, painting with and without a
// modifier, presses on the frame becoming moves, resizes or the modifier's presses, posted
// system commands, and Alt keys offered to the active host.
#include "ChromeTestSupport.h"

#include "ui/chrome/ChromeMessage.h"
#include "ui/chrome/HitTest.h"
#include "ui/chrome/INCAreaModifier.h"
#include "ui/chrome/MSubclass.h"
#include "ui/chrome/cNCCalcSize.h"
#include "ui/chrome/mDeclares.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace HitTest;

namespace
{

// Stands for the window's own frame code. It answers with settable values and records each
// question, so a test can tell both what the host used and whether it asked at all.
class FakeModifier : public INCAreaModifier
{
public:
    explicit FakeModifier(QWidget *w)
        : window(w)
    {
    }
    QWidget *window;
    // In QMargins order: left 7, top 30, right 8, bottom 9. All four differ, so a mixed-up side
    // shows in the comparisons.
    QMargins margins { 7, 30, 8, 9 };
    // At -1 the code passed in by the host stands; a value from 0 up replaces it.
    int hitOverride = -1;
    bool handlePress = false;
    // True means the modifier used the key, and the window must then not see it.
    bool altAnswer = true;
    int paints = 0;
    // Goes up once for each side, so one complete query of the margins counts 4.
    int marginCalls = 0;
    QList<int> altKeys;
    QList<QPoint> hitPoints, presses, releases;

    QWidget *hwnd() override { return window; }
    void GetTopMarginHeight(int &cy) override { ++marginCalls, cy = margins.top(); }
    void GetLeftMarginWidth(int &cx) override { ++marginCalls, cx = margins.left(); }
    void GetRightMarginWidth(int &cx) override { ++marginCalls, cx = margins.right(); }
    void GetBottomMarginHeight(int &cy) override { ++marginCalls, cy = margins.bottom(); }
    // l, t, r and b are edges, not a size, hence r - l for the width. The colour is one that tests
    // can find again in the frame image.
    void NCPaint(QPainter *hdc, int l, int t, int r, int b) override
    {
        ++paints;
        hdc->fillRect(QRect(l, t, r - l, b - t), QColor(200, 0, 200));
    }
    void HitTest(int X, int Y, int &code) override
    {
        hitPoints << QPoint(X, Y);
        if (hitOverride >= 0)
            code = hitOverride;
    }
    // handled is only ever set to true here; otherwise the host's own starting value stands.
    void NCMouseDown(int X, int Y, bool &handled, QPainter *, int, int, int, int) override
    {
        presses << QPoint(X, Y);
        if (handlePress)
            handled = true;
    }
    void NCMouseUp(int X, int Y, QPainter *, int, int, int, int) override { releases << QPoint(X, Y); }
    void InitMenuPopup(QMenu *, qintptr) override { }
    void ExitMenuLoop() override { }
    // The key is recorded before the answer is given, so offers that were declined are listed too.
    bool AltKeyAccelerator(int vKey) override
    {
        altKeys << vKey;
        return altAnswer;
    }
};

// A window recording the pointer and key events that reach its own handling.
class FramedWindow : public QWidget
{
public:
    // Several tests work from this size of 300 × 200, for instance when they look for the close
    // button or the right edge.
    FramedWindow() { resize(300, 200); }
    QList<QEvent::Type> seen;
    QList<int> keys;

protected:
    // Event filters run before event(), so the lists hold just what the filters let through.
    // Recording does not consume anything: the event still goes on to QWidget. Releases of keys
    // and buttons are not recorded.
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            seen << e->type();
            break;
        case QEvent::KeyPress:
            keys << static_cast<QKeyEvent *>(e)->key();
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }
};

// The local point is turned into a screen point with the window's place at the moment of the call.
// In a drag the same local point therefore means another screen point once the window has moved.
// Callers pass Qt::NoButton for a release, when no button is held any more.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPoint global = w->mapToGlobal(local);
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The message carries the point in screen coordinates, packed into one value; the host turns it
// back into window coordinates before it asks the modifier.
int hitTest(QWidget *w, const QPoint &local)
{
    return SendChromeMessage(w, ChromeMsg::NcHitTest, 0, packPoint(w->mapToGlobal(local)));
}

} // namespace

class TestNcHost : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the palette is settled before frame pixels
    // are compared with it.
    void initTestCase() { useKnownPalette(); }
    void hitCodes_data();
    void hitCodes();
    void modifierGivesMarginsAndRefinesHitCodes();
    void withoutModifierThePlainFrame();
    void hiddenWindowPaintsNothing();
    void calcSizeWithoutRectangleAsksNoMargins();
    void captionPressMovesTheWindow();
    void sizingEdgeResizesOnlyASizableWindow();
    void framePressesGoToTheModifierFirst();
    void systemCommandIsPosted();
    void altKeys_data();
    void altKeys();
    void onlyTheActiveHostGetsAltKeys();
    void detachAndEndingLeaveNothingBehind();
    void pointerNudgedOnEveryFramePress();
    void controlsFollowTheClientArea();
    void controlsPlacedLaterFollowTheClientArea();
    void plainFrameIconOpensTheWindowMenu();
    void maximisedMdiChildKeepsThePlainFrame();
    void earlierEventFiltersKeepWorking();
};

void TestNcHost::hitCodes_data()
{
    // A 200 × 150 window, margins 10 / 45 / 10 / 10, caption band 24 high.
    QTest::addColumn<QPoint>("point");
    // Each case becomes two rows, one for a sizable window and one for a fixed window. The borders
    // count inclusively: x = 10 is still the left border and x = 11 is client; on the right the
    // border starts at 200 - 10 = 190, at the bottom at 150 - 10 = 140. The caption follows the
    // top band of 10, so its 24 rows are 11 to 34.
    QTest::addColumn<bool>("sizable");
    QTest::addColumn<int>("code");
    struct Case {
        const char *name;
        QPoint point;
        int sizable, fixed;
    };
    // On a fixed window the border gives HTCLIENT and not HTCAPTION, even at (3, 20) among the
    // caption's rows. Points outside the window are HTCLIENT in both cases.
    const Case cases[] = {
        { "left of the window", { -1, 60 }, HTCLIENT, HTCLIENT },
        { "right of the window", { 200, 60 }, HTCLIENT, HTCLIENT },
        { "below the window", { 100, 150 }, HTCLIENT, HTCLIENT },
        { "top-left corner", { 0, 0 }, HTTOPLEFT, HTCLIENT },
        { "top-left, edge of both bands", { 10, 10 }, HTTOPLEFT, HTCLIENT },
        { "bottom-left corner", { 5, 140 }, HTBOTTOMLEFT, HTCLIENT },
        { "left border", { 10, 70 }, HTLEFT, HTCLIENT },
        { "left border in the caption band", { 3, 20 }, HTLEFT, HTCLIENT },
        { "top-right corner", { 190, 10 }, HTTOPRIGHT, HTCLIENT },
        { "bottom-right corner", { 199, 149 }, HTBOTTOMRIGHT, HTCLIENT },
        { "right border", { 190, 70 }, HTRIGHT, HTCLIENT },
        { "top band", { 100, 10 }, HTTOP, HTCLIENT },
        { "bottom band", { 100, 140 }, HTBOTTOM, HTCLIENT },
        { "caption below the top band", { 100, 11 }, HTCAPTION, HTCAPTION },
        { "caption, last row", { 100, 34 }, HTCAPTION, HTCAPTION },
        { "system menu", { 24, 20 }, HTSYSMENU, HTSYSMENU },
        { "right of the system menu", { 25, 20 }, HTCAPTION, HTCAPTION },
        { "menu row", { 100, 35 }, HTCLIENT, HTCLIENT },
        { "last row of the top margin", { 100, 45 }, HTCLIENT, HTCLIENT },
        { "client", { 100, 46 }, HTCLIENT, HTCLIENT },
        { "client above the bottom band", { 100, 139 }, HTCLIENT, HTCLIENT },
        { "client beside the left border", { 11, 70 }, HTCLIENT, HTCLIENT },
    };
    for (const Case &c : cases) {
        QTest::addRow("%s, sizable", c.name) << c.point << true << c.sizable;
        QTest::addRow("%s, fixed", c.name) << c.point << false << c.fixed;
    }
}

void TestNcHost::hitCodes()
{
    QFETCH(QPoint, point);
    QFETCH(bool, sizable);
    QFETCH(int, code);
    // Needs neither window nor host: the code follows from the point, size, margins, sizability
    // and caption height alone.
    QCOMPARE(ComputeHitCode(point, QSize(200, 150), QMargins(10, 45, 10, 10), sizable, 24), code);
}

void TestNcHost::modifierGivesMarginsAndRefinesHitCodes()
{
    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    // Attach binds the host to the modifier's window; Display then brings margins and frame up to
    // date. The tests below use the same order.
    host.Attach(&modifier);
    host.Display(&w);
    QCOMPARE(w.contentsMargins(), QMargins(7, 30, 8, 9));
    QCOMPARE(host.Margins(), QMargins(7, 30, 8, 9));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(modifier.paints > 0);

    // With hitOverride at -1 this is the host's own answer: row 20 lies within the top margin of
    // 30. The modifier has still been asked, with the point in window coordinates.
    QCOMPARE(hitTest(&w, QPoint(150, 20)), int(HTCAPTION));
    QCOMPARE(modifier.hitPoints.last(), QPoint(150, 20));
    // Asked about points outside the window too.
    hitTest(&w, QPoint(-5, -5));
    QCOMPARE(modifier.hitPoints.last(), QPoint(-5, -5));

    // The modifier's menu row answer reaches the window system as client area.
    modifier.hitOverride = HTMENU;
    QCOMPARE(hitTest(&w, QPoint(150, 20)), int(HTCLIENT));
    // The unconverted code is kept in LastHitCode, so the host can still tell the menu row from
    // real client area. Other codes, such as HTSYSMENU below, are returned unchanged.
    QCOMPARE(host.LastHitCode(), int(HTMENU));
    modifier.hitOverride = HTSYSMENU;
    QCOMPARE(hitTest(&w, QPoint(150, 20)), int(HTSYSMENU));
}

void TestNcHost::withoutModifierThePlainFrame()
{
    FramedWindow w;
    // An empty title leaves no text at the caption pixel sampled further down.
    w.setWindowTitle(QString());
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    // An invalid QVariant removes the dynamic property through which the host finds its modifier.
    // The host stays attached but from here on works with the plain frame.
    w.setProperty(cNCCalcSize::ImplementationProperty, QVariant());
    // Attaching to a visible window may already have painted through the modifier, so the count
    // starts again.
    modifier.paints = 0;
    // The colours compared below come from the active palette group, so the frame has to be active
    // before it is drawn.
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    host.Display(&w);

    const FrameMetrics m = FrameMetrics::system();
    QCOMPARE(w.contentsMargins(), QMargins(m.cxFrame, m.cyCaption + m.cyFrame, m.cxFrame, m.cyFrame));
    QCOMPARE(modifier.paints, 0);
    QCOMPARE(modifier.marginCalls, 0);
    // A copy, so later painting by the host cannot change the pixels under comparison.
    const QImage frame = *host.FrameImage();
    const QPalette palette = QApplication::palette();
    // From the outside in: the first column of the border is Midlight, its last one Window, and
    // the caption behind the border Highlight.
    QCOMPARE(QColor(frame.pixel(0, 100)), palette.color(QPalette::Active, QPalette::Midlight));
    QCOMPARE(QColor(frame.pixel(m.cxFrame - 1, 100)), palette.color(QPalette::Active, QPalette::Window));
    QCOMPARE(QColor(frame.pixel(m.cxFrame + 30, m.cyFrame + 10)), palette.color(QPalette::Active, QPalette::Highlight));

    // The plain frame's own hit codes and buttons.
    QCOMPARE(hitTest(&w, QPoint(150, m.cyFrame + 5)), int(HTCAPTION));
    QCOMPARE(hitTest(&w, QPoint(1, 100)), int(HTLEFT));
    // The middle of the close button, reckoned from the right edge: the frame, a gap of 2, then
    // half of the button's width. With a frame of 8 and a caption of 23, for example, x = 300 - 8
    // - 2 - 20 / 2 = 280, and y lies 11 below the top frame.
    const QPoint close(300 - m.cxFrame - 2 - (m.cyCaption - 5 + 2) / 2, m.cyFrame + (m.cyCaption - 1) / 2);
    QCOMPARE(hitTest(&w, close), int(HTCLOSE));
    sendMouse(&w, QEvent::MouseButtonPress, close);
    sendMouse(&w, QEvent::MouseButtonRelease, close, Qt::NoButton);
    // The close takes effect through the event queue, so the queue is emptied before visibility is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(!w.isVisible());
}

void TestNcHost::hiddenWindowPaintsNothing()
{
    FramedWindow w;
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    // A paint message to a hidden window is answered with 0 and creates no frame image, so
    // FrameImage() is null until the window is shown and callers must allow for that.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcPaint), 0);
    QCOMPARE(modifier.paints, 0);
    QCOMPARE(host.FrameImage(), nullptr);
    w.show();
    QVERIFY(modifier.paints > 0);
    // (1, 1) lies within the margins, where the modifier's colour must have reached the host's
    // image.
    QCOMPARE(host.FrameImage()->pixel(1, 1), qRgb(200, 0, 200));
}

void TestNcHost::calcSizeWithoutRectangleAsksNoMargins()
{
    FramedWindow w;
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    // The window is still hidden, so Attach alone has asked for no margins either, and the counter
    // is at 0 without a reset.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcCalcSize, 0), 0);
    QCOMPARE(modifier.marginCalls, 0);
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::NcCalcSize, 1), 0x400);
    // One call for each side, and each side asked just once.
    QCOMPARE(modifier.marginCalls, 4);
}

void TestNcHost::captionPressMovesTheWindow()
{
    FramedWindow w;
    // A known place away from the screen's corner leaves room for the move.
    w.move(100, 100);
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    const QPoint start = w.pos();
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(150, 20));
    // The distance from the press is (180 - 150, 40 - 20), so the window moves by (30, 20).
    sendMouse(&w, QEvent::MouseMove, QPoint(180, 40));
    // The window has already moved, so this local point is now a different place on the screen.
    // The release must end the drag without moving the window again.
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(180, 40), Qt::NoButton);
    QCOMPARE(w.pos(), start + QPoint(30, 20));
    // The press never reached the window's own handling nor the modifier.
    QVERIFY(w.seen.isEmpty());
    QVERIFY(modifier.presses.isEmpty());
    // After the release, moves over the caption do nothing.
    sendMouse(&w, QEvent::MouseMove, QPoint(100, 20), Qt::NoButton);
    QCOMPARE(w.pos(), start + QPoint(30, 20));
}

void TestNcHost::sizingEdgeResizesOnlyASizableWindow()
{
    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    // The right margin is 8 of 300, so x = 297 is on the border. Dragging to 337 adds 40 and makes
    // the width 340; the height stays.
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(297, 100));
    sendMouse(&w, QEvent::MouseMove, QPoint(337, 100));
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(337, 100), Qt::NoButton);
    QCOMPARE(w.size(), QSize(340, 200));

    // Equal minimum and maximum sizes make the window unsizable. x = 337 would be on the right
    // border of a window 340 wide, but now counts as client area, and the press there starts no
    // resize.
    w.setFixedSize(340, 200);
    QCOMPARE(hitTest(&w, QPoint(337, 100)), int(HTCLIENT));
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(337, 100));
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(337, 100), Qt::NoButton);
    QCOMPARE(w.size(), QSize(340, 200));
    // The frame press went to the window's own handling before the resize; the later press is
    // a plain one.
    QCOMPARE(w.seen, QList<QEvent::Type>({ QEvent::NonClientAreaMouseButtonPress, QEvent::MouseButtonPress }));
}

void TestNcHost::framePressesGoToTheModifierFirst()
{
    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    // Turns (60, 12) from plain caption into the system menu. A caption press would start a move
    // without asking the modifier, as captionPressMovesTheWindow shows.
    modifier.hitOverride = HTSYSMENU;
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);

    modifier.handlePress = true;
    // A press the modifier takes stays with it: the release follows it there, both in window
    // coordinates, and the window hears of neither.
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(60, 12));
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(61, 13), Qt::NoButton);
    QCOMPARE(modifier.presses, QList<QPoint>({ QPoint(60, 12) }));
    QCOMPARE(modifier.releases, QList<QPoint>({ QPoint(61, 13) }));
    QVERIFY(w.seen.isEmpty());

    // Not taken by the modifier: the window's own handling gets the frame press.
    modifier.handlePress = false;
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(60, 12));
    sendMouse(&w, QEvent::MouseButtonRelease, QPoint(60, 12), Qt::NoButton);
    // The press arrives as a non-client one and only once; it is not repeated as an ordinary mouse
    // press.
    QCOMPARE(w.seen, QList<QEvent::Type>({ QEvent::NonClientAreaMouseButtonPress }));
}

void TestNcHost::systemCommandIsPosted()
{
    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    // The command only goes into the queue, so the calling code can finish before the window
    // closes. That is why the window is still visible on the next line.
    host.SysCommand(SysCmd::SC_CLOSE);
    QVERIFY(w.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!w.isVisible());
}

void TestNcHost::altKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("release");
    QTest::addColumn<bool>("modifierUsesIt");
    // offered lists the keys the modifier must be asked about. For letters and digits Qt's key
    // codes equal the character codes, so Qt::Key_F compares equal to 'F'.
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<bool>("windowSees");
    const int alt = Qt::AltModifier;
    QTest::newRow("Alt+F, used") << int(Qt::Key_F) << alt << false << true << QList<int> { 'F' } << false;
    QTest::newRow("Alt+F, not used") << int(Qt::Key_F) << alt << false << false << QList<int> { 'F' } << true;
    QTest::newRow("Alt+7") << int(Qt::Key_7) << alt << false << true << QList<int> { '7' } << false;
    QTest::newRow("Control too") << int(Qt::Key_F) << (alt | int(Qt::ControlModifier)) << false << true << QList<int> {}
                                 << true;
    // A release is not offered. windowSees is false here because FramedWindow records presses
    // only.
    QTest::newRow("key release") << int(Qt::Key_F) << alt << true << true << QList<int> {} << false;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << alt << false << true << QList<int> {} << true;
    // These keys are left to the window even though the modifier would have said yes; only Alt
    // with a letter or digit is shown being offered.
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << alt << false << true << QList<int> {} << true;
    QTest::newRow("Alt+F12") << int(Qt::Key_F12) << alt << false << true << QList<int> {} << true;
    QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << alt << false << true << QList<int> {} << true;
    QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << alt << false << true << QList<int> {} << true;
    QTest::newRow("F without Alt") << int(Qt::Key_F) << 0 << false << true << QList<int> {} << true;
}

void TestNcHost::altKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, release);
    QFETCH(bool, modifierUsesIt);
    QFETCH(QList<int>, offered);
    QFETCH(bool, windowSees);

    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    modifier.altAnswer = modifierUsesIt;
    cNCCalcSize host;
    host.Attach(&modifier);
    // Only the active host is offered Alt keys, so without this message the modifier's list would
    // stay empty.
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    QVERIFY(mDeclares::AltKeyHookInstalled());

    // The data column holds the modifiers as a plain int, which is turned back into flags here.
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(&w, &event);
    QCOMPARE(modifier.altKeys, offered);
    // Whether the window sees the key depends on the modifier's answer, since a key it used must
    // not be handled a second time.
    QCOMPARE(w.keys.contains(key), windowSees && !release);
}

void TestNcHost::onlyTheActiveHostGetsAltKeys()
{
    FramedWindow first, second;
    first.show();
    second.show();
    FakeModifier firstModifier(&first), secondModifier(&second);
    cNCCalcSize firstHost, secondHost;
    firstHost.Attach(&firstModifier);
    secondHost.Attach(&secondModifier);
    // Attach has registered the host already. Registering it again must not add a second entry, or
    // it would be asked twice about one key.
    mDeclares::RegisterAltKeyHost(&firstHost);
    QCOMPARE(mDeclares::AltKeyHosts(), (QList<cNCCalcSize *> { &firstHost, &secondHost }));

    // Both states are set outright, because showing two windows leaves open which of them counts
    // as active.
    SendChromeMessage(&first, ChromeMsg::NcActivate, 0);
    SendChromeMessage(&second, ChromeMsg::NcActivate, 1);
    QKeyEvent altE(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier);
    // The key is sent to the first window, yet the second one's modifier gets it: the active host
    // decides, not the receiver of the event.
    QCoreApplication::sendEvent(&first, &altE);
    QVERIFY(firstModifier.altKeys.isEmpty());
    QCOMPARE(secondModifier.altKeys, QList<int>({ 'E' }));

    // No active host: the key goes on untouched.
    SendChromeMessage(&second, ChromeMsg::NcActivate, 0);
    QCoreApplication::sendEvent(&first, &altE);
    // Still 1 from the key before, so the inactive host was not asked again.
    QCOMPARE(secondModifier.altKeys.size(), 1);
    QVERIFY(first.keys.contains(Qt::Key_E));

    // The hook is shared by the hosts. It stays while one is registered and goes with the last.
    firstHost.Detach();
    QVERIFY(mDeclares::AltKeyHookInstalled());
    secondHost.Detach();
    QVERIFY(!mDeclares::AltKeyHookInstalled());
}

void TestNcHost::detachAndEndingLeaveNothingBehind()
{
    FramedWindow w;
    // Margins of its own, all different from 0, show whether Detach restores the old values or
    // merely clears them.
    w.setContentsMargins(1, 2, 3, 4);
    w.show();
    const Qt::WindowFlags flags = w.windowFlags();
    FakeModifier modifier(&w);
    {
        cNCCalcSize host;
        host.Detach(); // before any Attach
        host.Attach(&modifier);
        host.Display(&w);
        QVERIFY(w.property(cNCCalcSize::ImplementationProperty).isValid());
        // The second call finds nothing attached and must change nothing, just like the Detach
        // before the first Attach.
        host.Detach();
        host.Detach();
        QVERIFY(!w.property(cNCCalcSize::ImplementationProperty).isValid());
        QVERIFY(!MSubclass::IsSubclassed(&w));
        QCOMPARE(w.contentsMargins(), QMargins(1, 2, 3, 4));
        QCOMPARE(w.windowFlags(), flags);
        // Changing window flags hides a widget in Qt, so Detach has to show the window again after
        // restoring them.
        QVERIFY(w.isVisible());
        // Attached once more and left so: the end of the block checks that the host's destructor
        // does the same clearing up as Detach.
        host.Attach(&modifier);
    }
    QVERIFY(!MSubclass::IsSubclassed(&w));
    QVERIFY(!mDeclares::AltKeyHookInstalled());
    QVERIFY(!w.property(cNCCalcSize::ImplementationProperty).isValid());
    // Pointer events reach the window plainly again.
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(150, 3));
    QCOMPARE(w.seen, QList<QEvent::Type>({ QEvent::MouseButtonPress }));

    // A window that ends while hosted takes the host's attachment with it.
    auto *ending = new FramedWindow;
    ending->show();
    FakeModifier endingModifier(ending);
    cNCCalcSize host;
    host.Attach(&endingModifier);
    delete ending;
    // The host has dropped its pointer, so its own destructor does not touch the deleted window.
    QCOMPARE(host.window(), nullptr);
    QVERIFY(!mDeclares::AltKeyHookInstalled());
}

void TestNcHost::pointerNudgedOnEveryFramePress()
{
    // Replaces the real pointer for this test, so its moves are recorded and its position can be
    // set and read.
    ChromeDoubles doubles;
    FramedWindow w;
    w.move(100, 100);
    w.show();
    FakeModifier modifier(&w);
    modifier.handlePress = true;
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    // No nudge has happened yet; afterwards this holds the latest step, not the sum.
    QCOMPARE(host.PointerNudge(), QPoint(0, 0));
    doubles.pointer.position = w.mapToGlobal(QPoint(150, 20));
    // A press on the caption, one the modifier takes, one on a sizing edge: each nudges.
    for (const QPoint &at : { QPoint(150, 20), QPoint(60, 12), QPoint(297, 100) }) {
        // Only the middle press is declared a system menu press, which the modifier then takes;
        // the other two keep the host's own codes.
        modifier.hitOverride = at == QPoint(60, 12) ? int(HTSYSMENU) : -1;
        sendMouse(&w, QEvent::MouseButtonPress, at);
        sendMouse(&w, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // The direction alternates, so two presses cancel out and the pointer does not wander. After
    // three, one step of (-1, -1) is left, which takes it from (150, 20) to (149, 19).
    QCOMPARE(doubles.pointer.moves, QList<QPoint>({ QPoint(-1, -1), QPoint(1, 1), QPoint(-1, -1) }));
    QCOMPARE(host.PointerNudge(), QPoint(-1, -1));
    QCOMPARE(doubles.pointer.position, w.mapToGlobal(QPoint(149, 19)));
    // A press in the client area is none of the frame's.
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(150, 100));
    QCOMPARE(doubles.pointer.moves.size(), 3);
}

void TestNcHost::controlsFollowTheClientArea()
{
    FramedWindow w;
    auto *box = new QLineEdit(&w);
    // At the window's corner, so any offset seen later comes from the host alone.
    box->setGeometry(0, 0, 100, 24);
    auto *laidOut = new QLabel(QStringLiteral("in a layout"));
    auto *layout = new QVBoxLayout(&w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(laidOut);
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    // The control has been shifted by the left and top margins, from (0, 0) to (7, 30).
    QCOMPARE(box->pos(), QPoint(7, 30));
    // Layouts are redone through posted events, hence the waiting comparison. The last row is 200
    // - 9 - 1 = 190, as bottom() is inclusive.
    QTRY_COMPARE(laidOut->geometry().bottom(), w.height() - 9 - 1); // the layout keeps to the margins itself
    // New margins move the control with the client area's corner, not by them again.
    modifier.margins = QMargins(10, 45, 10, 10);
    host.Display(&w);
    QCOMPARE(box->pos(), QPoint(10, 45));
    // Displaying again with unchanged margins must not shift the control a second time.
    host.Display(&w);
    QCOMPARE(box->pos(), QPoint(10, 45));
    host.Detach();
    // Detach takes the shift back, so the control stands where the window had put it.
    QCOMPARE(box->pos(), QPoint(0, 0));
}

void TestNcHost::controlsPlacedLaterFollowTheClientArea()
{
    FramedWindow w;
    auto *layout = new QVBoxLayout(&w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);

    // Placed after Attach, one of them while hidden, and the margins change afterwards: each
    // stands from the new corner at the place the window last gave it.
    auto *later = new QLineEdit(&w);
    later->setGeometry(4, 6, 80, 22);
    later->show();
    // The place given was (4, 6); with the margins 7 and 30 it becomes (11, 36).
    QCOMPARE(later->pos(), QPoint(11, 36));
    auto *hidden = new QLineEdit(&w);
    hidden->setGeometry(40, 50, 80, 22);
    QCOMPARE(hidden->pos(), QPoint(40, 50)); // not shown yet: placed when it shows, or as below
    modifier.margins = QMargins(10, 45, 10, 10);
    host.Display(&w);
    QCOMPARE(later->pos(), QPoint(14, 51));
    // Both are reckoned from the place first given: (4, 6) becomes (14, 51) and (40, 50) becomes
    // (50, 95). The hidden one gets the whole offset at once, as it had none before.
    QCOMPARE(hidden->pos(), QPoint(50, 95));
    hidden->show();
    // Showing it must not add the margins again, since Display has already placed it.
    QCOMPARE(hidden->pos(), QPoint(50, 95));

    // A control put into the layout after Attach, and a child window, are not moved.
    auto *laidOut = new QLabel(QStringLiteral("in a layout"));
    layout->addWidget(laidOut);
    QTRY_COMPARE(laidOut->geometry().bottom(), w.height() - 10 - 1);
    // The layout takes the left margin of 10 from the window's contents margins; a shift by the
    // host on top would give 20.
    QCOMPARE(laidOut->x(), 10);
    // A tool window has this window as parent but its position is in screen coordinates, so the
    // client corner has no meaning for it.
    auto *tool = new QWidget(&w, Qt::Tool);
    tool->resize(50, 50);
    tool->show();
    const QPoint toolAt = tool->pos();
    host.Display(&w);
    QCOMPARE(tool->pos(), toolAt);
    // A control taken out of the window is no longer moved with it.
    auto *other = new QWidget;
    // The new parent is not hosted, so from here on the position is relative to that widget and
    // has to stay as given.
    later->setParent(other);
    later->move(1, 1);
    host.Display(&w);
    QCOMPARE(later->pos(), QPoint(1, 1));

    host.Detach();
    QCOMPARE(hidden->pos(), QPoint(40, 50));
    // With the window's old margins back, the layout puts the label at the left edge again.
    QTRY_COMPARE(laidOut->x(), 0);
    // Not watched any more: the window's places stand as it gives them.
    hidden->move(3, 3);
    QCOMPARE(hidden->pos(), QPoint(3, 3));
    // Deletes later along with it, as its child.
    delete other;
    delete tool;
}

void TestNcHost::plainFrameIconOpensTheWindowMenu()
{
    ChromeDoubles doubles;
    FramedWindow w;
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    // Without the property the host uses its plain frame, whose icon is tested here.
    w.setProperty(cNCCalcSize::ImplementationProperty, QVariant());
    host.Display(&w);
    const FrameMetrics m = FrameMetrics::system();
    // Just inside the frame at the left end of the caption, where the plain frame has its icon.
    const QPoint icon(m.cxFrame + 2, m.cyFrame + 3);
    QCOMPARE(hitTest(&w, icon), int(HTSYSMENU));
    sendMouse(&w, QEvent::MouseButtonPress, icon);
    // The press returns while the menu is still open, so the menu does not block and the test can
    // look at it.
    QVERIFY(host.WindowMenu());
    QCOMPARE(QApplication::activePopupWidget(), host.WindowMenu());
    host.WindowMenu()->close();

    // The menu is let go through the event loop after closing, and WindowMenu() becomes null only
    // then.
    QTRY_VERIFY(!host.WindowMenu());

    // A window whose own handling takes the press (here a filter it had before) keeps the
    // menu shut.
    class OwnHandling : public QObject
    {
    public:
        // Returning true consumes the event. Only the non-client press is held back; everything
        // else reaches the window.
        bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::NonClientAreaMouseButtonPress; }
    } own;
    FramedWindow handling;
    // Installed before Attach. Qt calls the newest filter first, so the host sees the mouse press
    // first and this filter then gets the non-client press sent on by the host.
    handling.installEventFilter(&own);
    handling.show();
    FakeModifier other(&handling);
    cNCCalcSize otherHost;
    otherHost.Attach(&other);
    handling.setProperty(cNCCalcSize::ImplementationProperty, QVariant());
    otherHost.Display(&handling);
    // The same icon point serves here because both windows use the same system metrics.
    sendMouse(&handling, QEvent::MouseButtonPress, icon);
    QVERIFY(!otherHost.WindowMenu());
}

void TestNcHost::maximisedMdiChildKeepsThePlainFrame()
{
    QMdiArea area;
    area.resize(600, 400);
    // addSubWindow wraps the label in a sub-window and returns that; the host works on the
    // wrapper, not on the label.
    auto *child = area.addSubWindow(new QLabel(QStringLiteral("child")));
    child->resize(300, 200);
    area.show();
    child->show();
    FakeModifier modifier(child);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(child);
    QVERIFY(host.MdiChild());
    QVERIFY(child->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(child->contentsMargins(), QMargins(7, 30, 8, 9));
    QVERIFY(modifier.paints > 0);

    child->showMaximized();
    // Maximising may itself have painted or asked for margins, so only what Display does from here
    // on is counted.
    modifier.paints = 0;
    modifier.marginCalls = 0;
    host.Display(child);
    const FrameMetrics m = FrameMetrics::system();
    // While maximised the child gets the system's frame sizes, and the modifier, though still
    // attached, is asked for nothing.
    QCOMPARE(child->contentsMargins(), QMargins(m.cxFrame, m.cyCaption + m.cyFrame, m.cxFrame, m.cyFrame));
    QCOMPARE(modifier.marginCalls, 0);
    QCOMPARE(modifier.paints, 0);

    // Back at normal size the modifier's margins apply again without a new Attach.
    child->showNormal();
    host.Display(child);
    QCOMPARE(child->contentsMargins(), QMargins(7, 30, 8, 9));
    // The area holds such children but is not one itself.
    QVERIFY(!cNCCalcSize::IsMdiChildWindow(&area));
    host.Detach();
    QVERIFY(!(child->windowFlags() & Qt::FramelessWindowHint));
}

void TestNcHost::earlierEventFiltersKeepWorking()
{
    // A filter the window had before the host came: it goes on seeing what reaches the window.
    class Counter : public QObject
    {
    public:
        QMap<int, int> seen;
        // Returns false so that counting holds nothing back. The key is the event type as a
        // number, which also covers the chrome messages, since they travel as events.
        bool eventFilter(QObject *, QEvent *e) override
        {
            ++seen[int(e->type())];
            return false;
        }
    } before;
    FramedWindow w;
    w.installEventFilter(&before);
    w.show();
    FakeModifier modifier(&w);
    cNCCalcSize host;
    host.Attach(&modifier);
    host.Display(&w);
    // Drops what showing and attaching produced, so the counts below belong to one action each.
    before.seen.clear();
    w.resize(320, 210);
    // Exactly 1: the host's own filter must neither swallow the event nor deliver it a second
    // time.
    QCOMPARE(before.seen.value(QEvent::Resize), 1);
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(150, 100));
    QCOMPARE(before.seen.value(QEvent::MouseButtonPress), 1);
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    QCOMPARE(before.seen.value(ChromeMsg::NcActivate), 1);
    // A frame press the modifier does not take reaches the window through it, once.
    modifier.hitOverride = HTSYSMENU;
    sendMouse(&w, QEvent::MouseButtonPress, QPoint(60, 12));
    // The filter and the window each count one, so the press passed through the filter on its way
    // and was not sent to the window directly as well.
    QCOMPARE(before.seen.value(QEvent::NonClientAreaMouseButtonPress), 1);
    QCOMPARE(w.seen.count(QEvent::NonClientAreaMouseButtonPress), 1);
    // That press may have opened the window menu, which is closed so that no popup outlasts the
    // test.
    if (host.WindowMenu())
        host.WindowMenu()->close();
}

// The test class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it.
QTEST_MAIN(TestNcHost)
#include "tst_nchost.moc"
