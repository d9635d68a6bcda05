// Tavdesk: telephone orders and delivery for a fast-food shop.
#include "callerid/RingCommand.h"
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
#include <QTextStream>

int main(int argc, char **argv)
{
    // `--ring NUMBER [--line N]` hands a call to the running copy and ends; it needs no screen.
    if (RingCommand::requested(argc, argv)) {
        QCoreApplication client(argc, argv);
        QTextStream out(stdout), err(stderr);
        return RingCommand::runClient(QCoreApplication::arguments(), SingleInstance::defaultName(), out, err);
    }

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
    // No box of the real kind here: the simulated one, rung by `tavdesk --ring`.
    RingCommand::installSimulatedBox(instance);

    WindowRegistry::instance().open<frmLogin>();
    return a.exec();
}
