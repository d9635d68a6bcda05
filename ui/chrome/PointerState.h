#pragma once
// Where the pointer is and whether its left button is down, asked by the chrome outside of
// mouse events (hover polling, hit testing). Tests replace it through ChromeSeams.

#include <QPoint>

class PointerState
{
public:
    virtual ~PointerState() = default;
    virtual QPoint pos() const = 0; // screen coordinates
    virtual bool leftButtonDown() const = 0;
};
