#pragma once
// Where the main window's controls go, in twips (1/1440 inch; 15 twips are one pixel at
// 96 dpi), relative to its client area: the split between the tree and the grid with its
// limits, the resize rule, the splitter drag, the call labels, the status bar and the
// window pictures. Plain functions; the window applies what they give.

namespace MainLayout
{
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box &) const = default;
};

// The window's sizes: inner is the client area, outer the whole window.
struct Frame {
    int innerWidth = 0, innerHeight = 0;
    int outerWidth = 0, outerHeight = 0;
};

constexpr int kTreeTop = 1320;
constexpr int kTreeHeight = 6930;
constexpr int kHandleWidth = 90;
constexpr int kDesignSplit = 2400; // the handle's design left
constexpr int kDesignBarTop = 1200; // the drag bar's design top, until the first drag
constexpr int kMinimumOuterWidth = 3000;
constexpr int kSearchTop = 960;
constexpr int kCommand2Left = 9480;

struct Placement {
    int split = 0; // X after its limits: the tree's width and the handle's left
    Box tree, handle, grid;
    Box pane; // fraBottom under the tree
    bool paneSized = true; // false: the pane keeps its previous height (too low for the tree)
    Box recTel, label15, label14;
    Box image11, image8, label2, image9, label4, image6, label16;
    Box image12, label7;
};

// The split position after its limits: below 1500 gives 2600, beyond outer − 1500 gives
// outer − 1700.
int clampSplit(int x, int outerWidth);

// The layout pass for the wanted split `x`. `barTop` is the drag bar's top (kDesignBarTop
// until the first drag, the tree's top after it); `previousPane` the pane's size before.
Placement sizeControls(int x, const Frame &frame, int barTop, const Box &previousPane);

// The resize rule: the outer width is at least 3000 ...
int resizedOuterWidth(int outerWidth);
// ... and the split moves 300 right of the handle's left.
int splitAfterResize(int handleLeft);

// The drag bar when a button goes down on the handle: at the handle, half its width,
// 20 lower than it.
Box dragBarAtPress(const Box &handle);
// The drag bar's left while the mouse moves `mouseX` from the handle's left edge: within
// 500 of either outer edge.
int dragBarLeft(int handleLeft, int mouseX, int outerWidth);

// Where the three window pictures are drawn, for pictures of these heights.
struct Pictures {
    Box top; // top.bmp from y 800, its own height + 200 high
    Box bottom; // bottom.bmp at outer height − its height − 520, 660 high
    Box toolbar; // toolbg.bmp from y 20, 790 high
};
Pictures picturePlaces(const Frame &frame, int topHeight, int bottomHeight);
}
