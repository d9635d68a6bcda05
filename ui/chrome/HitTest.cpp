/*
 * Sorts a point of a self-drawn window into a frame code and translates sizing codes into Qt
 * edges. The tests run from the outside in: side borders with their corners, then the top and
 * bottom bands, then the caption, and what is left is client area.
 */
#include "HitTest.h"

#include <QApplication>
#include <QStyle>

namespace HitTest
{

FrameMetrics FrameMetrics::system()
{
    // Without a style the defaults of the struct stand.
    FrameMetrics m;
    if (QStyle *style = QApplication::style()) {
        m.cyCaption = qMax(1, style->pixelMetric(QStyle::PM_TitleBarHeight));
        m.cxFrame = m.cyFrame = qMax(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    }
    return m;
}

int ComputeHitCode(const QPoint &point, const QSize &window, const QMargins &margins, bool sizable, int captionHeight)
{
    const int x = point.x(), y = point.y();
    const int width = window.width(), height = window.height();
    // Points outside the window also count as client, not as HTNOWHERE.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return HTCLIENT;
    const int L = margins.left(), T = margins.top(), R = margins.right(), B = margins.bottom();
    if (x <= L) {
        if (!sizable)
            return HTCLIENT;
        // The bottom margin sets the corner height at both ends: with B = 4 and height 100, y up
        // to 4 is the top corner and y from 96 the bottom one.
        return y <= B ? HTTOPLEFT : y >= height - B ? HTBOTTOMLEFT : HTLEFT;
    }
    if (x >= width - R) {
        if (!sizable)
            return HTCLIENT;
        return y <= B ? HTTOPRIGHT : y >= height - B ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if (y <= B)
        return sizable ? HTTOP : HTCLIENT;
    if (y >= height - B)
        return sizable ? HTBOTTOM : HTCLIENT;
    // With T = 50, B = 4 and a caption height of 24, y from 5 to 28 is caption and 29 to 50 falls
    // through to client. The system menu zone is about as wide as the caption is high.
    if (y <= T && y <= B + captionHeight)
        return x <= captionHeight ? HTSYSMENU : HTCAPTION;
    return HTCLIENT;
}

bool isSizingCode(int code)
{
    // Relies on the sizing codes being contiguous, 10 to 17.
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

int sizingEdges(int code)
{
    switch (code) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return 0;
    }
}

} // namespace HitTest
