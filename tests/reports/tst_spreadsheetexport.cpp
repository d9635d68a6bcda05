// The reports' per-click export: a new private workbook for every click, also two in one
// second, handed to the desktop's program; an unfinished export leaves nothing behind,
// and nothing is ever under a workbook's name before the workbook is complete.
#include "TestHome.h"
#include "XlsxReader.h"

#include "reports/SpreadsheetExport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT
private slots:
    void everyExportIsANewPrivateWorkbook();
    void unfinishedExportLeavesNothing();
};

void TestSpreadsheetExport::everyExportIsANewPrivateWorkbook()
{
    TestHome home;
    // Two exports of the same report in the same second (the test clock stands still).
    SpreadsheetExport first(QStringLiteral("导出测试"));
    SpreadsheetExport second(QStringLiteral("导出测试"));
    QVERIFY(first.append({ QStringLiteral("一"), 1 }));
    QVERIFY(second.append({ QStringLiteral("二"), 2 }));
    const Result<QString> a = second.finishAndOpen();
    const Result<QString> b = first.finishAndOpen();
    QVERIFY(a && b);
    QVERIFY(*a != *b);
    QCOMPARE(home.launcher->opened, (QStringList { *a, *b }));
    QCOMPARE(XlsxReader::firstSheet(*a), (QList<QStringList> { { "二", "n:2" } }));
    QCOMPARE(XlsxReader::firstSheet(*b), (QList<QStringList> { { "一", "n:1" } }));
    QVERIFY(QFileInfo(*a).fileName().startsWith(QStringLiteral("导出测试-20261214-123000")));

    // The folder and the files are the user's alone.
    const QFileInfo folder(SpreadsheetExport::exportFolder());
    QCOMPARE(folder.permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(*a) & 0x0077, QFileDevice::Permissions());
    QFile::remove(*a);
    QFile::remove(*b);
}

void TestSpreadsheetExport::unfinishedExportLeavesNothing()
{
    TestHome home;
    QString path;
    {
        SpreadsheetExport abandoned(QStringLiteral("导出测试"));
        path = abandoned.filePath();
        QVERIFY(abandoned.append({ QStringLiteral("never") }));
        QVERIFY(!QFile::exists(path)); // no empty or half workbook under its name meanwhile
    }
    QVERIFY(!QFile::exists(path));
    const QStringList left = QDir(SpreadsheetExport::exportFolder())
                                 .entryList({ QStringLiteral("*导出测试*") }, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
    QVERIFY(home.launcher->opened.isEmpty());
}

QTEST_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheetexport.moc"
