#pragma once
// Stand-ins for the windows of other folders: registered over the program's own, each
// notes how it was opened and closed.

#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QCloseEvent>
#include <QWidget>
#include <functional>

// A stand-in window: deleted on closing, which it tells.
class StandIn : public QWidget
{
public:
    StandIn(const QString &name, std::function<void(const QString &)> closed)
        : m_closed(std::move(closed))
    {
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (m_closed)
            m_closed(objectName());
        QWidget::closeEvent(e);
    }

private:
    std::function<void(const QString &)> m_closed;
};

// Registers `name` as a stand-in: each open calls `opened`; an open one is raised, else a
// new one is made (and shown when `show`) that calls `closed` on closing.
inline void registerStandIn(
    const QString &name, std::function<void()> opened, std::function<void(const QString &)> closed, bool show = true)
{
    WindowOpeners::set(name, [name, opened, closed, show]() -> QWidget * {
        if (opened)
            opened();
        for (QWidget *w : WindowRegistry::instance().windows())
            if (w->objectName() == name) {
                WindowRegistry::bringToFront(w);
                return w;
            }
        auto *w = new StandIn(name, closed);
        WindowRegistry::instance().add(w);
        if (show)
            w->show();
        return w;
    });
}
