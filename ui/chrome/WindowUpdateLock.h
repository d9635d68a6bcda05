#pragma once
// Holds a window's repaints while the chrome dresses or undresses it, so it shows once, as it
// ends up. Released on every way out, an error of the subclassing engine included; a window
// whose repaints were already held stays so.

#include <QPointer>
#include <QWidget>

class WindowUpdateLock
{
public:
    explicit WindowUpdateLock(QWidget *window)
        : m_window(window)
        , m_held(window && window->updatesEnabled())
    {
        if (m_held)
            window->setUpdatesEnabled(false);
    }
    ~WindowUpdateLock()
    {
        if (m_held && m_window)
            m_window->setUpdatesEnabled(true);
    }
    WindowUpdateLock(const WindowUpdateLock &) = delete;
    WindowUpdateLock &operator=(const WindowUpdateLock &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_held;
};
