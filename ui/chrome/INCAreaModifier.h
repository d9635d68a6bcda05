#pragma once
// A non-client area modifier: it gives the frame's margins, paints the frame, refines hit codes,
// takes presses and releases on the frame, and hears of menus and Alt keys. The host
// (cNCCalcSize) calls it; coordinates are pixels from the window's top-left corner, and the
// painter draws on the whole window's frame.

#include <QtGlobal>

class QMenu;
class QPainter;
class QWidget;

class INCAreaModifier
{
public:
    virtual ~INCAreaModifier() = default;

    virtual QWidget *hwnd() = 0;
    virtual void GetTopMarginHeight(int &cy) = 0;
    virtual void GetLeftMarginWidth(int &cx) = 0;
    virtual void GetRightMarginWidth(int &cx) = 0;
    virtual void GetBottomMarginHeight(int &cy) = 0;
    virtual void NCPaint(QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom) = 0;
    virtual void HitTest(int X, int Y, int &eHitTest) = 0;
    virtual void NCMouseDown(int X, int Y, bool &bHandled, QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom)
        = 0;
    virtual void NCMouseUp(int X, int Y, QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom) = 0;
    // A drop-down of the window's own menu is about to open.
    virtual void InitMenuPopup(QMenu *popup, qintptr lParam) = 0;
    virtual void ExitMenuLoop() = 0;
    virtual bool AltKeyAccelerator(int vKey) = 0;
};
