#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "customers/frmCustAdd.h"
#include "customers/frmCustDetail.h"
#include "customers/frmSelectKH.h"
#include "customers/inpordat.h"

#include <QApplication>

void registerCustomerWindows()
{
    WindowOpeners::set(QStringLiteral("frmCustAdd"), [] { return WindowRegistry::instance().open<frmCustAdd>(); });
    // Shows the customer in CurrentRecordId; opens nothing when there is no such row.
    WindowOpeners::set(QStringLiteral("frmCustDetail"), [] { return frmCustDetail::openCurrent(); });
    // Opened by name, the picker hands its pick to the window whose button was clicked
    // (the active one); windows may call frmSelectKH::openFor(this) directly.
    WindowOpeners::set(QStringLiteral("frmSelectKH"), [] {
        QWidget *active = QApplication::activeWindow();
        return frmSelectKH::openFor(qobject_cast<frmSelectKH *>(active) ? nullptr : active);
    });
    // The import's first step; its second step is opened by it.
    WindowOpeners::set(QStringLiteral("inpordat"), [] { return WindowRegistry::instance().open<inpordat>(); });
}
