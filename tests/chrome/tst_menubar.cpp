// The caption menu bar: which items it draws and where, the hot and pressed looks, the hover
// poll, the popup items it paints itself, mnemonics in its popups and Alt plus a bar item's
// mnemonic through the skinned caption.
#include "ChromeTestSupport.h"
#include "PopupScript.h"

#include "ui/chrome/CTimer.h"
#include "ui/chrome/ChromeMessage.h"
#include "ui/chrome/ChromePainting.h"
#include "ui/chrome/MSubclass.h"
#include "ui/chrome/PopupItemStyle.h"
#include "ui/chrome/cMenuBar.h"
#include "ui/chrome/cNeoCaption.h"
#include "ui/chrome/cToolbarMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Draws a menu bar and its popup items into plain images and checks them by item frames and single
// pixels. A MenuWindow supplies the menu; rendering a cMenuBar on it gives the item frames, which
// then tell where to sample colours or aim the mouse. For popups, PreparePopup makes the records
// and puts on the painting style, and RestorePopups takes both away again. The later tests reach
// the bar through an attached cNeoCaption, with messages and keys. Where pointer or timer matter,
// ChromeDoubles stands first in the test, so that it outlives the bar that uses it.
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(230, 230, 230);

// Window coordinates of the bar: drawn as the caption draws it for a 45-pixel caption.
constexpr int BarLeft = 90, BarTop = 22, BarWidth = 231, BarHeight = 22, BarYOffset = -21, CaptionHeight = 45;

// Rendering and the expected sizes both take this font, so text widths measured in a test match
// the drawn ones.
QFont barFont()
{
    return ChromePainting::resolvedFont(ChromePainting::defaultFontObject(), 96);
}

QImage blankCaption()
{
    QImage image(400, 45, QImage::Format_RGB32);
    image.fill(White);
    return image;
}

// A bare bar is rendered before its ItemCount or ItemFrame is read, since both describe the last
// drawing.
void render(cMenuBar &bar, QImage &image)
{
    bar.Render(barFont(), &image, BarLeft, BarTop, BarWidth, BarHeight, BarYOffset);
}

// Frames count rows from below the caption, the picture from its top: a frame top of -21 becomes
// row 24, two rows below BarTop.
QRect inWindow(const QRect &frame)
{
    return frame.translated(0, CaptionHeight);
}

// Delivers the event straight to the widget and returns when it is handled, so a press that opens
// a popup returns only after the popup has closed. The pointer double is not moved; a test that
// needs it sets its position too.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint global = w->mapToGlobal(local);
    // A move names no button, as Qt has it, and only a press reports one as held down; after a
    // release none is.
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global),
        type == QEvent::MouseMove ? Qt::NoButton : button,
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Goes column by column, so the first hit is the leftmost pixel that differs from the background.
// The area must lie inside the image; an empty area gives -1.
int firstInkColumn(const QImage &image, const QRect &area, QRgb background)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background)
                return x;
    return -1;
}

// Looks for the exact colour, so the blended edge pixels of smooth text do not count: at least one
// pixel must have it in full. Parts of the area outside the image are skipped.
bool hasPixel(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) == colour)
                return true;
    return false;
}

// The edge colours are compared exactly, which works because useKnownPalette gives them values
// that no other part of the pictures uses.
QRgb rgb(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role).rgb();
}

// A window with a menu: File and Edit open popups, Command between them is a plain command.
class MenuWindow : public QWidget
{
public:
    // The entries are File, Command, a separator and Edit. The bar numbers only those with a
    // popup, from 1, so File is item 1 and Edit is item 2.
    MenuWindow()
    {
        auto *layout = new QVBoxLayout(this);
        bar = new QMenuBar(this);
        file = bar->addMenu(QStringLiteral("&File"));
        // The two File entries give their accelerator in different ways: this one after a tab in
        // its text, Open through its shortcut.
        save = file->addAction(QStringLiteral("保存\tCtrl+S"));
        open = file->addAction(QStringLiteral("&Open"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        command = bar->addAction(QStringLiteral("&Command"));
        bar->addSeparator();
        edit = bar->addMenu(QStringLiteral("&Edit"));
        edit->addAction(QStringLiteral("&Copy"));
        layout->setMenuBar(bar);
        resize(400, 300);
    }
    // Plain pointers: the window's object tree owns them all, so they are good as long as the
    // window lives.
    QMenuBar *bar;
    QMenu *file, *edit;
    QAction *save, *open, *command;
};

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test; the palette is the one thing all tests share.
    void initTestCase() { useKnownPalette(); }
    void drawsPopupItemsOnly();
    void withoutMenuOrItems();
    void pressedItemIsSunkenWhileItsPopupIsOpen();
    void hoverPoll_data();
    void hoverPoll();
    void popupItemGeometry_data();
    void popupItemGeometry();
    void popupItemsPaintedAtTheirPlaces();
    void checkAndRadioMarks();
    void highlightedItems_data();
    void highlightedItems();
    void preparedPopupsAreMeasuredAndGiveTheirStyleBack();
    void itemWithoutRecordKeepsTheDefaultLook();
    void mnemonicsInOpenPopups();
    void altMnemonicSharedByTwoItems();
    void endingWhileAttachedLeavesNothingRunning();
};

// Checks the layout by arithmetic first and by pixels after, so that frames and drawing cannot
// drift apart.
void TestMenuBar::drawsPopupItemsOnly()
{
    MenuWindow w;
    cMenuBar bar;
    bar.sethMenu(w.bar);
    QImage image = blankCaption();
    render(bar, image);

    // Four entries in the menu, two with a popup. Numbers 0 and 3, just outside the range, answer
    // null.
    QCOMPARE(bar.ItemCount(), 2);
    QCOMPARE(bar.ItemSubMenu(1), w.file);
    QCOMPARE(bar.ItemSubMenu(2), w.edit);
    QCOMPARE(bar.ItemSubMenu(0), nullptr);
    QCOMPARE(bar.ItemSubMenu(3), nullptr);

    const QFontMetrics fm(barFont());
    const QSize file = fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, QStringLiteral("&File"));
    const QRect first = bar.ItemFrame(1), second = bar.ItemFrame(2);
    // The first text 8 pixels in from the bar's left, each frame 2 pixels around its text.
    QCOMPARE(first, QRect(BarLeft + 8 - 2, BarYOffset, file.width() + 4, file.height() + 4));
    // Takes the 2-pixel margin off again to get back to the text itself.
    const QRect firstText = first.adjusted(2, 2, -2, -2);
    const QRect secondText = second.adjusted(2, 2, -2, -2);
    // The second text 11 pixels after the end of the first.
    QCOMPARE(secondText.left(), firstText.right() + 1 + 11);
    QCOMPARE(second.height(), first.height());

    // Text drawn where the frames say, nothing left of the first one, no frame lines.
    const QRect drawn = inWindow(firstText);
    // Some full black inside the text's place, none to the left of it, and white at the frame's
    // corner, since an item that is neither hot nor pressed has no edge.
    QVERIFY(hasPixel(image, drawn, qRgb(0, 0, 0)));
    QVERIFY(firstInkColumn(image, QRect(0, drawn.top(), drawn.left() - 1, drawn.height()), White) < 0);
    QCOMPARE(image.pixel(inWindow(first).topLeft()), White);
    QVERIFY(hasPixel(image, inWindow(secondText), qRgb(0, 0, 0)));
}

// A null menu and an empty one differ: the first keeps the old items, the second clears them.
void TestMenuBar::withoutMenuOrItems()
{
    MenuWindow w;
    cMenuBar bar;
    bar.sethMenu(w.bar);
    QImage image = blankCaption();
    render(bar, image);
    QCOMPARE(bar.ItemCount(), 2);

    // No menu: nothing changes, the items stay as drawn last.
    bar.sethMenu(nullptr);
    render(bar, image);
    QCOMPARE(bar.ItemCount(), 2);

    // An empty menu: nothing drawn and no items.
    QMenuBar empty;
    bar.sethMenu(&empty);
    // A fresh picture, as the old one still carries the text of the two items.
    QImage clean = blankCaption();
    render(bar, clean);
    QCOMPARE(bar.ItemCount(), 0);
    QCOMPARE(firstInkColumn(clean, clean.rect(), White), -1);
}

// The popup's menu loop runs inside sendMouse, so the pressed look can be seen only from the
// script's onShown, while the popup is up.
void TestMenuBar::pressedItemIsSunkenWhileItsPopupIsOpen()
{
    ChromeDoubles doubles;
    MenuWindow w;
    cMenuBar bar;
    bar.Attach(&w);
    bar.sethMenu(w.bar);
    // The same 45 that inWindow adds, so the bar and the test agree where an item lies in the
    // window.
    bar.setCaptionHeight(CaptionHeight);
    QImage image = blankCaption();
    render(bar, image);
    const QRect frame = inWindow(bar.ItemFrame(1));
    doubles.pointer.position = w.mapToGlobal(frame.center());
    doubles.pointer.leftDown = true;

    PopupScript script({ w.file, w.edit });
    int pressedWhileOpen = 0, hotWhileOpen = 0;
    QRgb topLeft = 0, bottomRight = 0;
    script.onShown = [&](QMenu *menu, int) {
        pressedWhileOpen = bar.PressedItem();
        hotWhileOpen = bar.HotItem();
        // Drawn on a new blank picture, so the corner pixels come from this rendering alone.
        QImage open = blankCaption();
        render(bar, open);
        topLeft = open.pixel(frame.topLeft());
        bottomRight = open.pixel(frame.bottomRight());
        // Ends the menu loop; without it the press below would not return.
        menu->close();
    };
    sendMouse(&w, QEvent::MouseButtonPress, frame.center());

    QCOMPARE(script.opened, QList<QMenu *>({ w.file }));
    QCOMPARE(pressedWhileOpen, 1);
    QCOMPARE(hotWhileOpen, 1);
    // Dark at the top left and light at the bottom right is what makes the edge look sunken.
    QCOMPARE(topLeft, rgb(QPalette::Dark));
    QCOMPARE(bottomRight, rgb(QPalette::Light));

    // After the loop both marks read -1 and the item is plain.
    QCOMPARE(bar.PressedItem(), -1);
    QCOMPARE(bar.HotItem(), -1);
    QImage after = blankCaption();
    render(bar, after);
    QCOMPARE(after.pixel(frame.topLeft()), White);
    QCOMPARE(after.pixel(frame.bottomRight()), White);
}

// pressedBefore is 0 for an item never pressed, 1 for one still pressed and -1 for one pressed and
// let go. An interval of 50 means the poll runs, 0 that it has stopped.
void TestMenuBar::hoverPoll_data()
{
    QTest::addColumn<bool>("overItem");
    QTest::addColumn<int>("pressedBefore");
    QTest::addColumn<bool>("leftDown");
    QTest::addColumn<int>("hot");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("intervalAfterLeaving");
    QTest::newRow("over an item") << true << 0 << false << 1 << 0 << 50 << 0;
    QTest::newRow("over nothing") << false << 0 << false << 0 << 0 << 0 << 0;
    // The mark -1 is not 0, so the poll keeps running even with the pointer over nothing, before
    // and after the tick.
    QTest::newRow("after a menu loop") << false << -1 << false << 0 << -1 << 50 << 50;
    // While the button is held the mark stays 1, though the pointer is elsewhere. The tick that
    // first sees the button up does not yet stop the poll.
    QTest::newRow("pressed, button held") << false << 1 << true << 0 << 1 << 50 << 50;
    // The move itself clears the mark but leaves the poll at 50; the next tick finds nothing hot
    // or pressed and stops it.
    QTest::newRow("pressed, button up") << false << 1 << false << 0 << 0 << 50 << 0;
}

void TestMenuBar::hoverPoll()
{
    QFETCH(bool, overItem);
    QFETCH(int, pressedBefore);
    QFETCH(bool, leftDown);
    QFETCH(int, hot);
    QFETCH(int, pressed);
    QFETCH(int, interval);
    QFETCH(int, intervalAfterLeaving);

    ChromeDoubles doubles;
    MenuWindow w;
    cMenuBar bar;
    bar.Attach(&w);
    bar.sethMenu(w.bar);
    bar.setCaptionHeight(CaptionHeight);
    QImage image = blankCaption();
    render(bar, image);
    // Pressing gives 1; releasing after that gives -1 and not 0, which is how the row "after a
    // menu loop" gets its start.
    if (pressedBefore != 0)
        bar.SetItemPressed(1, true);
    if (pressedBefore < 0)
        bar.SetItemPressed(1, false);
    QCOMPARE(bar.PressedItem(), pressedBefore);

    // Row 150 is well below the 45-pixel caption, so no item can be there.
    const QPoint away(300, 150);
    const QPoint at = overItem ? inWindow(bar.ItemFrame(1)).center() : away;
    doubles.pointer.position = w.mapToGlobal(at);
    doubles.pointer.leftDown = leftDown;
    sendMouse(&w, QEvent::MouseMove, at);
    QCOMPARE(bar.HotItem(), hot);
    QCOMPARE(bar.PressedItem(), pressed);
    // The timer object exists even in the row where its interval is 0.
    QVERIFY(bar.HoverTimer());
    QCOMPARE(bar.HoverTimer()->Interval(), interval);

    // The poll notices the pointer leaving without any further pointer event.
    doubles.pointer.position = w.mapToGlobal(away);
    doubles.pointer.leftDown = false;
    // The tick is made by hand, so the test waits for no real time. With interval 0 no system
    // timer runs and there is nothing to tick.
    if (interval > 0)
        doubles.timers.tick(bar.HoverTimer()->SystemTimerId());
    QCOMPARE(bar.HotItem(), 0);
    QCOMPARE(bar.HoverTimer()->Interval(), intervalAfterLeaving);
}

void TestMenuBar::popupItemGeometry_data()
{
    QTest::addColumn<QRect>("item");
    QTest::addColumn<int>("captionWidth");
    QTest::addColumn<bool>("accelerator");
    QTest::newRow("at the origin") << QRect(0, 0, 200, 24) << 60 << true;
    // An origin other than 0, 0 shows up any part that is placed without adding the item's own
    // position.
    QTest::newRow("lower in the popup") << QRect(3, 51, 180, 21) << 75 << false;
}

void TestMenuBar::popupItemGeometry()
{
    QFETCH(QRect, item);
    QFETCH(int, captionWidth);
    QFETCH(bool, accelerator);
    // The leading colons are needed: inside the class the plain name means this test slot, not the
    // free function.
    const PopupItemGeometry g = ::popupItemGeometry(item, captionWidth, accelerator);
    QCOMPARE(g.caption.left(), item.left() + 24);
    QCOMPARE(g.caption.top(), item.top());
    QCOMPARE(g.caption.height(), item.height());
    QCOMPARE(g.accelerator.isEmpty(), !accelerator);
    // In the first row this is 0 + 24 + 60 + 8 = 92.
    if (accelerator)
        QCOMPARE(g.accelerator.left(), item.left() + 24 + captionWidth + 8);
    // The check box: 4 in from the item, moved 2 right, one wider than high.
    QCOMPARE(g.checkBox, QRect(item.left() + 6, item.top() + 4, item.height() - 8 + 1, item.height() - 8));
    QCOMPARE(g.frame, QRect(item.left() + 2, item.top(), item.width() - 4, item.height()));
    // The line is centred with whole-number division: for the item at 3, 51 of 180 × 21 it lies at
    // row 51 + 19 / 2 = 60, from column 11, 164 wide.
    QCOMPARE(g.separator, QRect(item.left() + 8, item.top() + (item.height() - 2) / 2, item.width() - 16, 2));
}

void TestMenuBar::popupItemsPaintedAtTheirPlaces()
{
    MenuWindow w;
    cMenuBar bar;
    // The records exist only from here on; RecordFor finds them by popup and action.
    bar.PreparePopup(w.file);
    const PopupRecord *save = bar.RecordFor(w.file, w.save);
    const PopupRecord *open = bar.RecordFor(w.file, w.open);
    QVERIFY(save && open);
    QCOMPARE(save->caption, QStringLiteral("保存"));
    QCOMPARE(save->acceleratorText, QStringLiteral("Ctrl+S"));
    QCOMPARE(open->caption, QStringLiteral("&Open"));
    QCOMPARE(open->acceleratorText, QKeySequence(QStringLiteral("Ctrl+O")).toString(QKeySequence::NativeText));
    QCOMPARE(open->mnemonic, QStringLiteral("O"));
    // No ampersand in the text, so there is no mnemonic.
    QVERIFY(save->mnemonic.isEmpty());
    const QFontMetrics fm(bar.MenuDrawFont());
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine;
    // Every record gets the width of the widest caption plus 1, which puts the accelerators of a
    // popup in one column.
    const int widest
        = qMax(fm.size(flags, QStringLiteral("保存")).width(), fm.size(flags, QStringLiteral("&Open")).width()) + 1;
    QCOMPARE(save->captionWidth, widest);
    QCOMPARE(open->captionWidth, widest);

    const QRect item(0, 0, 220, bar.TextHeight() + 8);
    QImage image(item.size(), QImage::Format_RGB32);
    QPainter p(&image);
    // The four flags are highlighted, disabled, checked and radio. The image is not filled
    // beforehand: painting must cover the whole item with the last colour, or the search for ink
    // would stop at column 0.
    PopupItemStyle::paintItem(
        p, item, *save, false, false, false, false, bar.MenuDrawFont(), Qt::black, Qt::blue, QColor(Grey));
    p.end();
    const int captionInk = firstInkColumn(image, item, Grey);
    // Two columns of leeway, because a glyph may start a little to the right of its text's origin.
    QVERIFY2(captionInk >= 24 && captionInk <= 26, qPrintable(QString::number(captionInk)));
    const int acceleratorStart = 24 + widest + 8;
    // Starts behind the caption column, so that caption ink cannot be taken for the accelerator.
    const int acceleratorInk = firstInkColumn(image, QRect(24 + widest, 0, 220 - 24 - widest, item.height()), Grey);
    QVERIFY2(acceleratorInk >= acceleratorStart && acceleratorInk <= acceleratorStart + 2,
        qPrintable(QString::number(acceleratorInk)));
}

// Paints one record three ways and tells the marks apart by where their ink lies inside the box.
void TestMenuBar::checkAndRadioMarks()
{
    cMenuBar bar;
    PopupRecord record = PopupRecord::fromText(QStringLiteral("Large"));
    // A record made from text alone is not measured; PreparePopup would set this width from the
    // popup's items.
    record.captionWidth = 60;
    const QRect item(0, 0, 160, 24);
    const PopupItemGeometry g = ::popupItemGeometry(item, 60, false);
    auto paint = [&](bool checked, bool radio) {
        QImage image(item.size(), QImage::Format_RGB32);
        QPainter p(&image);
        PopupItemStyle::paintItem(
            p, item, record, false, false, checked, radio, bar.MenuDrawFont(), Qt::black, Qt::blue, QColor(Grey));
        return image;
    };
    const QImage radio = paint(true, true), check = paint(true, false), plain = paint(false, false);
    for (const QImage *image : { &radio, &check }) {
        QCOMPARE(image->pixel(g.checkBox.topLeft()), rgb(QPalette::Dark));
        QCOMPARE(image->pixel(g.checkBox.bottomRight()), rgb(QPalette::Light));
    }
    // The radio dot fills the middle of the box, while the tick passes it by.
    QCOMPARE(radio.pixel(g.checkBox.center()), qRgb(0, 0, 0));
    QVERIFY(check.pixel(g.checkBox.center()) != qRgb(0, 0, 0));
    // The top-right corner of the box: the tick ends there, the radio dot stays clear of it.
    const QRect tickEnd(QPoint(g.checkBox.left() + g.checkBox.width() * 3 / 4, g.checkBox.top() + 2),
        QPoint(g.checkBox.right() - 1, g.checkBox.top() + g.checkBox.height() / 4));
    // For this 24-pixel item the box is 17 × 16 at 6, 4, so the corner searched is columns 18 to
    // 21, rows 6 to 8.
    QVERIFY(firstInkColumn(check, tickEnd, Grey) >= 0);
    QCOMPARE(firstInkColumn(radio, tickEnd, Grey), -1);
    // Without a mark the 24 columns before the caption stay plain background.
    QCOMPARE(firstInkColumn(plain, QRect(0, 0, 24, 24), Grey), -1);
}

void TestMenuBar::highlightedItems_data()
{
    QTest::addColumn<bool>("disabled");
    QTest::newRow("enabled") << false;
    QTest::newRow("disabled") << true;
}

// The same highlighted item, enabled and disabled: only the enabled one gets the highlight text
// colour, here blue, and a frame.
void TestMenuBar::highlightedItems()
{
    QFETCH(bool, disabled);
    cMenuBar bar;
    PopupRecord record = PopupRecord::fromText(QStringLiteral("&Delete\tDel"));
    record.captionWidth = 60;
    // Set by hand as well: the accelerator then starts at 24 + 60 + 8 = 92 and ends at 122, inside
    // the 200-pixel item.
    record.acceleratorWidth = 30;
    const QRect item(0, 0, 200, 24);
    QImage image(item.size(), QImage::Format_RGB32);
    QPainter p(&image);
    PopupItemStyle::paintItem(
        p, item, record, true, disabled, false, false, bar.MenuDrawFont(), Qt::black, Qt::blue, QColor(Grey));
    p.end();
    const QRect text(24, 0, 176, 24);
    // The frame is 2 in from each side, so its left edge is column 2 and its right edge column
    // 197. Row 12 is halfway down, clear of the corners.
    const QRgb frameEdge = image.pixel(2, 12);
    if (disabled) {
        // Embossed: highlight colour one pixel down-right, shadow colour in place; no frame.
        QVERIFY(hasPixel(image, text, rgb(QPalette::Light)));
        QVERIFY(hasPixel(image, text, rgb(QPalette::Dark)));
        QVERIFY(!hasPixel(image, text, qRgb(0, 0, 255)));
        QCOMPARE(frameEdge, Grey);
    } else {
        QVERIFY(hasPixel(image, text, qRgb(0, 0, 255)));
        // Light on the left and dark on the right: a raised frame, the reverse of the pressed bar
        // item.
        QCOMPARE(frameEdge, rgb(QPalette::Light));
        QCOMPARE(image.pixel(197, 12), rgb(QPalette::Dark));
    }
}

void TestMenuBar::preparedPopupsAreMeasuredAndGiveTheirStyleBack()
{
    MenuWindow w;
    // Inserted before PreparePopup, which measures the items the popup has at that moment.
    QAction *separator = w.file->insertSeparator(w.open);
    QAction *owned = w.edit->addAction(QStringLiteral("Paste"));
    Q_UNUSED(owned);
    // One popup with a style of its own and one without, since giving the style back means
    // something different for each. setStyle takes no ownership, so the style can live on the
    // stack.
    QProxyStyle ownStyle;
    w.edit->setStyle(&ownStyle);
    cMenuBar bar;
    bar.PreparePopup(w.file);
    bar.PreparePopup(w.edit);
    QVERIFY(w.file->style() != QApplication::style());

    QCOMPARE(w.file->actionGeometry(w.save).height(), bar.TextHeight() + 8);
    QCOMPARE(w.file->actionGeometry(separator).height(), 6);
    const PopupRecord *open = bar.RecordFor(w.file, w.open);
    QVERIFY(w.file->actionGeometry(w.open).width() >= open->captionWidth + 30 + open->acceleratorWidth + 8);

    bar.RestorePopups();
    QCOMPARE(w.file->style(), QApplication::style());
    // Comparing style() is not enough: a popup explicitly given the application's style would pass
    // that too. The cleared attribute shows that it follows the application again.
    QVERIFY(!w.file->testAttribute(Qt::WA_SetStyle));
    QCOMPARE(w.edit->style(), &ownStyle);
    // The records go together with the style.
    QCOMPARE(bar.RecordFor(w.file, w.save), nullptr);
    // The menu's own items were never changed.
    QCOMPARE(w.save->text(), QStringLiteral("保存\tCtrl+S"));
}

void TestMenuBar::itemWithoutRecordKeepsTheDefaultLook()
{
    MenuWindow w;
    cMenuBar bar;
    // The last colour is the popup background, equal to Grey; the checks below tell by it who
    // painted an item.
    bar.SetMenuColors(0, 0, 0x808080, ChromeColors::bgr(230, 230, 230));
    bar.PreparePopup(w.file);
    // Added after PreparePopup, so it gets no record until the popup is prepared again.
    QAction *late = w.file->addAction(QStringLiteral("Late"));
    QCOMPARE(bar.RecordFor(w.file, late), nullptr);

    // The option is built by hand, so the style can be asked to draw one item without opening the
    // popup.
    QStyleOptionMenuItem option;
    option.initFrom(w.file);
    option.rect = w.file->actionGeometry(late);
    option.text = QStringLiteral("Late");
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.state |= QStyle::State_Enabled;
    QVERIFY(option.rect.height() > 0);
    QImage image(w.file->sizeHint(), QImage::Format_RGB32);
    // Whatever the default look leaves unpainted stays red, so it cannot pass for the bar's grey.
    image.fill(Qt::red);
    QPainter p(&image);
    w.file->style()->drawControl(QStyle::CE_MenuItem, &option, &p, w.file);
    p.end();
    QVERIFY(image.pixel(option.rect.left() + 1, option.rect.center().y()) != Grey);

    // A recorded item of the same popup is painted by the bar.
    QStyleOptionMenuItem saveOption = option;
    // An option names no action; its place and text are what differ from one item to the next.
    saveOption.rect = w.file->actionGeometry(w.save);
    saveOption.text = w.save->text();
    QImage saveImage(w.file->sizeHint(), QImage::Format_RGB32);
    QPainter sp(&saveImage);
    w.file->style()->drawControl(QStyle::CE_MenuItem, &saveOption, &sp, w.file);
    sp.end();
    // One column in from the left edge, where neither caption nor mark reaches, so only the
    // background shows.
    QCOMPARE(saveImage.pixel(saveOption.rect.left() + 1, saveOption.rect.center().y()), Grey);
    bar.RestorePopups();
}

void TestMenuBar::mnemonicsInOpenPopups()
{
    ChromeDoubles doubles;
    MenuWindow w;
    w.show();
    cNeoCaption caption;
    // Attaching makes the menu bar and draws it, so its items can be counted at once.
    caption.Attach(&w, Skin::captionPicture(), Skin::borderPicture(), Skin::ButtonWidth, Skin::ButtonHeight,
        Skin::LeftEnd, Skin::RightStart, Skin::RightEnd, Skin::InactiveOffset);
    cMenuBar *bar = caption.MenuBar();
    QCOMPARE(bar->ItemCount(), 2);

    // The popup's records answer the window's menu-character message, in either case.
    bar->PreparePopup(w.file);
    // The 1 is the position of Open in the File popup, counted from 0; it comes back together with
    // the order to execute.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::MenuChar, 'o', qintptr(w.file)), 1 + MNC_EXECUTE);
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::MenuChar, 'O', qintptr(w.file)), 1 + MNC_EXECUTE);
    // No item has this mnemonic: 0 leaves the key unanswered. The next line gets 0 too, as the
    // character comes with a flag in the high word.
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::MenuChar, 'x', qintptr(w.file)), 0);
    QCOMPARE(SendChromeMessage(&w, ChromeMsg::MenuChar, 'o' | (0x2000 << 16), qintptr(w.file)), 0);
    // The popup is opened by a click next, and that menu loop has to prepare it by itself.
    bar->RestorePopups();

    // A key typed in the open popup runs the item.
    QSignalSpy triggered(w.open, &QAction::triggered);
    const QPoint title = bar->ItemFrame(1).translated(0, 45).center();
    doubles.pointer.position = w.mapToGlobal(title);
    for (const QString &typed : { QStringLiteral("o"), QStringLiteral("O") }) {
        PopupScript script({ w.file });
        bool styled = false;
        script.onShown = [&](QMenu *menu, int) {
            // Read while the popup is up, since the style is taken off again when the loop ends.
            styled = menu->style() != QApplication::style();
            QKeyEvent key(
                QEvent::KeyPress, Qt::Key_O, typed == QLatin1String("O") ? Qt::ShiftModifier : Qt::NoModifier, typed);
            QCoreApplication::sendEvent(menu, &key);
            // If the key ran nothing, this still ends the loop, and the test fails on the count of
            // triggers instead of hanging.
            menu->close();
        };
        sendMouse(&w, QEvent::MouseButtonPress, title);
        sendMouse(&w, QEvent::MouseButtonRelease, title);
        QCOMPARE(script.opened.size(), 1);
        QVERIFY(styled);
    }
    // One run for each round, the small and the capital letter.
    QCOMPARE(triggered.count(), 2);
    // Between menu loops the popup wears its own style again.
    QCOMPARE(w.file->style(), QApplication::style());
}

// File, Format and the plain command between them all answer to F; only the two with popups may
// react to Alt+F.
void TestMenuBar::altMnemonicSharedByTwoItems()
{
    ChromeDoubles doubles;
    MenuWindow w;
    QMenu *format = new QMenu(QStringLiteral("&Format"), &w);
    format->addAction(QStringLiteral("&Bold"));
    w.bar->insertMenu(w.command, format); // File, Format, Command, Edit
    w.bar->insertMenu(w.command, w.edit);
    w.bar->removeAction(w.command);
    w.bar->addAction(w.command);
    w.bar->insertAction(format->menuAction(), w.command); // File, Command, Format, Edit
    // Makes the command a third candidate for F, placed between the two popups.
    w.command->setText(QStringLiteral("&Find"));
    w.show();
    cNeoCaption caption;
    caption.Attach(&w, Skin::captionPicture(), Skin::borderPicture(), Skin::ButtonWidth, Skin::ButtonHeight,
        Skin::LeftEnd, Skin::RightStart, Skin::RightEnd, Skin::InactiveOffset);
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    cMenuBar *bar = caption.MenuBar();
    QCOMPARE(bar->ItemCount(), 3);
    // The command is passed over in the numbering, so Format is item 2 though it stands third in
    // the menu.
    QCOMPARE(bar->ItemSubMenu(2), format);

    PopupScript script({ w.file, format, w.edit });
    QList<int> pressed;
    script.onShown = [&](QMenu *menu, int) {
        pressed << bar->PressedItem();
        menu->close();
    };
    QSignalSpy found(w.command, &QAction::triggered);
    // One key press opens both popups in turn: when the script closes File, Format follows. The
    // pressed mark goes from 1 to 2 with them.
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(script.opened, QList<QMenu *>({ w.file, format }));
    QCOMPARE(pressed, QList<int>({ 1, 2 }));
    QCOMPARE(found.count(), 0);

    // The script collects openings across key presses, so the list is emptied before each new
    // check.
    script.opened.clear();
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1); // a shown popup takes activation here
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(script.opened, QList<QMenu *>({ w.edit }));

    // The same with Control held goes on untouched.
    script.opened.clear();
    SendChromeMessage(&w, ChromeMsg::NcActivate, 1);
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(script.opened.isEmpty());
}

// Sets up all that an attached bar can leave behind, a running poll, a hook on the window and a
// styled popup, then deletes the bar while the window lives on.
void TestMenuBar::endingWhileAttachedLeavesNothingRunning()
{
    ChromeDoubles doubles;
    MenuWindow w;
    // On the heap, so that it can end before the window does.
    auto *bar = new cMenuBar;
    bar->Attach(&w);
    bar->sethMenu(w.bar);
    bar->setCaptionHeight(CaptionHeight);
    QImage image = blankCaption();
    render(*bar, image);
    bar->PreparePopup(w.file);
    const QPoint at = inWindow(bar->ItemFrame(1)).center();
    doubles.pointer.position = w.mapToGlobal(at);
    // Hovering over an item starts the poll, which gives the fake timers exactly one entry.
    sendMouse(&w, QEvent::MouseMove, at);
    QCOMPARE(doubles.timers.running.size(), 1);
    QVERIFY(MSubclass::IsSubclassed(&w));

    delete bar;
    QVERIFY(doubles.timers.running.isEmpty());
    QVERIFY(!MSubclass::IsSubclassed(&w));
    QCOMPARE(w.file->style(), QApplication::style());
    sendMouse(&w, QEvent::MouseMove, at); // nobody left to call
}

// Creates the application before the test object, which the widgets, fonts and palette used here
// need.
QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
