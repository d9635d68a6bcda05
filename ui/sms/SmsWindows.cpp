/*
 * Ties four window names to functions that open the matching window through WindowRegistry, so
 * code that opens one needs its name, not its class.
 */
#include "SmsWindows.h"
#include "SMSCZ.h"
#include "SMSSet.h"
#include "SMSeditpas.h"
#include "SMSsend.h"

#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerSmsWindows()
{
    // Registering opens nothing: the lambda's body runs only when the opener is called.
    WindowOpeners::set(
        QStringLiteral("SMSsend"), []() -> QWidget * { return WindowRegistry::instance().open<SMSsend>(); });
    WindowOpeners::set(
        QStringLiteral("SMSSet"), []() -> QWidget * { return WindowRegistry::instance().open<SMSSet>(); });
    WindowOpeners::set(
        QStringLiteral("SMSeditpas"), []() -> QWidget * { return WindowRegistry::instance().open<SMSeditpas>(); });
    WindowOpeners::set(QStringLiteral("SMSCZ"), []() -> QWidget * { return WindowRegistry::instance().open<SMSCZ>(); });
}
