/*
 * Draws two-ring 3-D edges and embossed text in the chrome's system colours, and turns a font
 * given in points into one sized in pixels with an installed family. Edges are built from
 * one-pixel strips, the outer ring first and the inner one inside it. Font resolving works on a
 * copy, so the caller's font keeps its point size.
 */
#include "ChromePainting.h"

#include "ChromeColors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <cmath>

namespace ChromePainting
{

namespace
{

    // Right and bottom are inclusive QRect coordinates. Bottom and right are filled last, so with
    // all sides drawn the top-right and bottom-left corner pixels take the bottomRight colour.
    void edgePair(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight, int sides)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
        if (sides & Top)
            p.fillRect(QRect(QPoint(l, t), QPoint(rr, t)), topLeft);
        if (sides & Left)
            p.fillRect(QRect(QPoint(l, t), QPoint(l, b)), topLeft);
        if (sides & Bottom)
            p.fillRect(QRect(QPoint(l, b), QPoint(rr, b)), bottomRight);
        if (sides & Right)
            p.fillRect(QRect(QPoint(rr, t), QPoint(rr, b)), bottomRight);
    }

} // namespace

void drawEdge(QPainter &p, const QRect &rect, int kind, int sides)
{
    using namespace ChromeColors;
    QRect r = rect;
    if (kind & (RaisedOuter | SunkenOuter)) {
        if (kind & RaisedOuter)
            edgePair(p, r, sysColor(Light3D), sysColor(DkShadow3D), sides);
        else
            edgePair(p, r, sysColor(BtnShadow), sysColor(BtnHighlight), sides);
        // Shrinks only on the sides drawn, so the inner ring still reaches the border where an
        // edge is left out. Without an outer kind the inner ring lies on the border itself.
        r.adjust(sides & Left ? 1 : 0, sides & Top ? 1 : 0, sides & Right ? -1 : 0, sides & Bottom ? -1 : 0);
    }
    if (kind & RaisedInner)
        edgePair(p, r, sysColor(BtnHighlight), sysColor(BtnShadow), sides);
    else if (kind & SunkenInner)
        edgePair(p, r, sysColor(DkShadow3D), sysColor(Light3D), sides);
}

void drawEmbossedText(QPainter &p, const QRect &rect, int flags, const QString &text)
{
    using namespace ChromeColors;
    const QPen saved = p.pen();
    p.setPen(sysColor(BtnHighlight));
    // The highlight must go first, as the shadow text has to cover it where the two overlap.
    p.drawText(rect.translated(1, 1), flags, text);
    p.setPen(sysColor(BtnShadow));
    p.drawText(rect, flags, text);
    p.setPen(saved);
}

QString installedFamily(const QString &family)
{
    if (QFontDatabase::hasFamily(family))
        return family;
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

QFont resolvedFont(const QFont &font, int dpiY)
{
    QFont f = font;
    f.setFamily(installedFamily(font.family()));
    // Points to the nearest whole number, a half to the even neighbour, then to pixels.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const int size = int(std::nearbyint(points));
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) / 72
    // = 11. A font sized in pixels reports no positive point size and so counts as 8 points.
    f.setPixelSize(qMax(1, int((qint64(size) * dpiY + 36) / 72)));
    return f;
}

QFont defaultFontObject()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(false);
    return f;
}

} // namespace ChromePainting
