#pragma once
// Small drawing helpers shared by the caption, the menu bar and the default frame: 3-D edges in
// the system colours, embossed (disabled) text, and the chrome's fonts.

#include <QFont>
#include <QRect>

class QPainter;
class QString;

namespace ChromePainting
{

enum EdgeKind {
    RaisedOuter = 0x1,
    SunkenOuter = 0x2,
    RaisedInner = 0x4,
    SunkenInner = 0x8,
    EdgeRaised = RaisedOuter | RaisedInner,
    EdgeSunken = SunkenOuter | SunkenInner,
};
enum EdgeSides { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8, AllSides = 0xF };

// One-pixel edges just inside the rectangle: the outer pair on its border, the inner pair one
// pixel further in (light colours top-left for a raised edge, shadow colours for a sunken one).
void drawEdge(QPainter &p, const QRect &rect, int kind, int sides = AllSides);

// Text as a disabled item shows it: the 3-D highlight colour one pixel right and down, then the
// button shadow colour in place.
void drawEmbossedText(QPainter &p, const QRect &rect, int flags, const QString &text);

// The font to draw with for a font as the chrome's callers name it: the size in points becomes
// pixels at the given resolution, and families that are not installed ("MS Sans Serif" above
// all) become the installed sans-serif family.
QFont resolvedFont(const QFont &font, int dpiY);
// The installed family that stands in for one that is not installed.
QString installedFamily(const QString &family);

// A default font object of the chrome: "MS Sans Serif", 8 points.
QFont defaultFontObject();

} // namespace ChromePainting
