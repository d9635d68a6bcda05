// The two sales analysis windows: opening with the report right, their first state,
// driving an analysis through the controls, the chart types and the print.
#include "FileDamage.h"
#include "Golden.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/SharedHelpers.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/reports/AnalySalesGc.h"
#include "ui/reports/AnalySalesQs.h"
#include "ui/reports/AnalysisChartView.h"
#include "ui/reports/AnalysisDateBox.h"
#include "ui/reports/AnalysisTextBox.h"
#include "ui/reports/AnalysisWindows.h"

#include <QAbstractEventDispatcher>
#include <QAbstractSeries>
#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCalendarWidget>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace
{

// Seeds one order in two places that agree on the money. The SalesMX lines are worth price × num ×
// zk / 100: Rice 12 × 2 × 100% = 24 and 12 × 1 × 50% = 6, Cola 3 × 2.5 = 7.5, together 37.5. The
// sales row carries the same 37.5, so analyses by dish and by customer both expect that total.
void seedDishes(const TestHome &home)
{
    // The same indexflag goes on the lines and on the order below, which makes them one order's
    // lines.
    auto line = [&](const QString &dish, double price, double num, double zk, const QString &when) {
        home.insert("SalesMX",
            { { "productname", dish }, { "price", price }, { "num", num }, { "zk", zk }, { "salesdate", when },
                { "indexflag", "o1" } });
    };
    line("Rice", 12, 2, 100, "2026-12-14 11:00:00");
    line("Rice", 12, 1, 50, "2026-12-14 11:30:00");
    line("Cola", 3, 2.5, 100, "2026-12-14 12:00:00");
    // Paid in full, since receivemoney equals totlemoney: this order adds nothing to an unpaid
    // amount.
    home.insert("sales",
        { { "company_key", "堂吃" }, { "totlemoney", 37.5 }, { "receivemoney", 37.5 },
            { "salesdate", "2026-12-14 11:00:00" }, { "indexflag", "o1" } });
}

// Runs the window's analysis as its button does and waits until it shows: the work
// runs beside the window.
void analyse(AnalysisChartFrame *w)
{
    // The spy is connected before the click. Its wait counts an emission that arrives while it
    // runs, so the test also relies on the click returning before the figures are in.
    QSignalSpy shown(w, &AnalysisChartFrame::analysed);
    w->command3->click();
    // A QVERIFY in a helper leaves the helper alone: after a timeout the failure is recorded, but
    // the calling test goes on to its next line.
    QVERIFY(shown.wait(30000));
}

// A fixed day, not the system's clock. The seeded rows carry it and the opening tests expect the
// date boxes to hold it, so moving it means moving the seeds as well.
QString today()
{
    return FormatShortDate(QDate(2026, 12, 14));
}

// A menu of 500 dishes, each sold once on 2026-12-14 for (its number + 1) yuan.
QStringList seedMenu(const TestHome &home)
{
    // 20 names here times the 25 below make the 500 dishes; a test checks that count, so an entry
    // added to or taken from either list breaks it.
    const QStringList meats { "宫保鸡丁", "鱼香肉丝", "红烧牛肉", "回锅肉", "麻婆豆腐", "糖醋里脊", "黑椒牛柳",
        "土豆烧鸡", "梅菜扣肉", "咖喱鸡", "番茄炒蛋", "青椒肉丝", "香菇滑鸡", "孜然羊肉", "酸菜鱼", "卤鸡腿",
        "红烧排骨", "干煎带鱼", "蒜苔腊肉", "葱爆羊肉" };
    const QStringList kinds { "饭", "面", "盖浇饭", "炒饭", "套餐", "拌面", "汤面", "粉", "河粉", "米线", "炒面",
        "便当", "双拼饭", "加蛋饭", "大份饭", "小份饭", "煲仔饭", "焗饭", "卷饼", "汉堡", "三明治", "粥", "砂锅",
        "烩饭", "烧饼" };
    QStringList names;
    for (const QString &meat : meats)
        for (const QString &kind : kinds)
            names << meat + kind;
    // Sorted before the prices are given out, so that a dish's place, its price and its chart row
    // agree: the tests expect row 0 to be names.at(0) and row 499 to have the value 500.
    names.sort();
    QSqlDatabase db = home.db();
    // One transaction round all the inserts; SQLite would otherwise commit each of the 500 rows by
    // itself.
    db.transaction();
    // With num 1 and zk 100 the amount of a dish is its price: 1 for the first name, 500 for the
    // last.
    for (int i = 0; i < names.size(); ++i)
        home.insert("SalesMX",
            { { "productname", names.at(i) }, { "price", i + 1 }, { "num", 1 }, { "zk", 100 },
                { "salesdate", "2026-12-14 12:00:00" }, { "indexflag", "o1" } });
    db.commit();
    return names;
}

// Where each cell of a line of the text table starts on screen, as the box lays it out.
QList<qreal> cellStarts(AnalysisTextBox *box, int lineNumber)
{
    return box->cellStarts(lineNumber);
}

// A left press, a move with the button held and its release, as a hand drags.
void dragLines(AnalysisTextBox *box, int from, int to)
{
    // The events go to the viewport, because a scroll area receives the mouse there and lineRect
    // answers in the viewport's coordinates. Both lines have to be on show for their centres to
    // lie inside it.
    QWidget *port = box->viewport();
    const QPoint start = box->lineRect(from).center();
    const QPoint end = box->lineRect(to).center();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    // A move has no button of its own, hence NoButton first; LeftButton in the second place is the
    // held state that makes it a drag.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(end), QPointF(port->mapToGlobal(end)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, end);
}

// The box's context menu as a right click opens it.
QMenu *openMenu(AnalysisTextBox *box)
{
    const QPoint at = box->viewport()->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
    // The event is delivered directly and the call comes back with the menu still open, so the
    // caller can read and trigger its actions. The menu is found as a child of the box; with none
    // there the result is null.
    QCoreApplication::sendEvent(box->viewport(), &e);
    return box->findChild<QMenu *>();
}

// Three thousand more orders of 2026-12-14, then the last page of the orders' table
// damaged as a disk fault would: a reading of that day's orders fails part way.
void addOrdersAndDamageThem(const TestHome &home)
{
    // The recursive query counts i from 0 to 2999 and gives an order every ten seconds: i = 0
    // falls on 08:00:00 and i = 2999 on 16:19:50 (8 + 2999 / 360 = 16, 499 % 60 = 19, 29990 % 60 =
    // 50). The keys 'd0' to 'd2999' keep the orders apart.
    home.exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 2999) "
              "insert into sales(company_key, salesdate, indexflag, totlemoney, receivemoney) "
              "select 'k1', printf('2026-12-14 %02d:%02d:%02d', 8 + i / 360, (i / 6) % 60, (i * 10) % 60), "
              "'d' || i, 10, 10 from n");
    // The new rows must be in the main file before it is damaged, and no connection may go on with
    // pages it read earlier. Without this step a reading could be served from the write-ahead log
    // or a cache and succeed.
    Db::checkpointAndCloseAll();
    // Damaging the last page leaves the earlier rows readable, so the reading has part of its
    // result in hand when it fails.
    QVERIFY(FileDamage::damageRows(home.file("tavio/tavio.tvd"), "sales", FileDamage::Page::Last));
}

// Runs the window's analysis as its button does, expecting its reading to fail.
void analyseFailing(AnalysisChartFrame *w)
{
    // Both outcomes are watched: the failure has to arrive, and the signal of a finished analysis
    // must not have come with it.
    QSignalSpy failed(w, &AnalysisChartFrame::analysisFailed);
    QSignalSpy shown(w, &AnalysisChartFrame::analysed);
    w->command3->click();
    QVERIFY(failed.wait(30000));
    QCOMPARE(shown.size(), 0);
}

// The one message of a reading that failed on the damaged file.
void verifyToldDamaged(const TestHome &home)
{
    // The home's prompts record each request instead of waiting for an answer, so the count proves
    // that the failure was told once and not repeated.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QCOMPARE(said.buttons, PromptButtons::Ok);
    // Compared by its start only: the general message, a line break and the sentence for damage
    // are fixed, and whatever follows them is left open.
    QVERIFY2(said.text.startsWith(
                 AnalysisChartFrame::readFailedMessage() + "\n" + DbErrorText::sentence(DbErrorText::Kind::Damaged)),
        qPrintable(said.text));
}

// Another PC's write lock on the home's file, as a file that other PCs share keeps it (a
// rollback journal): no reading can begin while it is held.
class OtherPcLock
{
public:
    // SQLite locks are held per connection, so a connection under its own name blocks the
    // program's connections much as another computer would. If opening or locking fails, m_held
    // stays false and the test has to stop there.
    OtherPcLock()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(Db::mainPath());
        // An exclusive transaction shuts out readers only with a rollback journal; under
        // write-ahead logging they would still get in. The tests that use this class therefore
        // switch the journal first.
        m_held = db.open() && QSqlQuery(db).exec("begin exclusive");
    }
    // Lets go of the lock even when a failed check leaves the test early. The connection is
    // removed after release() has returned, because Qt wants no QSqlDatabase handle to it alive by
    // then.
    ~OtherPcLock()
    {
        release();
        QSqlDatabase::removeDatabase(kName);
    }
    bool held() const { return m_held; }
    // May be called twice, as happens when a test releases the lock itself and the destructor
    // follows: m_held is then false, so there is no second rollback, and closing a closed
    // connection does nothing.
    void release()
    {
        // The false asks for the handle without opening the connection again if it is already
        // closed.
        QSqlDatabase db = QSqlDatabase::database(kName, false);
        if (m_held)
            QSqlQuery(db).exec("rollback");
        m_held = false;
        db.close();
    }

private:
    // The connection's name serves one lock at a time: adding a second connection under the same
    // name would replace the first.
    static constexpr const char *kName = "other-pc";
    bool m_held = false;
};

// An analysis by customer of the seeded day that fails under another PC's lock, told as
// such, and then, once the lock is gone, shows the day's figures.
void analyseUnderLockThenAgain(const TestHome &home, AnalySalesGc *w, const std::function<void()> &whileTold = {})
{
    // Needs the rollback journal, the day seeded by seedDishes and no message told so far, since
    // the count of messages below starts from zero.
    w->Option1[1]->click();
    // The analysis starts from the options tab, so that staying there after the failure and moving
    // to the chart after the success can be told apart.
    w->SSTab1->setCurrentIndex(0);
    OtherPcLock lock;
    // Without this check a lock that was not obtained would show up later as an analysis that
    // oddly succeeds.
    QVERIFY(lock.held());
    analyseFailing(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QVERIFY2(said.text.startsWith(
                 AnalysisChartFrame::readFailedMessage() + "\n" + DbErrorText::sentence(DbErrorText::Kind::Locked)),
        qPrintable(said.text));
    QCOMPARE(w->SSTab1->currentIndex(), 0);
    // Called while the lock is still held and the failure has just been told, which lets a caller
    // picture that moment.
    if (whileTold)
        whileTold();

    // The same window and the same options are used again: a failed reading must leave nothing
    // behind that stops the next one.
    lock.release();
    analyse(w);
    QCOMPARE(w->Label3->text(), QString("总金额：37.5"));
    QCOMPARE(w->MSChart1->rowCount(), 1);
    QCOMPARE(w->SSTab1->currentIndex(), 1);
    // Still the one message from before: the reading that succeeded told nothing.
    QCOMPARE(home.prompts->asked.size(), 1);
}

// Matches the whole text of an action and gives null when no action has it.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

}

// Drives both windows through their own controls and compares what they show. Tests that open a
// window first make a TestHome, which holds the data, the recorded prompts and the printers of
// that test, so nothing carries over to the next. Qt Test runs the private slots in the order
// declared and feeds a test from the slot with the same name plus _data, once per row.
class TestAnalysisWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. The windows have to be registered for WindowOpeners to find
    // them by name.
    void initTestCase() { registerAnalysisWindows(); }
    void refusedWithoutReportRight_data();
    void refusedWithoutReportRight();
    void compositionOpensOnChartWithToday();
    void trendOpensWithYearAllDishesAndHiddenList();
    void compositionByDishThroughControls();
    void compositionByCustomerThroughControls();
    void dataColumnsUnderTheirHeadings_data();
    void dataColumnsUnderTheirHeadings();
    void columnsStartPastWidestCell_data();
    void columnsStartPastWidestCell();
    void largeTableScrollsToItsEnds();
    void selectAllCopiesTheTextAsWritten_data();
    void selectAllCopiesTheTextAsWritten();
    void mouseSelectsWholeLines_data();
    void mouseSelectsWholeLines();
    void dragPastTheBottomScrollsOn();
    void wholeMenuChartScrollsWithLabels();
    void badDateChangesNothing_data();
    void badDateChangesNothing();
    void chartTypeOptions_data();
    void chartTypeOptions();
    void trendDishListAndScope();
    void cancelKeepsWhatWasShown();
    void failedReadKeepsWhatWasShownAndSaysWhy();
    void failedFirstReadShowsNoSalesText();
    void anotherPcsLockIsNamedThenReadAgain();
    void dateBoxCalendarPick();
    void printHandsTextToDefaultPrinter();
    void printWithoutPrinterOrFailing();
    void screenshot();
    void failedReadScreenshot();
    void lockedThenReadAgainScreenshot();
};

void TestAnalysisWindows::refusedWithoutReportRight_data()
{
    // The name is used three ways: to open the window, to choose the open function, and as the
    // object name expected of the window.
    QTest::addColumn<QString>("window");
    QTest::newRow("composition") << "AnalySalesGc";
    QTest::newRow("trend") << "AnalySalesQs";
}

void TestAnalysisWindows::refusedWithoutReportRight()
{
    QFETCH(QString, window);
    TestHome home;
    // One flag is flipped in the string of all rights, so the refusal can come from the report
    // right alone. If that flag were written differently the replacement would change nothing, and
    // the windows would open.
    home.loginAs("clerk", QString(TestHome::allRights()).replace("b_rept=1;", "b_rept=0;"));
    // Both through the names the main window uses and through the open functions.
    QVERIFY(!WindowOpeners::open(window));
    // The casts give both branches one pointer type, which the conditional operator needs.
    QVERIFY(!(window == "AnalySalesGc" ? static_cast<QWidget *>(openAnalySalesGc())
                                       : static_cast<QWidget *>(openAnalySalesQs())));
    // Two attempts, two refusals: each way of opening asks for the right itself.
    QCOMPARE(home.prompts->asked.size(), 2);
    for (const PromptRequest &asked : home.prompts->asked) {
        QCOMPARE(asked.text, QString("您无权查看报表"));
        QCOMPARE(asked.title, QString("资料"));
        QCOMPARE(asked.icon, PromptIcon::Critical);
    }
    // A refusal must leave no window behind in the registry, where a later opening could find it.
    QVERIFY(WindowRegistry::instance().windows().isEmpty());

    // The same home with the right granted: the earlier refusals do not stick.
    home.loginAs("boss", TestHome::allRights());
    QWidget *w = WindowOpeners::open(window);
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QCOMPARE(WindowOpeners::open(window), w); // one instance
}

void TestAnalysisWindows::compositionOpensOnChartWithToday()
{
    TestHome home;
    AnalySalesGc *w = openAnalySalesGc();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("销售构成分析"));
    QVERIFY(w->windowFlags().testFlag(Qt::Tool));
    // Equal smallest and largest sizes mean that the user cannot resize the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(255, 224, 192));
    auto *tabs = w->findChild<QTabWidget *>("SSTab1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("基本选项"));
    QCOMPARE(tabs->tabText(1), QString("图形分析"));
    QCOMPARE(tabs->tabText(2), QString("分析数据"));
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(w->findChild<QGroupBox *>("Frame3")->title(), QString("时间范围"));
    QCOMPARE(w->findChild<QGroupBox *>("Frame1")->title(), QString("分析对象"));
    // Both ends of the range hold the same day, so the window starts with a range of one day.
    QCOMPARE(w->findChild<AnalysisDateBox *>("text1")->text(), today());
    QCOMPARE(w->findChild<AnalysisDateBox *>("text2")->text(), today());
    QVERIFY(w->findChild<QRadioButton *>("Option1_0")->isChecked());
    QCOMPARE(w->findChild<QRadioButton *>("Option1_0")->text(), QString("按产品"));
    QCOMPARE(w->findChild<QRadioButton *>("Option1_1")->text(), QString("按客户"));
    // No chart type is marked at first, although the chart already has one.
    for (const char *name : { "Option3", "Option4", "Option5", "Option6", "Option7" })
        QVERIFY2(!w->findChild<QRadioButton *>(name)->isChecked(), name);
    const QList<QPair<const char *, QString>> buttons { { "command3", "分  析" }, { "command4", "关  闭" },
        { "Command6", "关  闭" }, { "command1", "打印" } };
    for (const auto &b : buttons)
        QCOMPARE(w->findChild<QPushButton *>(b.first)->text(), b.second);
    // command5 is the trend window's close button; this window closes by command4 and Command6.
    QVERIFY(!w->findChild<QPushButton *>("command5"));

    // The pointer turns null by itself when the window is destroyed, so it can be asked safely
    // afterwards.
    QPointer<AnalySalesGc> gone = w;
    w->findChild<QPushButton *>("Command6")->click();
    // A widget set to be deleted later goes only when its DeferredDelete event is handled; sending
    // those events here does it without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
}

void TestAnalysisWindows::trendOpensWithYearAllDishesAndHiddenList()
{
    TestHome home;
    AnalySalesQs *w = openAnalySalesQs();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("销售趋势分析"));
    QCOMPARE(w->findChild<QTabWidget *>("SSTab1")->currentIndex(), 1);
    QCOMPARE(w->findChild<QGroupBox *>("Frame1")->title(), QString("分析方式"));
    QCOMPARE(w->findChild<QGroupBox *>("Frame2")->title(), QString("产品选择"));
    const QList<QPair<const char *, QString>> options { { "Option1_0", "按年分析" }, { "Option1_1", "按月分析" },
        { "Option1_2", "按天分析" }, { "Option2_0", "所有产品" }, { "Option2_1", "选定的产品" } };
    for (const auto &o : options)
        QCOMPARE(w->findChild<QRadioButton *>(o.first)->text(), o.second);
    QVERIFY(w->findChild<QRadioButton *>("Option1_0")->isChecked());
    QVERIFY(w->findChild<QRadioButton *>("Option2_0")->isChecked());
    // isHidden tells whether the list itself was hidden. isVisible would be false as well when
    // merely the tab or the window round it is not on show, and would prove nothing here.
    QVERIFY(w->findChild<QComboBox *>("Combo1")->isHidden());
    QCOMPARE(w->findChild<QPushButton *>("command3")->text(), QString("分   析"));
    QCOMPARE(w->findChild<QPushButton *>("command5")->text(), QString("关  闭"));
    QCOMPARE(w->findChild<AnalysisDateBox *>("text1")->text(), today());

    QPointer<AnalySalesQs> gone = w;
    w->findChild<QPushButton *>("command5")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
}

void TestAnalysisWindows::compositionByDishThroughControls()
{
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    // Away from the chart tab, so that finding it current after the analysis shows that the
    // analysis switched to it.
    w->SSTab1->setCurrentIndex(0);
    analyse(w);
    QCOMPARE(w->findChild<AnalysisTextBox *>("Text3")->tableText(), golden("composition_by_dish.txt"));
    QCOMPARE(w->findChild<QLabel *>("Label3")->text(), QString("总金额：37.5"));
    // The quantities sold are 2 + 1 of Rice and 2.5 of Cola; the label shows them as the whole
    // number 5.
    QCOMPARE(w->findChild<QLabel *>("Label4")->text(), QString("总数量：5"));
    auto *chart = w->findChild<AnalysisChartView *>("MSChart1");
    QCOMPARE(chart->title(), QString("按产品统计"));
    QCOMPARE(chart->columnLabel(), QString("销售额"));
    QVERIFY(chart->legendVisible());
    QCOMPARE(chart->rowCount(), 2);
    // The two Rice lines become one row of 24 + 6 = 30, and Cola has 7.5. The rows stand in name
    // order, not by amount or by time of sale.
    QCOMPARE(chart->rows().at(0).label, QString("Cola"));
    QCOMPARE(chart->rows().at(0).value, 7.5);
    QCOMPARE(chart->rows().at(1).label, QString("Rice"));
    QCOMPARE(chart->rows().at(1).value, 30.0);
    // Asked of the inner chart too: the view keeps a title of its own, and what is drawn has to
    // agree with it.
    QCOMPARE(chart->chart()->title(), QString("按产品统计"));
    QCOMPARE(w->SSTab1->currentIndex(), 1);

    // Emptied date boxes set no bound; a range after the data gives the bare header.
    w->text1->clear();
    w->text2->clear();
    analyse(w);
    QCOMPARE(chart->rowCount(), 2);
    // The start is a day after the end. Such a range is not refused, as the empty list of prompts
    // below shows; it simply holds no sales.
    w->text1->setText(FormatShortDate(QDate(2026, 12, 15)));
    w->text2->setText(FormatShortDate(QDate(2026, 12, 14)));
    w->SSTab1->setCurrentIndex(2);
    analyse(w);
    QCOMPARE(w->Text3->tableText(), QString("\r\n  产品名称  \t销售金额\t销售数量"));
    // With nothing sold the labels keep their captions and no figure, not a zero.
    QCOMPARE(w->Label3->text(), QString("总金额："));
    QCOMPARE(w->Label4->text(), QString("总数量："));
    QCOMPARE(chart->rowCount(), 0);
    QVERIFY(chart->chart()->series().isEmpty());
    QCOMPARE(w->SSTab1->currentIndex(), 1);
    QVERIFY(home.prompts->asked.isEmpty());
    // The empty chart says that the range has no sales.
    QCOMPARE(chart->note(),
        QString("所选时间范围（%1 至 %2）内没有销售记录")
            .arg(FormatShortDate(QDate(2026, 12, 15)), FormatShortDate(QDate(2026, 12, 14))));
    // isVisibleTo asks whether the note would be seen if the chart were, so the answer does not
    // depend on the window being on show.
    QVERIFY(chart->findChild<QLabel *>("MSChart1Note")->isVisibleTo(chart));
    // Back to a day with sales: the note must go again, or it would stand over a filled chart.
    w->text1->setText(today());
    w->text2->setText(today());
    analyse(w);
    QCOMPARE(chart->note(), QString());
    QVERIFY(!chart->findChild<QLabel *>("MSChart1Note")->isVisibleTo(chart));
}

void TestAnalysisWindows::dataColumnsUnderTheirHeadings_data()
{
    QTest::addColumn<bool>("byCustomer");
    QTest::newRow("by dish") << false;
    QTest::newRow("by customer") << true;
}

void TestAnalysisWindows::dataColumnsUnderTheirHeadings()
{
    QFETCH(bool, byCustomer);
    TestHome home;
    // Names short and long, Chinese and Latin: each figure must still stand under its heading.
    const QStringList names { "Tea", "宫保鸡丁盖浇饭加蛋加肉", "面", "Beef noodles, large" };
    // Each name gets both an order and a dish line, so either way of grouping yields all four
    // names. The orders are unpaid, which gives the customer table figures in its last column as
    // well.
    for (int i = 0; i < names.size(); ++i) {
        home.addCustomer(names.at(i), { { "company_key", QStringLiteral("k%1").arg(i) } });
        home.insert("sales",
            { { "company_key", QStringLiteral("k%1").arg(i) }, { "totlemoney", 1000 * (i + 1) }, { "receivemoney", 0 },
                { "salesdate", "2026-12-14 10:00:00" } });
        home.insert("SalesMX",
            { { "productname", names.at(i) }, { "price", 1234.5 }, { "num", 3 }, { "zk", 100 },
                { "salesdate", "2026-12-14 10:00:00" }, { "indexflag", "o1" } });
    }
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (byCustomer)
        w->Option1[1]->click();
    analyse(w);
    w->SSTab1->setCurrentIndex(2);
    AnalysisTextBox *table = w->Text3;
    const int lines = table->lineCount();
    QVERIFY(lines >= 6); // the empty first line, the header, the groups, the totals
    const QList<qreal> heading = cellStarts(table, 1);
    QCOMPARE(heading.size(), 2);
    QVERIFY(heading.at(0) > 0 && heading.at(1) > heading.at(0));
    // Every line below the headings is held to the same places, the totals included. A line may
    // have fewer cells than the heading, but not more, as the comparison looks up the heading's
    // start for each of its cells.
    for (int n = 2; n < lines; ++n) {
        const QList<qreal> cells = cellStarts(table, n);
        QVERIFY2(!cells.isEmpty(), qPrintable(table->lineText(n)));
        for (int c = 0; c < cells.size(); ++c)
            QVERIFY2(qAbs(cells.at(c) - heading.at(c)) < 0.5,
                qPrintable(QStringLiteral("line %1, column %2: %3").arg(n).arg(c + 1).arg(table->lineText(n))));
    }
    // The widest name ends before the first figure starts.
    const QFontMetricsF metrics(table->font());
    // The widest name begins at the left edge, so its width is also where it ends.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("宫保鸡丁盖浇饭加蛋加肉")) < heading.at(0));
    // What is printed is the text as the analysis wrote it.
    QVERIFY(table->tableText().startsWith(QStringLiteral("\r\n")));
}

void TestAnalysisWindows::columnsStartPastWidestCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("names and figures") << QStringLiteral(
        "\r\n  客户名称  \t销售金额\t未付金额\r\n北京某某快餐有限公司123\t456.5\t\r\n面\t9\t12345678");
    QTest::newRow("latin") << QStringLiteral("Beef noodles, large\t18\r\nTea\t3.5\r\nAVAWffi\t1");
    // These characters take two UTF-16 units each, so a width added up unit by unit would come out
    // wrong.
    QTest::newRow("beyond the BMP") << QStringLiteral("𠀀𠀁𠀂\t1\r\nab\t2");
    // Three letters with accents are six characters but look like three: the cell has to be
    // measured as a whole.
    QTest::newRow("combining marks") << QStringLiteral("e\u0301e\u0301e\u0301\t1\r\neee\t2");
    QTest::newRow("joiner and right to left") << QStringLiteral("a\u200db\t1\r\nعربي\t2");
    // Lines with different numbers of cells, some of them empty. The first column is as wide as
    // "longer cell" and the second as "b": the "x" has no TAB after it and so does not widen its
    // column.
    QTest::newRow("more cells on one line") << QStringLiteral("a\tb\tc\r\nlonger cell\tx\r\n\t\tlast");
    // Three kinds of line end in one text, and one at the very end, which leaves an empty fourth
    // line.
    QTest::newRow("bare line ends") << QStringLiteral("甲\t1\n乙乙乙\t2\r丙\t3\r\n");
}

void TestAnalysisWindows::columnsStartPastWidestCell()
{
    // Each TAB goes past the widest cell of the column before it (the cell measured whole)
    // plus "0000", whatever the characters, and again after the font changes.
    QFETCH(QString, text);
    // The box is tested by itself, without a window or a home, since its layout depends on the
    // text and the font alone.
    AnalysisTextBox box;
    box.setTableText(text);
    QCOMPARE(box.tableText(), text);
    // The pair stands first in the pattern: otherwise "\r\n" would match as two separate ends and
    // add an empty line.
    const QStringList lines = text.split(QRegularExpression("\r\n|\n|\r"));
    // Works out the expected starts anew from the box's present font, so the same check serves
    // before and after the font change.
    auto check = [&] {
        const QFontMetricsF metrics(box.font());
        QCOMPARE(box.lineCount(), lines.size());
        QList<qreal> widest;
        for (const QString &line : lines) {
            const QStringList cells = line.split('\t');
            // Stops before the last cell: no TAB follows it, so its width moves nothing.
            for (int c = 0; c + 1 < cells.size(); ++c) {
                // The columns are met from left to right, so the list is short by one at most and
                // a single append is enough.
                if (widest.size() <= c)
                    widest.append(0);
                widest[c] = qMax(widest[c], metrics.horizontalAdvance(cells.at(c)));
            }
        }
        const qreal gap = metrics.horizontalAdvance(QStringLiteral("0000"));
        for (int n = 0; n < lines.size(); ++n) {
            QCOMPARE(box.lineText(n), lines.at(n));
            const QList<qreal> starts = box.cellStarts(n);
            QCOMPARE(starts.size(), lines.at(n).count('\t'));
            qreal at = 0;
            // Each start builds on the one before. With widest cells of 50 and 30 and a gap of 20
            // the starts are 50 + 20 = 70 and 70 + 30 + 20 = 120.
            for (int c = 0; c < starts.size(); ++c) {
                at += widest.at(c) + gap;
                QVERIFY2(qAbs(starts.at(c) - at) < 0.01,
                    qPrintable(
                        QStringLiteral("line %1, column %2: %3, not %4").arg(n).arg(c + 1).arg(starts.at(c)).arg(at)));
            }
        }
    };
    check();
    // A failed comparison inside the lambda leaves only the lambda, so the test has to ask before
    // it goes on.
    if (QTest::currentTestFailed())
        return;
    QFont larger = box.font();
    // At twice the size the old places would be far off, so starts kept from the first layout
    // would be noticed.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    box.setFont(larger);
    check();
}

void TestAnalysisWindows::largeTableScrollsToItsEnds()
{
    TestHome home;
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    // Active and not merely exposed: the focus checks and keys below need the window to have the
    // keyboard.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->SSTab1->setCurrentIndex(2);
    AnalysisTextBox *box = w->Text3;
    // As the analyses write: an empty first line, then one line per row; line 7 is wide.
    const int count = 200000;
    QString text;
    for (int i = 1; i < count; ++i)
        text += QStringLiteral("\r\n") + QString::number(i) + (i == 7 ? QString(200, QChar(0x5BBD)) : QString());
    box->setTableText(text);
    QCOMPARE(box->lineCount(), count);
    // The frame shows the scroll bars the ranges call for once the window's events run.
    QTRY_VERIFY(box->horizontalScrollBar()->isVisible() && box->verticalScrollBar()->isVisible());
    QCOMPARE(box->lineText(count - 1), QString::number(count - 1));

    // Focus by Tab and by click, as the box it replaces took it.
    w->command1->setFocus();
    // Backtab goes to the widget before the button in the tab order, so this also fixes the box's
    // place in that order.
    QTest::keyClick(w->command1, Qt::Key_Backtab);
    QVERIFY(box->hasFocus());
    w->command1->setFocus();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->lineRect(2).center());
    QVERIFY(box->hasFocus());

    QScrollBar *v = box->verticalScrollBar();
    QScrollBar *h = box->horizontalScrollBar();
    const int last = count - 1;
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(box->lastVisibleLine(), last);
    QCOMPARE(v->value(), v->maximum());
    QVERIFY(box->viewport()->rect().contains(box->lineRect(last)));
    // lineRect and lineAt must agree even this far down, as the mouse is turned into a line number
    // through them.
    QCOMPARE(box->lineAt(box->lineRect(last).center()), last);
    // Kept for the last comparison of the test. It is taken before anything is selected on that
    // line, so it shows the line without the highlight.
    const QImage bottom = box->viewport()->grab(box->lineRect(last)).toImage();

    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(box->firstVisibleLine(), 0);
    QCOMPARE(v->value(), 0);
    // Seen from the top, the number of the last line on show plus one is the number of lines that
    // fit.
    const int page = box->lastVisibleLine() + 1;
    QVERIFY(page > 5);
    QCOMPARE(v->pageStep(), page);
    // The scroll bar counts in lines, and its value is the first line on show. If 20 lines fit, it
    // ends at 200000 - 20 = 199980, where the last line is at the bottom.
    QCOMPARE(v->maximum(), count - page);
    // Each key starts where the one before left off, so the order of the entries matters: from the
    // top, a page, one line, a page and a line back give page, page + 1, 2 × page + 1 and 2 ×
    // page.
    const QList<std::tuple<int, Qt::KeyboardModifiers, int>> keys { { Qt::Key_PageDown, Qt::NoModifier, page },
        { Qt::Key_Down, Qt::NoModifier, page + 1 }, { Qt::Key_PageDown, Qt::NoModifier, 2 * page + 1 },
        { Qt::Key_Up, Qt::NoModifier, 2 * page }, { Qt::Key_PageUp, Qt::NoModifier, page },
        { Qt::Key_End, Qt::NoModifier, count - page }, { Qt::Key_Home, Qt::NoModifier, 0 } };
    for (const auto &[key, mods, first] : keys) {
        QTest::keyClick(box, Qt::Key(key), mods);
        QCOMPARE(box->firstVisibleLine(), first);
    }
    // The wheel over the lines.
    const QPoint middle = box->viewport()->rect().center();
    // An angle of -120 is one notch of an ordinary wheel towards the user, which scrolls by the
    // number of lines the application is set to.
    QWheelEvent wheel(QPointF(middle), QPointF(box->viewport()->mapToGlobal(middle)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box->viewport(), &wheel);
    QCOMPARE(box->firstVisibleLine(), QApplication::wheelScrollLines());

    // Sideways as far as the wide line reaches; Ctrl+End comes back to the lines' start.
    const qreal wide = QFontMetricsF(box->font()).horizontalAdvance(box->lineText(7));
    QVERIFY2(qAbs(h->maximum() - (wide - box->viewport()->width())) < 12, qPrintable(QString::number(h->maximum())));
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QCOMPARE(h->value(), 2 * h->singleStep());
    QTest::keyClick(box, Qt::Key_Left);
    QCOMPARE(h->value(), h->singleStep());
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(h->value(), 0);
    QCOMPARE(box->lastVisibleLine(), last);

    // Ctrl+A, Ctrl+C: the whole table as written.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // Copying must take the stored text and not just the lines on show, with its line ends and
    // TABs unchanged.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // What the bottom showed is that last line, painted as a table of that line alone
    // paints it.
    box->setTableText(box->lineText(last));
    QCOMPARE(box->viewport()->grab(box->lineRect(0)).toImage(), bottom);
}

void TestAnalysisWindows::selectAllCopiesTheTextAsWritten_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Ctrl+A, Ctrl+C") << false;
    QTest::newRow("context menu") << true;
}

void TestAnalysisWindows::selectAllCopiesTheTextAsWritten()
{
    QFETCH(bool, byMenu);
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    analyse(w);
    w->SSTab1->setCurrentIndex(2);
    AnalysisTextBox *box = w->Text3;
    box->setFocus();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text beforehand shows whether a copy really wrote to the clipboard.
    clipboard->setText(QStringLiteral("before"));

    // Nothing selected: copying leaves the clipboard as it was.
    if (byMenu) {
        QMenu *menu = openMenu(box);
        QVERIFY(menu);
        QList<QString> texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, QList<QString>({ "复制", "全选" }));
        QVERIFY(!menuAction(menu, "复制")->isEnabled());
        menuAction(menu, "全选")->trigger();
        menu->close();
        // The closed menu is deleted later, so its deletion is forced here. If it were still a
        // child of the box, the next openMenu could return it instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box->findChild<QMenu *>());
        // Selecting alone does not copy; the clipboard changes only with the copy action.
        QCOMPARE(clipboard->text(), QString("before"));
        menu = openMenu(box);
        QVERIFY(menuAction(menu, "复制")->isEnabled());
        menuAction(menu, "复制")->trigger();
        menu->close();
    } else {
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("before"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    }
    // Both ways meet here: the selection covers all lines, the empty first one included.
    QCOMPARE(box->selectionFirst(), 0);
    QCOMPARE(box->selectionLast(), box->lineCount() - 1);
    QCOMPARE(clipboard->text(), golden("composition_by_dish.txt"));
    QCOMPARE(clipboard->text(), box->tableText());
}

void TestAnalysisWindows::mouseSelectsWholeLines_data()
{
    // Lines counted from the first on show; a row scrolled a page down first.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("shiftClick");
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("drag down") << 3 << 5 << false << false;
    QTest::newRow("drag up, scrolled") << 5 << 3 << false << true;
    QTest::newRow("shift-click, scrolled") << 3 << 5 << true << true;
    QTest::newRow("shift-click upward") << 5 << 3 << true << false;
}

void TestAnalysisWindows::mouseSelectsWholeLines()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, shiftClick);
    QFETCH(bool, scrolled);
    TestHome home;
    seedMenu(home);
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    analyse(w);
    w->SSTab1->setCurrentIndex(2);
    AnalysisTextBox *box = w->Text3;
    QTest::qWait(20);
    // A click elsewhere first: the next press starts afresh.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->lineRect(8).center());
    QVERIFY(box->hasFocus());
    if (scrolled)
        QTest::keyClick(box, Qt::Key_PageDown);
    // The line numbers of the rows are counted from here, which lets one set of numbers serve a
    // scrolled and an unscrolled table.
    const int base = box->firstVisibleLine();
    QCOMPARE(base > 0, scrolled);
    if (shiftClick) {
        // The plain click sets the line the selection is anchored to; the click with Shift extends
        // from there, upwards as well as downwards.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->lineRect(base + from).center());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ShiftModifier, box->lineRect(base + to).center());
    } else {
        dragLines(box, base + from, base + to);
    }
    // First and last are in table order whichever way the mouse went: from 5 to 3 still gives 3 as
    // the first.
    QCOMPARE(box->selectionFirst(), base + 3);
    QCOMPARE(box->selectionLast(), base + 5);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // section counts the pieces between line ends from 0, so its numbers are the table's line
    // numbers, both ends included.
    QCOMPARE(copied, box->tableText().section("\r\n", base + 3, base + 5));
    QCOMPARE(copied.split("\r\n").size(), 3);
    // Three lines of three cells each have 3 × 2 TABs.
    QCOMPARE(copied.count('\t'), 6); // the cells as written

    // The selected lines, and only they, wear the highlight, across the whole line.
    const QImage shown = box->viewport()->grab().toImage();
    const QColor highlight = box->palette().color(QPalette::Highlight);
    // One line more on either side, so that a highlight reaching too far is caught too.
    for (int n = base + 2; n <= base + 6; ++n) {
        // Close to the right edge, past the text, where the pixel has the colour of the background
        // and not of a letter.
        const QPoint at(box->viewport()->width() - 3, box->lineRect(n).center().y());
        const bool selected = n >= base + 3 && n <= base + 5;
        QVERIFY2((shown.pixelColor(at) == highlight) == selected, qPrintable(QStringLiteral("line %1").arg(n)));
    }
}

void TestAnalysisWindows::dragPastTheBottomScrollsOn()
{
    TestHome home;
    seedMenu(home);
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    analyse(w);
    w->SSTab1->setCurrentIndex(2);
    AnalysisTextBox *box = w->Text3;
    QTest::qWait(20);
    QWidget *port = box->viewport();
    // The timers that run for the box, the one that scrolls on while the button is held among them.
    const auto timers = [box] {
        QList<int> ids;
        for (const QAbstractEventDispatcher::TimerInfo &t : QAbstractEventDispatcher::instance()->registeredTimers(box))
            ids << t.timerId;
        return ids;
    };
    // Taken before the press, so that timers the box has for other purposes can be left out later.
    const QList<int> before = timers();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, box->lineRect(3).center());
    // Held below the box: the lines run on and the selection with them, to the last shown.
    const QPoint below(20, port->height() + 10);
    QMouseEvent move(QEvent::MouseMove, QPointF(below), QPointF(port->mapToGlobal(below)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    // No further mouse event is sent: the lines can only move on because a timer keeps scrolling
    // while the button is held.
    QTRY_VERIFY(box->firstVisibleLine() >= 3);
    QList<int> scrolling = timers();
    // What remains are the timers started since the press.
    for (int id : before)
        scrolling.removeAll(id);
    QVERIFY(!scrolling.isEmpty());
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, below);
    QCOMPARE(box->selectionFirst(), 3);
    // The selection ends with the last line on show, since the pointer is below the box and not
    // over a line.
    QCOMPARE(box->selectionLast(), box->lastVisibleLine());
    // Let go, it stops: no timer is left to scroll on, and what was pending moves nothing.
    const int stopped = box->firstVisibleLine();
    for (int id : std::as_const(scrolling))
        QVERIFY(!timers().contains(id));
    // An event already queued when the button was let go would be handled here and show as a
    // further step.
    QCoreApplication::processEvents();
    QCOMPARE(box->firstVisibleLine(), stopped);
}

void TestAnalysisWindows::wholeMenuChartScrollsWithLabels()
{
    TestHome home;
    const QStringList names = seedMenu(home);
    QCOMPARE(names.size(), 500);
    AnalySalesGc *w = openAnalySalesGc();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    analyse(w);
    AnalysisChartView *chart = w->MSChart1;
    QCOMPARE(w->SSTab1->currentIndex(), 1);
    // Gives the chart time to be laid out: the number of rows on show depends on the width it
    // gets.
    QTest::qWait(50);

    // Every dish and figure is kept.
    QCOMPARE(chart->rowCount(), 500);
    QCOMPARE(chart->rows().at(0).label, names.at(0));
    QCOMPARE(chart->rows().at(499).value, 500.0);
    // A stretch at a time, each row wide enough for its bar and its label.
    const int shown = chart->shownRowCount();
    QVERIFY2(shown >= 10 && shown < 500, qPrintable(QString::number(shown)));
    QVERIFY2(chart->chart()->plotArea().width() / shown >= 18,
        qPrintable(QStringLiteral("%1 px for %2 rows").arg(chart->chart()->plotArea().width()).arg(shown)));
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // The axis and the bars hold the stretch on show, not the whole menu.
    QCOMPARE(axis->count(), shown);
    auto *bars = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
    QVERIFY(bars);
    // Reads label and figure back from what is drawn, as "name=value". Joined like this, a label
    // that slipped against its bar is noticed.
    const auto barsOnShow = [&] {
        QStringList out;
        for (int i = 0; i < bars->barSets().first()->count(); ++i)
            out << axis->at(i) + '=' + QString::number(bars->barSets().first()->at(i));
        return out;
    };
    // The same list taken from the chart's own rows, from the first on show onwards; it is read
    // anew after each scrolling.
    const auto rowsOnShow = [&] {
        QStringList out;
        for (int i = chart->firstShownRow(); i < chart->firstShownRow() + shown; ++i)
            out << chart->rows().at(i).label + '=' + QString::number(chart->rows().at(i).value);
        return out;
    };
    QCOMPARE(barsOnShow(), rowsOnShow());
    QVERIFY(axis->labelsVisible());
    QCOMPARE(axis->min(), names.at(0));
    QCOMPARE(axis->max(), names.at(shown - 1));

    // The scroll bar under the chart, and the wheel over it, go along the menu.
    QScrollBar *bar = chart->rowScrollBar();
    QVERIFY(bar->isVisible());
    // The value of the bar is the index of the first row on show. With 25 rows on show it would
    // end at 475, which shows rows 475 to 499.
    QCOMPARE(bar->maximum(), 500 - shown);
    bar->setValue(bar->maximum());
    QCOMPARE(axis->max(), names.at(499));
    QCOMPARE(axis->min(), names.at(500 - shown));
    QCOMPARE(barsOnShow(), rowsOnShow());
    bar->setValue(0);
    // The wheel arrives where the pointer is: on the chart's viewport.
    const QPoint middle = chart->viewport()->rect().center();
    QWheelEvent wheel(QPointF(middle), QPointF(chart->viewport()->mapToGlobal(middle)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart->viewport(), &wheel);
    QVERIFY(bar->value() > 0);
    // The test leaves open how far a notch goes, but the axis has to begin with the row the chart
    // says is first.
    QCOMPARE(axis->min(), names.at(chart->firstShownRow()));

    // A short result again fits without the scroll bar.
    w->text1->setText(FormatShortDate(QDate(2026, 12, 15)));
    analyse(w);
    QVERIFY(!bar->isVisible());
}

void TestAnalysisWindows::compositionByCustomerThroughControls()
{
    TestHome home;
    // Without its record this customer's order has a key that matches no customer. It must still
    // be counted, under the key itself as its name.
    home.exec("delete from company where company_key = '堂吃'");
    home.addCustomer("张三", { { "company_key", "k1" } });
    home.addCustomer("李四", { { "company_key", "k2" } });
    auto order = [&](const QString &key, double total, double received) {
        home.insert("sales",
            { { "company_key", key }, { "totlemoney", total }, { "receivemoney", received },
                { "salesdate", "2026-12-14 10:00:00" } });
    };
    // The unpaid amount is the sum of total less received: 20 for the first order, 0 for the
    // second, 15 for the third and 0 for the last, together 35. The two k1 orders belong to one
    // customer.
    order("k1", 30, 10);
    order("k2", 20, 20);
    order("k1", 15, 0);
    order("堂吃", 6, 6);
    AnalySalesGc *w = openAnalySalesGc();
    w->findChild<QRadioButton *>("Option1_1")->click();
    analyse(w);
    QCOMPARE(w->Text3->tableText(), golden("composition_by_customer_window.txt"));
    // By customer this label tells the unpaid amount, where by dish it tells the quantity.
    QCOMPARE(w->Label4->text(), QString("未付金额：35"));
    QCOMPARE(w->MSChart1->title(), QString("按客户统计"));
    QCOMPARE(w->MSChart1->rows().last().label, QString("堂吃"));
}

void TestAnalysisWindows::badDateChangesNothing_data()
{
    QTest::addColumn<bool>("trend");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    // Written in a proper form, but February has no 30th day: the date itself is checked, not just
    // its pattern.
    QTest::newRow("composition, start") << false << "2026-02-30" << today() << "请输入有效的开始时间格式";
    QTest::newRow("composition, end") << false << today() << "明天"
                                      << "请输入有效的结束时间格式";
    QTest::newRow("trend, start") << true << "abc" << today() << "请输入有效的开始时间格式";
    // An empty start sets no bound and is accepted, so the message has to be about the end.
    QTest::newRow("trend, end") << true << ""
                                << "12/xx"
                                << "请输入有效的结束时间格式";
}

void TestAnalysisWindows::badDateChangesNothing()
{
    QFETCH(bool, trend);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    TestHome home;
    seedDishes(home);
    // The steps below use only what both windows have from their common base, so one test serves
    // both.
    AnalysisChartFrame *w = trend ? static_cast<AnalysisChartFrame *>(openAnalySalesQs())
                                  : static_cast<AnalysisChartFrame *>(openAnalySalesGc());
    analyse(w);
    const QString before = w->Text3->tableText();
    const QString label3 = w->Label3->text();
    const int rows = w->MSChart1->rowCount();
    // Something must be on show beforehand, or "unchanged" would hold for an empty window as well.
    QVERIFY(rows > 0);
    w->SSTab1->setCurrentIndex(0);
    w->text1->setText(start);
    w->text2->setText(end);
    // Clicked directly and not through analyse, which would wait for a signal that a refused date
    // does not bring. The message is there as soon as the click returns.
    w->command3->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().text, message);
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::Ok);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QCOMPARE(w->Text3->tableText(), before);
    QCOMPARE(w->Label3->text(), label3);
    QCOMPARE(w->MSChart1->rowCount(), rows);
    // An analysis that ran would have moved to the chart tab.
    QCOMPARE(w->SSTab1->currentIndex(), 0);
}

void TestAnalysisWindows::chartTypeOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("seriesType");
    // The codes do not follow the order of the options: Option5 has 3 and Option6 has 2. The
    // series type is what is really drawn, and Option6 is drawn as a line.
    QTest::newRow("三维直方图") << "Option3" << 0 << int(QAbstractSeries::SeriesTypeBar);
    QTest::newRow("二维直方图") << "Option4" << 1 << int(QAbstractSeries::SeriesTypeBar);
    QTest::newRow("三维折线图") << "Option5" << 3 << int(QAbstractSeries::SeriesTypeLine);
    QTest::newRow("三维面积图") << "Option6" << 2 << int(QAbstractSeries::SeriesTypeLine);
    QTest::newRow("二维面积图") << "Option7" << 4 << int(QAbstractSeries::SeriesTypeArea);
}

void TestAnalysisWindows::chartTypeOptions()
{
    QFETCH(QString, option);
    QFETCH(int, code);
    QFETCH(int, seriesType);
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    // Chosen before and after an analysis: the analysis keeps the type.
    w->findChild<QRadioButton *>(option)->click();
    QCOMPARE(w->MSChart1->chartType(), code);
    analyse(w);
    QCOMPARE(w->MSChart1->chartType(), code);
    // Exactly one series: an analysis replaces the old drawing and does not add to it.
    QCOMPARE(w->MSChart1->chart()->series().size(), 1);
    QCOMPARE(int(w->MSChart1->chart()->series().first()->type()), seriesType);
    // Each row on show has its bar or point, with its figure.
    QAbstractSeries *series = w->MSChart1->chart()->series().first();
    QList<qreal> drawn;
    if (auto *bars = qobject_cast<QBarSeries *>(series)) {
        for (int i = 0; i < bars->barSets().first()->count(); ++i)
            drawn << bars->barSets().first()->at(i);
    } else {
        // An area keeps its figures in its upper line; a line chart holds them itself.
        auto *area = qobject_cast<QAreaSeries *>(series);
        auto *line = area ? area->upperSeries() : qobject_cast<QLineSeries *>(series);
        QVERIFY(line);
        // Counts only the points that stand on a row, which have x from 0 to the number of rows on
        // show less one. Points outside that stretch belong to no row.
        for (const QPointF &p : line->points())
            if (p.x() >= 0 && p.x() < w->MSChart1->shownRowCount())
                drawn << p.y();
    }
    QList<qreal> rows;
    for (int i = 0; i < w->MSChart1->shownRowCount(); ++i)
        rows << w->MSChart1->rows().at(w->MSChart1->firstShownRow() + i).value;
    QVERIFY(!rows.isEmpty());
    QCOMPARE(drawn, rows);
    // Goes to another type and back, so that the option is really chosen anew; for Option3 itself
    // the other type has to be Option7.
    w->findChild<QRadioButton *>(option == "Option3" ? "Option7" : "Option3")->click();
    w->findChild<QRadioButton *>(option)->click();
    analyse(w);
    QCOMPARE(w->MSChart1->chartType(), code);
    QCOMPARE(int(w->MSChart1->chart()->series().first()->type()), seriesType);
}

void TestAnalysisWindows::trendDishListAndScope()
{
    TestHome home;
    // Removes the dishes the home starts with, so the list holds just the three added next.
    home.exec("delete from product");
    // The names are not in alphabetical order, which shows that the list keeps the order of the
    // records. The apostrophe in O'Neil would break a query that puts the name in unquoted.
    for (const char *dish : { "Soup", "O'Neil", "Apple" })
        home.addProduct(dish, 3);
    // The order's 20 differs from the dish line's 3 × 2.5 = 7.5 on purpose of the check: the
    // figure shown tells which of the two tables was read.
    home.insert("sales",
        { { "totlemoney", 20 }, { "receivemoney", 20 }, { "salesdate", "2026-12-14 10:00:00" },
            { "indexflag", "o1" } });
    home.insert("SalesMX",
        { { "productname", "O'Neil" }, { "price", 3 }, { "num", 2.5 }, { "zk", 100 },
            { "salesdate", "2026-12-14 10:00:00" }, { "indexflag", "o1" } });
    AnalySalesQs *w = openAnalySalesQs();
    auto *combo = w->findChild<QComboBox *>("Combo1");
    w->findChild<QRadioButton *>("Option2_1")->click();
    QVERIFY(!combo->isHidden());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QString("Soup"));
    QCOMPARE(combo->itemText(1), QString("O'Neil"));
    QCOMPARE(combo->itemText(2), QString("Apple"));
    // No dish is chosen for the user.
    QCOMPARE(combo->currentIndex(), -1);
    // Shown again: read again, not doubled.
    w->findChild<QRadioButton *>("Option2_1")->click();
    QCOMPARE(combo->count(), 3);

    combo->setCurrentIndex(1);
    w->findChild<QRadioButton *>("Option1_2")->click();
    analyse(w);
    QCOMPARE(w->MSChart1->title(), QString("按天分析图表"));
    QCOMPARE(w->Label4->text(), QString("总数量：2"));
    // Piece 2 is the line after the empty one and the headings. It has the moment of the sale, 7.5
    // as amount and the quantity 2.5 shown as 2.
    QCOMPARE(w->Text3->tableText().section("\r\n", 2, 2), today() + " 10:00:00\t7.5\t2\t ");

    w->findChild<QRadioButton *>("Option2_0")->click();
    QVERIFY(combo->isHidden());
    // For all dishes the figures come from the orders: 20 in total, and 20 - 20 = 0 unpaid in the
    // label that held the quantity before.
    analyse(w);
    QCOMPARE(w->MSChart1->title(), QString("按天统计"));
    QCOMPARE(w->Label3->text(), QString("总金额：20"));
    QCOMPARE(w->Label4->text(), QString("未付金额：0"));
}

void TestAnalysisWindows::cancelKeepsWhatWasShown()
{
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    analyse(w);
    const QString shown = w->Text3->tableText();
    QVERIFY(shown.contains("Rice"));

    // Another range, cancelled from its progress box before its figures come back.
    QSignalSpy finished(w, &AnalysisChartFrame::analysed);
    w->SSTab1->setCurrentIndex(0);
    w->text1->setText(FormatShortDate(QDate(2027, 1, 1)));
    w->text2->setText(FormatShortDate(QDate(2027, 1, 2)));
    w->command3->click();
    // The click returns while the work is still going on; the disabled button keeps a second
    // analysis from starting meanwhile.
    QVERIFY(w->analysing());
    QVERIFY(!w->command3->isEnabled());
    auto *progress = w->findChild<QProgressDialog *>("analysisProgress");
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QString("正在分析……"));
    QCOMPARE(progress->windowTitle(), QString("销售构成分析"));
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("取消"));
    cancel->click();
    QTRY_VERIFY(!w->analysing());
    // Some time for a late result to arrive; if the cancelled figures were still shown, the checks
    // below would see it.
    QTest::qWait(20);
    QCOMPARE(finished.size(), 0);
    QVERIFY(w->command3->isEnabled());
    QVERIFY(!w->findChild<QProgressDialog *>("analysisProgress"));
    QCOMPARE(w->Text3->tableText(), shown);
    QCOMPARE(w->SSTab1->currentIndex(), 0);

    // Run again, it shows the new range.
    analyse(w);
    QCOMPARE(w->Text3->tableText(), QString("\r\n  产品名称  \t销售金额\t销售数量"));
}

void TestAnalysisWindows::failedReadKeepsWhatWasShownAndSaysWhy()
{
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    w->Option1[1]->click();
    // A good analysis first, so there are figures on show that the failed one could spoil.
    analyse(w);
    const QString text = w->Text3->tableText();
    const QString label3 = w->Label3->text();
    QCOMPARE(label3, QString("总金额：37.5"));
    const int rows = w->MSChart1->rowCount();
    QCOMPARE(rows, 1);

    // The orders of the day can no longer be read whole.
    addOrdersAndDamageThem(home);
    w->SSTab1->setCurrentIndex(0);
    analyseFailing(w);
    verifyToldDamaged(home);
    // Neither "no sales" nor a part of them: what was shown stays, on the tab it was on.
    QCOMPARE(w->Text3->tableText(), text);
    QCOMPARE(w->Label3->text(), label3);
    QCOMPARE(w->MSChart1->rowCount(), rows);
    QCOMPARE(w->SSTab1->currentIndex(), 0);
    // The window must be usable after the failure: the button is back and no analysis counts as
    // running.
    QVERIFY(w->command3->isEnabled());
    QVERIFY(!w->analysing());
}

void TestAnalysisWindows::failedFirstReadShowsNoSalesText()
{
    TestHome home;
    addOrdersAndDamageThem(home);
    // By moment the orders are read one by one in date order: the damage is met part way.
    AnalySalesQs *w = openAnalySalesQs();
    w->Option1[2]->click();
    analyseFailing(w);
    verifyToldDamaged(home);
    // A reading that failed knows nothing about sales, so the note for an empty range would be
    // wrong here.
    QVERIFY(!w->MSChart1->note().contains("没有销售记录"));
    QCOMPARE(w->MSChart1->rowCount(), 0);
    QVERIFY(w->Text3->tableText().isEmpty());
    QVERIFY(w->Label3->text().isEmpty());
    QVERIFY(w->Label4->text().isEmpty());
}

void TestAnalysisWindows::anotherPcsLockIsNamedThenReadAgain()
{
    // Set before the home is made, so that its database is opened with this journal; the lock
    // shuts out readers only in this mode.
    Db::setJournal(Db::Journal::Rollback);
    // Declared before the home and therefore run after the home is gone, also when a check fails.
    // Later tests get the usual journal back.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    analyseUnderLockThenAgain(home, w);
    // And again, each on a reading of its own.
    for (int i = 0; i < 3; ++i)
        analyse(w);
    QCOMPARE(w->Label3->text(), QString("总金额：37.5"));
    QCOMPARE(home.prompts->asked.size(), 1);
}

void TestAnalysisWindows::dateBoxCalendarPick()
{
    TestHome home;
    AnalySalesGc *w = openAnalySalesGc();
    w->SSTab1->setCurrentIndex(0);
    // The first action of the date box is the one that opens its calendar.
    w->text1->actions().first()->trigger();
    auto *calendar = w->text1->findChild<QCalendarWidget *>();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 14));
    // The signal stands for a click on that day, so the test need not know where the calendar
    // draws it.
    emit calendar->clicked(QDate(2026, 11, 3));
    QCOMPARE(w->text1->text(), FormatShortDate(QDate(2026, 11, 3)));
    // The text written by the pick has to be readable as a date again when the analysis takes its
    // range.
    QCOMPARE(AnalysisRange::read(w->text1->text(), w->text2->text())->from, QDate(2026, 11, 3));
}

void TestAnalysisWindows::printHandsTextToDefaultPrinter()
{
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    analyse(w);
    w->SSTab1->setCurrentIndex(2);
    w->findChild<QPushButton *>("command1")->click();
    QCOMPARE(home.printers->jobs.size(), 1);
    const PrintedJob &job = home.printers->jobs.first();
    // The printer gets the text as the analysis wrote it, with TABs and line ends, not a picture
    // of the box.
    QCOMPARE(job.text, w->Text3->tableText());
    QVERIFY(job.text.startsWith("\r\n  产品名称  \t"));
    QCOMPARE(job.fontFamily, QString("宋体"));
    QVERIFY(job.printerName.isEmpty()); // the default printer
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestAnalysisWindows::printWithoutPrinterOrFailing()
{
    TestHome home;
    AnalySalesQs *w = openAnalySalesQs();
    // With no printer at all nothing must be sent, and the user is told why.
    home.printers->names.clear();
    w->command1->click();
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.prompts->lastText(), QString("没有可用的打印机，无法打印"));

    home.printers->names = QStringList { "前台打印机" };
    // Now there is a printer but the job fails, which has to give a message of its own.
    home.printers->fail = true;
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QString("打印失败，请检查打印机"));
    QCOMPARE(home.prompts->asked.size(), 2);
}

// Makes pictures for looking at, not for comparing, and is skipped unless the environment names a
// folder for them. One window goes through several states in turn, so each step builds on the data
// and options left by the one before.
void TestAnalysisWindows::screenshot()
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.exec("delete from company where company_key = '堂吃'");
    home.addCustomer("张三", { { "company_key", "k1" } });
    home.addCustomer("李四", { { "company_key", "k2" } });
    home.addCustomer("王五", { { "company_key", "k3" } });
    const QList<std::tuple<QString, double, double, QString>> orders { { "k1", 45, 10, "2026-01-14 10:00:00" },
        { "k2", 120, 120, "2026-03-02 12:00:00" }, { "k3", 80, 50, "2026-06-20 18:00:00" },
        { "堂吃", 66, 66, "2026-09-09 11:00:00" }, { "k1", 150, 150, "2026-10-01 12:00:00" },
        { "k2", 95.5, 0, "2026-12-14 09:00:00" } };
    for (const auto &[key, total, received, when] : orders)
        home.insert("sales",
            { { "company_key", key }, { "totlemoney", total }, { "receivemoney", received }, { "salesdate", when } });

    AnalySalesGc *gc = openAnalySalesGc();
    // Only the start is moved; the end still holds today, so the range takes in all the orders
    // above.
    gc->text1->setText(FormatShortDate(QDate(2026, 1, 1)));
    gc->Option1[1]->click();
    gc->Option4->click();
    analyse(gc);
    QVERIFY(QTest::qWaitForWindowExposed(gc));
    QTest::qWait(200);
    gc->grab().save(QDir(dir).filePath("AnalySalesGc.png"));
    // The chart on tab 1 was pictured just before.
    for (int tab : { 0, 2 }) {
        gc->SSTab1->setCurrentIndex(tab);
        QTest::qWait(50);
        gc->grab().save(QDir(dir).filePath(QStringLiteral("AnalySalesGc-%1.png").arg(tab)));
    }

    // The data tab by dish, names of every width; the window and, for how it stands on the
    // desktop, the whole screen.
    auto shootScreen = [&](QWidget *w, const QString &name) {
        // The whole screen is taken only under X11 ("xcb"), as grabbing window 0 there gives the
        // desktop with the frames round the windows.
        w->grab().save(QDir(dir).filePath(name + ".png"));
        if (QScreen *screen = w->screen(); screen && QGuiApplication::platformName() == "xcb")
            screen->grabWindow(0).save(QDir(dir).filePath(name + "-screen.png"));
    };
    const QList<std::tuple<QString, double, int>> dishes { { "Tea", 3, 12 }, { "宫保鸡丁盖浇饭加蛋加肉", 28.5, 3 },
        { "面", 9, 40 }, { "Beef noodles, large", 18, 7 }, { "酸菜鱼套餐", 32, 15 } };
    for (const auto &[name, price, num] : dishes)
        home.insert("SalesMX",
            { { "productname", name }, { "price", price }, { "num", num }, { "zk", 100 },
                { "salesdate", "2026-12-14 12:00:00" }, { "indexflag", "o2" } });
    gc->text1->setText(today());
    gc->Option1[0]->click();
    analyse(gc);
    gc->SSTab1->setCurrentIndex(2);
    QTest::qWait(200);
    shootScreen(gc, "AnalySalesGc-data-by-dish");
    // The chart of a whole menu of 500 dishes, at its start and scrolled along.
    home.exec("delete from SalesMX");
    seedMenu(home);
    analyse(gc);
    QTest::qWait(300);
    shootScreen(gc, "AnalySalesGc-500dishes");
    gc->MSChart1->rowScrollBar()->setValue(240);
    QTest::qWait(200);
    shootScreen(gc, "AnalySalesGc-500dishes-scrolled");
    // Its table on the data tab, a page down, three lines dragged over.
    gc->SSTab1->setCurrentIndex(2);
    QTest::qWait(100);
    // The click gives the table the focus, which the Page Down key needs.
    QTest::mouseClick(gc->Text3->viewport(), Qt::LeftButton, Qt::NoModifier, gc->Text3->lineRect(0).center());
    QTest::keyClick(gc->Text3, Qt::Key_PageDown);
    dragLines(gc->Text3, gc->Text3->firstVisibleLine() + 3, gc->Text3->firstVisibleLine() + 5);
    QTest::qWait(100);
    shootScreen(gc, "AnalySalesGc-data-500dishes");
    // A range without sales.
    gc->text1->setText(FormatShortDate(QDate(2026, 12, 1)));
    gc->text2->setText(FormatShortDate(QDate(2026, 12, 10)));
    analyse(gc);
    QTest::qWait(200);
    shootScreen(gc, "AnalySalesGc-no-sales");
    // An empty end sets no upper bound for the analyses that follow.
    gc->text2->setText(QString());
    home.exec("delete from SalesMX");
    // By customer, a long name: the figures still stand past it.
    home.addCustomer(
        "北京市朝阳区建国门外大街某某快餐连锁有限公司第一百二十三分店东门外卖窗口", { { "company_key", "k9" } });
    home.insert("sales",
        { { "company_key", "k9" }, { "totlemoney", 1234.5 }, { "receivemoney", 1000 },
            { "salesdate", "2026-12-14 12:00:00" } });
    gc->text1->setText(FormatShortDate(QDate(2026, 1, 1)));
    gc->Option1[1]->click();
    analyse(gc);
    gc->SSTab1->setCurrentIndex(2);
    QTest::qWait(200);
    shootScreen(gc, "AnalySalesGc-data-long-name");

    AnalySalesQs *qs = openAnalySalesQs();
    qs->text1->setText(FormatShortDate(QDate(2026, 1, 1)));
    qs->Option1[1]->click();
    qs->Option5->click();
    analyse(qs);
    QVERIFY(QTest::qWaitForWindowExposed(qs));
    QTest::qWait(200);
    qs->grab().save(QDir(dir).filePath("AnalySalesQs.png"));
    // Chosen after the analysis and not analysed again: it brings out the list of dishes for the
    // picture of the options tab.
    qs->Option2[1]->click();
    for (int tab : { 0, 2 }) {
        qs->SSTab1->setCurrentIndex(tab);
        QTest::qWait(50);
        qs->grab().save(QDir(dir).filePath(QStringLiteral("AnalySalesQs-%1.png").arg(tab)));
    }
}

// The message of an analysis that could not read the orders, over its window, as the
// whole screen shows it under a window manager.
void TestAnalysisWindows::failedReadScreenshot()
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // By dish first, while the file is whole, so the window behind the message shows figures. The
    // second analysis goes by customer and meets the damaged orders.
    analyse(w);
    addOrdersAndDamageThem(home);
    w->Option1[1]->click();
    w->SSTab1->setCurrentIndex(0);
    analyseFailing(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    // In a test the request is only recorded, so the real box is built from it here, with the
    // window as its parent.
    const std::unique_ptr<QMessageBox> box = PromptBox::build(home.prompts->asked.first(), w);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QTest::qWait(400);
    QDir().mkpath(dir);
    QVERIFY(w->screen()->grabWindow(0).save(QDir(dir).filePath("report-failed.png")));
}

// Under another PC's lock: the message over the window; then, the lock gone, the figures.
void TestAnalysisWindows::lockedThenReadAgainScreenshot()
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    QDir().mkpath(dir);
    // Before the home, as its database has to be opened with this journal for the lock to keep
    // readers out; the guard below sets the usual one again after the home is gone.
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    seedDishes(home);
    AnalySalesGc *w = openAnalySalesGc();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The lambda runs while the lock is held. The box is gone when it returns, so the later
    // picture shows the window without it.
    analyseUnderLockThenAgain(home, w, [&] {
        const std::unique_ptr<QMessageBox> box = PromptBox::build(home.prompts->asked.first(), w);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QTest::qWait(400);
        QVERIFY(w->screen()->grabWindow(0).save(QDir(dir).filePath("AnalySalesGc-locked.png")));
    });
    QTest::qWait(400);
    QVERIFY(w->screen()->grabWindow(0).save(QDir(dir).filePath("AnalySalesGc-read-again.png")));
}

// Makes the main function with an application object, which widgets need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
