// The seven-segment display drawn into a picture box, checked pixel by pixel.
#include "ui/callerid/PictureBox.h"
#include "ui/callerid/mcLCD.h"

#include <QTest>

namespace
{
constexpr quint32 kBack = 0x000000; // black
// Green is the middle byte, so it reads the same in either byte order; coloursAreBlueGreenRed is
// the test that tells the orders apart.
constexpr quint32 kFore = 0x00FF00; // green

// A display on a box 36 pixels high (digits 30 high, 17 wide), black with green segments.
struct LcdFixture {
    // Declared before lcd, so it is built first and destroyed last: the display does not outlive
    // the box it draws on.
    PictureBox box;
    mcLCD lcd;
    LcdFixture(int width = 200, int height = 36)
    {
        // The height must be set before NewLCD, which sizes the digits from it.
        box.resize(width, height);
        lcd.NewLCD(&box);
        lcd.setBackColor(kBack);
        lcd.setForeColor(kFore);
    }
    // Asks for the exact segment colour, so a blended edge pixel would count as not lit.
    bool lit(int x, int y) const { return box.image().pixelColor(x, y) == PictureBox::colorFromBgr(kFore); }
    bool blank() const
    {
        const QImage image = box.image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != PictureBox::colorFromBgr(kBack))
                    return false;
            }
        }
        return true;
    }
    // The lit segments of the digit cell at `cellX`, probed on the middle line of each
    // segment (where no other segment reaches), as "1".."7" in order.
    QString segments(int cellX) const
    {
        // For the 36-pixel box w is 17, h 30, h2 15 and y 2. Segment 1 of the cell at x 2 is then
        // probed at (2 + 8, 2 + 1) = (10, 3).
        const int w = lcd.W(), h = lcd.H(), h2 = h / 2, y = lcd.Y();
        // Clockwise from the top bar: 1 top, 2 upper right, 3 lower right, 4 bottom, 5 lower left,
        // 6 upper left; 7 is the middle bar.
        const QPoint probes[7] = { { w / 2, 1 }, { w - 2, h2 / 2 }, { w - 2, h2 + h / 4 }, { w / 2, h - 1 },
            { 1, h2 + h / 4 }, { 1, h2 / 2 }, { w / 2, h2 } };
        QString lit;
        for (int s = 0; s < 7; ++s) {
            // The this-> is needed: the local string lit hides the member function of the same
            // name.
            if (this->lit(cellX + probes[s].x(), y + probes[s].y()))
                lit += QChar(u'1' + s);
        }
        return lit;
    }
};
}

// Most checks read the box's own image, so no window has to be on the screen;
// drawingPersistsOnScreen is the one that shows the box.
class TestLcd : public QObject
{
    Q_OBJECT
private slots:
    void sizeFollowsTheBoxHeight_data();
    void sizeFollowsTheBoxHeight();
    void digits_data();
    void digits();
    void clockCaption();
    void otherCharactersDrawZero_data();
    void otherCharactersDrawZero();
    void emptyCaptionOnlyClears();
    void secondCaptionStartsAtTheSameLeft();
    void captionBeforeNewLcdDrawsNothing();
    void coloursAreBlueGreenRed();
    void drawingPersistsOnScreen();
};

void TestLcd::sizeFollowsTheBoxHeight_data()
{
    // The rows fit h = height - 6 and w = h / 2 + 2 in whole numbers: 27 gives 21, then 10 + 2 =
    // 12.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("w");
    QTest::newRow("36") << 36 << 30 << 17;
    QTest::newRow("odd 27") << 27 << 21 << 12;
    QTest::newRow("20") << 20 << 14 << 9;
}

void TestLcd::sizeFollowsTheBoxHeight()
{
    QFETCH(int, height);
    QFETCH(int, h);
    QFETCH(int, w);
    LcdFixture display(100, height);
    QCOMPARE(int(display.lcd.H()), h);
    QCOMPARE(int(display.lcd.W()), w);
    // The left and top margins are the same 2 pixels at all three heights.
    QCOMPARE(int(display.lcd.X()), 2);
    QCOMPARE(int(display.lcd.Y()), 2);
}

void TestLcd::digits_data()
{
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("segments");
    QTest::newRow("0") << "0"
                       << "123456";
    // The 1 uses the two right bars, so its left columns stay dark.
    QTest::newRow("1") << "1"
                       << "23";
    QTest::newRow("2") << "2"
                       << "12457";
    QTest::newRow("3") << "3"
                       << "12347";
    QTest::newRow("4") << "4"
                       << "2367";
    QTest::newRow("5") << "5"
                       << "13467";
    // The 6 is drawn with its top bar and the 9 below with its bottom bar; the 7 has no upper left
    // bar.
    QTest::newRow("6") << "6"
                       << "134567";
    QTest::newRow("7") << "7"
                       << "123";
    QTest::newRow("8") << "8"
                       << "1234567";
    QTest::newRow("9") << "9"
                       << "123467";
}

void TestLcd::digits()
{
    QFETCH(QString, digit);
    QFETCH(QString, segments);
    LcdFixture display;
    display.lcd.setCaption(digit);
    QCOMPARE(display.segments(2), segments);
}

void TestLcd::clockCaption()
{
    LcdFixture display;
    display.lcd.setCaption(QStringLiteral("12:05"));
    // A digit takes 20 pixels, its 17 and a gap of 3, so the first two cells start at 2 and 22.
    // The colon starts at 42 and takes 17, which puts the last two digits at 59 and 79.
    QCOMPARE(display.segments(2), QStringLiteral("23"));
    QCOMPARE(display.segments(22), QStringLiteral("12457"));
    QCOMPARE(display.segments(59), QStringLiteral("123456"));
    QCOMPARE(display.segments(79), QStringLiteral("13467"));

    // The cells start exactly there: the top bar of the 2 runs from x 23 to 38 on row 2.
    QVERIFY(!display.lit(22, 2));
    // The corner at x 22 is dark, so the bar covers 16 of the cell's 17 columns, ending on the
    // last one, 22 + 16 = 38.
    QVERIFY(display.lit(23, 2));
    QVERIFY(display.lit(38, 2));
    QVERIFY(!display.lit(39, 2));
    // The right bars of the 1 are the cell's last column (x 18).
    QVERIFY(display.lit(18, 8));
    QVERIFY(!display.lit(19, 8));

    // The colon: two boxes, corners included, nothing around them.
    for (const QRect &box : { QRect(QPoint(46, 11), QPoint(50, 14)), QRect(QPoint(46, 21), QPoint(50, 24)) }) {
        // A QRect made from two points includes both, so the first box is x 46 to 50 and y 11 to
        // 14. The loops go one pixel further on each side to catch a dot drawn too large.
        for (int y = box.top() - 1; y <= box.bottom() + 1; ++y) {
            for (int x = box.left() - 1; x <= box.right() + 1; ++x)
                QVERIFY2(display.lit(x, y) == box.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(!display.lit(48, 17)); // between the dots
    // Drawing moves along the box, but the start position reads 2 again afterwards, ready for the
    // next caption.
    QCOMPARE(int(display.lcd.X()), 2);
}

// A character that is neither a digit nor a colon is drawn as 0 and takes up a full cell; it is
// not skipped.
void TestLcd::otherCharactersDrawZero_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("cells"); // segments at x 2, 22, 42
    const QString zero = QStringLiteral("123456");
    QTest::newRow("letter") << "a" << QStringList({ zero, QString(), QString() });
    QTest::newRow("blank") << " " << QStringList({ zero, QString(), QString() });
    QTest::newRow("point") << "." << QStringList({ zero, QString(), QString() });
    // The point takes the whole cell at 22 and pushes the 5 to 42, unlike on a real display, where
    // it would sit between the digits.
    QTest::newRow("among digits") << "1.5" << QStringList({ QStringLiteral("23"), zero, QStringLiteral("13467") });
    // Unicode counts this full-width 8 as a digit, so a test such as QChar::isDigit would let it
    // through; it must still give a 0.
    QTest::newRow("wide digit") << "８" << QStringList({ zero, QString(), QString() });
}

void TestLcd::otherCharactersDrawZero()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, cells);
    LcdFixture display;
    display.lcd.setCaption(caption);
    // An empty string stands for a cell with no segment lit, so the short captions must leave the
    // second and third cells dark.
    QCOMPARE(QStringList({ display.segments(2), display.segments(22), display.segments(42) }), cells);
}

void TestLcd::emptyCaptionOnlyClears()
{
    LcdFixture display;
    display.lcd.setCaption(QStringLiteral("88:88"));
    // Makes sure there is something to clear; without it the check below would also pass if
    // nothing was ever drawn.
    QVERIFY(!display.blank());
    display.lcd.setCaption(QString());
    QVERIFY(display.blank());
    QCOMPARE(int(display.lcd.X()), 2);
}

void TestLcd::secondCaptionStartsAtTheSameLeft()
{
    LcdFixture display;
    display.lcd.setCaption(QStringLiteral("88:88"));
    display.lcd.setCaption(QStringLiteral("1"));
    QCOMPARE(display.segments(2), QStringLiteral("23"));
    // Nothing of the first caption is left right of the new one's cell.
    const QImage image = display.box.image();
    for (int y = 0; y < image.height(); ++y) {
        // Starts at 2 + 17 = 19, the first column after the new digit, and runs to the right edge,
        // so a leftover of the longer caption shows up wherever it is.
        for (int x = 2 + display.lcd.W(); x < image.width(); ++x)
            QVERIFY2(!display.lit(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
}

void TestLcd::captionBeforeNewLcdDrawsNothing()
{
    PictureBox box;
    box.resize(100, 36);
    // The box gets its colours directly here, because the display has no box yet to pass them to.
    box.setBackColor(kBack);
    box.setForeColor(kFore);
    mcLCD lcd;
    lcd.setCaption(QStringLiteral("12:05"));
    lcd.setBackColor(0xFFFFFF);
    lcd.setForeColor(0xFFFFFF);
    // The white set on the display before NewLCD must not reach a box it was not given.
    QCOMPARE(box.BackColor(), kBack);
    QCOMPARE(box.ForeColor(), kFore);
    const QImage image = box.image();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), PictureBox::colorFromBgr(kBack));
    }

    // A box that goes away leaves the display without one.
    {
        PictureBox gone;
        gone.resize(50, 36);
        // The box is destroyed at the end of this block while the display is still in use.
        lcd.NewLCD(&gone);
    }
    // There is nothing left to compare; the test passes if this call returns without touching the
    // destroyed box.
    lcd.setCaption(QStringLiteral("8"));
}

void TestLcd::coloursAreBlueGreenRed()
{
    LcdFixture display;
    // The lowest byte is red and the highest is blue, so 0x0000FF must come out as red and
    // 0xFF0000 as blue.
    display.lcd.setBackColor(0x0000FF);
    display.lcd.setForeColor(0xFF0000);
    display.lcd.setCaption(QStringLiteral("1"));
    // The corner lies outside the 2-pixel margin, so it shows the background; (18, 8) is on the
    // right bar of the 1.
    QCOMPARE(display.box.image().pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(display.box.image().pixelColor(18, 8), QColor(0, 0, 255));
    QCOMPARE(display.box.BackColor(), 0x0000FFu);
    QCOMPARE(display.box.ForeColor(), 0xFF0000u);
}

void TestLcd::drawingPersistsOnScreen()
{
    LcdFixture display;
    display.box.show();
    // Waits until the window is really on the screen, so the caption is drawn on a box that has
    // been shown.
    QVERIFY(QTest::qWaitForWindowExposed(&display.box));
    display.lcd.setCaption(QStringLiteral("12:05"));
    // Painted again from the kept drawing, as after being covered.
    display.box.repaint();
    // grab() renders the widget through its own painting, so this checks what the user sees and
    // not just the kept image.
    const QImage shown = display.box.grab().toImage();
    QCOMPARE(shown.pixelColor(18, 8), PictureBox::colorFromBgr(kFore));
    QCOMPARE(shown.pixelColor(46, 11), PictureBox::colorFromBgr(kFore));
    // The column right after the first digit must stay dark, so the picture is neither shifted nor
    // stretched when painted.
    QCOMPARE(shown.pixelColor(19, 8), PictureBox::colorFromBgr(kBack));
}

QTEST_MAIN(TestLcd)
#include "tst_lcd.moc"
