/*
 * Ties the name "productmgr" to an opener that gets the window from WindowRegistry.
 */
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "orders/productmgr.h"

void registerOrderWindows()
{
    WindowOpeners::set(QStringLiteral("productmgr"), [] { return WindowRegistry::instance().open<productmgr>(); });
}
