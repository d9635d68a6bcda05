#include "OrderWindows.h"
#include "SalesAdd.h"
#include "SalesDetail.h"
#include "Tangchi.h"
#include "productmgr.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerOrderWindows()
{
    WindowOpeners::set(QStringLiteral("productmgr"), [] { return WindowRegistry::instance().open<productmgr>(); });
    // The order of CurrentRecordId (main list, customer window's order tab).
    WindowOpeners::set(QStringLiteral("SalesDetail"), [] { return SalesDetail::openCurrent(); });
    WindowOpeners::set(QStringLiteral("Tangchi"), [] { return WindowRegistry::instance().open<Tangchi>(); });
    // The ordinary new-order window exists once; the caller-ID intake opens one per call.
    WindowOpeners::set(QStringLiteral("SalesAdd"), [] { return SalesAdd::openOrdinary(); });
    WindowOpeners::set(QStringLiteral("SalesAdd:new"), [] { return SalesAdd::openForCall(); });
    // The customer window's deliver-now button: an order for that customer.
    WindowOpeners::setFor(
        QStringLiteral("SalesAdd"), [](const QString &key) { return SalesAdd::openForCustomer(key); });
}
