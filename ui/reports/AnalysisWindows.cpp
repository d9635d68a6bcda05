#include "AnalysisWindows.h"
#include "AnalySalesGc.h"
#include "AnalySalesQs.h"
#include "ui/core/WindowOpeners.h"

// The main window's menu entries and tree nodes open the two analyses by these names.
void registerAnalysisWindows()
{
    WindowOpeners::set(QStringLiteral("AnalySalesGc"), []() -> QWidget * { return openAnalySalesGc(); });
    WindowOpeners::set(QStringLiteral("AnalySalesQs"), []() -> QWidget * { return openAnalySalesQs(); });
}
