/*
 * Turns the skin's sizes and the window's rectangle into a list of copies and areas, without
 * painting. layoutNeoCaption places the right end first, because its left edge x then bounds the
 * buttons, the middle tiles and the menu area. The borders follow from the border size, the
 * caption height and the frame.
 */
#include "NeoCaptionLayout.h"

namespace
{
constexpr int MiddleTileWidth = 52;
constexpr int MiddleStart = 90;
} // namespace

QRect neoCaptionButtonImage(const NeoCaptionSkin &skin, int button, bool maximized, int state)
{
    const int w = skin.buttonWidth, h = skin.buttonHeight;
    int x = 0;
    switch (button) {
    case NeoCaptionLayout::Close:
        x = 241;
        break;
    case NeoCaptionLayout::Maximize:
        x = maximized ? 240 + w : 240 + 2 * w;
        break;
    default:
        x = 240 + 3 * w;
        break;
    }
    return QRect(x, state ? h : 0, w, h);
}

QRect neoCaptionIconRect()
{
    return QRect(QPoint(12, 11), QPoint(41, 42));
}

NeoCaptionLayout layoutNeoCaption(const NeoCaptionSkin &skin, const NeoCaptionFrame &f)
{
    NeoCaptionLayout l;
    const int capH = skin.captionHeight;
    const int b = skin.borderSize;
    const int w = skin.buttonWidth, h = skin.buttonHeight;
    l.sliceOffset = f.active ? 0 : skin.inactiveOffset;
    l.rowWidth = f.right - f.left + 1;

    l.leftEnd = { QRect(l.sliceOffset, 0, f.left + skin.activeLeftEnd, capH), QPoint(f.left, f.top) };

    const int cw = skin.activeRightEnd - skin.activeRightStart + 1;
    // The last column of the right end lands on f.right: with right 299 and cw 100, x is 200. With
    // left 0 and right 149 it would be 50, so x becomes 100 and the layout is narrow, which also
    // drops the title text.
    int x = f.right - cw + 1;
    if (x < f.left + cw) {
        x = f.left + cw;
        l.narrow = true;
    }
    l.rightEndX = x;
    l.rightEnd = { QRect(l.sliceOffset + skin.activeRightStart, 0, cw, capH), QPoint(x, f.top) };

    // Buttons from the right; a missing button leaves its slot to the next one.
    const int start = x + cw - b + 4;
    int left = start;
    l.present[NeoCaptionLayout::Close] = f.hasClose;
    if (f.hasClose)
        left = start - (w + 1);
    l.buttons[NeoCaptionLayout::Close] = QRect(left, f.top + 5, w + 1, h);
    l.present[NeoCaptionLayout::Maximize] = f.hasMaximize;
    if (f.hasMaximize)
        left -= w + 1;
    l.buttons[NeoCaptionLayout::Maximize] = QRect(left, f.top + 5, w + 1, h);
    l.present[NeoCaptionLayout::Minimize] = f.hasMinimize;
    if (f.hasMinimize)
        left -= w + 1;
    l.buttons[NeoCaptionLayout::Minimize] = QRect(left, f.top + 5, w + 1, h);
    for (int i = 0; i < 3; ++i)
        l.buttonImage[i] = neoCaptionButtonImage(skin, i, f.maximized, 0).topLeft();

    const int tileSource = skin.activeLeftEnd + l.sliceOffset + 1;
    // With left 0 and x 200 the tiles start at 90, 142 and 194; the last is cut to 6 columns so it
    // does not run into the right end.
    for (int pos = f.left + MiddleStart; pos < x; pos += MiddleTileWidth) {
        const int width = qMin(MiddleTileWidth, x - pos);
        l.middleTiles.append({ QRect(tileSource, 0, width, capH), QPoint(pos, 0) });
    }

    if (!l.narrow) {
        // For b 4 and a caption 30 high this is 5 + 12 = 17, so the text takes rows 5 to 16, the
        // upper part of the row.
        const int textBottom = b + 1 + (capH - b - 2) / 2;
        l.textRect = QRect(QPoint(f.left + 92, b + 1), QPoint(f.right - 96 - 1, textBottom - 1));
    }

    l.menuLeft = skin.activeLeftEnd;
    l.menuTop = capH / 2;
    l.menuWidth = x - skin.activeLeftEnd;
    l.menuHeight = capH / 2;
    // Frames are kept relative to the bottom of the caption, where the bar draws them: top + 2
    // down the row (2 - capH / 2 would be a pixel off for an odd caption height).
    l.menuYOffset = l.menuTop + 2 - capH;

    l.sideTop = f.top + capH;
    l.sideFillEnd = f.bottom - b;
    l.leftTile = { QRect(0, 0, b, b), QPoint(0, l.sideTop) };
    l.rightTile = { QRect(4 * b, 0, b, b), QPoint(b, l.sideTop) };
    l.leftColumnTarget = QPoint(f.left, f.top + capH);
    l.rightColumnTarget = QPoint(f.right - b, f.top + capH);
    l.sideHeight = f.bottom - (f.top + capH);

    l.bottomTiles.append({ QRect(3 * b, 0, b, b), QPoint(f.left + b, 0) });
    for (int pos = f.left + 2 * b; pos < f.right - b; pos += b)
        l.bottomTiles.append({ QRect(3 * b, 0, b, b), QPoint(pos, 0) });
    // The corners come after the fill tiles, whose last one may reach into the right corner; drawn
    // in list order, the corners cover it.
    l.bottomTiles.append({ QRect(2 * b, 0, b, b), QPoint(f.left, 0) });
    l.bottomTiles.append({ QRect(6 * b, 0, b, b), QPoint(f.right - b, 0) });
    // A window too short for caption and border keeps the bottom border below the caption row.
    l.bottomY = qMax(f.bottom - b, capH);
    return l;
}
