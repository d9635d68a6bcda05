#pragma once
// Input as the operator gives it, for the window tests: text typed into a box (keys for
// ASCII, what a Chinese input method commits for the rest), clicks and keys queued as the
// window system hands them on, delivered once the program turns to them, and clicks handed
// to Qt as the window system gives them.

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace OperatorInput
{

// Types `typed` where the cursor of `box` stands (over its selection).
inline void type(QWidget *box, const QString &typed)
{
    for (const QChar c : typed) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(box, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

inline void postMouse(QWidget *target, QEvent::Type type)
{
    const QPointF at = QRectF(target->rect()).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
}

inline void postClick(QWidget *target)
{
    postMouse(target, QEvent::MouseButtonPress);
    postMouse(target, QEvent::MouseButtonRelease);
}

// A click as the window system hands it to Qt, at `global` on `window`, `afterMs` after
// the mouse input before it. Qt makes a double click of a second click within its
// double-click time, as of a person's (QTest's clicks are kept apart so that they never
// make one).
inline void systemClick(QWindow *window, const QPoint &global, int afterMs)
{
    const QPointF local(window->mapFromGlobal(global));
    const QPointer<QWindow> alive(window);
    QTest::lastMouseTimestamp += afterMs;
    qt_handleMouseEvent(window, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
        Qt::NoModifier, QTest::lastMouseTimestamp);
    if (!alive)
        return;
    ++QTest::lastMouseTimestamp;
    qt_handleMouseEvent(window, local, QPointF(global), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
        Qt::NoModifier, QTest::lastMouseTimestamp);
}

// Enter (or Space) pressed or let go; `repeat` for a held key's repeats.
inline void postKey(QWidget *target, QEvent::Type type, int key, bool repeat = false)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, text, repeat));
}

}
