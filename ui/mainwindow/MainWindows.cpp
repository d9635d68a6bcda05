#include "MainWindows.h"
#include "core/ProgramExit.h"
#include "core/SingleInstance.h"
#include "frmMain.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerMainWindows()
{
    // Created once, by the login. A second copy of the program ends here, silently,
    // before the main window exists; the copy already running is not touched.
    WindowOpeners::set(QStringLiteral("frmMain"), []() -> QWidget * {
        if (SingleInstance *instance = SingleInstance::current(); instance && !instance->mayRunMainWindow()) {
            ProgramExit::endNow();
            return nullptr;
        }
        WindowRegistry &registry = WindowRegistry::instance();
        frmMain *main = registry.open<frmMain>();
        registry.setMainWindow(main);
        return main;
    });
}
