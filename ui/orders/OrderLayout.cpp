/*
 * Turns positions given in twips into pixels and applies them to controls, with labels sized to
 * their text first.
 */
#include "OrderLayout.h"

#include "ui/core/FormSkin.h"

#include <QLabel>

using FormSkin::px;

namespace OrderLayout
{

void place(QWidget *w, int left, int top, int width, int height)
{
    if (w)
        w->setGeometry(px(left), px(top), px(width), px(height));
}

void placeLabel(QLabel *label, int left, int top)
{
    if (!label)
        return;
    label->adjustSize();
    label->move(px(left), px(top) + 2);
}

}
