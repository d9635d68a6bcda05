// The menu loop of the caption menu bar: arrow keys and pointer moves over the bar switch
// between popups as on a real menu bar, and a click on the open item's title keeps its popup.
#include "ChromeTestSupport.h"
#include "PopupScript.h"

#include "ui/chrome/ChromeMessage.h"
#include "ui/chrome/ChromePainting.h"
#include "ui/chrome/MSubclass.h"
#include "ui/chrome/cMenuBar.h"
#include "ui/chrome/cToolbarMenu.h"
#include "ui/chrome/mDeclares.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace
{

// Used for the caption image, the bar's caption height and the expected title positions below, so
// the three agree only while they share this constant.
constexpr int CaptionHeight = 45;

// Items 1 … 4, each with a popup holding a plain item and one that opens a submenu.
class TrackedWindow : public QWidget
{
public:
    // Item numbers count from 1 while the lists count from 0, so item 3 has its popup in
    // popups[2]. The QMenuBar itself stays hidden and only supplies the menus.
    TrackedWindow()
    {
        bar = new QMenuBar(this);
        bar->hide();
        for (int i = 1; i <= 4; ++i) {
            QMenu *popup = bar->addMenu(QStringLiteral("Menu&%1").arg(i));
            leaves << popup->addAction(QStringLiteral("Leaf %1").arg(i));
            QMenu *sub = popup->addMenu(QStringLiteral("Sub %1").arg(i));
            sub->addAction(QStringLiteral("Inner %1").arg(i));
            popups << popup;
            subs << sub;
        }
        resize(500, 300);
        move(50, 60);
    }
    QMenuBar *bar;
    QList<QMenu *> popups, subs;
    QList<QAction *> leaves;
};

// Delivers the key straight to the target before returning, so the test needs no keyboard focus.
void key(QWidget *target, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Takes a screen point because an open popup receives pointer events that lie outside it; local
// may then be negative or beyond the popup's size. A press carries the left button in both button
// fields, a release only as the button that changed, and a move in neither.
void pointerAt(QWidget *target, QEvent::Type type, const QPoint &global)
{
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Members are destroyed in reverse order: the bar goes before the window it is attached to, and
// the doubles go last.
struct Fixture {
    Fixture()
    {
        bar.Attach(&w);
        bar.sethMenu(w.bar);
        bar.setCaptionHeight(CaptionHeight);
        QImage caption(500, CaptionHeight, QImage::Format_RGB32);
        caption.fill(Qt::white);
        // The titles are drawn once before a test asks for an item's rectangle. The image is
        // local, so it lives only for this call.
        bar.Render(
            ChromePainting::resolvedFont(ChromePainting::defaultFontObject(), 96), &caption, 90, 22, 400, 22, -21);
    }
    // Centre of the title in screen coordinates, as pointerAt expects; item counts from 1.
    QPoint titleOf(int item) const { return bar.ItemScreenRect(item).center(); }
    ChromeDoubles doubles;
    TrackedWindow w;
    cMenuBar bar;
};

} // namespace

class TestMenuTracking : public QObject
{
    Q_OBJECT
private slots:
    void arrowKeysMoveAlongTheBar();
    void pointerOverTheBarSwitchesPopups();
    void clickOnTheOpenTitleKeepsItsPopup();
    void itemPlacesItsPopupBelowItself();
    void popupKeepsItsItemClear_data();
    void popupKeepsItsItemClear();
    void popupNearTheScreenBottomOpensAboveItsItem();
    void loopWithoutBarOrPopupOpensNothing();
};

// RunMenuLoop returns only when the menus are closed, so the test acts from onShown, one step for
// each popup that opens. The submenus are handed to the script as well, because step 3 depends on
// hearing of one.
void TestMenuTracking::arrowKeysMoveAlongTheBar()
{
    Fixture f;
    QCOMPARE(f.bar.ItemCount(), 4);
    PopupScript script(f.w.popups + f.w.subs);
    bool submenuOpened = false;
    bool leftInSubmenuClosedOnlyIt = false;
    script.onShown = [&](QMenu *menu, int step) {
        switch (step) {
        case 0: // popup 1: Left wraps to the last item
            QCOMPARE(menu, f.w.popups[0]);
            key(menu, Qt::Key_Left);
            break;
        case 1: // popup 4: Right on an item without a submenu goes on to item 1
            QCOMPARE(menu, f.w.popups[3]);
            // Right depends on the active entry. With a leaf active it leaves the popup, and from
            // item 4 it wraps to item 1; the submenu entry in the next step keeps it inside popup
            // 1.
            menu->setActiveAction(f.w.leaves[3]);
            key(menu, Qt::Key_Right);
            break;
        case 2: // popup 1 again: Right on the submenu item opens the submenu
            QCOMPARE(menu, f.w.popups[0]);
            menu->setActiveAction(f.w.subs[0]->menuAction());
            key(menu, Qt::Key_Right);
            break;
        case 3: // the submenu: Left closes it and leaves popup 1 open
            submenuOpened = menu == f.w.subs[0];
            key(menu, Qt::Key_Left);
            // The check waits for the next turn of the event loop, when the Left key has been
            // fully handled. Closing popup 1 afterwards is what lets RunMenuLoop return.
            QTimer::singleShot(0, &script, [&] {
                leftInSubmenuClosedOnlyIt
                    = !f.w.subs[0]->isVisible() && f.w.popups[0]->isVisible() && f.bar.Tracker()->CurrentItem() == 1;
                f.w.popups[0]->close();
            });
            break;
        // An unexpected further popup is closed so that the loop can end; the comparison of
        // script.opened then shows it.
        default:
            menu->close();
        }
    };
    f.bar.Tracker()->RunMenuLoop(1);
    QCOMPARE(script.opened, QList<QMenu *>({ f.w.popups[0], f.w.popups[3], f.w.popups[0], f.w.subs[0] }));
    QVERIFY(submenuOpened);
    QVERIFY(leftInSubmenuClosedOnlyIt);
    // Leaving the loop must also clear its state: not in the loop, Idle, and no tracker left
    // registered for the menu filter.
    QVERIFY(!f.bar.Tracker()->InLoop());
    QCOMPARE(f.bar.Tracker()->CurrentState(), int(cToolbarMenu::Idle));
    QCOMPARE(mDeclares::MenuFilterTracker(), nullptr);
}

void TestMenuTracking::pointerOverTheBarSwitchesPopups()
{
    Fixture f;
    PopupScript script(f.w.popups);
    bool stayedOverEmptySpace = false;
    script.onShown = [&](QMenu *menu, int step) {
        if (step == 0) {
            // Over empty caption space nothing happens; over item 3 its popup replaces this one.
            pointerAt(menu, QEvent::MouseMove, f.w.mapToGlobal(QPoint(450, 30)));
            // Item 1 is the open one, so a move over its own title must not close or reopen its
            // popup.
            pointerAt(menu, QEvent::MouseMove, f.titleOf(1));
            // The delay gives a queued switch time to happen before visibility is read. menu is
            // captured by value because it is a parameter of onShown, which has returned by then.
            QTimer::singleShot(0, &script, [&, menu] {
                stayedOverEmptySpace = menu->isVisible();
                pointerAt(menu, QEvent::MouseMove, f.titleOf(3));
            });
            return;
        }
        menu->close();
    };
    f.bar.Tracker()->RunMenuLoop(1);
    QVERIFY(stayedOverEmptySpace);
    // Item 2 lies between the two but is not opened, as the pointer jumps straight from title 1 to
    // title 3.
    QCOMPARE(script.opened, QList<QMenu *>({ f.w.popups[0], f.w.popups[2] }));
}

void TestMenuTracking::clickOnTheOpenTitleKeepsItsPopup()
{
    Fixture f;
    PopupScript script(f.w.popups);
    bool keptOpen = false;
    script.onShown = [&](QMenu *menu, int) {
        pointerAt(menu, QEvent::MouseButtonPress, f.titleOf(2));
        pointerAt(menu, QEvent::MouseButtonRelease, f.titleOf(2));
        // Waits 20 ms after the release, so a close or reopening that follows the click would
        // show. The popup must be both visible and the active one.
        QTimer::singleShot(20, &script, [&, menu] {
            keptOpen = menu->isVisible() && QApplication::activePopupWidget() == menu;
            // A click elsewhere closes it and ends the loop.
            pointerAt(menu, QEvent::MouseButtonPress, f.w.mapToGlobal(QPoint(250, 200)));
        });
    };
    f.bar.Tracker()->RunMenuLoop(2);
    QVERIFY(keptOpen);
    QCOMPARE(script.opened, QList<QMenu *>({ f.w.popups[1] }));
    QVERIFY(!f.w.popups[1]->isVisible());
    QVERIFY(!f.bar.Tracker()->InLoop());
}

void TestMenuTracking::itemPlacesItsPopupBelowItself()
{
    Fixture f;
    PopupScript script(f.w.popups);
    QPoint shownAt;
    script.onShown = [&](QMenu *menu, int) {
        // The position is read while the popup is open, before close ends the loop.
        shownAt = menu->pos();
        menu->close();
    };
    f.bar.Tracker()->RunMenuLoop(2);
    const QRect title = f.bar.ItemScreenRect(2);
    QCOMPARE(title, f.bar.ItemFrame(2).translated(f.w.mapToGlobal(QPoint(0, CaptionHeight))));
    // QRect::bottom() is the last row inside the rectangle, so adding 1 puts the popup directly
    // under the title without overlap.
    QCOMPARE(shownAt, QPoint(title.left(), title.bottom() + 1));
    QCOMPARE(f.bar.ItemAtPoint(title.center()), 2);
    // One pixel to the left of title 2 belongs to no item, which ItemAtPoint reports as 0.
    QCOMPARE(f.bar.ItemAtPoint(title.topLeft() - QPoint(1, 0)), 0);
}

void TestMenuTracking::popupKeepsItsItemClear_data()
{
    // A screen of 800 × 600, a bar item 40 × 20; where the menu put a 100 × 120 popup.
    QTest::addColumn<QRect>("item");
    // placed is the menu's own choice and kept the corrected corner. At y 480 a popup 120 high
    // covers the item at 550, so it goes up to 550 - 120 = 430. For the item at 460 the space
    // below is 480 to 599, exactly 120 rows, and is taken before the space above. x stays as it
    // was.
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QPoint>("kept");
    QTest::newRow("below, clear") << QRect(50, 100, 40, 20) << QPoint(50, 120) << QPoint(50, 120);
    QTest::newRow("moved up over the item") << QRect(50, 550, 40, 20) << QPoint(50, 480) << QPoint(50, 430);
    QTest::newRow("at the right edge") << QRect(760, 550, 40, 20) << QPoint(700, 480) << QPoint(700, 430);
    QTest::newRow("room below only just") << QRect(50, 460, 40, 20) << QPoint(50, 470) << QPoint(50, 480);
    QTest::newRow("no room either side") << QRect(50, 90, 40, 20) << QPoint(50, 0) << QPoint(50, 0);
}

void TestMenuTracking::popupKeepsItsItemClear()
{
    QFETCH(QRect, item);
    QFETCH(QPoint, placed);
    QFETCH(QPoint, kept);
    const QRect screen(0, 0, 800, 600);
    // The height hangs on the row's name, so both must be renamed together. At 560 the popup fits
    // neither above the item (90 rows) nor below it (490 rows) and stays where it was.
    const QSize popup(100, QTest::currentDataTag() == QByteArray("no room either side") ? 560 : 120);
    QCOMPARE(cToolbarMenu::KeepClear(item, QRect(placed, popup), screen), kept);
}

void TestMenuTracking::popupNearTheScreenBottomOpensAboveItsItem()
{
    Fixture f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The caption's menu row a few pixels above the bottom of the screen.
    f.w.move(50, screen.bottom() - CaptionHeight - 4);
    // The window was moved after the fixture rendered the bar, so the item rectangle has to follow
    // the window's present place.
    PopupScript script(f.w.popups);
    QRect shownAt;
    script.onShown = [&](QMenu *menu, int) {
        shownAt = menu->geometry();
        menu->close();
    };
    f.bar.Tracker()->RunMenuLoop(1);
    const QRect title = f.bar.ItemScreenRect(1);
    // Makes sure the title itself is on the screen, without which the placement would prove
    // nothing.
    QVERIFY(title.bottom() <= screen.bottom());
    // An empty rectangle intersects nothing, so without this line the next check would pass even
    // if no popup had opened.
    QVERIFY(!shownAt.isEmpty());
    QVERIFY2(!shownAt.intersects(title),
        qPrintable(QStringLiteral("popup %1,%2 %3x%4 over the item at %5,%6")
                       .arg(shownAt.x())
                       .arg(shownAt.y())
                       .arg(shownAt.width())
                       .arg(shownAt.height())
                       .arg(title.x())
                       .arg(title.y())));
    QCOMPARE(shownAt.bottom(), title.top() - 1);
    QCOMPARE(shownAt.left(), title.left());
}

void TestMenuTracking::loopWithoutBarOrPopupOpensNothing()
{
    Fixture f;
    PopupScript script(f.w.popups);
    // Should a popup open after all, it is closed at once so that the loop still returns and the
    // list shows it.
    script.onShown = [](QMenu *menu, int) { menu->close(); };
    // An item with no popup is pressed and released and nothing opens.
    QCOMPARE(f.bar.Tracker()->RunMenuLoop(9), nullptr);
    QVERIFY(script.opened.isEmpty());

    // A tracker with no bar set: the loop has to return at once and leave no loop state behind.
    cToolbarMenu unbound;
    QCOMPARE(unbound.RunMenuLoop(1), nullptr);
    QVERIFY(!unbound.InLoop());
    QVERIFY(script.opened.isEmpty());
}

QTEST_MAIN(TestMenuTracking)
#include "tst_menutracking.moc"
