// The spreadsheet writer: rows from A1 with number and text cells, the finished file
// taking its name by a rename only (replacing an older one in one step, or beside it),
// and a failed or abandoned write leaving the older file and no unfinished file behind.
#include "TestHome.h"
#include "XlsxReader.h"
#include "core/SpreadsheetFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeText(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file system's number of the file: the same after a rename, new for a copy.
quint64 inodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

}

class TestSpreadsheetFile : public QObject
{
    Q_OBJECT
private slots:
    void cellsAndRowsFromA1();
    void replacesOlderFileOnlyWhenFinished();
    void finishedFileAppearsOnlyByRename();
    void failedMoveKeepsOlderFile();
    void longTextIsCut();
    void manyRowsStream();
    void programsFilesAreNeverReplaced_data();
    void programsFilesAreNeverReplaced();
};

void TestSpreadsheetFile::cellsAndRowsFromA1()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Export2excel.xlsx"));
    SpreadsheetFile file(target);
    QVERIFY(file.open());
    QVERIFY(file.appendRow({ QStringLiteral("张三"), 12.5, qlonglong(40000), QVariant(), QStringLiteral("路'3<&>") }));
    QVERIFY(file.appendRow({})); // an empty row keeps its place
    QVERIFY(file.appendRow({ QString(), QStringLiteral("0012"), 0 }));
    QVERIFY(file.finish());
    QCOMPARE(file.rowsWritten(), 3);
    QVERIFY(file.error().isEmpty());

    bool ok = false;
    const QList<QStringList> rows = XlsxReader::firstSheet(target, &ok);
    QVERIFY(ok);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), (QStringList { "张三", "n:12.5", "n:40000", "", "路'3<&>" }));
    QCOMPARE(rows.at(1), QStringList());
    // Digits given as text stay text (an order number keeps its leading zeros).
    QCOMPARE(rows.at(2), (QStringList { "", "0012", "n:0" }));
    // Only the workbook is left, readable by its owner alone.
    QCOMPARE(folderEntries(dir.path()), QStringList { "Export2excel.xlsx" });
    QCOMPARE(QFile::permissions(target) & 0x0077, QFileDevice::Permissions());
}

void TestSpreadsheetFile::replacesOlderFileOnlyWhenFinished()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Export2excel.xlsx"));
    writeText(target, "older export");
    {
        SpreadsheetFile abandoned(target);
        QVERIFY(abandoned.open());
        QVERIFY(abandoned.appendRow({ QStringLiteral("never seen") }));
        // While rows are written the older file is still there to read.
        QCOMPARE(contentOf(target), QByteArray("older export"));
    }
    QCOMPARE(contentOf(target), QByteArray("older export"));
    QCOMPARE(folderEntries(dir.path()), QStringList { "Export2excel.xlsx" });

    SpreadsheetFile file(target);
    QVERIFY(file.open());
    QVERIFY(file.appendRow({ QStringLiteral("new") }));
    QVERIFY(file.finish());
    QCOMPARE(XlsxReader::firstSheet(target), (QList<QStringList> { { "new" } }));
    QCOMPARE(folderEntries(dir.path()), QStringList { "Export2excel.xlsx" });
}

void TestSpreadsheetFile::finishedFileAppearsOnlyByRename()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    SpreadsheetFile file(target, {}, PartFile::Existing::Keep);
    QVERIFY(file.open());
    for (int i = 0; i < 3000; ++i)
        QVERIFY(file.appendRow({ i, QStringLiteral("客户%1").arg(i) }));
    // While rows are written nothing is under the name; the unfinished file says what it is.
    const QStringList during = folderEntries(dir.path());
    QCOMPARE(during.size(), 1);
    QVERIFY2(PartFile::isPartName(during.first()), qPrintable(during.first()));
    QVERIFY(during.first().startsWith(QStringLiteral(".report.xlsx.")));
    QVERIFY(!QFile::exists(target));
    const quint64 unfinished = inodeOf(dir.filePath(during.first()));
    QVERIFY(unfinished != 0);

    QVERIFY(file.finish());
    QCOMPARE(file.targetPath(), target);
    QCOMPARE(folderEntries(dir.path()), QStringList { "report.xlsx" });
    QCOMPARE(inodeOf(target), unfinished); // moved, not copied
    QCOMPARE(XlsxReader::firstSheet(target).size(), 3000);

    // Kept: a later file of that name goes beside it, never over it.
    SpreadsheetFile later(target, {}, PartFile::Existing::Keep);
    QVERIFY(later.open());
    QVERIFY(later.appendRow({ QStringLiteral("later") }));
    QVERIFY(later.finish());
    QCOMPARE(later.targetPath(), dir.filePath(QStringLiteral("report-2.xlsx")));
    QCOMPARE(XlsxReader::firstSheet(target).size(), 3000);
    QCOMPARE(XlsxReader::firstSheet(later.targetPath()), (QList<QStringList> { { "later" } }));
    QCOMPARE(folderEntries(dir.path()), (QStringList { "report-2.xlsx", "report.xlsx" }));
}

void TestSpreadsheetFile::failedMoveKeepsOlderFile()
{
    QTemporaryDir dir;
    // A folder in the target's place cannot be replaced by the finished file.
    const QString target = dir.filePath(QStringLiteral("Export2excel.xlsx"));
    QVERIFY(QDir().mkpath(target));
    writeText(QDir(target).filePath(QStringLiteral("keep.txt")), "kept");
    SpreadsheetFile file(target);
    QVERIFY(file.open());
    QVERIFY(file.appendRow({ 1 }));
    QVERIFY(!file.finish());
    QVERIFY(!file.error().isEmpty());
    QCOMPARE(contentOf(QDir(target).filePath(QStringLiteral("keep.txt"))), QByteArray("kept"));
    QCOMPARE(folderEntries(dir.path()), QStringList()); // the temporary file is gone

    // A folder that cannot be made: nothing opens and finish reports it.
    writeText(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    SpreadsheetFile nowhere(dir.filePath(QStringLiteral("plain/sub/out.xlsx")));
    QVERIFY(!nowhere.open());
    QVERIFY(!nowhere.appendRow({ 1 }));
    QVERIFY(!nowhere.finish());
    QVERIFY(!nowhere.error().isEmpty());
}

void TestSpreadsheetFile::longTextIsCut()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("long.xlsx"));
    SpreadsheetFile file(target);
    QVERIFY(file.open());
    QVERIFY(file.appendRow({ QString(40000, QLatin1Char('x')), QStringLiteral("after") }));
    QVERIFY(file.finish());
    const QList<QStringList> rows = XlsxReader::firstSheet(target);
    QCOMPARE(rows.at(0).at(0).size(), SpreadsheetFile::kMaxCellText);
    QCOMPARE(rows.at(0).at(1), QStringLiteral("after"));
}

void TestSpreadsheetFile::manyRowsStream()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("many.xlsx"));
    SpreadsheetFile file(target);
    QVERIFY(file.open());
    for (int i = 0; i < 50000; ++i)
        QVERIFY(file.appendRow({ i, QStringLiteral("客户%1").arg(i), QStringLiteral("东风路%1号").arg(i) }));
    QVERIFY(file.finish());
    const QList<QStringList> rows = XlsxReader::firstSheet(target);
    QCOMPARE(rows.size(), 50000);
    QCOMPARE(rows.last(), (QStringList { "n:49999", "客户49999", "东风路49999号" }));
}

void TestSpreadsheetFile::programsFilesAreNeverReplaced_data()
{
    QTest::addColumn<QString>("chosen"); // under the home; "linked" is a link to its folder "tavio"
    QTest::addColumn<QString>("named"); // the program's file the refusal names
    for (const char *file :
        { "tavio/tavio.tvd", "tavio/tavio.tvd-wal", "tavio/tavio.tvd-shm", "tavio/tavio.tvd-journal", "tavio/SMS.mdb",
            "tavio/SMS.mdb-journal", "MobilDB.mdb", "MobilDB.mdb-wal", "calls.journal", "tavdesk.ini" })
        QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(file);
    QTest::newRow("a way round in the path") << "linked/../tavio/tavio.tvd"
                                             << "tavio/tavio.tvd";
    QTest::newRow("a linked folder") << "linked/SMS.mdb"
                                     << "tavio/SMS.mdb";
}

// A workbook given the name of one of the program's own files is refused before anything
// is written, with the message naming the file; an ordinary name beside it is written.
void TestSpreadsheetFile::programsFilesAreNeverReplaced()
{
    QFETCH(QString, chosen);
    QFETCH(QString, named);
    TestHome home;
    QVERIFY(QFile::link(home.file("tavio"), home.file("linked")));
    const QString target = home.file(named);
    const QString folder = QFileInfo(target).absolutePath();
    const quint64 before = inodeOf(target);
    const QStringList entries = folderEntries(folder);

    SpreadsheetFile refused(home.file(chosen));
    QVERIFY(!refused.open());
    QCOMPARE(refused.error(),
        QStringLiteral("不能导出到 %1：这是本程序自己的文件，导出不能替换它。请另选文件名。")
            .arg(QDir::toNativeSeparators(target)));
    QVERIFY(!refused.appendRow({ 1 }));
    QVERIFY(!refused.finish());
    QCOMPARE(inodeOf(target), before);
    QCOMPARE(folderEntries(folder), entries);

    const QString ordinary = QDir(folder).filePath(QStringLiteral("Export2excel.xlsx"));
    SpreadsheetFile written(ordinary);
    QVERIFY2(written.open(), qPrintable(written.error()));
    QVERIFY(written.appendRow({ QStringLiteral("张三"), 12.5 }));
    QVERIFY2(written.finish(), qPrintable(written.error()));
    bool ok = false;
    QCOMPARE(XlsxReader::firstSheet(ordinary, &ok), (QList<QStringList> { { QStringLiteral("张三"), "n:12.5" } }));
    QVERIFY(ok);
    QCOMPARE(inodeOf(target), before);
}

QTEST_GUILESS_MAIN(TestSpreadsheetFile)
#include "tst_spreadsheetfile.moc"
