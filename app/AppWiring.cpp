#include "AppWiring.h"

#include "callerid/CallerIdWindows.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "customers/CustomerWindows.h"
#include "customers/frmCustDetail.h"
#include "followups/FollowUpWindows.h"
#include "mainwindow/MainWindows.h"
#include "mainwindow/frmMain.h"
#include "orders/OrderWindows.h"
#include "refdata/RefDataWindows.h"
#include "reports/AnalysisWindows.h"
#include "reports/CustomerReportWindows.h"
#include "reports/DetailReportWindows.h"
#include "settings/SettingsWindows.h"
#include "sms/SmsWindows.h"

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
        if (detail && main) {
            // Once, however often the open window is brought forward.
            QObject::disconnect(detail, &frmCustDetail::customerMenuWanted, main->mnuAddNew, nullptr);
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
    WindowOpeners::set(QStringLiteral("frmCustDetail"), openCustomerDetail);
}
}
