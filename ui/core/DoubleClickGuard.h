#pragma once
// The second click of a double click acts only in the window that its first click went to.
// A save that closes its form on the first click leaves the second to land on whatever lies
// beneath (the main window's customer list, which opens a customer the operator never
// chose); a first click on another window, a message box that came up under the pointer,
// the same. Such a second click (its press, the double click Qt makes of it and its release)
// is dropped before any widget sees it. Double clicks within one window go on as before.
//
// Qt sends a double click's second press to the window under the pointer, flagged
// Qt::MouseEventCreatedDoubleClick, then the double-click event; widgets get the double
// click in the press's place. The window of each first press is kept here to compare.

#include <QObject>
#include <QPointer>
#include <QWindow>

class QMouseEvent;

class DoubleClickGuard : public QObject
{
public:
    // On the application, once (the desktop setup does it).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // The second press goes elsewhere than the first, or follows a first press not seen here.
    bool strays(QWindow *window, const QMouseEvent *press) const;

    QPointer<QWindow> m_first; // the window of the last press that began a click
    quint64 m_firstAt = 0;
    Qt::MouseButton m_firstButton = Qt::NoButton;
    Qt::MouseButton m_dropping = Qt::NoButton; // the dropped second click's, until its release
};
