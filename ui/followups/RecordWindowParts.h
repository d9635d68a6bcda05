#pragma once
// Pieces the follow-up record windows share: the customer box that opens the customer
// on a double-click, the picture buttons, the customer taken from an open customer
// window, and OpenCustomerDetail.

#include "followups/FollowUpOutcome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class CustomerBox : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

namespace RecordWindowParts
{
// A control with its object name set, as the windows find it by name.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
// A picture button with its caption on its face.
QPushButton *pictureButton(const QString &objectName, const QString &caption, QWidget *parent);
// The small contact-card button that opens the customer picker.
QPushButton *pickerButton(const QString &objectName, QWidget *parent);
QLabel *label(const QString &text, QWidget *parent, int x, int y, int w = 76);
// Copies the key and name of the customer window into the boxes when that window is
// open; never opens or creates it.
void takeOpenCustomer(QLineEdit *key, QLineEdit *name);
// Opens the customer picker for `window`: the picked customer's key goes into `key`, its
// first delivery address into the customer box `name`.
void pickCustomer(QWidget *window, QLineEdit *key, QLineEdit *name);
// Shows what a save told its window (nothing when it has no message), with an OK button.
void tell(const FollowUpOutcome &outcome);
}

// Opens the customer of a record window: nothing for a blank name, "找不到客户记录"
// for a key no customer has.
void OpenCustomerDetail(const QString &custName, const QString &key);
