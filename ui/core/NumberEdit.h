#pragma once
// A box for a number (a price, a balance, points): wide enough for the largest number a
// box takes, and showing its text from its beginning whenever the operator is not typing
// in it. A plain line edit keeps the end of a text in view: a text set by the window, or
// one that scrolled while it was typed, showed its last digits alone (". 5" for "１２．５").
// What the box holds is read by NumberBox::read, as typed.

#include <QLineEdit>

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    // Widens the box, keeping its left edge, until the largest number it takes shows whole;
    // the pixels it grew.
    int fitLargest();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
