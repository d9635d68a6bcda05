#pragma once
// Placing the controls of the order windows, their line editor and their dish menu:
// positions and sizes in twips, as the windows are laid out.

class QLabel;
class QWidget;

namespace OrderLayout
{
// A control a window kind does not have (nullptr) is passed over.
void place(QWidget *w, int left, int top, int width, int height);
// Sized to its text, a little lowered so that it stands level with the box beside it;
// nullptr is passed over.
void placeLabel(QLabel *label, int left, int top);
}
