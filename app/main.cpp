// Tavdesk: telephone orders and delivery for a fast-food shop.
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/HomeSetup.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"
#include "core/frmLogin.h"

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
    WindowOpeners::registerAll();

    // The first copy holds the socket from the start; a later one finds it there when its
    // main window is created, and ends.
    SingleInstance instance;
    instance.claim();
    SingleInstance::setCurrent(&instance);

    WindowRegistry::instance().open<frmLogin>();
    return a.exec();
}
