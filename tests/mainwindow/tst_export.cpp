// The export of the customer list to Export2excel.xlsx, driven by the toolbar and menu:
// customers only, the conditions and order of the list last kept, the sheet read back, a
// second export replacing the first, a failure that opens nothing (also a read that fails
// half-way), the pages with their progress, and the export beside the window: the window
// serves its events while it runs, and a cancel leaves the file there was.
#include "FileDamage.h"
#include "Golden.h"
#include "MainFixture.h"
#include "XlsxReader.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "mainwindow/CustomerExport.h"
#include "ui/mainwindow/ClickLabel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>

using namespace MainFixture;

namespace
{
QString exportPath(const TestHome &home)
{
    return home.file("Export2excel.xlsx");
}

// The export runs beside the window: its end is told once the window's thread hears of it.
bool exported(const frmMain *w)
{
    return QTest::qWaitFor([w] { return !w->exporting(); }, 15000);
}

// The names in the exported sheet "data", under its headings.
QStringList exportedNames(const TestHome &home)
{
    const QString path = exportPath(home);
    if (XlsxReader::sheetNames(path) != QStringList { "data" })
        return { "<no sheet data>" };
    const QList<QStringList> rows = XlsxReader::firstSheet(path);
    if (rows.isEmpty() || rows.first() != goldenSheet("customer_export.tsv").value(0))
        return { "<no headings>" };
    QStringList names;
    for (int r = 1; r < rows.size(); ++r)
        names.append(rows.at(r).value(0));
    return names;
}
}

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void onlyFromTheCustomerList();
    void startupListWithItsScopeAndColumns();
    void followsTheKeptQuery();
    void notForOtherOperators();
    void failureOpensNothing();
    void fileNoProgramOpensIsNamed();
    void readFailingHalfWayOpensNothing();
    void pagesWithProgressAndCancel();
    void besideTheWindowAndCancelled();
};

void TestExport::onlyFromTheCustomerList()
{
    TestHome home;
    home.addCustomer("甲");
    {
        QFile earlier(exportPath(home));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    frmMain *w = openMain();
    w->mnuActionList->trigger();
    w->mnuExporttoexcel->trigger();
    QTest::mouseClick(w->Image7, Qt::LeftButton);
    QTest::mouseClick(w->Label13, Qt::LeftButton);
    QCOMPARE(home.prompts->texts(), QStringList(3, "只有在客户列表状态下才能将查询结果导出到Excel文件"));
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    QVERIFY(home.prompts->asked.first().title.isEmpty());
    QFile earlier(exportPath(home));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier export"));
    QVERIFY(home.launcher->opened.isEmpty());
}

void TestExport::startupListWithItsScopeAndColumns()
{
    TestHome home;
    home.exec("update company set KH_GK = '1' where company_key = '堂吃'");
    home.addCustomer("amy-old",
        { { "KH_CZZ", "amy" }, { "company_address", "东路1号" }, { "company_fax", "西路2号" },
            { "company_client_type", "VIP" }, { "company_tel", "02584561234" }, { "company_mobil", "13912345678" },
            { "company_industry", "小张" }, { "company_clientsource", "电话" }, { "company_client_status", "正常" },
            { "company_field1", 50.5 }, { "company_income", 120 }, { "company_zgrs", 300 },
            { "company_prestige", 888.8 }, { "company_description", "不要辣" } });
    home.addCustomer("bob-private", { { "KH_CZZ", "bob" } });
    home.addCustomer("bob-public", { { "KH_CZZ", "bob" }, { "KH_GK", "1" } });
    home.addCustomer("amy-new", { { "KH_CZZ", "amy" } });
    home.loginAs("amy", "per=1;Uright=2;");
    frmMain *w = openMain();
    w->mnuExporttoexcel->trigger();
    QVERIFY(exported(w));
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(home.launcher->opened, QStringList { exportPath(home) });
    // Amy's own customers and the public one, newest first; every column under its heading,
    // the balance and points as numbers, the telephone as text.
    QCOMPARE(XlsxReader::sheetNames(exportPath(home)), QStringList { "data" });
    COMPARE_GOLDEN_SHEET(XlsxReader::firstSheet(exportPath(home)), "customer_export.tsv");
    // The file is the user's own.
    QCOMPARE(QFile::permissions(exportPath(home)) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
}

void TestExport::followsTheKeptQuery()
{
    TestHome home;
    home.addCustomer("张三", { { "company_prestige", 10 } });
    home.addCustomer("李四", { { "company_prestige", 30 } });
    home.addCustomer("张三丰", { { "company_prestige", 20 } });
    home.addCustomer("王五", { { "company_prestige", 40 } });
    frmMain *w = openMain();
    QTest::mouseClick(w->Image14, Qt::LeftButton);
    search(w, "客户名称", "包含", "张");
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "张三丰", "张三" }));
    QTest::mouseClick(w->Image7, Qt::LeftButton);
    QVERIFY(exported(w));
    QCOMPARE(exportedNames(home), QStringList({ "张三丰", "张三" }));

    // A header click shows every customer, by spending; the export still takes the search.
    QTest::mouseClick(w->DataGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(w->DataGrid1->horizontalHeader()->sectionViewportPosition(11) + 5, 5));
    QCOMPARE(column(w->DataGrid1, 1), QStringList({ "王五", "李四", "张三丰", "张三", "堂吃" }));
    home.addCustomer("张飞");
    QTest::mouseClick(w->Label13, Qt::LeftButton);
    QVERIFY(exported(w));
    QCOMPARE(exportedNames(home), QStringList({ "张飞", "张三丰", "张三" }));

    // A second export replaces the first: the rows of the first are gone.
    search(w, "客户名称", "等于", "王五");
    w->mnuExporttoexcel->trigger();
    QVERIFY(exported(w));
    QCOMPARE(exportedNames(home), QStringList { "王五" });
    QCOMPARE(home.launcher->opened.size(), 3);
    QVERIFY(home.prompts->asked.isEmpty());
    // No temporary file is left behind.
    QCOMPARE(
        QDir(home.path()).entryList({ "*.xlsx*" }, QDir::Files | QDir::Hidden), QStringList { "Export2excel.xlsx" });
}

void TestExport::notForOtherOperators()
{
    TestHome home;
    home.addCustomer("甲");
    home.loginAs("clerk", "per=0;Uright=1;");
    frmMain *w = openMain();
    QVERIFY(!w->mnuExporttoexcel->isEnabled());
    w->Exporttoexcel(); // reached anyway, it stops without a word
    QVERIFY(!QFile::exists(exportPath(home)));
    QVERIFY(home.prompts->asked.isEmpty());
    QVERIFY(home.launcher->opened.isEmpty());
}

void TestExport::failureOpensNothing()
{
    TestHome home;
    home.addCustomer("甲");
    QVERIFY(QDir(home.path()).mkdir("Export2excel.xlsx")); // a folder where the file must go
    frmMain *w = openMain();
    w->mnuExporttoexcel->trigger();
    QVERIFY(exported(w));
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY(home.prompts->lastText().startsWith("导出到Excel文件失败，没有写入文件。"));
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY(home.launcher->opened.isEmpty());
    QCOMPARE(QDir(home.path()).entryList({ "*.xlsx*" }, QDir::Files | QDir::Hidden), QStringList {});
}

void TestExport::fileNoProgramOpensIsNamed()
{
    TestHome home;
    home.addCustomer("甲");
    home.launcher->result = false; // no spreadsheet program on this desktop
    frmMain *w = openMain();
    QTest::mouseClick(w->Image7, Qt::LeftButton);
    QVERIFY(exported(w));
    QCOMPARE(home.launcher->opened, QStringList { exportPath(home) });
    QVERIFY(exportedNames(home).contains("甲"));
    // The operator learns where the file is.
    QCOMPARE(home.prompts->asked.size(), 1);
    const QString said = home.prompts->lastText();
    QVERIFY2(said.contains(exportPath(home)) && said.contains("没有找到能打开它的程序"), qPrintable(said));
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Information);
}

void TestExport::readFailingHalfWayOpensNothing()
{
    TestHome home;
    home.exec(
        QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into company(company_key, company_name, KH_CZZ) select 'K' || i, 'c' || i, 'system' from n")
            .arg(CustomerExport::kPageRows * 3));
    {
        QFile earlier(exportPath(home));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    // The newest customers read well; a page of older ones is damaged.
    Db::checkpointAndCloseAll();
    QVERIFY(FileDamage::damageRows(home.file("tavio/tavio.tvd"), "company"));
    frmMain *w = openMain();
    home.prompts->clear();
    w->mnuExporttoexcel->trigger();
    QVERIFY(exported(w));
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY2(home.prompts->lastText().startsWith("导出到Excel文件失败，没有写入文件。")
            && home.prompts->lastText().contains(DbErrorText::sentence(DbErrorText::Kind::Damaged)),
        qPrintable(home.prompts->lastText()));
    QVERIFY(home.launcher->opened.isEmpty());
    QFile earlier(exportPath(home));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier export"));
    QCOMPARE(
        QDir(home.path()).entryList({ "*.xlsx*" }, QDir::Files | QDir::Hidden), QStringList { "Export2excel.xlsx" });
}

void TestExport::pagesWithProgressAndCancel()
{
    TestHome home;
    const int customers = CustomerExport::kPageRows * 2 + 7;
    {
        Db::Transaction tx(home.db());
        for (int i = 1; i <= customers; ++i)
            home.exec("insert into company(company_key, company_name, KH_CZZ) values(?, ?, 'system')",
                { QString("K%1").arg(i), QString("c%1").arg(i, 5, 10, QChar('0')) });
        tx.commit();
    }
    frmMain *w = openMain();
    Q_UNUSED(w);
    QList<QPair<qint64, qint64>> seen;
    const CustomerExport::Outcome out = CustomerExport::write(
        home.db(), app().CustomerListQuery, exportPath(home), [&seen](qint64 done, qint64 total) {
            seen.append({ done, total });
            return true;
        });
    QCOMPARE(out.action, CustomerExport::Outcome::Written);
    QCOMPARE(out.rows, qint64(customers));
    const QList<QPair<qint64, qint64>> pages { { 0, customers }, { CustomerExport::kPageRows, customers },
        { CustomerExport::kPageRows * 2, customers }, { customers, customers } };
    QCOMPARE(seen, pages);
    const QList<QStringList> rows = XlsxReader::firstSheet(exportPath(home));
    QCOMPARE(rows.size(), customers + 1);
    // Newest first across the pages, each customer once.
    QCOMPARE(rows.at(1).first(), QString("c%1").arg(customers, 5, 10, QChar('0')));
    QCOMPARE(rows.at(CustomerExport::kPageRows + 1).first(),
        QString("c%1").arg(customers - CustomerExport::kPageRows, 5, 10, QChar('0')));
    QCOMPARE(rows.last().first(), QString("c00001"));

    // Stopped after the first page: the finished file stays as it was.
    const QByteArray before = [&] {
        QFile f(exportPath(home));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    home.exec("delete from company where company_name = 'c00001'");
    const CustomerExport::Outcome stopped = CustomerExport::write(
        home.db(), app().CustomerListQuery, exportPath(home), [](qint64 done, qint64) { return done == 0; });
    QCOMPARE(stopped.action, CustomerExport::Outcome::Cancelled);
    QFile after(exportPath(home));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestExport::besideTheWindowAndCancelled()
{
    // Files that other PCs share: another PC's write keeps the export from reading. On the
    // window's thread the export would sleep in its busy wait and nothing else would run.
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    for (int i = 1; i <= 3; ++i)
        home.addCustomer(QString("c%1").arg(i));
    {
        QFile earlier(exportPath(home));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    frmMain *w = openMain();
    QSqlDatabase otherPc = Db::open(Db::mainPath(), Db::Wait::Brief);
    QSqlQuery hold(otherPc);
    QVERIFY(hold.exec("begin exclusive"));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);

    w->mnuExporttoexcel->trigger();
    QVERIFY(w->exporting());
    auto *progress = w->findChild<QProgressDialog *>("ExportProgress");
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(progress->labelText(), QString("正在导出客户资料……"));
    QVERIFY(w->exporting());
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));

    // Cancelled while it waits: it stops at once, says nothing, and writes nothing.
    // The box's own button, as the operator clicks it.
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(exported(w));
    QVERIFY(hold.exec("commit"));
    QVERIFY(!w->findChild<QProgressDialog *>());
    QVERIFY(home.prompts->asked.isEmpty());
    QVERIFY(home.launcher->opened.isEmpty());
    QFile earlier(exportPath(home));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier export"));
    QCOMPARE(
        QDir(home.path()).entryList({ "*.xlsx*" }, QDir::Files | QDir::Hidden), QStringList { "Export2excel.xlsx" });

    // Once the other PC is done, the next export goes through.
    w->mnuExporttoexcel->trigger();
    QVERIFY(exported(w));
    QVERIFY(exportedNames(home).contains("c3"));
    QCOMPARE(home.launcher->opened, QStringList { exportPath(home) });
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
