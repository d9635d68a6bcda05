// Tavdesk: telephone orders and delivery for a fast-food shop.
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/HomeSetup.h"
#include "core/Seams.h"
#include "core/frmAbout.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavdesk"));
    installRealServices();
    const Status home = HomeSetup::ensureHome(AppPaths::chooseHome(QApplication::arguments()));
    if (!home) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kProgramTitle), home.error());
        return 1;
    }
    auto *w = new frmAbout;
    w->show();
    return a.exec();
}
