// Tavdesk: telephone orders and delivery for a fast-food shop.
#include "AppWiring.h"
#include "callerid/CallIntake.h"
#include "callerid/CallLog.h"
#include "callerid/RingCommand.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/IntegrityWatch.h"
#include "core/JobRunner.h"
#include "core/ProgramExit.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "core/WorkThreads.h"
#include "reports/DeliveryDetailReading.h"
#include "settings/OperatorRename.h"
#include "ui/core/DesktopSetup.h"
#include "ui/core/RealServices.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

// The large-shop benchmark starts the program with TAVDESK_BENCH set: "login-shown"
// ends once the login window is up; "after-login" logs in as the chosen operator with an
// empty password and prints the process's memory figures once the main window is up and
// the background check of the files has ended (it reads them whole, and what the program
// holds meanwhile is its memory too); "logged-in" logs in so and goes on running (tests
// of the whole program).
static void benchmarkHook(frmLogin *login)
{
    const QByteArray mode = qgetenv("TAVDESK_BENCH");
    if (mode.isEmpty())
        return;
    QTimer::singleShot(0, login, [login, mode] {
        QTextStream out(stdout);
        if (mode == "login-shown") {
            out << "login-shown\n";
            out.flush();
            ProgramExit::endNow();
            return;
        }
        login->Text2->clear();
        login->logIn();
        if (mode == "logged-in")
            return;
        QElapsedTimer sinceLogin;
        sinceLogin.start();
        const auto report = [sinceLogin] {
            QFile status(QStringLiteral("/proc/self/status"));
            QTextStream out(stdout);
            out << "check-ended-ms: " << sinceLogin.elapsed() << '\n';
            if (status.open(QIODevice::ReadOnly))
                out << status.readAll();
            out.flush();
            ProgramExit::endNow();
        };
        QTimer::singleShot(200, [report] {
            IntegrityWatch &watch = IntegrityWatch::instance();
            if (!watch.running())
                report();
            else
                QObject::connect(&watch, &IntegrityWatch::finished, qApp, report, Qt::SingleShotConnection);
        });
    });
}

int main(int argc, char **argv)
{
    Db::configureLibrary();
    // `--ring NUMBER [--line N]` hands a call to the running copy and ends; it needs no screen.
    if (RingCommand::requested(argc, argv)) {
        QCoreApplication client(argc, argv);
        QTextStream out(stdout), err(stderr);
        QString why;
        const QString socketName = SingleInstance::defaultName(&why);
        if (socketName.isEmpty())
            err << why << Qt::endl;
        return RingCommand::runClient(QCoreApplication::arguments(), socketName, out, err);
    }

    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavdesk"));
    DesktopSetup::install();
    installRealServices();
    const Status home = HomeSetup::ensureHome(AppPaths::chooseHome(QApplication::arguments()));
    if (!home) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kProgramTitle), home.error());
        return 1;
    }
    AppWiring::registerWindows();
    // What a killed run left of its delivery detail lists (private copies of their lines).
    DeliveryDetailReading::removeLeftovers();

    // The first copy holds the socket from the start; a later one finds it there when its
    // main window is created, and ends.
    QString why;
    const QString socketName = SingleInstance::defaultName(&why);
    if (socketName.isEmpty()) {
        // Without a folder of its own the socket could be taken by another user, and with
        // it the calls.
        QMessageBox::critical(nullptr, QString::fromUtf8(kProgramTitle), why);
        return 1;
    }
    SingleInstance instance(socketName);
    instance.claim();
    SingleInstance::setCurrent(&instance);
    // No box of the real kind here: the simulated one, rung by `tavdesk --ring`.
    RingCommand::installSimulatedBox(instance);

    frmLogin *login = WindowRegistry::instance().open<frmLogin>();
    // The login window has chosen the file in use. A rename that a failure or a kill
    // stopped part way is finished before anyone logs in, so every record is under the
    // name the operator logs in with.
    if (const Status renamed = OperatorRename::finishPending(Db::main()); !renamed)
        qWarning("operator rename not finished: %s", qPrintable(renamed.error()));

    // While the operator logs in, today's callers and their customers are read once on a
    // connection of its own and kept: the call-record window's first day takes them when
    // nothing was written since, and otherwise finds their pages in the OS cache instead
    // of reading them from a cold disk.
    const QDate today = appClock().today();
    quint64 dayMark = 0;
    if (const Result<quint64> marked = CallLog::markDayAhead(Db::main(), today))
        dayMark = marked.value();
    else
        qWarning("today's calls not read ahead: %s", qPrintable(marked.error()));
    JobRunner warmCalls;
    // A runner of its own: nothing else runs on it, so it starts.
    (void)warmCalls.run<int>(
        Db::mainPath(),
        [today, dayMark](const QSqlDatabase &db, JobControl &job) {
            // Only a head start: a day not read ahead is read when its window opens.
            const Status read = dayMark > 0 ? CallLog::readDayAhead(db, dayMark) : CallLog::warmDay(db, today);
            if (!read && !job.stopped())
                qWarning("today's calls not read ahead: %s", qPrintable(read.error()));
            return 0;
        },
        [](JobEnd<int>) {});

    benchmarkHook(login);
    const int code = a.exec();
    // The work beside the windows (a reading ahead not done yet, reports, jobs, counts, the
    // background check, the fill) stops where it stands and ends before the connections
    // close; none of it is waited for to its end.
    WorkThreads::endAll();
    // Calls still waiting for the log get a last attempt; the operator notes any left.
    const QStringList lost = CallIntake::instance().finish();
    if (!lost.isEmpty())
        QMessageBox::warning(nullptr, QString::fromUtf8(kProgramTitle),
            QStringLiteral("以下来电没能记入通话记录，请手工记下：\n") + lost.join(QLatin1Char('\n')));
    // What the run committed goes into the database files themselves, so a copy of the
    // home taken now holds it all.
    Db::checkpointAndCloseAll();
    return code;
}
