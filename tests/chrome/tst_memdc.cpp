// The off-screen surface that only grows: sizes, kept content and pictures copied in.
#include "ui/chrome/cMemDC.h"

#include <QPainter>
#include <QTest>

namespace
{

// Drives cMemDC surfaces through their size setters and CreateFromPicture, then reads the result
// back from the image that hdc() returns. Each test makes its own surface, so nothing carries
// over. The pictures copied in have one flat colour, so a single pixel tells which copy wrote it
// last.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestMemDC : public QObject
{
    Q_OBJECT
private slots:
    void newSurfaceIsEmpty();
    void growsOnlyAndKeepsItsContent();
    void picturesGrowTheSurfaceAndOverwriteTheirCorner();
    void nullPictureChangesNothing();
};

void TestMemDC::newSurfaceIsEmpty()
{
    cMemDC dc;
    QCOMPARE(dc.hdc(), nullptr);
    QCOMPARE(dc.Width(), 0);
    QCOMPARE(dc.Height(), 0);
}

void TestMemDC::growsOnlyAndKeepsItsContent()
{
    cMemDC dc;
    dc.setWidth(100);
    QCOMPARE(dc.Width(), 100);
    QCOMPARE(dc.Height(), 0);
    QCOMPARE(dc.hdc(), nullptr); // nothing to draw on yet
    dc.setHeight(20);
    QVERIFY(dc.hdc());
    QCOMPARE(dc.hdc()->size(), QSize(100, 20));

    QPainter(dc.hdc()).fillRect(QRect(10, 5, 3, 2), QColor(0x12, 0x34, 0x56));
    // A smaller, an equal and a negative size in turn: none may shrink the 100 × 20 surface or
    // clear what was painted on it.
    dc.setWidth(50);
    dc.setHeight(20);
    dc.setHeight(-3);
    QCOMPARE(dc.Width(), 100);
    QCOMPARE(dc.Height(), 20);
    QCOMPARE(dc.hdc()->pixel(11, 6), qRgb(0x12, 0x34, 0x56));
}

void TestMemDC::picturesGrowTheSurfaceAndOverwriteTheirCorner()
{
    cMemDC dc;
    dc.CreateFromPicture(filled(640, 45, qRgb(200, 10, 10)));
    QCOMPARE(dc.Width(), 640);
    QCOMPARE(dc.Height(), 45);
    QCOMPARE(dc.hdc()->pixel(639, 44), qRgb(200, 10, 10));

    dc.CreateFromPicture(filled(70, 10, qRgb(10, 200, 10)));
    QCOMPARE(dc.Width(), 640);
    QCOMPARE(dc.Height(), 45);
    QCOMPARE(dc.hdc()->pixel(0, 0), qRgb(10, 200, 10));
    QCOMPARE(dc.hdc()->pixel(69, 9), qRgb(10, 200, 10));
    // The second picture covers columns 0 to 69 and rows 0 to 9, so these two pixels are its
    // nearest neighbours outside and must still show the first.
    QCOMPARE(dc.hdc()->pixel(70, 9), qRgb(200, 10, 10));
    QCOMPARE(dc.hdc()->pixel(69, 10), qRgb(200, 10, 10));
    QCOMPARE(dc.hdc()->pixel(639, 44), qRgb(200, 10, 10));

    // A picture with transparency is copied as it is, not blended over the content.
    QImage clear(4, 4, QImage::Format_ARGB32);
    // Blending this fully transparent blue would leave the 10, 200, 10 underneath; a plain copy
    // brings red and green to 0.
    clear.fill(qRgba(0, 0, 255, 0));
    dc.CreateFromPicture(clear);
    QCOMPARE(qRed(dc.hdc()->pixel(1, 1)), 0);
    QCOMPARE(qGreen(dc.hdc()->pixel(1, 1)), 0);
}

void TestMemDC::nullPictureChangesNothing()
{
    cMemDC dc;
    // First with no image behind the surface, then below with one to lose.
    dc.CreateFromPicture(QImage());
    QCOMPARE(dc.Width(), 0);
    QCOMPARE(dc.hdc(), nullptr);

    dc.CreateFromPicture(filled(30, 12, qRgb(1, 2, 3)));
    dc.CreateFromPicture(QImage());
    QCOMPARE(dc.hdc()->size(), QSize(30, 12));
    QCOMPARE(dc.hdc()->pixel(29, 11), qRgb(1, 2, 3));
}

QTEST_MAIN(TestMemDC)
#include "tst_memdc.moc"
