#include "CallerIdWindows.h"
#include "QmMain.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "frmComeing.h"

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
}
