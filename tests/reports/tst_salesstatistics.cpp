// The sales statistics window: its load on today's by-day totals, the six statistics
// with their keys, date bounds and customer matching, exact money and 64-bit
// quantities, the date messages, the sort toggle, the proportional layout and the
// exports.
#include "Golden.h"
#include "ReportFixture.h"
#include "XlsxReader.h"

#include "core/SharedHelpers.h"
#include "reports/SpreadsheetExport.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/reports/DetailReportWindows.h"
#include "ui/reports/ReportDateBox.h"
#include "ui/reports/repsal.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ReportFixture;

namespace
{

// Orders of 2008 and 2009 with customers matched by their customer number.
void addYears(const TestHome &home)
{
    // The four customers cover the matching rules of "by customer": an ordinary KH_ID, a missing
    // one that still counts, KH_ID 1 that is left out, and an empty number. 张三 with C1 gets 12.5 +
    // 9 + 1000 = 1021.5 and 2 + 40000 + 1 = 40003.
    home.addCustomer("张三", { { "KH_NO", "C1" }, { "KH_ID", 2 } });
    home.addCustomer("李四", { { "KH_NO", "C2" } }); // no KH_ID
    home.addCustomer("赵六", { { "KH_NO", "C4" }, { "KH_ID", 1 } });
    // The empty KH_NO must not pick up the order below whose customer number is empty too,
    // although both texts are equal.
    home.addCustomer("空号", { { "KH_NO", "" }, { "KH_ID", 5 } });
    addSale(home, { "2008-05-03 10:00:00", 12.5, 2, "小王", "C1" });
    addSale(home, { "2008-05-20 18:30:00", 7.5, 1, "小李", "C2" });
    // Two quantities of 40000 on one day add up to 80000, past the 16-bit range, while the amounts
    // stay small at 9 + 10 = 19.
    addSale(home, { "2009-01-02 09:00:00", 9, 40000, "小王", "C1", 1.5, 9 });
    addSale(home, { "2009-01-02 21:00:00", 10, 40000, "小王", "C3", 2.5, 5 });
    // This order and the next are a minute apart on either side of the closing bound for a to-date
    // of 2009-01-02, so the 100 is in and the 1000 is out.
    addSale(home, { "2009-01-03 00:00:00", 100, 1, "小李", "C4", 0, 100 });
    addSale(home, { "2009-01-03 00:01:00", 1000, 1, "小王", "C1" });
    // An order with neither a delivery person nor a customer: it has a row of its own under the
    // empty name by person, and no row by customer.
    addSale(home, { "2009-02-10 12:00:00", 0.1, 1, "", "" });
    addSale(home, { "2009-02-10 13:00:00", 0.2, 1, "小李" });
    // The third argument is the amount of the whole line, not a unit price: 2008-05-03 totals 25 +
    // 2 = 27 by dish, whatever the order's own amount of 12.5 says.
    addDishLine(home, "2008-05-03 10:00:00", "宫保鸡丁", 25, 2);
    addDishLine(home, "2008-05-03 10:00:00", "米饭", 2, 2);
    addDishLine(home, "2009-01-02 09:00:00", "宫保鸡丁", 12.5, 1);
}

// Waits until the statistic or export, read on the window's worker threads, is shown.
void settle(repsal *w)
{
    // The macro runs the event loop while it waits, which lets the workers' results reach the
    // window. It returns from the enclosing function on a timeout, so this helper has to be void.
    QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 10000);
}

// Gives null when the opener yields no repsal. Otherwise the statistic that the window starts on
// opening has ended, so a test's first click does not overlap with it.
repsal *openWindow()
{
    // The opener is looked up by name, so the registration has to come before the open call.
    registerDetailReportWindows();
    auto *w = qobject_cast<repsal *>(WindowOpeners::open(QStringLiteral("repsal")));
    if (w) {
        (void)QTest::qWaitForWindowExposed(w);
        settle(w);
    }
    return w;
}

// For clicks whose result is wanted. Tests that look at the moment of reading or writing itself
// call the button directly, because this returns only after the work has ended.
void click(repsal *w, QAbstractButton *button)
{
    button->click();
    settle(w);
}

// Takes the rows from top to bottom as the list shows them, so comparisons cover the sort order
// and the serial column as well as the figures.
QList<QStringList> listRows(repsal *w)
{
    QList<QStringList> out;
    for (int r = 0; r < w->ListView3->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < w->ListView3->columnCount(); ++c)
            cells.append(w->ListView3->topLevelItem(r)->text(c));
        out.append(cells);
    }
    return out;
}

// Joins title and pixel width with a blank, so one comparison checks the number, order, titles and
// widths of the columns.
QStringList headers(repsal *w)
{
    QStringList out;
    for (int c = 0; c < w->ListView3->columnCount(); ++c)
        out.append(w->ListView3->headerItem()->text(c) + QLatin1Char(' ')
            + QString::number(w->ListView3->header()->sectionSize(c)));
    return out;
}

// The dates go in first, since the click on the option starts the reading with them. Option 2 is
// already checked after opening, so the click itself has to start a run, not a change of the
// checked button.
void run(repsal *w, int option, const QDate &from, const QDate &to)
{
    w->text1->setValue(from);
    w->text2->setValue(to);
    click(w, w->Option1[option]);
}

// Expected dates go through the program's own short date format, so the tests do not fix its form.
QString day(int y, int m, int d)
{
    return FormatShortDate(QDate(y, m, d));
}

// With no file or several opened it returns a single row that says how many, so the comparison
// fails with the reason in its text. Taking the path out of the launcher's list and removing the
// file leaves nothing behind for a later look at either.
QList<QStringList> takeExport(const TestHome &home)
{
    if (home.launcher->opened.size() != 1)
        return { { QStringLiteral("opened %1 files").arg(home.launcher->opened.size()) } };
    const QString path = home.launcher->opened.takeFirst();
    const QList<QStringList> rows = XlsxReader::firstSheet(path);
    QFile::remove(path);
    return rows;
}

// Mouse events of a header view arrive at its viewport. The click lands 5 pixels inside the
// section's left edge at half height, and sectionViewportPosition allows for a scrolled header.
void clickHeader(repsal *w, int column)
{
    QHeaderView *h = w->ListView3->header();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

}

// Qt Test runs the private slots in this order, and a slot ending in _data fills the rows for its
// namesake. Each test makes its own TestHome, so no orders or prompts are carried from one test to
// the next.
class TestSalesStatistics : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTodayByDay();
    void statistics_data();
    void statistics();
    void invalidDatesChangeNothing();
    void clickWhileReadingRunsAgain();
    void sortToggleByText();
    void proportionalLayout();
    void exports_data();
    void exports();
    void failedExportSaysSoAndOpensNothing();
    void exportThatCannotReadSaysSoAndOpensNothing();
    void failedStatisticSaysWhyAndTotalsNothing_data();
    void failedStatisticSaysWhyAndTotalsNothing();
    void screenshot();
};

void TestSalesStatistics::opensOnTodayByDay()
{
    TestHome home;
    addSale(home, { "2026-12-14 09:00:00", 12.5, 2 });
    addSale(home, { "2026-12-14 18:00:00", 7.5, 1 });
    // One second before today begins: if the lower bound slipped, its 100 and 5 would show up
    // beside the 20 and 3.
    addSale(home, { "2026-12-13 23:59:59", 100, 5 });
    repsal *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("销售统计表"));
    QVERIFY(w->findChild<QLabel *>("Image3") && w->findChild<QLabel *>("Image2"));
    QCOMPARE(w->text1->value(), std::optional<QDate>(QDate(2026, 12, 14)));
    QCOMPARE(w->text2->value(), std::optional<QDate>(QDate(2026, 12, 14)));
    // A caption's place in this list is the option number that run and the data tables use: 0 is
    // by year, 2 by day, 5 by customer.
    const QStringList captions { "按年统计", "按月统计", "按日统计", "按配送员统计", "按菜品统计", "按客户统计" };
    for (int i = 0; i < 6; ++i) {
        auto *o = w->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(i));
        QVERIFY(o);
        QCOMPARE(o->text(), captions.at(i));
        QCOMPARE(o->isChecked(), i == 2);
    }
    QCOMPARE(w->findChild<QLabel *>("Label1")->text(), QStringLiteral("从"));
    QCOMPARE(w->findChild<QLabel *>("Label2")->text(), QStringLiteral("到"));
    QCOMPARE(w->findChild<QLabel *>("Label5")->text(), QStringLiteral("结果导出到   Excel文件"));
    QCOMPARE(w->findChild<QPushButton *>("command1")->text(), QStringLiteral("生成报表"));

    using FormSkin::px;
    QCOMPARE(headers(w),
        (QStringList { QStringLiteral("序号 %1").arg(px(500)), QStringLiteral("日期 %1").arg(px(1500)),
            QStringLiteral("总销售额 %1").arg(px(1500)), QStringLiteral("总数量 %1").arg(px(1000)) }));
    // Two orders of today at different times make one row.
    QCOMPARE(listRows(w), (QList<QStringList> { { "1", day(2026, 12, 14), "20", "3" } }));
    QCOMPARE(w->Label3->text(), QStringLiteral("小计：20"));
    QCOMPARE(w->Label4->text(), QStringLiteral("      3"));

    // Opening it again brings the open window forward as it is.
    w->text1->setValue(QDate(2026, 1, 1));
    // The from-date set just before is the marker: a new or reloaded window would show today's
    // date again.
    QCOMPARE(WindowOpeners::open(QStringLiteral("repsal")), static_cast<QWidget *>(w));
    QCOMPARE(w->text1->value(), std::optional<QDate>(QDate(2026, 1, 1)));
}

// The values streamed into a row are matched to these columns by position and type, so a new
// column has to be added at the same place in every row.
void TestSalesStatistics::statistics_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("keyHeader");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("quantity");

    const QDate y2008(2008, 1, 1), end2009(2009, 12, 31);
    // The two orders of May 2008 give 12.5 + 7.5 = 20 and 2 + 1 = 3. The month in the key has no
    // leading zero.
    QTest::newRow("by month") << 1 << QDate(2008, 5, 1) << QDate(2008, 5, 31) << "月份"
                              << QList<QStringList> { { "1", "2008-5月", "20", "3" } } << "20"
                              << "3";
    // The later year first; 0.1 + 0.2 adds up exactly; quantities pass 32767.
    QTest::newRow("by year") << 0 << y2008 << end2009 << "年份"
                             << QList<QStringList> { { "1", "2009年", "1119.3", "80004" },
                                    { "2", "2008年", "20", "3" } }
                             << "1139.3"
                             << "80007";
    // Midnight at the end of the to-date counts, a minute later does not.
    QTest::newRow("by day, midnight bound")
        << 2 << QDate(2009, 1, 2) << QDate(2009, 1, 2) << "日期"
        << QList<QStringList> { { "1", day(2009, 1, 3), "100", "1" }, { "2", day(2009, 1, 2), "19", "80000" } } << "119"
        << "80001";
    // A reversed range is not an error: the list is empty and both totals read 0, unlike a failed
    // reading, which leaves them blank.
    QTest::newRow("from-date a week after to-date")
        << 2 << QDate(2009, 1, 9) << QDate(2009, 1, 2) << "日期" << QList<QStringList> {} << "0"
        << "0";
    // For 小王 the sum is 9 + 10 + 1000 = 1019, for 小李 100 + 0.2 = 100.2. The order without a person
    // sorts first.
    QTest::newRow("by delivery person") << 3 << QDate(2009, 1, 1) << QDate(2009, 2, 28) << "送水员"
                                        << QList<QStringList> { { "1", "", "0.1", "1" }, { "2", "小李", "100.2", "2" },
                                               { "3", "小王", "1019", "80001" } }
                                        << "1119.3"
                                        << "80004";
    QTest::newRow("by dish") << 4 << QDate(2008, 5, 3) << QDate(2008, 5, 3) << "品种"
                             << QList<QStringList> { { "1", "宫保鸡丁", "25", "2" }, { "2", "米饭", "2", "2" } } << "27"
                             << "4";
    // KH_ID 1 is left out, an unmatched or empty customer number counts for nobody.
    QTest::newRow("by customer") << 5 << y2008 << end2009 << "客户"
                                 << QList<QStringList> { { "1", "张三", "1021.5", "40003" },
                                        { "2", "李四", "7.5", "1" } }
                                 << "1029"
                                 << "40004";
}

// Each row is run twice, by the option and by the run button, and has to give the same list
// without any message.
void TestSalesStatistics::statistics()
{
    QFETCH(int, option);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, keyHeader);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, amount);
    QFETCH(QString, quantity);

    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    run(w, option, from, to);
    QCOMPARE(w->ListView3->headerItem()->text(1), keyHeader);
    QCOMPARE(listRows(w), rows);
    QCOMPARE(w->Label3->text(), QStringLiteral("小计：") + amount);
    QCOMPARE(w->Label4->text(), QStringLiteral("      ") + quantity);
    // The run button gives the same as the option's click.
    click(w, w->command1);
    QCOMPARE(listRows(w), rows);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSalesStatistics::invalidDatesChangeNothing()
{
    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    // A filled list comes first, because "unchanged" could not be told from "cleared" on an empty
    // one.
    run(w, 1, QDate(2008, 5, 1), QDate(2008, 5, 31));
    const QList<QStringList> shown = listRows(w);

    w->text1->setEmpty();
    // Clicked directly and checked at once: the date message has to come within the click itself,
    // before any reading starts.
    w->Option1[0]->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.at(0).text, QStringLiteral("开始日期非法"));
    QCOMPARE(home.prompts->asked.at(0).icon, PromptIcon::None);
    QCOMPARE(home.prompts->asked.at(0).buttons, PromptButtons::Ok);

    // With a valid from-date again, the check gets as far as the to-date. By year is still the
    // checked option, so a run that slipped through would change the header from 月份 to 年份.
    w->text1->setValue(QDate(2008, 1, 1));
    w->text2->setEmpty();
    click(w, w->command1);
    QCOMPARE(home.prompts->lastText(), QStringLiteral("结束日期非法"));
    // Neither run touched the list, its headers or the totals.
    QCOMPARE(w->ListView3->headerItem()->text(1), QStringLiteral("月份"));
    QCOMPARE(listRows(w), shown);
    QCOMPARE(w->Label3->text(), QStringLiteral("小计：20"));
}

void TestSalesStatistics::clickWhileReadingRunsAgain()
{
    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    w->text1->setValue(QDate(2008, 1, 1));
    w->text2->setValue(QDate(2009, 12, 31));
    w->Option1[0]->click(); // by year, still reading when ...
    // Makes sure that the two clicks really overlap; without it a fast first reading would let the
    // test pass without testing anything.
    QVERIFY(w->busy());
    w->Option1[1]->click(); // ... the user picks by month
    // The window has to stay busy from the first reading through the second, or this would return
    // with the years still shown.
    settle(w);
    QCOMPARE(w->ListView3->headerItem()->text(1), QStringLiteral("月份"));
    QCOMPARE(listRows(w),
        (QList<QStringList> {
            { "1", "2009-2月", "0.3", "2" }, { "2", "2009-1月", "1119", "80002" }, { "3", "2008-5月", "20", "3" } }));
    // Both statistics total 1139.3 over this range, so a larger figure here would mean that the
    // two runs were added together.
    QCOMPARE(w->Label3->text(), QStringLiteral("小计：1139.3"));
}

// The amounts 9, 100 and 10 are chosen because text and number order differ: descending as text is
// 9, 100, 10, as numbers it would be 100, 10, 9.
void TestSalesStatistics::sortToggleByText()
{
    TestHome home;
    addSale(home, { "2026-12-10 10:00:00", 9, 1 });
    addSale(home, { "2026-12-11 10:00:00", 100, 1 });
    addSale(home, { "2026-12-12 10:00:00", 10, 1 });
    repsal *w = openWindow();
    run(w, 2, QDate(2026, 12, 10), QDate(2026, 12, 12));
    const auto amounts = [w] {
        QStringList out;
        for (const QStringList &r : listRows(w))
            out.append(r.at(2));
        return out;
    };
    QCOMPARE(amounts(), (QStringList { "10", "100", "9" })); // newest day first

    clickHeader(w, 2);
    QCOMPARE(amounts(), (QStringList { "9", "100", "10" })); // descending as text
    clickHeader(w, 2);
    QCOMPARE(amounts(), (QStringList { "10", "100", "9" })); // then ascending

    // Later runs are placed by the same column and order.
    addSale(home, { "2026-12-12 11:00:00", 80, 1 });
    // The day of the 10 now has 10 + 80 = 90. The last order was ascending, and as text "100"
    // comes before "9" and "9" before "90".
    click(w, w->command1);
    QCOMPARE(amounts(), (QStringList { "100", "9", "90" }));
    clickHeader(w, 2);
    QCOMPARE(amounts(), (QStringList { "90", "9", "100" }));
}

void TestSalesStatistics::proportionalLayout()
{
    TestHome home;
    repsal *w = openWindow();
    // Starts from the design size, so the rectangles noted below are the ones every later layout
    // is measured against.
    w->resize(FormSkin::px(repsal::kDesignWidthTwips), FormSkin::px(repsal::kDesignHeightTwips));
    QApplication::processEvents();
    const QList<QWidget *> controls = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Keeps the loops below from passing over an empty or nearly empty list of controls.
    QVERIFY(controls.size() >= 16);
    QHash<QWidget *, QRect> design;
    QHash<QWidget *, QFont> fonts;
    for (QWidget *c : controls) {
        design.insert(c, c->geometry());
        fonts.insert(c, c->font());
    }
    // Each control's Tag holds its design rectangle in twips, each number ended by a blank.
    QCOMPARE(w->command1->property("Tag").toString(), QStringLiteral("4860 960 1620 390 "));
    QCOMPARE(w->ListView3->property("Tag").toString(), QStringLiteral("240 1560 6240 4260 "));

    const QSize size = w->size();
    // Only the width doubles, which shows that the axes scale apart: a control at 10, 20 sized 30
    // by 40 would go to 20, 20 sized 60 by 40.
    w->resize(size.width() * 2, size.height());
    QApplication::processEvents();
    for (QWidget *c : controls) {
        const QRect d = design.value(c);
        QCOMPARE(c->geometry(), QRect(d.x() * 2, d.y(), d.width() * 2, d.height()));
    }
    // Many odd sizes later the design size restores the design layout exactly.
    for (const double f : { 1.37, 0.61, 2.9, 1.01 }) {
        // The cast cuts the fractions off, so the sizes do not divide evenly. A layout computed
        // from the previous one would gather rounding errors here; one computed from the design
        // rectangles does not.
        w->resize(int(size.width() * f), int(size.height() * f));
        QApplication::processEvents();
    }
    w->resize(size);
    QApplication::processEvents();
    for (QWidget *c : controls) {
        QCOMPARE(c->geometry(), design.value(c));
        QCOMPARE(c->font(), fonts.value(c)); // fonts are left alone
    }
}

// The last column names the stored sheet that the exported rows are compared with.
void TestSalesStatistics::exports_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("sheet");

    // By day: date, amount, quantity, sum of HT, amount received; one row per day.
    QTest::newRow("by day") << 2 << QDate(2009, 1, 2) << QDate(2009, 1, 2) << "statistics_by_day.tsv";
    QTest::newRow("by year: the list without serials")
        << 0 << QDate(2008, 1, 1) << QDate(2009, 12, 31) << "statistics_by_year.tsv";
    QTest::newRow("by month: the list without serials")
        << 1 << QDate(2008, 5, 1) << QDate(2008, 5, 31) << "statistics_by_month.tsv";
    QTest::newRow("by delivery person") << 3 << QDate(2009, 1, 2) << QDate(2009, 1, 2)
                                        << "statistics_by_delivery_person.tsv";
    QTest::newRow("by dish") << 4 << QDate(2008, 5, 3) << QDate(2008, 5, 3) << "statistics_by_dish.tsv";
    QTest::newRow("by customer") << 5 << QDate(2008, 1, 1) << QDate(2009, 12, 31) << "statistics_by_customer.tsv";
    // No order falls in 2010, so this row exports an empty statistic.
    QTest::newRow("nothing in range") << 2 << QDate(2010, 1, 1) << QDate(2010, 1, 1)
                                      << "statistics_nothing_in_range.tsv";
}

void TestSalesStatistics::exports()
{
    QFETCH(int, option);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, sheet);

    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    run(w, option, from, to);
    // The picture starts the export, and the helper waits for its end, so the launcher has been
    // called before takeExport looks.
    click(w, w->Image1);
    COMPARE_GOLDEN_SHEET(takeExport(home), sheet);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSalesStatistics::failedExportSaysSoAndOpensNothing()
{
    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    // The statistic is read while the table still exists, so the failure belongs to the export
    // alone, which reads the orders again.
    run(w, 2, QDate(2009, 1, 2), QDate(2009, 1, 2));
    home.exec("alter table sales rename to sales_gone"); // the orders can no longer be read
    // One workbook at a time: the picture is off while one is written, and back after.
    w->Image1->click();
    // Seen only because the click above did not go through the helper, which would have waited
    // until the picture was back on.
    QVERIFY(!w->Image1->isEnabled());
    settle(w);
    QVERIFY(w->Image1->isEnabled());
    QCOMPARE(home.prompts->asked.size(), 1);
    // Only the beginning is compared; what follows the line break is left open and shown if the
    // check fails.
    QVERIFY2(home.prompts->lastText().startsWith(QStringLiteral("导出到Excel文件失败，没有写入文件。\n")),
        qPrintable(home.prompts->lastText()));
    QVERIFY(home.launcher->opened.isEmpty());
    // Hidden files are listed too, so a half-written file under a hidden name would also be found.
    const QStringList left = QDir(SpreadsheetExport::exportFolder())
                                 .entryList({ QStringLiteral("*销售统计表*") }, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
}

void TestSalesStatistics::exportThatCannotReadSaysSoAndOpensNothing()
{
    TestHome home;
    addYears(home);
    addLinesAndDamageThem(home, "2008-05-03 10:00:00", 3000);
    repsal *w = openWindow();
    run(w, 4, QDate(2008, 5, 3), QDate(2008, 5, 3)); // by dish: the lines of that day
    // The run over the damaged day can put up a message of its own; clearing leaves just those of
    // the export for the check.
    home.prompts->clear();
    // Files already in the folder are noted first, so the later comparison is about what this
    // export adds.
    const QStringList before = exportsNamed(w->windowTitle());
    click(w, w->Image1);
    verifyExportRefused(home);
    QCOMPARE(exportsNamed(w->windowTitle()), before);
}

// Option 2 reads the orders and option 4 the dish lines, so both kinds of reading are made to
// fail.
void TestSalesStatistics::failedStatisticSaysWhyAndTotalsNothing_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("by day: the orders") << 2;
    QTest::newRow("by dish: the lines") << 4;
}

// A statistic whose reading fails is neither a statistic of nothing ("小计：0") nor a part
// of one: the list stays empty under its headers, without totals, and the operator
// learns why.
void TestSalesStatistics::failedStatisticSaysWhyAndTotalsNothing()
{
    QFETCH(int, option);
    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    run(w, option, QDate(2008, 5, 3), QDate(2008, 5, 3));
    // Shows that the same range was readable and had rows before the damage, so the empty list at
    // the end comes from the failure.
    QVERIFY(w->ListView3->topLevelItemCount() > 0);
    addLinesAndDamageThem(home, "2008-05-03 10:00:00", 3000);
    // The orders of that day, the last page of the index they are read through damaged
    // the same way.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
              "insert into sales(Sal_DATE, salesdate, totlemoney, TotalNum) "
              "select '2008-05-03 11:00:00', '2008-05-03 11:00:00', 1, 1 from n");
    // The rows have to be in the database file before its bytes are altered, and no open
    // connection may go on answering from pages it holds in memory.
    Db::checkpointAndCloseAll();
    QVERIFY(FileDamage::damageRows(home.file("tavio/tavio.tvd"), "ix_sales_Sal_DATE", FileDamage::Page::Last));
    home.prompts->clear();
    click(w, w->command1);
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    // The message is the window's own sentence, a line break and the sentence for a damaged file;
    // anything after that is not compared.
    QVERIFY2(
        said.text.startsWith(repsal::readFailedMessage() + "\n" + DbErrorText::sentence(DbErrorText::Kind::Damaged)),
        qPrintable(said.text));
    QCOMPARE(w->ListView3->topLevelItemCount(), 0);
    // The cast relies on the SalesStatistic values having the same order as the option buttons.
    QCOMPARE(w->ListView3->headerItem()->text(1), SalesStatistics::keyHeader(SalesStatistic(option)));
    QVERIFY(w->Label3->text().isEmpty());
    QVERIFY(w->Label4->text().isEmpty());
}

void TestSalesStatistics::screenshot()
{
    TestHome home;
    addYears(home);
    repsal *w = openWindow();
    run(w, 1, QDate(2008, 1, 1), QDate(2009, 12, 31));
    QApplication::processEvents();
    // Comparing with an empty list, rather than checking a count, makes a failure print the texts
    // that do not fit.
    QCOMPARE(cutTexts(w), QStringList());
    shoot(w, QStringLiteral("repsal"));
}

// The macro supplies main with a QApplication, which the widgets need. The include after it brings
// in the meta-object code, because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestSalesStatistics)
#include "tst_salesstatistics.moc"
