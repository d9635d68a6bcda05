// The reports' per-click export: a new private workbook for every click, also two in one
// second, handed to the desktop's program; an unfinished export leaves nothing behind,
// nothing is ever under a workbook's name before the workbook is complete, and a read that
// fails, also part way, fails the export with its message.
#include "TestHome.h"
#include "XlsxReader.h"

#include "core/Database.h"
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
    void failedReadFailsTheExport_data();
    void failedReadFailsTheExport();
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

void TestSpreadsheetExport::failedReadFailsTheExport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("readFails"); // after the rows
    QTest::newRow("read whole") << 3 << false;
    QTest::newRow("nothing read") << 0 << true;
    QTest::newRow("read part way") << 3 << true;
}

void TestSpreadsheetExport::failedReadFailsTheExport()
{
    QFETCH(int, rows);
    QFETCH(bool, readFails);
    TestHome home;
    const QString title = QStringLiteral("读取测试");
    const auto left = [&] {
        return QDir(SpreadsheetExport::exportFolder())
            .entryList({ QStringLiteral("*%1*").arg(title) }, QDir::Files | QDir::Hidden);
    };
    const Result<QString> written = SpreadsheetExport::write(title, [&](const SpreadsheetExport::Sink &sink) {
        for (int i = 1; i <= rows; ++i)
            QVERIFY(sink({ i }));
        if (readFails)
            throw DbError(QStringLiteral("数据库读取失败"));
    });
    if (!readFails) {
        QVERIFY(written);
        QCOMPARE(XlsxReader::firstSheet(*written), (QList<QStringList> { { "n:1" }, { "n:2" }, { "n:3" } }));
        QFile::remove(*written);
    } else {
        QVERIFY(!written);
        QCOMPARE(written.error(), QStringLiteral("导出到Excel文件失败，没有写入文件。\n数据库读取失败"));
    }
    QCOMPARE(left(), QStringList());
    QVERIFY(home.launcher->opened.isEmpty()); // writing alone opens nothing
}

QTEST_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheetexport.moc"
