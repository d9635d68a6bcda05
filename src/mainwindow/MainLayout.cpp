/*
 * Computes the main window's geometry as plain arithmetic on the sizes passed in, with no state
 * kept between calls. sizeControls() limits the wanted split first and then derives the tree,
 * handle, grid and pane from that limited value, so these four stay aligned. The remaining
 * functions give the inputs and limits for resizing and dragging, and the places of the pictures.
 */
#include "MainLayout.h"

namespace MainLayout
{

int clampSplit(int x, int outerWidth)
{
    if (x < 1500)
        x = 2600;
    // This test sees the result of the one above. At an outer width of 10000 a wanted 9000 exceeds
    // 8500 and becomes 8300; at 3000 a wanted 1000 becomes 2600 and then 1300.
    if (x > outerWidth - 1500)
        x = outerWidth - 1700;
    return x;
}

Placement sizeControls(int x, const Frame &f, int barTop, const Box &previousPane)
{
    Placement p;
    p.split = clampSplit(x, f.outerWidth);
    p.tree = { 0, kTreeTop, p.split, kTreeHeight };
    p.handle = { p.split, kTreeTop, kHandleWidth, kTreeHeight };
    const int gridHeight = f.innerHeight - (barTop + 400);
    // The grid starts 40 right of the split and ends 100 short of the client area's right edge.
    p.grid = { p.split + 40, kTreeTop, f.innerWidth - (p.split + 140), gridHeight };
    // The pane's bottom lines up with the grid's; a negative height is refused and the
    // pane keeps its previous height, while its place and width still follow the tree.
    const int paneHeight = gridHeight - kTreeHeight;
    // With an inner height of 9000 and a bar top of 1200 the grid is 7400 high, which leaves the
    // pane 470. Below an inner height of 8530 the pane's height would be negative.
    p.paneSized = paneHeight >= 0;
    p.pane = { 0, kTreeTop + kTreeHeight, p.split, p.paneSized ? paneHeight : previousPane.height };

    p.recTel = { 7800, 120, 4100, 615 };
    p.label15 = { p.recTel.left + p.recTel.width, 120, 4000, 300 };
    p.label14 = { p.recTel.left + p.recTel.width, 480, 4000, 300 };

    const int h = f.innerHeight;
    p.image11 = { 480, kSearchTop, 300, 300 };
    p.image8 = { 300, h - 250, 240, 240 };
    p.label2 = { 600, h - 220, 2800, 220 };
    p.image9 = { 3500, h - 250, 240, 240 };
    p.label4 = { p.image9.left + 330, h - 220, 3000, 220 };
    p.image6 = { 11500, h - 250, 240, 240 };
    p.label16 = { p.image6.left + 300, h - 220, 3000, 220 };

    p.image12 = { kCommand2Left + 2000, kSearchTop, 240, 240 };
    p.label7 = { p.image12.left + 300, kSearchTop, 2400, 300 };
    return p;
}

int resizedOuterWidth(int outerWidth)
{
    return outerWidth < kMinimumOuterWidth ? kMinimumOuterWidth : outerWidth;
}

int splitAfterResize(int handleLeft)
{
    return handleLeft + 300;
}

Box dragBarAtPress(const Box &handle)
{
    return { handle.left, handle.top, handle.width / 2, handle.height - 20 };
}

int dragBarLeft(int handleLeft, int mouseX, int outerWidth)
{
    const int p = handleLeft + mouseX;
    // These limits are wider than those of clampSplit(): a bar left of 500, used as the split,
    // would come out as 2600.
    if (p < 500)
        return 500;
    if (p > outerWidth - 500)
        return outerWidth - 500;
    return p;
}

Pictures picturePlaces(const Frame &f, int topHeight, int bottomHeight)
{
    Pictures p;
    p.top = { 0, 800, f.innerWidth, topHeight + 200 };
    p.bottom = { 0, f.outerHeight - bottomHeight - 520, f.innerWidth, 660 };
    p.toolbar = { 0, 20, f.innerWidth, 790 };
    return p;
}

}
