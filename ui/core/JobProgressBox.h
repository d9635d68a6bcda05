#pragma once
// The progress box of work that a job runner runs beside a window: it shows once the work
// has taken a moment, over that window alone, follows the runner's progress and cancels
// it. It only shows: it never runs events itself (a modal QProgressDialog's setValue
// would, and the work's end could then delete the box under its own feet). It closes
// itself when the work ends, before the window hears the outcome (so a message stands
// alone), and is deleted after; a window that deletes it itself in its end may.
//
// While it shows, its window takes no input but the box's. The other windows do, and so
// do the main window's menu bar and its close: a window-modal box would block the whole
// chain of windows up to the main window, and with it 退出系统. A wait of the work for
// another program's lock is told in the box after a moment.

#include <QPointer>
#include <QProgressDialog>

class JobRunner;
class QProgressBar;

class JobProgressBox : public QProgressDialog
{
    Q_OBJECT
public:
    // `cancelText` "" gives a box without a cancel button (work that cannot be stopped by
    // hand). A total of 0 shows a busy bar until the work tells one.
    JobProgressBox(
        JobRunner *runner, const QString &label, const QString &cancelText, QWidget *parent, int showAfterMs = 300);
    ~JobProgressBox() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(qint64 done, qint64 total);
    // The work has ended: the box goes.
    void workEnded();
    void showLabel();
    // Whether `event` on `widget` is input that the box keeps from its window.
    bool keptFromWindow(QWidget *widget, QEvent *event) const;

    QProgressBar *m_bar;
    QString m_label;
    bool m_waitingForLock = false;
    QPointer<QWidget> m_window; // the window it shows over
};
