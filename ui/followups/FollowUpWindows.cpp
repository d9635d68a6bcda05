/*
 * Ties window names to functions that open the matching window through WindowRegistry, so that a
 * caller needs only the name and not the window's header.
 */
#include "FollowUpWindows.h"
#include "ActionAdd.h"
#include "ActionDetal.h"
#include "AddChance.h"
#include "ServiceAdd.h"
#include "ServiceDetal.h"
#include "sysalert.h"
#include "systx.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerFollowUpWindows()
{
    // Nothing is created here: a window comes into being at the earliest when its function is
    // called, so a constructor reads the state of that moment, such as CurrentRecordId.
    WindowOpeners::set(QStringLiteral("ActionAdd"), [] { return WindowRegistry::instance().open<ActionAdd>(); });
    WindowOpeners::set(QStringLiteral("ActionDetal"), [] { return WindowRegistry::instance().open<ActionDetal>(); });
    WindowOpeners::set(QStringLiteral("ServiceAdd"), [] { return WindowRegistry::instance().open<ServiceAdd>(); });
    WindowOpeners::set(QStringLiteral("ServiceDetal"), [] { return WindowRegistry::instance().open<ServiceDetal>(); });
    WindowOpeners::set(QStringLiteral("AddChance"), [] { return WindowRegistry::instance().open<AddChance>(); });
    WindowOpeners::set(QStringLiteral("systx"), [] { return WindowRegistry::instance().open<systx>(); });
    WindowOpeners::set(QStringLiteral("sysalert"), [] { return WindowRegistry::instance().open<sysalert>(); });
}
