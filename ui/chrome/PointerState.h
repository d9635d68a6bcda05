#pragma once
// Where the pointer is and whether its left button is down, asked by the chrome outside of
// mouse events (hover polling, hit testing), and the pointer moved (the nudge on a frame
// press). Tests replace it through ChromeSeams.

#include <QPoint>

class PointerState
{
public:
    virtual ~PointerState() = default;
    virtual QPoint pos() const = 0; // screen coordinates
    virtual bool leftButtonDown() const = 0;
    // Moves the pointer to a screen point.
    virtual void setPos(const QPoint &screenPoint) = 0;
};
