#pragma once
// Hit testing of a window whose caption and border the chrome draws itself: which part of the
// frame a point is over, from the frame's four margins.

#include <QMargins>
#include <QPoint>
#include <QSize>

namespace HitTest
{

enum Code : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMENU = 5,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTCLOSE = 20,
};

// The plain frame's sizes: the sizing border and the caption height of the style in use.
struct FrameMetrics {
    int cxFrame = 4;
    int cyFrame = 4;
    int cyCaption = 24;
    static FrameMetrics system();
};

// The code for a point in window coordinates (0, 0 at the window's top-left). The sizing
// edges count only on a sizable window; the top sizing band is as thick as the bottom margin.
// Inside the top margin a band of the caption height below that band is the caption (the
// system menu at its left end); the rest of the top margin, the menu row, is client area.
int ComputeHitCode(const QPoint &point, const QSize &window, const QMargins &margins, bool sizable, int captionHeight);

// True for the codes that resize the window.
bool isSizingCode(int code);
// The window edges a sizing code moves (Qt::Edges as int); 0 for other codes.
int sizingEdges(int code);

} // namespace HitTest
