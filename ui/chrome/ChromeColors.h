#pragma once
// Colours of the chrome are OLE colours (&HBBGGRR, or a system colour index with the high bit
// set). System colours are taken from the application palette.

#include <QColor>
#include <QPalette>

namespace ChromeColors
{

constexpr qint32 ClrInvalid = -1;

// System colour indexes used by the chrome.
enum SystemColor : int {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkspace = 12,
    Highlight = 13,
    HighlightText = 14,
    BtnFace = 15,
    BtnShadow = 16,
    GrayText = 17,
    BtnText = 18,
    InactiveCaptionText = 19,
    BtnHighlight = 20,
    DkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBk = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHilight = 29,
    MenuBar = 30,
};

constexpr quint32 systemColor(int index)
{
    return 0x80000000u | quint32(index);
}

// An OLE colour as &HBBGGRR, or ClrInvalid when it names no colour.
qint32 OleColorToRgb(quint32 oColor, const QPalette &palette = QPalette());
// An &HBBGGRR value as a QColor (ClrInvalid reads as white, as its low bytes do).
QColor colorFromRef(qint32 bgr);
// Both steps at once.
QColor oleColor(quint32 oColor, const QPalette &palette = QPalette());
// A system colour by its index.
QColor sysColor(int index, const QPalette &palette = QPalette());
// &HBBGGRR of a Qt colour.
constexpr quint32 bgr(int r, int g, int b)
{
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

} // namespace ChromeColors
