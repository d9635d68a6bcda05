#include "CallerIdWindows.h"
#include "QmMain.h"
#include "callerid/CallIntake.h"
#include "frmComeing.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerCallerIdWindows()
{
    WindowOpeners::set(QStringLiteral("QmMain"), [] { return WindowRegistry::instance().open<QmMain>(); });
    // Loaded at start-up without showing: it carries the telephone-box poll for the whole run.
    WindowOpeners::set(QStringLiteral("QmMain:hidden"), []() -> QWidget * {
        WindowRegistry &registry = WindowRegistry::instance();
        if (QmMain *open = registry.find<QmMain>())
            return open;
        auto *w = new QmMain;
        registry.add(w);
        // Start-up: from here on every call of the run is watched.
        w->openTelephoneBox();
        return w;
    });
    WindowOpeners::set(QStringLiteral("frmComeing"), [] { return WindowRegistry::instance().open<frmComeing>(); });
    QObject::connect(
        &CallIntake::instance(), &CallIntake::orderWanted, [] { WindowOpeners::open(QStringLiteral("SalesAdd:new")); });
}
