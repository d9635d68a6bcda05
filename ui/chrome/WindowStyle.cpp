/*
 * Reads a window's flags, type, size limits and state into a WindowStyle; a null window gives one
 * with every part off.
 */
#include "WindowStyle.h"

#include <QWidget>

WindowStyle WindowStyle::of(const QWidget *window)
{
    WindowStyle s;
    if (!window)
        return s;
    const Qt::WindowFlags flags = window->windowFlags();
    const bool custom = flags.testFlag(Qt::CustomizeWindowHint);
    const Qt::WindowType type = window->windowType();
    const bool plainWindow = type == Qt::Window;
    // Without the customise hint and explicit button flags, a dialog gets just the system menu;
    // the boxes also need type Qt::Window.
    s.sysMenu = flags.testFlag(Qt::WindowSystemMenuHint) || flags.testFlag(Qt::WindowCloseButtonHint) || !custom;
    s.maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint) || (!custom && plainWindow);
    s.minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint) || (!custom && plainWindow);
    s.thickFrame = window->minimumSize() != window->maximumSize() && !flags.testFlag(Qt::MSWindowsFixedSizeDialogHint);
    s.maximized = window->isMaximized();
    return s;
}
