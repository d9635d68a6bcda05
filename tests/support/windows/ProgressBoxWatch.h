#pragma once
// Runs a step at the moment a window makes its progress box: before the work that the box
// follows has begun (a test that holds that work up, as another PC's write would).

#include <QChildEvent>
#include <QObject>
#include <functional>
#include <utility>

class ProgressBoxWatch : public QObject
{
public:
    // Watches `window`, which makes no other widget meanwhile; `then` runs once.
    ProgressBoxWatch(QObject *window, std::function<void()> then)
        : m_then(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Told while only the new child's QWidget part is built: its class is not known yet.
        if (event->type() == QEvent::ChildAdded && m_then && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            std::exchange(m_then, {})();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};
