#include "OnceAction.h"

#include "core/Database.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace
{
const QString kObjectName = QStringLiteral("OnceAction");

// Turns of the event loop after the settle time before input counts as new: the platform
// hands input on in steps (its own queue, then the window system's), a turn each.
constexpr int kTurns = 2;

// The keys that press a button that has the focus.
bool pressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}
}

OnceAction::OnceAction(QWidget *window)
    : QObject(window)
{
    setObjectName(kObjectName);
    m_settle.setSingleShot(true);
    QObject::connect(&m_settle, &QTimer::timeout, this, [this] { settleAfterTurns(m_ends, kTurns); });
}

OnceAction *OnceAction::of(const QWidget *window)
{
    return window ? window->findChild<OnceAction *>(kObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

OnceAction *OnceAction::watching(QWidget *control)
{
    QWidget *window = control->window();
    OnceAction *once = of(window);
    if (!once)
        once = new OnceAction(window);
    control->installEventFilter(once);
    return once;
}

void OnceAction::connect(QAbstractButton *button, std::function<void()> action)
{
    connect(button, &QAbstractButton::clicked, std::move(action));
}

void OnceAction::run(const std::function<void()> &action)
{
    // A click while it runs comes from an event loop inside it (a message box's), or from
    // the action itself.
    if (m_running)
        return;
    m_running = true;
    m_settling = false;
    m_settle.stop();
    const QPointer<OnceAction> alive(this);
    {
        // A save: every read it makes on its way waits as its transaction does.
        const Db::SaveWait saving;
        action();
    }
    if (!alive)
        return; // the window went with it
    m_running = false;
    m_settling = true;
    ++m_ends;
    m_settle.start(kSettleMs);
}

void OnceAction::settleAfterTurns(quint64 end, int turns)
{
    if (m_running || end != m_ends)
        return; // another action began: its own end settles
    if (turns == 0) {
        m_settling = false;
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, end, turns] { settleAfterTurns(end, turns - 1); }, Qt::QueuedConnection);
}

bool OnceAction::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A double click is one activation: its first click started the action. It stands
        // for the second press, whenever that came within the double-click time.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::Shortcut:
        return busy();
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // A held key's repeats are not a new activation, whenever they come.
        return pressKey(key->key()) && (key->isAutoRepeat() || busy());
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
