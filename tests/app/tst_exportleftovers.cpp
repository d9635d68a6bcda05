// An export killed half-way, as by a power cut: nothing lies under the file's name, and
// what the export left unfinished is removed at the next start, wherever it was written,
// unless the program that writes it still runs. The export runs in a second process of
// this test, which is killed while it writes.
#include "TestDoubles.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/PartFile.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "mainwindow/CustomerExport.h"
#include "mainwindow/MainListQueries.h"
#include "reports/BandPaginator.h"
#include "reports/SpreadsheetExport.h"
#include "ui/reports/BandPainter.h"
#include "ui/reports/DataReport2.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QUuid>

#include <csignal>

namespace
{
const char *const kChild = "TAVDESK_TEST_EXPORT";

// The second process: an export that stops half-way and waits to be killed.
int exportAndWait(const QString &what, const QString &home, const QString &title, const QString &chosenFolder)
{
    // The export names its file by the clock; the customer export reads the settings.
    services().clock = std::make_shared<FixedClock>(QDateTime::currentDateTime());
    services().settings = std::make_shared<MemorySettings>();
    auto holdOn = [] {
        QTextStream(stdout) << "writing" << Qt::endl;
        for (;;)
            QThread::sleep(60);
    };
    // Every export is written into the home or a folder the operator chose.
    if (!HomeSetup::ensureHome(home, { false }))
        return 2;
    if (what == QLatin1String("report")) {
        (void)SpreadsheetExport::write(title, [&](const SpreadsheetExport::RowSink &sink) {
            for (int i = 0; i < 5000; ++i)
                sink({ i, QStringLiteral("菜%1").arg(i) });
            holdOn();
        });
    } else if (what == QLatin1String("pdf")) {
        // The customer list's preview exports into a folder the operator chose.
        app().ConnectionString = ConnectionText::forFile(AppPaths::localMainDatabase());
        const PreparedReport list = DataReport2::setUp(Db::main());
        const BandPaginator pages(list.report, BandPaginator::a4Twips(), list.rows->count());
        (void)BandPainter::writePdf(QDir(chosenFolder).filePath(title + QStringLiteral(".pdf")), pages, *list.rows,
            Db::main(), list.report.caption, [&](int, int) {
                holdOn();
                return true;
            });
    } else {
        app().ConnectionString = ConnectionText::forFile(AppPaths::localMainDatabase());
        Operator op;
        op.name = QStringLiteral("system");
        op.rights = QStringLiteral("per=1;Uright=1;");
        (void)CustomerExport::write(
            Db::main(), MainListQueries::scopedCustomers(op), CustomerExport::filePath(), [&](qint64 done, qint64) {
                if (done > 0)
                    holdOn();
                return true;
            });
    }
    return 1;
}

QStringList entries(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files | QDir::Hidden, QDir::Name);
}
}

class TestExportLeftovers : public QObject
{
    Q_OBJECT
private slots:
    void killedExportLeavesNothingUnderItsName_data();
    void killedExportLeavesNothingUnderItsName();
    void unfinishedFileOfARunningProgramIsKept();
};

void TestExportLeftovers::killedExportLeavesNothingUnderItsName_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("report workbook") << "report";
    QTest::newRow("customer export in the home") << "customers";
    QTest::newRow("report PDF in a folder the operator chose") << "pdf";
}

void TestExportLeftovers::killedExportLeavesNothingUnderItsName()
{
    QFETCH(QString, what);
    TestHome home;
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
              "insert into company(company_key, company_name, KH_CZZ) select 'K' || i, '客户' || i, 'system' from n");
    Db::checkpointAndCloseAll();
    const QString title = "导出中断" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QTemporaryDir chosen; // neither the home nor the export folder
    const QString folder
        = what == "report" ? AppPaths::exportFolder() : (what == "customers" ? home.path() : chosen.path());
    const QString pattern = what == "customers" ? "*Export2excel.xlsx*" : "*" + title + "*";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChild, what);
    env.insert("TAVDESK_TEST_EXPORT_HOME", home.path());
    env.insert("TAVDESK_TEST_EXPORT_TITLE", title);
    env.insert("TAVDESK_TEST_EXPORT_FOLDER", chosen.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("writing") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    QVERIFY2(said.contains("writing"), child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());

    // Killed while writing: under the name nothing; beside it the unfinished file.
    const QStringList left = entries(folder, pattern);
    QCOMPARE(left.size(), 1);
    QVERIFY2(PartFile::isPartName(left.first()), qPrintable(left.first()));

    // The next start removes it, and the note that led there.
    QVERIFY(HomeSetup::ensureHome(home.path(), { false }));
    QCOMPARE(entries(folder, pattern), QStringList());
    QCOMPARE(entries(PartFile::notesFolder(), "*"), QStringList());
}

void TestExportLeftovers::unfinishedFileOfARunningProgramIsKept()
{
    TestHome home;
    // This process writes it, as a running copy of the program would when a second one starts.
    const QString part = PartFile::create(home.file("Export2excel.xlsx"));
    QVERIFY(!part.isEmpty());
    QVERIFY(HomeSetup::ensureHome(home.path(), { false }));
    QVERIFY(QFile::exists(part));
    QCOMPARE(PartFile::commit(part, home.file("Export2excel.xlsx"), PartFile::Existing::Replace),
        home.file("Export2excel.xlsx"));
}

int main(int argc, char **argv)
{
    QApplication a(argc, argv); // the PDF's text needs the fonts
    if (const QString what = qEnvironmentVariable(kChild); !what.isEmpty())
        return exportAndWait(what, qEnvironmentVariable("TAVDESK_TEST_EXPORT_HOME"),
            qEnvironmentVariable("TAVDESK_TEST_EXPORT_TITLE"), qEnvironmentVariable("TAVDESK_TEST_EXPORT_FOLDER"));
    TestExportLeftovers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportleftovers.moc"
