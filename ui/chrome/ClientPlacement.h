#pragma once
// Keeps the controls that a frameless window places by hand inside its client area. Such a
// window places its controls in client coordinates, as a framed one does, but on a frameless
// window those coordinates start at the frame's corner: every control it places (at Attach,
// later in its own resize, or one added after) stands moved by the client area's corner.
// Controls in the window's layout are left to the layout, which keeps to the contents margins
// by itself; the window's menu bar and its child windows are left alone too.
//
// A position the window gives a control is taken as a client position, so a window that
// moves a control by its widget position (pos() plus a step) moves it by the corner as well.

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

class ClientPlacement : public QObject
{
public:
    // Watches the window's children from now on; `skip` (the menu bar the caption shows) is
    // never moved.
    ClientPlacement(QWidget *window, QWidget *skip);
    ~ClientPlacement() override;

    // The client area's top-left corner in the window; every hand-placed control moves to
    // its client position from there.
    void setCorner(const QPoint &corner);
    QPoint corner() const { return m_corner; }
    // Gives every hand-placed control its client position as the window's own place and
    // stops watching. `move` false leaves them (the window is going away).
    void release(bool move);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed {
        QPointer<QWidget> control;
        QPoint client; // where the window put it, in client coordinates
        QPoint at; // where it was put in the window
    };
    bool handPlaced(const QWidget *child) const;
    void watch(QObject *child);
    // The control's client position, taking a position the window gave it since.
    Placed &entry(QWidget *child);
    void place(Placed &placed);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_skip;
    QPoint m_corner;
    QHash<const QObject *, Placed> m_placed;
    bool m_moving = false;
};
