// Long reads with calls ringing beside them: the customer export and the background check
// of the files.
#include "BenchSteps.h"

#include "core/Database.h"
#include "core/IntegrityWatch.h"
#include "core/Rights.h"
#include "customers/CustomerList.h"
#include "mainwindow/CustomerExport.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

int reportIntakeDuringExport(const BenchContext &ctx, Cache cache)
{
    // As the main window's export runs it: on the window's thread, the events served
    // between its pages.
    const QString target = QDir(ctx.home).filePath(QStringLiteral("Export2excel.xlsx"));
    return reportIntakeDuring(
        ctx, cache, QStringLiteral("17"), QStringLiteral("customer export to a spreadsheet"),
        [target] {
            const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
            (void)CustomerExport::write(Db::main(), q, target, [](qint64, qint64) {
                QApplication::processEvents();
                return true;
            });
        },
        [] { return true; }, 10);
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
