// Dates typed by keys into the date boxes of the real windows, as an operator types them:
// a whole date over the selected text in its usual forms; after a click on the year, the
// month or the day, a whole date, a month and day, a day alone and half a date; a day
// picked from the calendar by keys, and text that names no day. Each case then runs the
// window's own command and checks the date that command used: the main window's
// since-date list, the delivery detail list's lines, the sales statistics' days, the
// analyses' ranges and the orders a purge leaves.
#include "MainWindowSpy.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "orders/OrderPurge.h"
#include "reports/AnalysisRange.h"
#include "reports/DeliveryDetailModel.h"
#include "ui/core/DateBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/reports/AnalysisChartFrame.h"
#include "ui/reports/AnalysisChartView.h"
#include "ui/reports/ReportDateBox.h"
#include "ui/reports/repSalMx.h"
#include "ui/reports/repsal.h"
#include "ui/settings/delData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace
{

const QDate kToday(2026, 12, 14); // the test clock's day

// Orders at noon of the day before, of and after each date the cases expect, so that the
// lines listed tell exactly which date bounded them.
const QList<QDate> kExpected { QDate(2026, 12, 1), QDate(2026, 11, 14), QDate(2025, 12, 14), QDate(2026, 12, 7), kToday,
    QDate(2025, 11, 14), QDate(2026, 1, 14) };

QList<QDate> orderDays()
{
    QList<QDate> days;
    for (const QDate &d : kExpected)
        for (int k = -1; k <= 1; ++k)
            if (!days.contains(d.addDays(k)))
                days.append(d.addDays(k));
    std::sort(days.begin(), days.end());
    return days;
}

QString orderNo(const QDate &day)
{
    return day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-00001");
}

// The customer's orders, one a day (after a purge or an analysis, anew).
void addOrders(const TestHome &home)
{
    if (home.count(QStringLiteral("sales")) == orderDays().size())
        return;
    Db::Transaction tx(home.db());
    home.exec(QStringLiteral("delete from SalesMX"));
    home.exec(QStringLiteral("delete from sales"));
    for (const QDate &day : orderDays()) {
        const QString flag = QStringLiteral("F") + day.toString(QStringLiteral("yyyyMMdd"));
        const QString at = isoDate(day) + QStringLiteral(" 12:00:00");
        home.insert(QStringLiteral("sales"),
            { { "indexflag", flag }, { "company_key", "K1" }, { "salesdate", at }, { "orderno", orderNo(day) },
                { "sales_connect", QStringLiteral("小王") }, { "Createtime", isoDate(day) }, { "Sal_DATE", at } });
        home.insert(QStringLiteral("SalesMX"),
            { { "indexflag", flag }, { "company_key", "K1" }, { "salesdate", at }, { "productname", "米饭" },
                { "price", 1 }, { "num", 1 }, { "unitprice", 1 } });
    }
    tx.commit();
}

// Where to click to land in the year, month or day of the text a box shows: the middle
// of that run of digits.
QPoint pointOverPart(QLineEdit *box, int part)
{
    const QString t = box->text();
    int found = -1, start = -1, end = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).isDigit() && (i == 0 || !t.at(i - 1).isDigit()) && ++found == part) {
            start = i;
            end = i;
            while (end < t.size() && t.at(end).isDigit())
                ++end;
            break;
        }
    }
    if (start < 0)
        return {};
    const int keep = box->cursorPosition();
    box->setCursorPosition(start);
    const int left = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->setCursorPosition(end);
    const int right = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->setCursorPosition(keep);
    return QPoint((left + right) / 2, box->height() / 2);
}

// Types into `box` as the case says, by keys to whatever has the focus.
void typeInto(QLineEdit *box, const QString &way, const QString &typed)
{
    if (way == QLatin1String("all")) {
        box->setFocus(Qt::TabFocusReason); // tabbed into: the whole date is selected
    } else if (way == QLatin1String("calendar")) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        auto *calendar = box->findChild<QCalendarWidget *>();
        QVERIFY(calendar && calendar->isVisible());
        QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
    } else {
        const int part = QStringList { "year", "month", "day" }.indexOf(way);
        QVERIFY(part >= 0);
        QTest::mouseClick(box, Qt::LeftButton, {}, pointOverPart(box, part));
        // The click took the part under it, not a neighbour.
        QCOMPARE(box->selectedText(), box->text().split(QLatin1Char('/')).value(part));
    }
    if (way != QLatin1String("calendar"))
        QCOMPARE(QApplication::focusWidget(), box);
    for (const QString &key : typed.split(QLatin1Char(' '))) {
        QWidget *to = QApplication::focusWidget();
        if (key == QLatin1String("<up>"))
            QTest::keyClick(to, Qt::Key_Up);
        else if (key == QLatin1String("<left>"))
            QTest::keyClick(to, Qt::Key_Left);
        else if (key == QLatin1String("<enter>"))
            QTest::keyClick(to, Qt::Key_Return);
        else
            QTest::keyClicks(to, key);
    }
}

QStringList listed(repSalMx *w)
{
    QStringList out;
    for (int r = 0; r + 1 < w->rows()->rowCount(); ++r)
        out.append(w->rows()->index(r, 2).data().toString());
    std::sort(out.begin(), out.end());
    return out;
}

// A box as it stands before the keys go in: showing `date`, not in focus (so that coming
// into it by the keyboard selects it whole).
void reset(DateBox *box, const QDate &date)
{
    if (box->hasFocus())
        box->clearFocus();
    box->setDate(date);
}

}

class TestTypedDates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedDateIsTheDateUsed_data();
    void typedDateIsTheDateUsed();
    void upAndDownStepThePartAtTheCursor();

private:
    // The home of the cases of one window, which share it and the window (each case sets
    // the boxes again): a fresh home for each case made the table slow.
    TestHome &homeFor(const QString &window);
    std::unique_ptr<TestHome> m_home;
    QString m_homeWindow;
};

TestHome &TestTypedDates::homeFor(const QString &window)
{
    if (!m_home || m_homeWindow != window) {
        m_home.reset();
        m_home = std::make_unique<TestHome>();
        m_home->addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "人民路3号" } });
        m_homeWindow = window;
    }
    m_home->prompts->clear();
    addOrders(*m_home);
    return *m_home;
}

void TestTypedDates::init()
{
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("typedDateIsTheDateUsed"))
        m_home.reset();
}

void TestTypedDates::cleanup()
{
    // A case that failed may leave its window in any state: the next starts afresh.
    if (QTest::currentTestFailed())
        m_home.reset();
}

void TestTypedDates::typedDateIsTheDateUsed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way"); // all, year, month, day, calendar
    QTest::addColumn<QString>("typed"); // text, or keys <up> <left> <enter> apart by blanks
    QTest::addColumn<QDate>("used"); // invalid: the text names no day

    // Each box shows today, 2026/12/14, when the keys go in. What is typed after a click
    // is laid into the date shown, so that the box shows the date it gives as it goes:
    // - a whole date is that date, wherever the click was;
    // - a month and day are that day of the year shown;
    // - a number alone replaces the part clicked: a day alone after a click on the day;
    //   after a click on the month it is the month, and after one on the year it is no
    //   year (a year has four digits), so the text names no day;
    // - half a date (a year and a month) keeps the day shown.
    const QDate dec1(2026, 12, 1);
    const auto rows = [&](const char *window, const char *box) {
        const auto row = [&](const char *tag, const char *way, const char *typed, const QDate &used) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3").arg(window, box, tag)))
                << QString::fromLatin1(window) << QString::fromLatin1(box) << QString::fromLatin1(way)
                << QString::fromLatin1(typed) << used;
        };
        row("whole, two-digit day", "all", "2026/12/01", dec1);
        row("whole, one-digit day", "all", "2026/12/1", dec1);
        row("whole, ISO", "all", "2026-12-01", dec1);
        row("whole, digits only", "all", "20261201", dec1);
        for (const char *part : { "year", "month", "day" }) {
            const auto tag = [part](const char *what) {
                return QStringLiteral("%1 after a click on the %2").arg(QLatin1String(what), QLatin1String(part));
            };
            row(qPrintable(tag("whole")), part, "2026/12/01", dec1);
            row(qPrintable(tag("whole, ISO")), part, "2025-12-14", QDate(2025, 12, 14));
            row(qPrintable(tag("whole, digits only")), part, "20261201", dec1);
            row(qPrintable(tag("month and day")), part, "11/14", QDate(2026, 11, 14));
            row(qPrintable(tag("half a date")), part, "2025/11", QDate(2025, 11, 14));
        }
        row("day alone after a click on the day", "day", "01", dec1);
        row("day alone, one digit, after a click on the day", "day", "1", dec1);
        row("day alone after a click on the month: the month", "month", "1", QDate(2026, 1, 14));
        row("day alone after a click on the year: no year", "year", "1", QDate());
        row("month typed over", "month", "11", QDate(2026, 11, 14));
        row("year typed over", "year", "2025", QDate(2025, 12, 14));
        row("calendar, a week back", "calendar", "<up> <enter>", QDate(2026, 12, 7));
        row("no such day", "all", "2026/13/45", QDate());
    };
    rows("frmMain", "Stardate");
    rows("repSalMx", "text1");
    rows("repSalMx", "text2");
    rows("repsal", "text1");
    rows("AnalySalesGc", "text1");
    rows("AnalySalesQs", "text2");
    rows("delData", "Text1");
}

void TestTypedDates::typedDateIsTheDateUsed()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QDate, used);
    TestHome &home = homeFor(window);
    // A box that holds a date goes back to it when the text names none.
    const QDate orToday = used.isValid() ? used : kToday;

    if (window == QLatin1String("frmMain")) {
        MainWindowSpy spy;
        frmMain *w = spy.window();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        reset(w->Stardate, kToday);
        typeInto(w->Stardate, way, typed);
        // The picture takes no focus: the box still holds what was typed as it is read.
        QTest::mouseClick(w->Image18, Qt::LeftButton);
        QCOMPARE(spy.kind(), QStringLiteral("SalesList"));
        QVERIFY2(spy.values().contains(isoDate(orToday)), qPrintable(spy.query()));
        QCOMPARE(w->Stardate->date(), orToday);
        return;
    }

    if (window == QLatin1String("repSalMx")) {
        auto *w = qobject_cast<repSalMx *>(WindowOpeners::open(window));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        ReportDateBox *typedBox = box == QLatin1String("text1") ? w->text1 : w->text2;
        ReportDateBox *other = typedBox == w->text1 ? w->text2 : w->text1;
        reset(typedBox, kToday);
        other->setEmpty(); // the typed date alone bounds the list
        typeInto(typedBox, way, typed);
        // The box as typed, before it is left (kept when screenshots are wanted).
        saveShot(w,
            QStringLiteral("typed-date-")
                + QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-"));
        QSignalSpy done(w, &repSalMx::listed);
        QTest::mouseClick(w->command3, Qt::LeftButton);
        QVERIFY(done.count() == 1 || done.wait(10000));
        QStringList expected;
        for (const QDate &day : orderDays())
            if (typedBox == w->text1 ? day >= orToday : day <= orToday)
                expected.append(orderNo(day));
        QCOMPARE(listed(w), expected);
        // Left, the box shows the date it gave, in the usual form.
        QCOMPARE(typedBox->text(), FormatShortDate(orToday));
        return;
    }

    if (window == QLatin1String("repsal")) {
        auto *w = qobject_cast<repsal *>(WindowOpeners::open(window));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(!w->busy());
        ReportDateBox *typedBox = box == QLatin1String("text1") ? w->text1 : w->text2;
        ReportDateBox *other = typedBox == w->text1 ? w->text2 : w->text1;
        // The other end wide open, so that the typed date alone bounds the days listed.
        other->setValue(typedBox == w->text1 ? QDate(2030, 1, 1) : QDate(2020, 1, 1));
        reset(typedBox, kToday);
        typeInto(typedBox, way, typed);
        QSignalSpy done(w, &repsal::listed);
        QTest::mouseClick(w->command1, Qt::LeftButton);
        QVERIFY(done.count() == 1 || done.wait(10000));
        QStringList days;
        for (int r = 0; r < w->ListView3->topLevelItemCount(); ++r)
            days.append(w->ListView3->topLevelItem(r)->text(1));
        QStringList expected;
        for (const QDate &day : orderDays())
            if (typedBox == w->text1 ? day >= orToday : day <= orToday)
                expected.prepend(FormatShortDate(day)); // the latest day first
        QCOMPARE(days, expected);
        QCOMPARE(typedBox->text(), FormatShortDate(orToday));
        return;
    }

    if (window == QLatin1String("delData")) {
        auto *w = qobject_cast<delData *>(WindowOpeners::open(window));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *typedBox = qobject_cast<DateBox *>(w->Text1);
        QVERIFY(typedBox);
        reset(typedBox, kToday); // it offers a year back; the cases start from today
        typeInto(typedBox, way, typed);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->purging(), 15000);
        // The orders of the day's noon and later stay.
        QStringList expected;
        for (const QDate &day : orderDays())
            if (!used.isValid() || day >= used)
                expected.append(orderNo(day));
        QStringList left;
        QSqlQuery q(home.db());
        QVERIFY(q.exec(QStringLiteral("select orderno from sales order by orderno")));
        while (q.next())
            left.append(q.value(0).toString());
        QCOMPARE(left, expected);
        QCOMPARE(home.prompts->lastText(), used.isValid() ? OrderPurge::doneMessage() : OrderPurge::badDateMessage());
        return;
    }

    auto *w = qobject_cast<AnalysisChartFrame *>(WindowOpeners::open(window));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->SSTab1->setCurrentIndex(0);
    DateBox *typedBox = w->findChild<DateBox *>(box);
    QVERIFY(typedBox);
    reset(w->findChild<DateBox *>("text1"), kToday);
    reset(w->findChild<DateBox *>("text2"), kToday);
    home.exec(QStringLiteral("delete from SalesMX"));
    home.exec(QStringLiteral("delete from sales"));
    typeInto(typedBox, way, typed);
    QSignalSpy done(w, &AnalysisChartFrame::analysed);
    QTest::mouseClick(w->command3, Qt::LeftButton);
    if (!used.isValid()) {
        // The analysis reads the text as typed and says that it names no day.
        QCOMPARE(home.prompts->texts(),
            QStringList {
                box == QLatin1String("text1") ? AnalysisRange::badStartMessage() : AnalysisRange::badEndMessage() });
        QCOMPARE(done.count(), 0);
        return;
    }
    QVERIFY2(home.prompts->texts().isEmpty(), qPrintable(home.prompts->texts().join(QLatin1Char('\n'))));
    QVERIFY(done.count() == 1 || done.wait(30000));
    AnalysisRange range;
    range.from = box == QLatin1String("text1") ? used : kToday;
    range.to = box == QLatin1String("text2") ? used : kToday;
    // With no sales the chart names the range it analysed.
    QCOMPARE(w->MSChart1->note(), range.noSalesText());
}

void TestTypedDates::upAndDownStepThePartAtTheCursor()
{
    TestHome home;
    MainWindowSpy spy;
    frmMain *w = spy.window();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    DateBox *box = w->Stardate;
    box->setDate(QDate(2026, 1, 31));
    const struct {
        int part;
        Qt::Key key;
        QDate after;
    } cases[] = {
        { 2, Qt::Key_Up, QDate(2026, 2, 1) }, // the day, past the month's end
        { 1, Qt::Key_Up, QDate(2026, 3, 1) }, // the month
        { 0, Qt::Key_Down, QDate(2025, 3, 1) }, // the year
        { 2, Qt::Key_Down, QDate(2025, 2, 28) },
    };
    for (const auto &c : cases) {
        QTest::mouseClick(box, Qt::LeftButton, {}, pointOverPart(box, c.part));
        QTest::keyClick(box, c.key);
        QCOMPARE(box->date(), c.after);
        QCOMPARE(box->text(), FormatShortDate(c.after));
        // The same part stays selected: typing goes on replacing it.
        QCOMPARE(box->selectedText(), box->text().split(QLatin1Char('/')).at(c.part));
    }
}

QTEST_MAIN(TestTypedDates)
#include "tst_typeddates.moc"
