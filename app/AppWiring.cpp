/*
 * Fills the table of window openers at start-up, one subsystem after another, then puts its own
 * opener for the customer window on top. That opener links the window's menu request to a menu
 * owned by the main window, each time it runs.
 */
#include "AppWiring.h"

#include "ui/callerid/CallerIdWindows.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/CustomerWindows.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/followups/FollowUpWindows.h"
#include "ui/mainwindow/MainWindows.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/OrderWindows.h"
#include "ui/refdata/RefDataWindows.h"
#include "ui/reports/AnalysisWindows.h"
#include "ui/reports/CustomerReportWindows.h"
#include "ui/reports/DetailReportWindows.h"
#include "ui/settings/SettingsWindows.h"
#include "ui/sms/SmsWindows.h"

#include <QMenu>

namespace AppWiring
{
namespace
{
    // The customer window offers the main window's customer menu over its lists; the
    // menu's commands stay the main window's.
    QWidget *openCustomerDetail()
    {
        frmCustDetail *detail = frmCustDetail::openCurrent();
        frmMain *main = WindowRegistry::instance().find<frmMain>();
        // With no main window open the customer window still opens, just without the menu; a later
        // opening tries again.
        if (detail && main) {
            // Once, however often the open window is brought forward.
            QObject::disconnect(detail, &frmCustDetail::customerMenuWanted, main->mnuAddNew, nullptr);
            // The menu is also the context object, so Qt drops the connection when the menu is
            // destroyed and the captured pointer is never used afterwards. popup() takes global
            // coordinates, so the signal must carry a screen position.
            QObject::connect(detail, &frmCustDetail::customerMenuWanted, main->mnuAddNew,
                [menu = main->mnuAddNew](const QPoint &at) { menu->popup(at); });
        }
        return detail;
    }
}

void registerWindows()
{
    registerSettingsWindows();
    registerCallerIdWindows();
    registerCustomerWindows();
    registerOrderWindows();
    registerMainWindows();
    registerRefDataWindows();
    registerFollowUpWindows();
    registerCustomerReportWindows();
    registerAnalysisWindows();
    registerDetailReportWindows();
    registerSmsWindows();
    // Set last, because a later registration under the same name replaces an earlier one.
    WindowOpeners::set(QStringLiteral("frmCustDetail"), openCustomerDetail);
}
}
