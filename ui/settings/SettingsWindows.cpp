/*
 * Gives WindowOpeners one opener per settings window; nothing is created until an opener is
 * called.
 */
#include "SettingsWindows.h"
#include "CompanySet.h"
#include "changePwd.h"
#include "delData.h"
#include "frmAbout.h"
#include "frmNetSet.h"
#include "frmUserManage.h"
#include "sysOther.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerSettingsWindows()
{
    // The lambdas outlive this function. Capturing r by reference is still valid because r names
    // the registry instance itself, not a local copy.
    auto &r = WindowRegistry::instance();
    WindowOpeners::set(QStringLiteral("frmAbout"), [&r] { return r.open<frmAbout>(); });
    WindowOpeners::set(QStringLiteral("frmNetSet"), [&r] { return r.open<frmNetSet>(); });
    WindowOpeners::set(QStringLiteral("frmUserManage"), [&r] { return r.open<frmUserManage>(); });
    WindowOpeners::set(QStringLiteral("changePwd"), [&r] { return r.open<changePwd>(); });
    WindowOpeners::set(QStringLiteral("sysOther"), [&r] { return r.open<sysOther>(); });
    WindowOpeners::set(QStringLiteral("CompanySet"), [&r] { return r.open<CompanySet>(); });
    WindowOpeners::set(QStringLiteral("delData"), [&r] { return r.open<delData>(); });
}
