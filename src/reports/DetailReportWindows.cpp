#include "DetailReportWindows.h"
#include "core/WindowOpeners.h"
#include "repSalMx.h"
#include "repsal.h"

// The delivery detail list opens from the main window's menu; the sales statistics
// window has no command and opens by its name.
void registerDetailReportWindows()
{
    WindowOpeners::set(QStringLiteral("repSalMx"), []() -> QWidget * { return repSalMx::open(); });
    WindowOpeners::set(QStringLiteral("repsal"), []() -> QWidget * { return repsal::open(); });
}
