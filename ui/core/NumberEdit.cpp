#include "NumberEdit.h"

#include "FormSkin.h"

#include <QFocusEvent>

NumberEdit::NumberEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // A text the window puts in (the stored figure) shows from its beginning; what is typed
    // goes on where the cursor stands.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isModified())
            setCursorPosition(0);
    });
}

int NumberEdit::fitLargest()
{
    return FormSkin::fitBox(this, FormSkin::Usual::LargestNumber);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Typed and left for another box: the number reads from its first digit. A menu over
    // the box or another window in front leaves the cursor where the typing goes on.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setCursorPosition(0);
}
