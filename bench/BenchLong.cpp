// Long reads with calls ringing beside them: the customer export and the background check
// of the files.
#include "BenchSteps.h"

#include "core/Database.h"
#include "core/IntegrityWatch.h"
#include "ui/mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

int reportIntakeDuringExport(const BenchContext &ctx, Cache cache)
{
    // As the main window's export runs: its command started, the spreadsheet written by
    // the window's job runner on a worker with a connection of its own, done when the
    // runner is idle again (a failure is told by a message).
    frmMain *main = mainWindow(ctx);
    if (!main) {
        std::fprintf(stderr, "17: the main window did not open\n");
        return 1;
    }
    const int prompts = promptsShown();
    bool started = false;
    const int over = reportIntakeDuring(
        ctx, cache, QStringLiteral("17"), QStringLiteral("customer export to a spreadsheet"),
        [main, &started] {
            main->Exporttoexcel();
            started = main->exporting();
        },
        [main] { return !main->exporting(); }, 10);
    if (!started || promptsShown() > prompts) {
        std::fprintf(stderr, "17: the export %s\n",
            started ? qPrintable(QStringLiteral("failed: ") + lastPrompt()) : "did not start");
        return over + 1;
    }
    return over;
}

int reportIntakeDuringCheck(const BenchContext &ctx, Cache cache)
{
    // The files the login has checked beside the program: the shop's and its messages'.
    const QStringList files { ctx.databasePath, QDir(ctx.home).filePath(QStringLiteral("tavio/SMS.mdb")) };
    auto ended = std::make_shared<bool>(false);
    const QMetaObject::Connection c = QObject::connect(&IntegrityWatch::instance(), &IntegrityWatch::finished,
        &IntegrityWatch::instance(), [ended] { *ended = true; });
    const int over = reportIntakeDuring(
        ctx, cache, QStringLiteral("18"), QStringLiteral("integrity check of the files beside the program"),
        [files] { IntegrityWatch::instance().start(files); }, [ended] { return *ended; }, 50);
    QObject::disconnect(c);
    for (const IntegrityWatch::Finding &f : IntegrityWatch::instance().findings())
        if (f.verdict != IntegrityWatch::Verdict::Sound)
            std::fprintf(stderr, "the check of %s: %s\n", qPrintable(f.path), qPrintable(f.detail));
    return over;
}
