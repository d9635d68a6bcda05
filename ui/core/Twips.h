#pragma once
// Placing the controls of a window as it is laid out: positions and sizes in twips, and
// its captions, which let the window's own background show through.

#include <QString>

class QLabel;
class QWidget;

namespace Twips
{
// A control a window kind does not have (nullptr) is passed over.
void place(QWidget *w, int left, int top, int width, int height);
// Sized to its text, a little lowered so that it stands level with the box beside it;
// nullptr is passed over.
void placeLabel(QLabel *label, int left, int top);

// A caption with no background of its own; named when `name` is given.
QLabel *label(QWidget *parent, const QString &text, const QString &name = {});
// A caption placed with its size.
QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height);
// A caption placed and sized to its text (placeLabel).
QLabel *labelAt(QWidget *parent, const QString &text, int left, int top);
}
