#pragma once
// The progress box of work that a job runner runs beside a window: it shows once the work
// has taken a moment, over that window alone, follows the runner's progress and cancels
// it. It only shows: it never runs events itself (a modal QProgressDialog's setValue
// would, and the work's end could then delete the box under its own feet). It closes
// itself when the work ends, before the window hears the outcome (so a message stands
// alone), and is deleted after; a window that deletes it itself in its end may.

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

private:
    void follow(qint64 done, qint64 total);
    // The work has ended: the box goes.
    void workEnded();

    QProgressBar *m_bar;
};
