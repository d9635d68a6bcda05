#pragma once
// Where every piece of the skinned caption and border goes, worked out from the window's
// rectangle, its state and the skin's layout integers. Painting only carries this out.
//
// The caption picture holds the left end (columns 0 … leftEnd-1), the middle tile (52 columns
// from leftEnd+1), the right end (rightStart … rightEnd) and, shifted right by inactiveOffset,
// the same three for an inactive window; the button images sit from column 241 (close), 240+w
// (restore), 240+2w (maximise) and 240+3w (minimise), normal in rows 0 … h-1 and pressed below.
// The border picture is a row of square tiles of its height b: 0 left, 2 bottom-left corner,
// 3 bottom, 4 right, 6 bottom-right corner.

#include <QList>
#include <QPoint>
#include <QRect>

struct NeoCaptionSkin {
    int captionHeight = 0; // height of the caption picture, the top margin
    int borderSize = 0; // height of the border picture, b
    int borderPictureWidth = 0; // width of the border picture
    int buttonWidth = 0;
    int buttonHeight = 0;
    int activeLeftEnd = 0;
    int activeRightStart = 0;
    int activeRightEnd = 0;
    int inactiveOffset = 0;
};

struct NeoCaptionFrame {
    int left = 0, top = 0, right = 0, bottom = 0; // the window moved to the origin
    bool active = true;
    bool hasClose = true;
    bool hasMaximize = true;
    bool hasMinimize = true;
    bool maximized = false;
};

struct ImageCopy {
    QRect source; // in the caption or border picture
    QPoint target;
    bool operator==(const ImageCopy &o) const { return source == o.source && target == o.target; }
};

struct NeoCaptionLayout {
    enum Button { Close = 0, Maximize = 1, Minimize = 2 };

    int sliceOffset = 0;
    ImageCopy leftEnd; // caption picture → caption row
    ImageCopy rightEnd; // caption picture → caption row
    int rightEndX = 0;
    bool narrow = false;

    bool present[3] = { false, false, false };
    QRect buttons[3]; // window coordinates; a missing button has its left only
    QPoint buttonImage[3]; // the normal image in the caption picture; the pressed one is buttonHeight lower
    QList<ImageCopy> middleTiles;

    QRect textRect; // empty when no text is drawn

    // The menu bar's area of the caption row.
    int menuLeft = 0, menuTop = 0, menuWidth = 0, menuHeight = 0, menuYOffset = 0;

    // Side borders: two border tiles stacked down a work column, then copied to the window.
    ImageCopy leftTile; // border picture → border work column 0
    ImageCopy rightTile; // border picture → border work column b
    int sideTop = 0; // first row of the side borders
    int sideFillEnd = 0; // rows are doubled down while below this row
    QPoint leftColumnTarget, rightColumnTarget;
    int sideHeight = 0;

    // Bottom border, built in row 0 of the caption work surface and copied to bottomY.
    QList<ImageCopy> bottomTiles;
    int bottomY = 0;

    // The caption row's work surface must be at least this large.
    int rowWidth = 0;
};

NeoCaptionLayout layoutNeoCaption(const NeoCaptionSkin &skin, const NeoCaptionFrame &frame);

// The image of a button in the caption picture (state 0 normal, 1 pressed).
QRect neoCaptionButtonImage(const NeoCaptionSkin &skin, int button, bool maximized, int state);

// The window icon's area of the caption, answered as the system menu.
QRect neoCaptionIconRect();
