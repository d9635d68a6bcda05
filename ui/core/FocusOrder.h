#pragma once
// Keyboard focus in a window: Tab walks the controls in the order the eye reads them,
// and a window that opens puts the caret in its first box.

#include <QList>
#include <QRect>

class QWidget;

namespace FocusOrder
{
// The controls of `window` that Tab can reach (hidden ones included, as they may show
// later), in visual order: bands from top to bottom, a band's columns from left to right,
// each cut again the same way (controls on one line read left to right).
QList<QWidget *> visualOrder(QWidget *window);
// The same order for bare rectangles: the positions of `rects` in reading order.
QList<int> readingOrder(const QList<QRect> &rects);
// Makes Tab follow visualOrder().
void arrange(QWidget *window);
// The controls Tab reaches now, from the first: shown, enabled, taking Tab.
QList<QWidget *> tabChain(QWidget *window);
// The first control of the chain that takes typing or a choice (a box, a list, a grid),
// else the chain's first control; nullptr when nothing takes the focus.
QWidget *firstBox(QWidget *window);
}
