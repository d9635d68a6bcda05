#pragma once
// The picture buttons of the order windows and the catalogue: the caption is part of
// the button's face, as on a bitmap; it takes no focus, so clicking it leaves an open
// cell editor where it is.

#include <QPushButton>

class OrderButton : public QPushButton
{
    Q_OBJECT
public:
    OrderButton(const QString &objectName, const QString &caption, QWidget *parent);
};
