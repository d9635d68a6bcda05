#include "JobProgressBox.h"

#include "WindowRegistry.h"
#include "core/DbErrorText.h"
#include "core/JobRunner.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <algorithm>

JobProgressBox::JobProgressBox(
    JobRunner *runner, const QString &label, const QString &cancelText, QWidget *parent, int showAfterMs)
    : QProgressDialog(label, cancelText, 0, 0, parent)
    , m_bar(new QProgressBar(this))
    , m_label(label)
    , m_window(parent ? parent->window() : nullptr)
{
    setBar(m_bar);
    // Not modal: the box keeps input from its own window alone (eventFilter).
    setWindowModality(Qt::NonModal);
    setAutoReset(false);
    setMinimumDuration(showAfterMs);
    // Starts the timer that shows the box after the delay; the box is not shown yet, so
    // this runs no events.
    setValue(0);
    if (!cancelText.isEmpty())
        connect(this, &QProgressDialog::canceled, runner, &JobRunner::cancel);
    connect(runner, &JobRunner::progressed, this, [this](qint64 done, qint64 total) { follow(done, total); });
    connect(runner, &JobRunner::waitingForLock, this, [this](bool waiting) {
        m_waitingForLock = waiting;
        showLabel();
    });
    connect(runner, &JobRunner::ended, this, &JobProgressBox::workEnded);
    // Out of its window it still goes with it.
    if (parent)
        connect(parent, &QObject::destroyed, this, [this] { delete this; });
    qApp->installEventFilter(this);
}

JobProgressBox::~JobProgressBox()
{
    qApp->removeEventFilter(this);
}

void JobProgressBox::showLabel()
{
    setLabelText(m_waitingForLock ? m_label + QLatin1Char('\n') + DbErrorText::lockWaitSentence() : m_label);
}

void JobProgressBox::workEnded()
{
    qApp->removeEventFilter(this);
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

bool JobProgressBox::keptFromWindow(QWidget *widget, QEvent *event) const
{
    if (!m_window || widget->window() != m_window || widget == this || isAncestorOf(widget))
        return false;
    const bool mainWindow = m_window == WindowRegistry::instance().mainWindow();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
        break;
    case QEvent::Close:
        // Only the window system's: a window that closes it itself (the main window's close
        // closing the others) closes it.
        return event->spontaneous() && !mainWindow;
    default:
        return false;
    }
    if (mainWindow) {
        // Its menu bar stays in reach: 退出系统 among its commands.
        if (const auto *main = qobject_cast<QMainWindow *>(m_window.data()); main && main->menuWidget()) {
            const QWidget *bar = main->menuWidget();
            if (widget == bar || bar->isAncestorOf(widget))
                return false;
        }
    }
    return true;
}

bool JobProgressBox::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && watched->isWidgetType() && keptFromWindow(static_cast<QWidget *>(watched), event)) {
        event->ignore();
        return true;
    }
    return QProgressDialog::eventFilter(watched, event);
}
