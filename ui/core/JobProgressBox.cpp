#include "JobProgressBox.h"

#include "core/JobRunner.h"

#include <QProgressBar>
#include <algorithm>

JobProgressBox::JobProgressBox(
    JobRunner *runner, const QString &label, const QString &cancelText, QWidget *parent, int showAfterMs)
    : QProgressDialog(label, cancelText, 0, 0, parent)
    , m_bar(new QProgressBar(this))
{
    setBar(m_bar);
    setWindowModality(Qt::WindowModal);
    setAutoReset(false);
    setMinimumDuration(showAfterMs);
    // Starts the timer that shows the box after the delay; the box is not shown yet, so
    // this runs no events.
    setValue(0);
    if (!cancelText.isEmpty())
        connect(this, &QProgressDialog::canceled, runner, &JobRunner::cancel);
    connect(runner, &JobRunner::progressed, this, [this](qint64 done, qint64 total) { follow(done, total); });
    connect(runner, &JobRunner::ended, this, &JobProgressBox::workEnded);
    // Out of its window it still goes with it.
    if (parent)
        connect(parent, &QObject::destroyed, this, [this] { delete this; });
}

void JobProgressBox::workEnded()
{
    // Its timer to show it stopped too: a box only hidden would show itself once its delay
    // is up, over the outcome's message.
    reset();
    hide();
    // Out of the window at once, deleted once the events come back to it (the window may
    // still delete it itself in its end).
    setParent(nullptr);
    deleteLater();
}

void JobProgressBox::follow(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    // The bar counts in ints; a large count is scaled to thousandths.
    const bool scaled = total > 1000000;
    const int max = scaled ? 1000 : int(total);
    const qint64 at = std::clamp<qint64>(scaled ? done * 1000 / total : done, 0, max);
    if (m_bar->maximum() != max)
        m_bar->setRange(0, max);
    m_bar->setValue(int(at));
}
