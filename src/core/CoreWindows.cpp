/*
 * Hands WindowOpeners a named callback that asks WindowRegistry for the window.
 */
#include "WindowOpeners.h"
#include "WindowRegistry.h"
#include "frmAbout.h"

void registerCoreWindows()
{
    WindowOpeners::set(QStringLiteral("frmAbout"), [] { return WindowRegistry::instance().open<frmAbout>(); });
}
