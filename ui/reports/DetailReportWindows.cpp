#include "DetailReportWindows.h"
#include "repSalMx.h"
#include "repsal.h"
#include "ui/core/WindowOpeners.h"

// The delivery detail list opens from the main window's menu; the sales statistics
// window has no command and opens by its name.
void registerDetailReportWindows()
{
    WindowOpeners::set(QStringLiteral("repSalMx"), []() -> QWidget * { return repSalMx::open(); });
    WindowOpeners::set(QStringLiteral("repsal"), []() -> QWidget * { return repsal::open(); });
}
