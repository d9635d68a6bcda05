// The delivery detail list: its load, the list with its serial numbers and totals row,
// one filter shared by list and export (dates, dish, delivery person, a literal address
// fragment), the joins that leave lines out, the list kept true to its reading while the
// shop changes (a purge here, another program's writes), a read that fails told as such
// with its own reason (another program's lock) and read again once the cause is gone, and
// the export into a new workbook.
#include "Golden.h"
#include "ReportFixture.h"
#include "Shots.h"
#include "XlsxReader.h"

#include "core/HomeSetup.h"
#include "core/ProgramExit.h"
#include "core/SharedHelpers.h"
#include "core/WorkThreads.h"
#include "mainwindow/CustomerExport.h"
#include "orders/OrderPurge.h"
#include "reports/DeliveryDetailModel.h"
#include "reports/SpreadsheetExport.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/reports/DetailReportWindows.h"
#include "ui/reports/ReportDateBox.h"
#include "ui/reports/repSalMx.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

using namespace ReportFixture;

namespace
{

// The shop of 2026-12-14 (the test clock's day): three customers, the dine-in row, five
// orders around the day and a line whose order is gone.
void addShop(const TestHome &home)
{
    home.insert("industry", { { "industry", "小王" }, { "py_code", "13900000001" } });
    home.insert("industry", { { "industry", "小李" }, { "py_code", "13900000002" } });
    home.addProduct("宫保鸡丁", 12.5);
    home.addProduct("米饭", 1);
    home.addProduct("鱼香肉丝", 15);
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_address", "人民路'3号" } });
    home.addCustomer("李四", { { "company_key", "K2" }, { "company_address", "满50%减5元大厦" } });
    home.addCustomer("王五", { { "company_key", "K3" }, { "company_address", "东风路350号" } });
    addOrder(home, "F1", "K1", "2026-12-14 09:00:00", "261214-00001", "小王",
        { { "宫保鸡丁", 12.5, 2, 25.0 }, { "米饭", 1, 2, 2 } });
    addOrder(home, "F2", "K2", "2026-12-14 11:15:00", "261214-00002", "小李", { { "鱼香肉丝", 15, 1, 15 } });
    addOrder(home, "F3", "K3", "2026-12-13 18:00:00", "261213-00009", "小王", { { "宫保鸡丁", 12.5, 1, 12.5 } });
    addOrder(home, "F4", "堂吃", "2026-12-14 12:00:00", "261214-00003", "3号桌", { { "米饭", 1, 3, 3 } });
    addOrder(home, "F5", "K1", "2026-12-15 00:00:00", "261215-00001", "小李", { { "可乐", 3, 1, 3 } });
    addOrder(home, "F6", "K1", "2026-12-15 00:00:01", "261215-00002", "小李", { { "可乐", 3, 5, 15 } });
    home.insert("SalesMX",
        { { "indexflag", "GONE" }, { "company_key", "K1" }, { "salesdate", "2026-12-14 10:00:00" },
            { "productname", "米饭" }, { "price", 1 }, { "num", 7 }, { "unitprice", 7 } });
}

repSalMx *openWindow()
{
    registerDetailReportWindows();
    auto *w = qobject_cast<repSalMx *>(WindowOpeners::open(QStringLiteral("repSalMx")));
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

// Clicks "生成报表" and waits for the rows, read on the window's worker thread.
void runList(repSalMx *w)
{
    QSignalSpy listed(w, &repSalMx::listed);
    w->command3->click();
    QVERIFY(w->busy() || listed.count() == 1);
    QVERIFY(listed.count() == 1 || listed.wait(10000));
    QVERIFY(!w->busy() && w->command3->isEnabled());
}

// Clicks the export picture and waits until the workbook is handed over.
void exportSheet(repSalMx *w)
{
    QSignalSpy exported(w, &repSalMx::exported);
    w->Image1->click();
    QVERIFY(exported.count() == 1 || exported.wait(10000));
}

QStringList row(repSalMx *w, int r)
{
    QStringList cells;
    for (int c = 0; c < w->rows()->columnCount(); ++c)
        cells.append(w->rows()->index(r, c).data().toString());
    return cells;
}

// The line rows as "order number/dish", top to bottom (the totals row left out).
QStringList lines(repSalMx *w)
{
    QStringList out;
    for (int r = 0; r + 1 < w->rows()->rowCount(); ++r)
        out.append(row(w, r).at(2) + QLatin1Char('/') + row(w, r).at(4));
    return out;
}

void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
    QCOMPARE(box->currentText(), text);
}

QString moment(int day, const char *time)
{
    return FormatShortDate(QDate(2026, 12, day)) + QLatin1Char(' ') + QLatin1String(time);
}

QStringList comboItems(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// The workbooks the exports opened, read back; each is removed after reading.
QList<QList<QStringList>> takeExports(const TestHome &home)
{
    QList<QList<QStringList>> out;
    for (const QString &path : home.launcher->opened) {
        bool ok = false;
        out.append(XlsxReader::firstSheet(path, &ok));
        if (!ok)
            qWarning("not a workbook: %s", qPrintable(path));
        QFile::remove(path);
    }
    home.launcher->opened.clear();
    return out;
}

// `orders` more orders of three lines each, from 2026-12-10 to 2026-12-14, for a list of
// many pages; their keys are "B1", "B2", ...
void addManyOrders(const TestHome &home, int orders)
{
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
              "insert into sales(indexflag, company_key, salesdate, orderno, sales_connect) "
              "select 'B' || i, 'K' || (1 + i % 3), printf('2026-12-%02d %02d:%02d:00', 10 + i % 5, 9 + i % 12, "
              "i % 60), 'B-' || i, case i % 2 when 0 then '小王' else '小李' end from n",
        { orders });
    home.exec("insert into SalesMX(indexflag, company_key, salesdate, productname, price, num, unitprice) "
              "select s.indexflag, s.company_key, s.salesdate, d.dish, d.price, 1 + s.id % 3, "
              "d.price * (1 + s.id % 3) from sales s, (select 1 as k, '宫保鸡丁' as dish, 12.5 as price "
              "union all select 2, '米饭', 1 union all select 3, '鱼香肉丝', 15) d "
              "where s.indexflag like 'B%' order by s.id, d.k");
}

// What the list shows for `from` .. `to` as the shop stands now, read here in one go: the
// cells of each line after its serial number, and the totals.
struct Listed {
    QList<QStringList> lines;
    Money quantity;
    Money amount;
};

Listed listedNow(const TestHome &home, const QDate &from, const QDate &to)
{
    QSqlQuery q = Db::run(home.db(),
        "select s.salesdate, s.orderno, c.company_address, m.productname, m.price, m.num, m.unitprice, "
        "s.sales_connect from SalesMX m join sales s on s.indexflag = m.indexflag join company c on "
        "c.company_key = s.company_key where m.salesdate >= ? and m.salesdate <= ? "
        "order by m.salesdate desc, m.id",
        { from.toString("yyyy-MM-dd"), to.addDays(1).toString("yyyy-MM-dd") + " 00:00:00" });
    Listed out;
    while (q.next()) {
        out.lines.append({ DeliveryDetailQuery::shownMoment(q.value(0).toString()), q.value(1).toString(),
            q.value(2).toString(), q.value(3).toString(), cellText(q.value(4)), cellText(q.value(5)),
            cellText(q.value(6)), q.value(7).toString() });
        out.quantity = out.quantity.plus(Money::fromVariant(q.value(5)).value_or(Money())).value();
        out.amount = out.amount.plus(Money::fromVariant(q.value(6)).value_or(Money())).value();
    }
    return out;
}

// Every row of the list, scrolled from the end to the top as a user might, against what
// was listed: no row blank, none other than it was, and the totals row of those lines.
void verifyShows(repSalMx *w, const Listed &want)
{
    const int n = int(want.lines.size());
    QCOMPARE(w->rows()->rowCount(), n + 1);
    for (int r = n - 1; r >= 0; --r) {
        const QStringList shown = row(w, r);
        QCOMPARE(shown.first(), QString::number(r + 1));
        QCOMPARE(shown.mid(1), want.lines.at(r));
    }
    QCOMPARE(row(w, n),
        (QStringList {
            QString::number(n + 1), "", "", "", "", "  总计:", want.quantity.toText(), want.amount.toText(), "" }));
}

const char *const kWriter = "TAVDESK_TEST_DETAIL_WRITER";

// Another program on the same file: a new order of today, newer than every line listed,
// one order of 2026-12-12 deleted with its lines, a line of another changed and a
// customer's address changed, in one transaction that must not wait for a lock.
int writeAsAnotherProgram(const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other program");
    db.setDatabaseName(database);
    if (!db.open())
        return 2;
    QSqlQuery q(db);
    const QStringList statements {
        "pragma busy_timeout=0",
        "begin immediate",
        "insert into sales(indexflag, company_key, salesdate, orderno, sales_connect) "
        "values('NEW', 'K1', '2026-12-14 23:30:00', '261214-00099', '小王')",
        "insert into SalesMX(indexflag, company_key, salesdate, productname, price, num, unitprice) "
        "values('NEW', 'K1', '2026-12-14 23:30:00', '米饭', 1, 50, 50)",
        "delete from SalesMX where indexflag = (select indexflag from sales where indexflag like 'B%' and "
        "salesdate like '2026-12-12%' order by id limit 1)",
        "delete from sales where indexflag = (select indexflag from sales where indexflag like 'B%' and "
        "salesdate like '2026-12-12%' order by id limit 1)",
        "update SalesMX set num = 99, unitprice = 999 where id = (select max(id) from SalesMX where "
        "salesdate like '2026-12-10%')",
        "update company set company_address = '搬走了' where company_key = 'K2'",
        "commit",
    };
    for (const QString &sql : statements)
        if (!q.exec(sql)) {
            QTextStream(stderr) << sql << ": " << q.lastError().text() << Qt::endl;
            return 1;
        }
    QTextStream(stdout) << "written" << Qt::endl;
    return 0;
}

const char *const kLocker = "TAVDESK_TEST_DETAIL_LOCKER";

// Another program that holds the file's write lock, as another PC does while it saves,
// until its input ends.
int holdLockAsAnotherProgram(const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other program");
    db.setDatabaseName(database);
    QSqlQuery q(db);
    if (!db.open() || !q.exec("begin exclusive")) {
        QTextStream(stderr) << q.lastError().text() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "locked" << Qt::endl;
    QTextStream(stdin).readLine();
    return q.exec("rollback") ? 0 : 1;
}

// The program above, beside this one.
struct OtherProgramsLock {
    QProcess process;
    explicit OtherProgramsLock(const QString &database)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kLocker, database);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    bool held() { return process.waitForReadyRead(30000) && process.readAllStandardOutput().contains("locked"); }
    bool release()
    {
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }
    ~OtherProgramsLock()
    {
        if (process.state() != QProcess::NotRunning)
            release();
    }
};
}

class TestSalesDetailList : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTodayAndLists();
    void menuEntryOpensTheWindowOnce();
    void listColumnsRowsAndTotals();
    void everyColumnWholeAtTheDesignSize();
    void filter_data();
    void filter();
    void reversedDatesGiveTotalsRowAlone();
    void undatedLinesOnlyWithBothEndsOpen_data();
    void undatedLinesOnlyWithBothEndsOpen();
    void serialNumbersWholeAtThirtyThousandLines();
    void linesWithoutOrderOrCustomerAreLeftOut();
    void exportWritesTheFilteredLines();
    void exportJoinsOnTheLinesCustomer();
    void failedExportSaysSoAndOpensNothing();
    void exportNoProgramOpensIsNamed();
    void exportGoesWhereTheCustomerExportGoes();
    void exportThatCannotReadSaysSoAndOpensNothing();
    void exportShowsItsProgressAndACancelLeavesNoFile();
    void closingWhileListingIsSafe();
    void quitWhileListingStopsAndEndsTheReading();
    void listStaysTrueToItsReadingAfterAPurge();
    void listStaysTrueWhileAnotherProgramWrites();
    void listThatCannotBeReadSaysWhy_data();
    void listThatCannotBeReadSaysWhy();
    void pageThatCannotBeReadSaysSo();
    void anotherProgramsLockIsNamedThenListRead();
    void screenshot();
};

void TestSalesDetailList::opensWithTodayAndLists()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("销售明细表"));
    QCOMPARE(w->size(), QSize(FormSkin::px(12255), FormSkin::px(8145)));
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->findChild<QLabel *>("Image3") && w->findChild<QLabel *>("Image2"));

    QCOMPARE(w->text1->value(), std::optional<QDate>(QDate(2026, 12, 14)));
    QCOMPARE(w->text2->value(), std::optional<QDate>(QDate(2026, 12, 14)));
    auto *ywy = w->findChild<QComboBox *>("ywy");
    auto *product = w->findChild<QComboBox *>("product");
    QCOMPARE(comboItems(ywy), (QStringList { "全部", "小王", "小李" }));
    QCOMPARE(comboItems(product), (QStringList { "全部", "宫保鸡丁", "米饭", "鱼香肉丝" }));
    QCOMPARE(ywy->currentIndex(), -1);
    QCOMPARE(product->currentIndex(), -1);
    QVERIFY(!ywy->isEditable() && !product->isEditable());
    QVERIFY(w->findChild<QLineEdit *>("company_name")->text().isEmpty());
    QCOMPARE(w->findChild<QPushButton *>("command3")->text(), QStringLiteral("生成报表"));
    QCOMPARE(w->findChild<QLabel *>("Label3")->text(), QStringLiteral("导出到Excel文件"));

    // The list starts empty, without columns.
    auto *list = w->findChild<QTreeView *>("ListView1");
    QCOMPARE(list->model()->columnCount(), 0);
    QCOMPARE(list->model()->rowCount(), 0);
}

void TestSalesDetailList::menuEntryOpensTheWindowOnce()
{
    TestHome home;
    // An operator without the report right opens it from the main window's menu too.
    home.loginAs("clerk", QString(TestHome::allRights()).replace("b_rept=1;", "b_rept=0;"));
    registerDetailReportWindows();
    frmMain *main = WindowRegistry::instance().open<frmMain>();
    QAction *entry = main->findChild<QAction *>("mnuscmx");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("送餐明细表"));
    QVERIFY(entry->isEnabled());
    entry->trigger();
    auto *w = WindowRegistry::instance().find<repSalMx>();
    QVERIFY(w && w->isVisible());
    QVERIFY(home.prompts->asked.isEmpty());
    w->findChild<QLineEdit *>("company_name")->setText("kept");
    // Opening again brings the same window forward without loading it again.
    QCOMPARE(WindowOpeners::open(QStringLiteral("repSalMx")), static_cast<QWidget *>(w));
    QCOMPARE(w->findChild<QLineEdit *>("company_name")->text(), QStringLiteral("kept"));
    QCOMPARE(WindowRegistry::instance().windows().count(w), 1);
}

void TestSalesDetailList::listColumnsRowsAndTotals()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    runList(w);

    auto *list = w->findChild<QTreeView *>("ListView1");
    const QList<std::pair<QString, int>> columns { { "序号", 500 }, { "配送时间", 1900 }, { "单号", 1700 },
        { "送餐地址", 3200 }, { "菜品", 1000 }, { "单价", 1000 }, { "数量", 1000 }, { "小计", 1000 },
        { "配送员", 800 } };
    QCOMPARE(list->model()->columnCount(), int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), columns.at(c).first);
        // As designed, or wider for the usual content; the address gives what the window lacks.
        if (c == DeliveryDetailModel::kAddressColumn)
            QVERIFY(list->header()->sectionSize(c) <= FormSkin::px(columns.at(c).second));
        else
            QVERIFY2(list->header()->sectionSize(c) >= FormSkin::px(columns.at(c).second),
                qPrintable(QStringLiteral("%1: %2 px").arg(columns.at(c).first).arg(list->header()->sectionSize(c))));
    }

    // Today's lines newest first, the line at midnight ending the day included; the
    // lines of one order in the order they were entered.
    QCOMPARE(w->rows()->rowCount(), 6);
    QCOMPARE(row(w, 0),
        (QStringList { "1", moment(15, "00:00"), "261215-00001", "人民路'3号", "可乐", "3", "1", "3", "小李" }));
    QCOMPARE(row(w, 1), (QStringList { "2", moment(14, "12:00"), "261214-00003", "", "米饭", "1", "3", "3", "3号桌" }));
    QCOMPARE(row(w, 2),
        (QStringList {
            "3", moment(14, "11:15"), "261214-00002", "满50%减5元大厦", "鱼香肉丝", "15", "1", "15", "小李" }));
    QCOMPARE(row(w, 3),
        (QStringList {
            "4", moment(14, "09:00"), "261214-00001", "人民路'3号", "宫保鸡丁", "12.5", "2", "25", "小王" }));
    QCOMPARE(row(w, 4),
        (QStringList { "5", moment(14, "09:00"), "261214-00001", "人民路'3号", "米饭", "1", "2", "2", "小王" }));
    // The totals row continues the numbering: quantity under "数量", amount under "小计".
    QCOMPARE(row(w, 5), (QStringList { "6", "", "", "", "", "  总计:", "9", "48", "" }));

    // A second run rebuilds the list from scratch.
    home.exec("delete from SalesMX where indexflag = 'F2'");
    runList(w);
    QCOMPARE(w->rows()->rowCount(), 5);
    QCOMPARE(row(w, 4), (QStringList { "5", "", "", "", "", "  总计:", "8", "33", "" }));
}

void TestSalesDetailList::everyColumnWholeAtTheDesignSize()
{
    TestHome home;
    addShop(home);
    // The usual longest contents, and a list long enough for its scroll bar.
    home.addCustomer("欧阳", { { "company_key", "K7" }, { "company_address", "海州区朝阳中路88号" } });
    addOrder(
        home, "F7", "K7", "2026-12-14 16:15:47", "261214-00007", "欧阳建国", { { "宫保鸡丁", 1234.5, 1, 1234.5 } });
    addManyOrders(home, 40);
    repSalMx *w = openWindow();
    QCOMPARE(w->size(), QSize(FormSkin::px(12255), FormSkin::px(8145)));
    w->text1->setValue(QDate(2026, 12, 10));
    runList(w);
    QApplication::processEvents();
    QTreeView *list = w->ListView1;
    QVERIFY(list->verticalScrollBar()->isVisible());

    // Every column, the last (配送员) too, ends inside the list: nothing needs a sideways scroll.
    const QHeaderView *header = list->header();
    const int last = header->logicalIndex(header->count() - 1);
    QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <= list->viewport()->width(),
        qPrintable(QStringLiteral("配送员 ends at %1, the list shows %2 px")
                       .arg(header->sectionViewportPosition(last) + header->sectionSize(last))
                       .arg(list->viewport()->width())));
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    int shown = 0;
    while (shown < w->rows()->rowCount() && row(w, shown).value(2) != QLatin1String("261214-00007"))
        ++shown;
    QCOMPARE(row(w, shown).mid(1),
        (QStringList { moment(14, "16:15"), "261214-00007", "海州区朝阳中路88号", "宫保鸡丁", "1234.5", "1", "1234.5",
            "欧阳建国" }));
    // Captions and every cell whole in the installed CJK font.
    QCOMPARE(cutTexts(w), QStringList());
}

void TestSalesDetailList::filter_data()
{
    QTest::addColumn<QDate>("from"); // invalid: the picker left empty
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("dish");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QStringList>("expected");

    const QDate d13(2026, 12, 13), d14(2026, 12, 14);
    const QStringList today { "261215-00001/可乐", "261214-00003/米饭", "261214-00002/鱼香肉丝",
        "261214-00001/宫保鸡丁", "261214-00001/米饭" };
    QTest::newRow("nothing chosen") << d14 << d14 << ""
                                    << ""
                                    << "" << today;
    QTest::newRow("全部 is no choice") << d14 << d14 << "全部"
                                       << "全部"
                                       << "" << today;
    QTest::newRow("delivery person") << d14 << d14 << ""
                                     << "小王"
                                     << "" << QStringList { "261214-00001/宫保鸡丁", "261214-00001/米饭" };
    QTest::newRow("dish") << d14 << d14 << "米饭"
                          << ""
                          << "" << QStringList { "261214-00003/米饭", "261214-00001/米饭" };
    QTest::newRow("dish and person") << d14 << d14 << "米饭"
                                     << "小王"
                                     << "" << QStringList { "261214-00001/米饭" };
    QTest::newRow("fragment with a quote")
        << d14 << d14 << ""
        << ""
        << "路'3" << QStringList { "261215-00001/可乐", "261214-00001/宫保鸡丁", "261214-00001/米饭" };
    QTest::newRow("fragment trimmed") << d14 << d14 << ""
                                      << ""
                                      << "  路'3 "
                                      << QStringList { "261215-00001/可乐", "261214-00001/宫保鸡丁",
                                             "261214-00001/米饭" };
    // "%" and "_" are letters of the address, not wildcards: "东风路350号" has no "50%".
    QTest::newRow("fragment with %") << d13 << d14 << ""
                                     << ""
                                     << "50%" << QStringList { "261214-00002/鱼香肉丝" };
    QTest::newRow("fragment 50") << d13 << d14 << ""
                                 << ""
                                 << "50" << QStringList { "261214-00002/鱼香肉丝", "261213-00009/宫保鸡丁" };
    QTest::newRow("fragment with _") << d13 << d14 << ""
                                     << ""
                                     << "路_" << QStringList {};
    QTest::newRow("fragment matching nothing") << d14 << d14 << ""
                                               << ""
                                               << "中山" << QStringList {};
    QTest::newRow("yesterday") << d13 << d13 << ""
                               << ""
                               << "" << QStringList { "261213-00009/宫保鸡丁" };
    QTest::newRow("no from-date") << QDate() << d13 << "宫保鸡丁"
                                  << ""
                                  << "" << QStringList { "261213-00009/宫保鸡丁" };
    QTest::newRow("no to-date") << d14 << QDate() << ""
                                << "小李"
                                << ""
                                << QStringList { "261215-00002/可乐", "261215-00001/可乐", "261214-00002/鱼香肉丝" };
}

void TestSalesDetailList::filter()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, dish);
    QFETCH(QString, person);
    QFETCH(QString, fragment);
    QFETCH(QStringList, expected);

    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    from.isValid() ? w->text1->setValue(from) : w->text1->setEmpty();
    to.isValid() ? w->text2->setValue(to) : w->text2->setEmpty();
    if (!dish.isEmpty())
        choose(w->product, dish);
    if (!person.isEmpty())
        choose(w->ywy, person);
    w->company_name->setText(fragment);
    runList(w);
    QCOMPARE(lines(w), expected);

    // The export takes the same lines, in the same order.
    exportSheet(w);
    const auto sheets = takeExports(home);
    QCOMPARE(sheets.size(), 1);
    QStringList exported;
    for (const QStringList &r : sheets.first())
        exported.append(r.value(0) + QLatin1Char('/') + r.value(3));
    QCOMPARE(exported, expected);
}

void TestSalesDetailList::reversedDatesGiveTotalsRowAlone()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    w->text1->setValue(QDate(2026, 12, 16));
    w->text2->setValue(QDate(2026, 12, 14));
    runList(w);
    QCOMPARE(w->rows()->rowCount(), 1);
    QCOMPARE(row(w, 0), (QStringList { "1", "", "", "", "", "  总计:", "0", "0", "" }));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSalesDetailList::undatedLinesOnlyWithBothEndsOpen_data()
{
    QTest::addColumn<QDate>("from"); // invalid: the picker left empty
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("undatedListed");
    const QDate d13(2026, 12, 13), d14(2026, 12, 14);
    QTest::newRow("both ends open") << QDate() << QDate() << true;
    QTest::newRow("no from-date") << QDate() << d14 << false;
    QTest::newRow("no to-date") << d13 << QDate() << false;
    QTest::newRow("both ends") << d13 << d14 << false;
}

// A line whose date is no real date is in no range with an end, as in every analysis;
// with both ends open every line counts. The list, its totals and the export alike.
void TestSalesDetailList::undatedLinesOnlyWithBothEndsOpen()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, undatedListed);
    TestHome home;
    addShop(home);
    const QList<QVariant> undated { QVariant(QMetaType(QMetaType::QString)), "", "soon", "2026-12-14 25:00:00",
        "2026-13-14", "2026-12-14 10:00:00.000", "2026-12-14x" };
    for (int i = 0; i < undated.size(); ++i) {
        const QString flag = QStringLiteral("U%1").arg(i);
        home.insert("sales",
            { { "indexflag", flag }, { "company_key", "K1" }, { "salesdate", undated.at(i) },
                { "orderno", QStringLiteral("U-%1").arg(i) }, { "sales_connect", "小王" } });
        home.insert("SalesMX",
            { { "indexflag", flag }, { "company_key", "K1" }, { "salesdate", undated.at(i) }, { "productname", "米饭" },
                { "price", 1 }, { "num", 100 }, { "unitprice", 100 } });
    }
    repSalMx *w = openWindow();
    from.isValid() ? w->text1->setValue(from) : w->text1->setEmpty();
    to.isValid() ? w->text2->setValue(to) : w->text2->setEmpty();
    runList(w);
    const int n = w->rows()->rowCount() - 1;
    int undatedShown = 0;
    Money quantity;
    for (int r = 0; r < n; ++r) {
        undatedShown += row(w, r).at(2).startsWith(QLatin1String("U-")) ? 1 : 0;
        quantity = quantity.plus(*Money::parse(row(w, r).at(6))).value();
    }
    QCOMPARE(undatedShown, undatedListed ? int(undated.size()) : 0);
    QCOMPARE(row(w, n).at(6), quantity.toText());

    exportSheet(w);
    const auto sheets = takeExports(home);
    QCOMPARE(sheets.size(), 1);
    int undatedExported = 0;
    for (const QStringList &r : sheets.first())
        undatedExported += r.value(0).startsWith(QLatin1String("U-")) ? 1 : 0;
    QCOMPARE(undatedExported, undatedShown);
}

void TestSalesDetailList::serialNumbersWholeAtThirtyThousandLines()
{
    TestHome home;
    for (const char *key : { "K1", "K2", "K3" })
        home.addCustomer(QString::fromLatin1(key),
            { { "company_key", QString::fromLatin1(key) }, { "company_address", "东风路350号" } });
    addManyOrders(home, 10000); // 30,000 lines
    addOrder(home, "F1", "K1", "2026-12-14 09:00:00", "261214-00001", "小王", { { "米饭", 1, 2, 2 } });
    repSalMx *w = openWindow();
    w->text1->setValue(QDate(2026, 12, 10));
    runList(w);
    QCOMPARE(w->rows()->rowCount(), 30002);

    // The widest serial number, the totals row's, whole in the list's font; every column
    // still within the list.
    QTreeView *list = w->ListView1;
    const QHeaderView *header = list->header();
    const int cellMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (const QString &serial : { QStringLiteral("30001"), QStringLiteral("30002") })
        QVERIFY2(list->fontMetrics().horizontalAdvance(serial) + cellMargin <= header->sectionSize(0),
            qPrintable(QStringLiteral("%1 in %2 px").arg(serial).arg(header->sectionSize(0))));
    QApplication::processEvents();
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    list->scrollToBottom();
    QApplication::processEvents();
    QCOMPARE(row(w, 30001).first(), QStringLiteral("30002"));
    shoot(w, QStringLiteral("repSalMx-30001-lines"));
}

void TestSalesDetailList::linesWithoutOrderOrCustomerAreLeftOut()
{
    TestHome home;
    addShop(home);
    // The orphan line (no order header) and the dine-in lines need their joins.
    home.exec("delete from company where company_key = '堂吃'");
    repSalMx *w = openWindow();
    runList(w);
    QCOMPARE(lines(w),
        (QStringList { "261215-00001/可乐", "261214-00002/鱼香肉丝", "261214-00001/宫保鸡丁", "261214-00001/米饭" }));
    QCOMPARE(row(w, 4).mid(5, 3), (QStringList { "  总计:", "6", "45" }));

    home.exec("insert into company(company_key, company_name) values('堂吃', '堂吃')");
    runList(w);
    QVERIFY(lines(w).contains("261214-00003/米饭"));
    QVERIFY(!lines(w).join(',').contains("GONE"));
    QCOMPARE(row(w, 5).mid(5, 3), (QStringList { "  总计:", "9", "48" }));
}

void TestSalesDetailList::exportWritesTheFilteredLines()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    choose(w->ywy, "小王");
    exportSheet(w);
    // No serial, no totals, no heading row: the lines from A1 with the line's own date.
    auto sheets = takeExports(home);
    QCOMPARE(sheets.size(), 1);
    COMPARE_GOLDEN_SHEET(sheets.first(), "detail_filtered_lines.tsv");

    // Every click makes a new workbook, also when nothing matches (then it is empty).
    exportSheet(w);
    choose(w->product, "鱼香肉丝");
    exportSheet(w);
    const QStringList paths = home.launcher->opened;
    QCOMPARE(paths.size(), 2);
    QVERIFY(paths.at(0) != paths.at(1));
    sheets = takeExports(home);
    COMPARE_GOLDEN_SHEET(sheets.at(0), "detail_filtered_lines.tsv");
    QCOMPARE(sheets.at(1), QList<QStringList>());
    QVERIFY(home.prompts->asked.isEmpty());
    // The list was not touched by the exports.
    QCOMPARE(w->rows()->columnCount(), 0);
}

void TestSalesDetailList::exportJoinsOnTheLinesCustomer()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_address", "人民路3号" } });
    home.addCustomer("李四", { { "company_key", "K2" }, { "company_address", "中山路8号" } });
    // The order is K2's; one line carries K1, the other a key without a customer.
    addOrder(home, "F1", "K2", "2026-12-14 10:00:00", "261214-00001", "小王",
        { { "米饭", 1, 1, 1, "K1" }, { "汤", 2, 1, 2, "K9" } });
    repSalMx *w = openWindow();
    runList(w);
    QCOMPARE(row(w, 0).at(3), QStringLiteral("中山路8号"));
    QCOMPARE(row(w, 1).at(3), QStringLiteral("中山路8号"));
    exportSheet(w);
    const auto sheets = takeExports(home);
    COMPARE_GOLDEN_SHEET(sheets.first(), "detail_line_customer.tsv");
}

void TestSalesDetailList::exportNoProgramOpensIsNamed()
{
    TestHome home;
    addShop(home);
    home.launcher->result = false; // no spreadsheet program on this desktop
    repSalMx *w = openWindow();
    exportSheet(w);
    QCOMPARE(home.launcher->opened.size(), 1);
    const QString path = home.launcher->opened.first();
    QVERIFY(QFile::exists(path));
    // The operator learns where the workbook is.
    QCOMPARE(home.prompts->asked.size(), 1);
    const QString said = home.prompts->lastText();
    QVERIFY2(said.contains(path) && said.contains("没有找到能打开它的程序"), qPrintable(said));
    QVERIFY(w->Image1->isEnabled());
    takeExports(home);
}

void TestSalesDetailList::exportGoesWhereTheCustomerExportGoes()
{
    TestHome home;
    addShop(home);
    // A temporary folder that a restart empties gets nothing.
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] { oldTemp.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTemp); });
    repSalMx *w = openWindow();
    exportSheet(w);
    QCOMPARE(home.launcher->opened.size(), 1);
    const QFileInfo written(home.launcher->opened.first());
    QVERIFY(written.isFile());
    QCOMPARE(written.absolutePath(), QFileInfo(CustomerExport::filePath()).absolutePath());
    QCOMPARE(written.absolutePath(), QDir(home.path()).absolutePath());
    QVERIFY(written.fileName().startsWith(QStringLiteral("销售明细表-")));
    // Complete under its name, nothing unfinished beside it.
    QCOMPARE(exportsNamed(w->windowTitle()), QStringList { written.fileName() });
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // It stays until the operator removes it: a week old, through the next start and the
    // next export.
    QFile aged(written.absoluteFilePath());
    QVERIFY(aged.open(QIODevice::ReadWrite));
    QVERIFY(aged.setFileTime(QDateTime::currentDateTime().addDays(-7), QFileDevice::FileModificationTime));
    aged.close();
    QVERIFY(HomeSetup::ensureHome(home.path(), { false }));
    exportSheet(w);
    QCOMPARE(home.launcher->opened.size(), 2);
    QVERIFY(QFileInfo::exists(written.absoluteFilePath()));
    QCOMPARE(exportsNamed(w->windowTitle()).size(), 2);
    takeExports(home);
}

void TestSalesDetailList::exportThatCannotReadSaysSoAndOpensNothing()
{
    TestHome home;
    addShop(home);
    addLinesAndDamageThem(home, "2026-12-14 09:30:00", 3000);
    repSalMx *w = openWindow();
    const QStringList before = exportsNamed(w->windowTitle());
    exportSheet(w);
    verifyExportRefused(home);
    // No workbook, finished or not, under the report's name.
    QCOMPARE(exportsNamed(w->windowTitle()), before);
}

void TestSalesDetailList::exportShowsItsProgressAndACancelLeavesNoFile()
{
    // Another program holds the shared file, so the export cannot read on: the box shows,
    // the window answers meanwhile, and a cancel ends it with nothing written.
    TestHome home;
    Db::setJournal(Db::Journal::Rollback);
    const auto standalone = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    Db::closeAll();
    QCOMPARE(home.value("pragma journal_mode=DELETE").toString(), QString("delete"));
    addShop(home);
    addManyOrders(home, 1000);
    repSalMx *w = openWindow();
    w->text1->setValue(QDate(2026, 12, 10));
    const QStringList before = exportsNamed(w->windowTitle());
    // Nor an unfinished workbook anywhere in the home.
    const auto unfinished = [] {
        QStringList out;
        QDirIterator it(SpreadsheetExport::exportFolder(), { "*.tavpart" }, QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    };
    {
        OtherProgramsLock other(home.file("tavio/tavio.tvd"));
        QVERIFY(other.held());
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(20);
        QSignalSpy exported(w, &repSalMx::exported);
        w->Image1->click();
        QVERIFY(w->busy() && !w->Image1->isEnabled() && !w->command3->isEnabled());
        auto *progress = w->findChild<QProgressDialog *>("ExportProgress");
        QVERIFY(progress);
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->labelText(), repSalMx::exportProgressText());
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // The box's own button, as the operator clicks it.
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString("取消"));
        cancel->click();
        QVERIFY(exported.count() == 1 || exported.wait(10000));
        QVERIFY(!w->busy() && w->Image1->isEnabled());
        QVERIFY(!w->findChild<QProgressDialog *>());
        QVERIFY(home.prompts->asked.isEmpty());
        QVERIFY(home.launcher->opened.isEmpty());
        QCOMPARE(exportsNamed(w->windowTitle()), before);
        QCOMPARE(unfinished(), QStringList());
        QVERIFY(other.release());
    }

    // Once the other program is done, the export goes through, its box gone at the end.
    exportSheet(w);
    QVERIFY(!w->findChild<QProgressDialog *>());
    const auto sheets = takeExports(home);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().size(), listedNow(home, QDate(2026, 12, 10), home.clock->today()).lines.size());
    QVERIFY(home.prompts->asked.isEmpty());

    // A stop that comes as the workbook is finished leaves none either.
    int rows = 0;
    const Result<QString> stoppedLate = SpreadsheetExport::write(
        w->windowTitle(),
        [](const SpreadsheetExport::RowSink &sink) {
            for (int i = 0; i < 3; ++i)
                (void)sink({ i });
        },
        [&rows] { return ++rows > 3; });
    QVERIFY(!stoppedLate);
    QCOMPARE(stoppedLate.error(), SpreadsheetExport::cancelledMessage());
    QCOMPARE(exportsNamed(w->windowTitle()), before);
    QCOMPARE(unfinished(), QStringList());
}

void TestSalesDetailList::closingWhileListingIsSafe()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    // The rows are read off the window's thread; meanwhile neither action can start again.
    w->command3->click();
    QVERIFY(w->busy());
    QVERIFY(!w->command3->isEnabled() && !w->Image1->isEnabled());
    QPointer<repSalMx> guard(w);
    w->close(); // waits for the reading thread, then goes
    QTRY_VERIFY(guard.isNull());
    QVERIFY(home.launcher->opened.isEmpty());
}

void TestSalesDetailList::quitWhileListingStopsAndEndsTheReading()
{
    // "退出系统" closes no window, so no window stops its work: the reading, waiting for
    // another PC that holds the file, is stopped and ended by the program's end itself,
    // before it goes on to close the connections; nothing of it is told afterwards.
    TestHome home;
    Db::setJournal(Db::Journal::Rollback);
    const auto standalone = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    Db::closeAll();
    QCOMPARE(home.value("pragma journal_mode=DELETE").toString(), QString("delete"));
    addShop(home);
    registerDetailReportWindows();
    frmMain *main = WindowRegistry::instance().open<frmMain>();
    repSalMx *w = openWindow();
    int ends = 0, stillKnown = -1;
    ProgramExit::setHandler([&] {
        ++ends;
        stillKnown = WorkThreads::count();
    });
    const auto restored = qScopeGuard([] { ProgramExit::setHandler({}); });
    const QDir temp(QDir::tempPath());
    const QStringList readingFolders {
        QStringLiteral("%1%2-*").arg(DeliveryDetailReading::kFolderPrefix).arg(QCoreApplication::applicationPid())
    };
    const QStringList foldersBefore = temp.entryList(readingFolders, QDir::Dirs);

    const auto removed = qScopeGuard([] { QSqlDatabase::removeDatabase("other-pc"); });
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-pc");
    other.setDatabaseName(home.file("tavio/tavio.tvd"));
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("begin exclusive"));
    w->command3->click();
    QVERIFY(w->busy());

    main->nududsfsadfasdf->trigger();
    QCOMPARE(ends, 1);
    QCOMPARE(stillKnown, 0);
    QVERIFY(!w->busy());
    lock.exec("rollback");
    // What would have come by now had the reading gone on: its message, its list.
    bool marked = false;
    QTimer::singleShot(0, [&marked] { marked = true; });
    QTRY_VERIFY(marked);
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(w->rows()->rowCount(), 0);
    // Its private copy of the lines went with it.
    QCOMPARE(temp.entryList(readingFolders, QDir::Dirs), foldersBefore);
}

void TestSalesDetailList::listStaysTrueToItsReadingAfterAPurge()
{
    TestHome home;
    addShop(home);
    addManyOrders(home, 400); // 1,200 lines and more: six pages
    repSalMx *w = openWindow();
    const QDate from(2026, 12, 10), to(2026, 12, 15);
    w->text1->setValue(from);
    w->text2->setValue(to);
    const Listed before = listedNow(home, from, to);
    QVERIFY(before.lines.size() > 5 * DeliveryDetailModel::kPageSize);
    runList(w);
    QCOMPARE(row(w, 0).mid(1), before.lines.first()); // the first screen, as the user sees it

    // The purge of everything up to 2026-12-11 takes the end of the list away; an order is
    // saved meanwhile, newer than every line listed.
    const auto purged = OrderPurge::run(home.db(), { "system", TestHome::allRights() }, QDate(2026, 12, 12));
    QVERIFY2(purged.ok(), qPrintable(purged.ok() ? QString() : purged.error()));
    QVERIFY(purged->orders > 100);
    addOrder(home, "LATE", "K1", "2026-12-14 23:00:00", "261214-00090", "小王", { { "米饭", 1, 40, 40 } });
    verifyShows(w, before);
    QVERIFY(home.prompts->asked.isEmpty());

    // The list made again is the shop as it is now.
    runList(w);
    const Listed after = listedNow(home, from, to);
    QVERIFY(after.lines.size() < before.lines.size());
    verifyShows(w, after);
}

void TestSalesDetailList::listStaysTrueWhileAnotherProgramWrites()
{
    TestHome home;
    // As on a shared file: a rollback journal, where a read left open would keep the
    // other program's write out.
    Db::setJournal(Db::Journal::Rollback);
    const auto standalone = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    Db::closeAll();
    QCOMPARE(home.value("pragma journal_mode=DELETE").toString(), QString("delete"));
    addShop(home);
    addManyOrders(home, 400);
    repSalMx *w = openWindow();
    const QDate from(2026, 12, 10), to(2026, 12, 15);
    w->text1->setValue(from);
    w->text2->setValue(to);
    const Listed before = listedNow(home, from, to);
    runList(w);
    QCOMPARE(row(w, 0).mid(1), before.lines.first());

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kWriter, home.file("tavio/tavio.tvd"));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(other.waitForFinished(30000));
    QVERIFY2(other.exitCode() == 0 && other.readAllStandardOutput().contains("written"),
        other.readAllStandardError().constData());
    QVERIFY(listedNow(home, from, to).lines != before.lines);

    verifyShows(w, before);
    QVERIFY(home.prompts->asked.isEmpty());
    runList(w);
    verifyShows(w, listedNow(home, from, to));
}

void TestSalesDetailList::listThatCannotBeReadSaysWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged lines") << "damage" << DbErrorText::sentence(DbErrorText::Kind::Damaged);
    QTest::newRow("table gone") << "rename" << QStringLiteral("no such table");
}

void TestSalesDetailList::listThatCannotBeReadSaysWhy()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    TestHome home;
    addShop(home);
    if (damage == "damage")
        addLinesAndDamageThem(home, "2026-12-14 09:30:00", 3000);
    repSalMx *w = openWindow();
    if (damage == "rename") {
        runList(w); // a list as it stood; then its orders can no longer be read
        QCOMPARE(w->rows()->rowCount(), 6);
        QVERIFY(home.prompts->asked.isEmpty());
        home.exec("alter table sales rename to sales_gone");
    }
    runList(w);

    // Told why, in a message; no list without lines, no totals of nothing.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QVERIFY2(said.text.startsWith(DeliveryDetailReading::failedMessage(QString())) && said.text.contains(reason),
        qPrintable(said.text));
    QCOMPARE(w->rows()->rowCount(), 0);
    QCOMPARE(w->rows()->columnCount(), 0);
    QVERIFY(w->command3->isEnabled());
}

void TestSalesDetailList::anotherProgramsLockIsNamedThenListRead()
{
    TestHome home;
    // A file that other PCs share keeps a rollback journal: their write lock keeps every
    // reading out.
    Db::setJournal(Db::Journal::Rollback);
    const auto standalone = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    Db::closeAll();
    QCOMPARE(home.value("pragma journal_mode=DELETE").toString(), QString("delete"));
    addShop(home);
    repSalMx *w = openWindow();
    OtherProgramsLock other(home.file("tavio/tavio.tvd"));
    QVERIFY(other.held());
    runList(w);

    // The reading's own reason: the lock, not a file that cannot be opened.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QVERIFY2(
        said.text.startsWith(DeliveryDetailReading::failedMessage(DbErrorText::sentence(DbErrorText::Kind::Locked))),
        qPrintable(said.text));
    QCOMPARE(w->rows()->rowCount(), 0);
    if (const QString dir = shotsFolder(); !dir.isEmpty()) {
        const std::unique_ptr<QMessageBox> box = PromptBox::build(said, w);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QTest::qWait(400);
        QVERIFY(w->screen()->grabWindow(0).save(QDir(dir).filePath("repSalMx-locked.png")));
    }

    // The other program done, the next click lists the day.
    QVERIFY(other.release());
    runList(w);
    const QDate today = home.clock->today();
    verifyShows(w, listedNow(home, today, today));
    QVERIFY(w->rows()->rowCount() > 1);
    QCOMPARE(home.prompts->asked.size(), 1);
}

void TestSalesDetailList::pageThatCannotBeReadSaysSo()
{
    TestHome home;
    addShop(home);
    addManyOrders(home, 400);
    repSalMx *w = openWindow();
    w->text1->setValue(QDate(2026, 12, 10));
    runList(w);
    const int lines = w->rows()->rowCount() - 1;
    QVERIFY(lines > 5 * DeliveryDetailModel::kPageSize);
    QVERIFY(!row(w, 0).at(1).isEmpty());
    // The reading's copy goes bad on the disk before its last page is read.
    const QString copy = w->rows()->reading()->file();
    QVERIFY(FileDamage::garble(copy, QFileInfo(copy).size() - 4096, 8));

    QCOMPARE(row(w, lines - 1).at(1), QString("（未能读取）"));
    QTRY_COMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QVERIFY2(said.text.contains(DbErrorText::sentence(DbErrorText::Kind::Damaged)), qPrintable(said.text));
    // Said once for the list; every row keeps its number and shows its line or that it
    // was not read.
    for (int r = 0; r < lines; ++r) {
        const QStringList shown = row(w, r);
        QCOMPARE(shown.first(), QString::number(r + 1));
        QVERIFY2(!shown.at(1).isEmpty(), qPrintable(QString::number(r)));
    }
    QApplication::processEvents();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(row(w, lines).at(5), DeliveryDetailModel::totalsCaption());
}

void TestSalesDetailList::screenshot()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    w->text1->setValue(QDate(2026, 12, 13));
    runList(w);
    QApplication::processEvents();
    QCOMPARE(cutTexts(w), QStringList());
    shoot(w, QStringLiteral("repSalMx"));
}

void TestSalesDetailList::failedExportSaysSoAndOpensNothing()
{
    TestHome home;
    addShop(home);
    repSalMx *w = openWindow();
    home.exec("alter table SalesMX rename to SalesMX_gone"); // the lines can no longer be read
    const auto leftHere = [] {
        return QDir(SpreadsheetExport::exportFolder())
            .entryList({ QStringLiteral("*销售明细表*") }, QDir::Files | QDir::Hidden);
    };
    const QStringList before = leftHere();
    exportSheet(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY2(home.prompts->lastText().startsWith(QStringLiteral("导出到Excel文件失败，没有写入文件。\n")),
        qPrintable(home.prompts->lastText()));
    QVERIFY(home.launcher->opened.isEmpty());
    QCOMPARE(leftHere(), before);
    QVERIFY(!w->busy());
}

int main(int argc, char **argv)
{
    if (const QString database = qEnvironmentVariable(kWriter); !database.isEmpty()) {
        QCoreApplication a(argc, argv);
        return writeAsAnotherProgram(database);
    }
    if (const QString database = qEnvironmentVariable(kLocker); !database.isEmpty()) {
        QCoreApplication a(argc, argv);
        return holdLockAsAnotherProgram(database);
    }
    QApplication a(argc, argv);
    a.setAttribute(Qt::AA_Use96Dpi, true);
    TestSalesDetailList test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_salesdetaillist.moc"
