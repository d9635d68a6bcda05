#pragma once
// One activation of a button runs its action once. The action may take a while and run
// events meanwhile: its message box has an event loop of its own, a save waits for another
// PC's lock, the gateway is asked. While it runs, the window takes no second start of it;
// and the input that was already on its way when it ended (a click made while the save
// waited, the repeats of a held key) does not start it again. A double click is one
// activation however slow within the double-click time, also for an action as quick as
// deleting a line: a widget never gets the second press of a double click, Qt gives it the
// double-click event in its place, and that starts nothing here. A click made after the
// action ended does start it again, as does a call of click().
//
// The action is taken for a save: from its start to its end it holds a Db::SaveWait, so
// its checks and questions wait for another PC's lock as long as its transaction does (an
// action that reads nothing, such as deleting a grid line, is the same either way).
//
// The actions of one window share one OnceAction: while one runs or settles, input starts
// no other. The buttons stay as they are (enabled, focus): a window that disables one for
// its own reasons keeps doing so.

#include <QObject>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QWidget;

class OnceAction : public QObject
{
    Q_OBJECT
public:
    // Runs `action` for each activation of `button` (its clicked signal), once.
    static void connect(QAbstractButton *button, std::function<void()> action);
    // The same for another control that acts on a click (a toolbar picture or caption):
    // `signal` is its activation, which it must give only for a press and a release on it.
    template <class Source, class Signal>
    static void connect(Source *source, Signal signal, std::function<void()> action)
    {
        OnceAction *once = watching(source);
        QObject::connect(source, signal, once, [once, action = std::move(action)] { once->run(action); });
    }
    // The window's, nullptr when none of its buttons is connected.
    static OnceAction *of(const QWidget *window);

    // Running, or input from before the end of the last action may still arrive.
    bool busy() const { return m_running || m_settling; }

    // How long after an action's end input is taken to be from before it, at the least: the
    // input queued while it ran arrives in the first turns of the event loop after it, and a
    // person's next click comes later than this.
    static constexpr int kSettleMs = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OnceAction(QWidget *window);
    // The OnceAction of the control's window (made on its first control), filtering its input.
    static OnceAction *watching(QWidget *control);
    void run(const std::function<void()> &action);
    // The end of the settling after action `end`, once the event loop has turned `turns`
    // times more.
    void settleAfterTurns(quint64 end, int turns);

    bool m_running = false;
    bool m_settling = false;
    quint64 m_ends = 0; // actions ended
    QTimer m_settle;
};
