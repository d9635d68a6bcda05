/*
 * Turns OLE colour numbers into RGB values and Qt colours. `OleColorToRgb` does the deciding: the
 * top byte tells a plain colour from a system index, and an index is matched to a palette role.
 * The other functions build on it or unpack its result.
 */
#include "ChromeColors.h"

#include <QApplication>

namespace ChromeColors
{

namespace
{

    // Several indexes share a role, since the palette has fewer distinct colours. On false, as for
    // the unlisted index 25, `role` is left unset and must not be used.
    bool paletteRole(int index, QPalette::ColorGroup &group, QPalette::ColorRole &role)
    {
        group = QPalette::Active;
        switch (index) {
        case ScrollBar:
        case BtnFace:
        case MenuBar:
            role = QPalette::Button;
            return true;
        case Background:
        case ActiveBorder:
        case InactiveBorder:
            role = QPalette::Window;
            return true;
        case ActiveCaption:
        case Highlight:
        case GradientActiveCaption:
        case MenuHilight:
            role = QPalette::Highlight;
            return true;
        case InactiveCaption:
        case GradientInactiveCaption:
            role = QPalette::Mid;
            return true;
        case Menu:
        case Window:
            role = QPalette::Base;
            return true;
        case WindowFrame:
        case DkShadow3D:
            role = QPalette::Shadow;
            return true;
        case MenuText:
        case WindowText:
            role = QPalette::WindowText;
            return true;
        case CaptionText:
        case HighlightText:
            role = QPalette::HighlightedText;
            return true;
        case AppWorkspace:
        case BtnShadow:
            role = QPalette::Dark;
            return true;
        case GrayText:
        case InactiveCaptionText:
            // Greyed text has no role of its own; it is the normal text colour of the disabled
            // group.
            group = QPalette::Disabled;
            role = QPalette::WindowText;
            return true;
        case BtnText:
            role = QPalette::ButtonText;
            return true;
        case BtnHighlight:
            role = QPalette::Light;
            return true;
        case Light3D:
            role = QPalette::Midlight;
            return true;
        case InfoText:
            role = QPalette::ToolTipText;
            return true;
        case InfoBk:
            role = QPalette::ToolTipBase;
            return true;
        case HotLight:
            role = QPalette::Link;
            return true;
        default:
            return false;
        }
    }

    qint32 toRef(const QColor &c)
    {
        return qint32(bgr(c.red(), c.green(), c.blue()));
    }

} // namespace

// Valid results lie within 0 to 0xFFFFFF, so they can't collide with `ClrInvalid`, which is -1.
// For example, 0x8000000F is index 15, `BtnFace`, and gives the palette's button colour.
qint32 OleColorToRgb(quint32 oColor, const QPalette &palette)
{
    switch (oColor >> 24) {
    case 0x00:
    case 0x02: // palette-relative RGB: without a palette, its RGB
        return qint32(oColor & 0xFFFFFF);
    case 0x80: {
        // Bits 16 to 23 must be clear: 0x8001000F is refused rather than read as index 15.
        if (oColor & 0x00FF0000)
            return ClrInvalid;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        if (!paletteRole(int(oColor & 0xFFFF), group, role))
            return ClrInvalid;
        return toRef(palette.color(group, role));
    }
    default:
        return ClrInvalid;
    }
}

// Red is in the lowest byte: 0xFF8000 becomes red 0, green 128, blue 255.
QColor colorFromRef(qint32 ref)
{
    const quint32 v = quint32(ref);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor oleColor(quint32 oColor, const QPalette &palette)
{
    return colorFromRef(OleColorToRgb(oColor, palette));
}

QColor sysColor(int index, const QPalette &palette)
{
    return oleColor(systemColor(index), palette);
}

} // namespace ChromeColors
