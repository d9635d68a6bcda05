#include "CustomerWindows.h"
#include "frmCustAdd.h"
#include "frmCustDetail.h"
#include "frmSelectKH.h"
#include "inpordat.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerCustomerWindows()
{
    WindowOpeners::set(QStringLiteral("frmCustAdd"), [] { return WindowRegistry::instance().open<frmCustAdd>(); });
    // Shows the customer in CurrentRecordId; opens nothing when there is no such row.
    WindowOpeners::set(QStringLiteral("frmCustDetail"), [] { return frmCustDetail::openCurrent(); });
    // Opened by name the picker hands its pick to no one: a window that wants the pick
    // opens it with frmSelectKH::openFor and receives customerPicked.
    WindowOpeners::set(QStringLiteral("frmSelectKH"), [] { return frmSelectKH::openFor(nullptr, {}); });
    // The import's first step; its second step is opened by it.
    WindowOpeners::set(QStringLiteral("inpordat"), [] { return WindowRegistry::instance().open<inpordat>(); });
}
