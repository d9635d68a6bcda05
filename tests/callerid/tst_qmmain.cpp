// The call-record window: the day's calls, day stepping, sorting, handing a call to the
// call-content window, and its unload closing the telephone box.
#include "FakeTelephoneBox.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/SharedHelpers.h"
#include "ui/callerid/CallRecordList.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/QmMain.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include "ui/core/CallListView.h"
#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// Tests that open the window set up a fresh TestHome first and store their calls before opening,
// because the list is read on loading and when the day changes. Rows come newest first, so row 0
// is the latest call until a header is clicked.
class TestQmMain : public QObject
{
    Q_OBJECT
private slots:
    void dayListColumnsAndRows();
    void withoutRightNoRecordingColumn();
    void rowsNumberedPastNinetyNine();
    void placesOfABusyDayShowWhole();
    void emptyDayCountsZero();
    void storedMomentsShownInOneForm();
    void dayStepping_data();
    void dayStepping();
    void headerClickSortsDescendingThenAscendingAsText();
    void doubleClickOpensExactlyTheClickedCall();
    void doubleClickBesideTheRowsOpensTheNumberClickedLast();
    void todaysCallsOfTheMainWindowHandOverTheRowToo();
    void loadedHiddenThenShownWithoutReload();
    void unloadClosesTheBoxAndSavesThePosition();
    void minimisedUnloadSavesNoPosition();
    void statusGridHeaderAndTimer();
};

// Reads the texts from top to bottom as the list holds them, so comparing the result checks the
// order of the rows as well as their content.
static QStringList column(CallListView *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.append(list->topLevelItem(i)->text(c));
    return out;
}

// "01." and so on, with the locale's decimal separator.
static QString nr(const char *digits)
{
    return QString::fromLatin1(digits) + QLocale().decimalPoint();
}

// Opens by name through WindowOpeners, as the program does. A window that is already loaded is
// shown and returned again, not built anew, so two calls in one test can give the same pointer.
static QmMain *openQmMain()
{
    auto *w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain"));
    Q_ASSERT(w);
    return w;
}

// The click goes to the header's viewport, which is the widget that takes mouse events. Aiming at
// the middle of the section keeps clear of its edges, where a press would start a resize instead
// of a sort.
static void clickHeader(CallListView *list, int section)
{
    QHeaderView *h = list->header();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

void TestQmMain::dayListColumnsAndRows()
{
    TestHome home;
    home.addCustomer("张三", { { "company_tel", "020-88886666" } });
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today, QTime(9, 5, 7)), "88886666",
        { { "UserNO", "张三" }, { "CidName", "system" }, { "Contant", "两份套餐" },
            { "WavFile", "261214090507-88886666-0.wav" } });
    home.addCall(QDateTime(today, QTime(10, 0, 0)), "13812345678", { { "CidName", "小王" } });
    // Yesterday's call must stay out: the row count below is 2, not 3.
    home.addCall(QDateTime(today.addDays(-1), QTime(10, 0, 0)), "13900000000");

    QmMain *w = openQmMain();
    QCOMPARE(w->windowTitle(), QString("客户管理系统"));
    QCOMPARE(w->size(), QSize(FormSkin::px(6060), FormSkin::px(7995)));
    CallListView *list = w->findChild<CallListView *>("ListView3");
    QVERIFY(list);
    QStringList heads;
    for (int i = 0; i < list->columnCount(); ++i)
        heads << list->headerItem()->text(i);
    QCOMPARE(heads,
        (QStringList { "序号", "来电号码", "来电时间", "相关客户", "联系人", "来电内容", "经手人", "录音文件" }));
    const QList<int> widths { 400, 1200, 1500, 1500, 800, 1500, 700, 1000 };
    // The design widths, grown where the font needs more room (the number, the time).
    for (int i = 0; i < widths.size(); ++i)
        QVERIFY(list->columnWidth(i) >= FormSkin::px(widths.at(i)));

    QCOMPARE(list->topLevelItemCount(), 2);
    const CallRow *newest = list->topLevelItem(0);
    // Numbers follow the shown order, not the order of storing: the 10:00 call is "01" although it
    // was added after the 09:05 one.
    QCOMPARE(newest->text(0), nr("01"));
    QCOMPARE(newest->text(1), QString("13812345678"));
    QCOMPARE(newest->text(3), QString("陌生电话"));
    QCOMPARE(newest->text(4), QString());
    QCOMPARE(newest->text(6), QString("小王"));
    const CallRow *older = list->topLevelItem(1);
    QCOMPARE(older->text(0), nr("02"));
    // "yyyy/mm/dd hh:mm:ss", the locale's date separator standing for "/" ("2026.12.14" in German).
    QString moment = QStringLiteral("2026/12/14 09:05:07");
    // The first character of the pattern that is neither a letter nor a space is the separator.
    // With "dd.MM.yyyy" that is ".", and 2026/12/14 becomes 2026.12.14. The literal date also
    // relies on the test clock standing at 14 December 2026.
    for (const QChar c : ShortDatePattern())
        if (!c.isLetter() && !c.isSpace()) {
            moment.replace(QLatin1Char('/'), c);
            break;
        }
    QCOMPARE(older->text(2), moment);
    QCOMPARE(older->text(3), QString("张三"));
    QCOMPARE(older->text(4), QString("张三"));
    QCOMPARE(older->text(5), QString("两份套餐"));
    QCOMPARE(older->text(6), QString("system"));
    QCOMPARE(older->text(7), QString("261214090507-88886666-0.wav"));
    QCOMPARE(w->findChild<QLineEdit *>("ldian")->text(), QString("2"));
    QCOMPARE(w->findChild<QLineEdit *>("tvDay")->text(), FormatShortDate(today, true));
    saveShot(w, "QmMain");
}

void TestQmMain::withoutRightNoRecordingColumn()
{
    TestHome home;
    // A clerk with these rights gets seven columns where the first test's user gets eight: the
    // recording file is dropped and 经手人 becomes the last one.
    home.loginAs("clerk", "per=0;Uright=1;e_cust=1;b_work=0;");
    home.addCall(
        QDateTime(home.clock->today(), QTime(9, 0)), "88886666", { { "WavFile", "261214090000-88886666-0.wav" } });
    QmMain *w = openQmMain();
    QCOMPARE(w->ListView3->columnCount(), 7);
    QCOMPARE(w->ListView3->headerItem()->text(6), QString("经手人"));
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    // Runs to index 7, one past the last column shown, so a file name still kept in the row
    // without a heading would be caught too.
    for (int c = 0; c < 8; ++c)
        QVERIFY(!w->ListView3->topLevelItem(0)->text(c).contains(".wav"));
}

void TestQmMain::rowsNumberedPastNinetyNine()
{
    TestHome home;
    const QDateTime start(home.clock->today(), QTime(8, 0));
    // Calls lie one minute apart and carry their index in the number: i = 99 gives 88880099 at
    // 09:39, the newest, which therefore has to be the top row.
    for (int i = 0; i < 100; ++i)
        home.addCall(start.addSecs(i * 60), QStringLiteral("8888%1").arg(i, 4, 10, QLatin1Char('0')));
    QmMain *w = openQmMain();
    const QStringList numbers = column(w->ListView3, 0);
    QCOMPARE(numbers.size(), 100);
    QCOMPARE(numbers.first(), nr("01"));
    QCOMPARE(numbers.at(8), nr("09"));
    // The crossings from one to two digits and from two to three: 09 is padded, 10 and 99 fill the
    // two places, and 100 simply grows wider.
    QCOMPARE(numbers.at(9), nr("10"));
    QCOMPARE(numbers.at(98), nr("99"));
    QCOMPARE(numbers.last(), nr("100"));
    QCOMPARE(w->ldian->text(), QString("100"));
    QCOMPARE(w->ListView3->topLevelItem(0)->text(1), QString("88880099")); // newest first
}

void TestQmMain::placesOfABusyDayShowWhole()
{
    // A busy shop's day: a thousand calls and more, their places four digits long.
    TestHome home;
    // One statement fills the day instead of 1200 single inserts. n counts from 0 to 1199, one
    // call per second: i = 0 is 08:00:00 from 13910000000, i = 1199 is 08:19:59 from 13910001199.
    // The date is bound to the "?" and printf adds the time after a space.
    home.exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 1199) "
              "insert into Tv_Cidlist (DateTime, CallerID, CidName) "
              "select ? || printf(' %02d:%02d:%02d', 8 + i / 3600, i / 60 % 60, i % 60), '139' || (10000000 + i), "
              "'system' from n",
        { home.clock->today().toString(Qt::ISODate) });
    QmMain *w = openQmMain();
    // Widths are measured below, so the window has to be really on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CallListView *list = w->ListView3;
    QCOMPARE(list->topLevelItemCount(), 1200);
    // The oldest call stands at the bottom and carries the longest place text, "1200" with its
    // separator, so it needs the most room in column 0.
    CallRow *last = list->topLevelItem(1199);
    QCOMPARE(last->text(0), nr("1200"));
    list->scrollTo(list->indexFromItem(last));
    QApplication::processEvents();
    const QModelIndex place = list->indexFromItem(last, 0);
    // The size hint is the width the cell asks for, visualRect the width it is given. If need were
    // larger than room, the number would be cut off.
    const int need = list->sizeHintForIndex(place).width();
    const int room = list->visualRect(place).width();
    QVERIFY2(need <= room, qPrintable(QStringLiteral("%1 px needed, %2 px given").arg(need).arg(room)));
}

void TestQmMain::storedMomentsShownInOneForm()
{
    // Whatever form a row's moment was stored in, the list shows "yyyy/mm/dd hh:mm:ss"
    // when it reads as a moment, and the stored text as it is when it does not.
    TestHome home;
    // Left is the stored text, right the text expected in the list. The form with a "T" is
    // accepted, and missing seconds are filled in, so 09:07 becomes 09:07:00. Hour 25, minute 60,
    // a letter among the digits or a word in place of the time leave the text untouched.
    const QList<std::pair<QString, QString>> rows {
        { "2026-12-14 09:05:07", "2026/12/14 09:05:07" },
        { "2026-12-14T09:06:08", "2026/12/14 09:06:08" },
        { "2026-12-14T09:07", "2026/12/14 09:07:00" },
        { "2026-12-14 25:00:00", "2026-12-14 25:00:00" },
        { "2026-12-14 09:60:00", "2026-12-14 09:60:00" }, // the usual form, but no moment
        { "2026-12-14 09:1x:00", "2026-12-14 09:1x:00" },
        { "2026-12-14 late", "2026-12-14 late" },
    };
    QChar separator = QLatin1Char('/');
    for (const QChar c : ShortDatePattern())
        if (!c.isLetter() && !c.isSpace()) {
            separator = c;
            break;
        }
    QStringList expected;
    for (int i = 0; i < rows.size(); ++i) {
        // Written straight into the table, because addCall takes a QDateTime and could not carry a
        // text that is no valid moment.
        home.insert("Tv_Cidlist", { { "DateTime", rows.at(i).first }, { "CallerID", QString("8888000%1").arg(i) } });
        QString shown = rows.at(i).second;
        // Only the expected texts of real moments contain "/", so the unreadable ones keep their
        // "-" whatever the locale.
        if (shown.contains(QLatin1Char('/')))
            shown.replace(QLatin1Char('/'), separator);
        expected << shown;
    }
    QmMain *w = openQmMain();
    QStringList shown = column(w->ListView3, 2);
    QCOMPARE(shown.size(), rows.size());
    // Both sides are sorted, so the order in which such mixed forms are listed is left open; only
    // the texts and how often each occurs are compared.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
}

void TestQmMain::emptyDayCountsZero()
{
    TestHome home;
    home.addCall(QDateTime(home.clock->today().addDays(-1), QTime(9, 0)), "88886666");
    QmMain *w = openQmMain();
    QCOMPARE(w->ListView3->topLevelItemCount(), 0);
    QCOMPARE(w->ldian->text(), QString("0"));
    // image14 goes one day back and image16 one day forward. The count has to follow the day both
    // ways, from 0 to 1 and back to 0.
    w->image14->click();
    QCOMPARE(w->ldian->text(), QString("1"));
    w->image16->click();
    QCOMPARE(w->ldian->text(), QString("0"));
}

// Each row crosses the end of a month or a year. 1 March is taken once in an ordinary year and
// once in a leap year, going back to the 28th and the 29th.
void TestQmMain::dayStepping_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("1 March back to February") << QDate(2027, 3, 1) << "image14" << QDate(2027, 2, 28);
    QTest::newRow("1 March of a leap year") << QDate(2028, 3, 1) << "image14" << QDate(2028, 2, 29);
    QTest::newRow("31 December forward") << QDate(2026, 12, 31) << "image16" << QDate(2027, 1, 1);
    QTest::newRow("1 January back") << QDate(2027, 1, 1) << "image14" << QDate(2026, 12, 31);
    QTest::newRow("end of a 30-day month") << QDate(2026, 4, 30) << "image16" << QDate(2026, 5, 1);
}

void TestQmMain::dayStepping()
{
    QFETCH(QDate, today);
    QFETCH(QString, button);
    QFETCH(QDate, expected);
    TestHome home;
    // The clock is set before the window opens, since the window starts on the clock's day.
    home.clock->moment = QDateTime(today, QTime(12, 0));
    // Both calls fall on the very first second of their day. A midnight call belongs to the day it
    // begins, so a range that left out its start, or took in the next day's 00:00:00, would show
    // the wrong rows.
    home.addCall(QDateTime(expected, QTime(0, 0, 0)), "11112222");
    home.addCall(QDateTime(today, QTime(0, 0, 0)), "33334444");
    QmMain *w = openQmMain();
    QCOMPARE(w->tvDay->text(), FormatShortDate(today, true));
    QCOMPARE(column(w->ListView3, 1), QStringList { "33334444" });

    w->findChild<QAbstractButton *>(button)->click();
    QCOMPARE(w->tvDay->text(), FormatShortDate(expected, true));
    QCOMPARE(w->shownDay(), expected);
    QCOMPARE(column(w->ListView3, 1), QStringList { "11112222" });

    // image12 returns to the clock's day from wherever the stepping has led.
    w->image12->click();
    QCOMPARE(w->tvDay->text(), FormatShortDate(today, true));
    QCOMPARE(column(w->ListView3, 1), QStringList { "33334444" });
}

void TestQmMain::headerClickSortsDescendingThenAscendingAsText()
{
    TestHome home;
    const QDateTime start(home.clock->today(), QTime(8, 0));
    // Chosen so that text order and number order differ: 9876543 is the smallest value but the
    // largest text, as "9" sorts after "5", "1" and "0". Sorting by value would put 13812345678 on
    // top.
    const QStringList numbers { "9876543", "13812345678", "02088886666", "55556666" };
    for (int i = 0; i < numbers.size(); ++i)
        home.addCall(start.addSecs(i), numbers.at(i));
    QmMain *w = openQmMain();
    CallListView *list = w->ListView3;

    clickHeader(list, 1); // first click on any column: descending
    QCOMPARE(column(list, 1), (QStringList { "9876543", "55556666", "13812345678", "02088886666" }));
    clickHeader(list, 1);
    QCOMPARE(column(list, 1), (QStringList { "02088886666", "13812345678", "55556666", "9876543" }));
    clickHeader(list, 0); // one order for the whole list: now descending again
    QCOMPARE(column(list, 0), (QStringList { nr("04"), nr("03"), nr("02"), nr("01") }));

    // Sorting stays on for the next day shown.
    w->image14->click();
    // Each step reads the list afresh. Unsorted, today would come back with 01 on top; 04 on top
    // shows that the chosen column and direction outlived both reloads.
    w->image12->click();
    QCOMPARE(column(list, 0), (QStringList { nr("04"), nr("03"), nr("02"), nr("01") }));
}

void TestQmMain::doubleClickOpensExactlyTheClickedCall()
{
    TestHome home;
    const QDateTime t(home.clock->today(), QTime(9, 0));
    // Both calls have the same number, so only the row's own id can tell them apart. A search by
    // number would give the newer one, 第二通, and fail the test.
    const qint64 older = home.addCall(t, "88886666", { { "Contant", "第一通" } });
    home.addCall(t.addSecs(60), "88886666", { { "Contant", "第二通" } });
    QmMain *w = openQmMain();
    CallListView *list = w->ListView3;
    CallRow *item = list->topLevelItem(1);
    QCOMPARE(item->text(5), QString("第一通"));
    const QPoint at = list->visualItemRect(item).center();
    // The single click alone already stores the row's number in the application state; the double
    // click that follows opens the call.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(app().SelectedCallerNumber, QString("88886666"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    auto *content = WindowRegistry::instance().find<frmComeing>();
    QVERIFY(content);
    QCOMPARE(content->callId(), older);
    QCOMPARE(content->Text1->text(), QString("第一通"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestQmMain::doubleClickBesideTheRowsOpensTheNumberClickedLast()
{
    TestHome home;
    const QDateTime t(home.clock->today(), QTime(9, 0));
    const qint64 first = home.addCall(t, "88886666", { { "Contant", "第一通" } });
    const qint64 newest = home.addCall(t.addSecs(60), "88886666", { { "Contant", "第二通" } });
    home.addCall(t.addSecs(120), "13912345678");
    QmMain *w = openQmMain();
    CallListView *list = w->ListView3;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A point 20 pixels below the last row lies in the empty part of the list. The two checks
    // after it make sure that it is still inside the viewport and on no row; otherwise the double
    // click would test something else.
    const QRect lastRow = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
    const QPoint beside(lastRow.center().x(), lastRow.bottom() + 20);
    QVERIFY(beside.y() < list->viewport()->height());
    QVERIFY(!list->itemAt(beside));

    // Nothing clicked yet: the window opens empty; an id another window left behind picks no call.
    app().CurrentRecordId = int(first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, beside);
    // A QPointer turns null when its window is destroyed, which is what the check after the close
    // relies on.
    QPointer<frmComeing> content = WindowRegistry::instance().find<frmComeing>();
    QVERIFY(content);
    QCOMPARE(content->callId(), 0);
    QCOMPARE(home.prompts->texts(), QStringList { "找不到记录，可能已经被删除" });
    content->close();
    // Closing leaves the deletion to a posted event. Delivering it here destroys the window, so
    // the next find can only return a newly opened one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!content);

    // After a click on a row: that number's newest call.
    home.prompts->clear();
    // Row 0 is the call from 13912345678, row 1 the newer and row 2 the older call from 88886666.
    // The older one is clicked, yet the newer one has to open, because a click hands on the number
    // and not the row.
    const QPoint onRow = list->visualItemRect(list->topLevelItem(2)).center();
    QCOMPARE(list->itemAt(onRow)->text(1), QString("88886666"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, beside);
    content = WindowRegistry::instance().find<frmComeing>();
    QVERIFY(content);
    QCOMPARE(content->callId(), newest);
    QCOMPARE(content->Text1->text(), QString("第二通"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestQmMain::todaysCallsOfTheMainWindowHandOverTheRowToo()
{
    TestHome home;
    const QDateTime t(home.clock->today(), QTime(9, 0));
    const qint64 older = home.addCall(t, "88886666", { { "Contant", "第一通" } });
    const qint64 newer = home.addCall(t.addSecs(60), "88886666", { { "Contant", "第二通" } });
    // A list of its own, without QmMain, goes through the same double-click path. It must be
    // filled before its rows can be looked at.
    CallListView today;
    LoadTodayCalls(&today);
    OpenCallRecord(&today);
    // The call's id travels in the user data of column 0; this is what lets a double click reach
    // the older of two calls from one number.
    QCOMPARE(today.topLevelItem(1)->data(0, Qt::UserRole).toLongLong(), older);
    auto *content = qobject_cast<frmComeing *>(CallRecordList::doubleClicked(today.topLevelItem(1)));
    QVERIFY(content);
    QCOMPARE(content->callId(), older);
    content->close();
    QApplication::processEvents();

    // A row that carries only its number opens the number's newest call.
    CallRow bare(QStringList { "09:00", "88886666" });
    // No id is set on this row, so the number in column 1 is all there is to go by, and of the two
    // calls the one at 09:01 is taken.
    content = qobject_cast<frmComeing *>(CallRecordList::doubleClicked(&bare));
    QVERIFY(content);
    QCOMPARE(content->callId(), newer);
}

void TestQmMain::loadedHiddenThenShownWithoutReload()
{
    TestHome home;
    const qint64 first = home.addCall(QDateTime(home.clock->today(), QTime(9, 0)), "88886666");
    // The ":hidden" ending loads and registers the window without showing it. Its list is already
    // read, and asking a second time gives the same window.
    auto *hidden = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    QVERIFY(WindowRegistry::instance().windows().contains(hidden));
    QCOMPARE(hidden->ldian->text(), QString("1"));
    QCOMPARE(WindowOpeners::open("QmMain:hidden"), hidden);

    // Stored behind the loaded window's back. The count staying at 1 after showing proves that the
    // list was not read again.
    home.addCall(QDateTime(home.clock->today(), QTime(9, 30)), "13812345678");
    QmMain *shown = openQmMain();
    QCOMPARE(shown, hidden);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->ldian->text(), QString("1")); // showing reads nothing again

    shown->Command1->click(); // "关闭" hides; the window stays loaded
    QVERIFY(!shown->isVisible());
    QCOMPARE(WindowRegistry::instance().find<QmMain>(), shown);

    // Calls taken and one deleted while it is hidden: shown again, its count is its rows'.
    shown->LogIncomingCall("13900001111");
    shown->LogIncomingCall("13900002222");
    // Only the notice is sent and the stored call remains, so the row goes because the list
    // listens. One row read at loading, two logged, one removed leaves 2; a fresh reading on
    // showing could not pass unnoticed, as the 09:30 call would come in.
    emit notices().callDeleted(first);
    QCOMPARE(shown->ListView3->topLevelItemCount(), 2);
    QCOMPARE(openQmMain(), shown);
    QCOMPARE(shown->ldian->text(), QString("2"));
}

void TestQmMain::unloadClosesTheBoxAndSavesThePosition()
{
    TestHome home;
    TelephoneBoxGuard box;
    auto *mainStandIn = new QWidget; // the first window loaded, as the main window is
    // Registered before the others, so it is the oldest entry; closeAllNewestFirst is given it as
    // the one window to leave open.
    WindowRegistry::instance().add(mainStandIn);
    mainStandIn->show();
    auto *w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
    box.box->calls.clear(); // the opening's calls; the closing ones follow
    // Two channels are pretended so that the closing has something to shut: channels 0 and 1 each
    // appear in the expected calls.
    w->FaxChannelCount = 2;
    w->Timer1->start();
    WindowOpeners::open("QmMain");
    w->move(100, 80);
    QPointer<QWidget> other = WindowOpeners::open("frmComeing");
    QVERIFY(other);
    QPointer<QmMain> alive = w;

    // The main window's close unloads every other window, newest first.
    WindowRegistry::instance().closeAllNewestFirst(mainStandIn);
    // The order counts: each channel is stopped before it is closed, all channels go before the
    // fax function, and the system comes last.
    QCOMPARE(box.box->calls,
        (QStringList { "GX_StopFaxOperate(0)", "GX_CloseFaxChannel(0)", "GX_StopFaxOperate(1)", "GX_CloseFaxChannel(1)",
            "GX_CloseFaxFunction()", "GX_CloseSystem()" }));
    // w can still be read here because the closed window is deleted only when events are
    // processed. Processing events before these checks would leave w dangling.
    QVERIFY(!w->Timer1->isActive());
    // Positions and sizes are saved in units of one fifteenth of a pixel, so x = 100 is stored as
    // 1500. The position is that of the frame, title bar and border included.
    QCOMPARE(home.settings->values.value("Settings/MainLeft").toString(), QString::number(w->frameGeometry().x() * 15));
    QCOMPARE(home.settings->values.value("Settings/MainTop").toString(), QString::number(w->frameGeometry().y() * 15));
    QCOMPARE(home.settings->values.value("Settings/MainWidth").toString(), QString::number(FormSkin::px(6060) * 15));
    QCOMPARE(home.settings->values.value("Settings/MainHeight").toString(), QString::number(FormSkin::px(7995) * 15));
    // The other window may be gone already or only closed; either way it must not be visible.
    QVERIFY(!other || !other->isVisible());
    QVERIFY(mainStandIn->isVisible());

    // Closed once only, however often the close comes.
    if (alive)
        alive->close();
    // Still the six calls from the first close: a second close must not shut the box again.
    QCOMPARE(box.box->calls.size(), 6);
    QApplication::processEvents();
    QVERIFY(!alive); // unloaded for good
}

void TestQmMain::minimisedUnloadSavesNoPosition()
{
    TestHome home;
    TelephoneBoxGuard box;
    QmMain *w = openQmMain();
    w->showMinimized();
    QApplication::processEvents();
    // Some platforms ignore the request to minimise; the test is then skipped, as a normal window
    // would rightly save its position.
    if (!w->isMinimized())
        QSKIP("this platform does not minimise windows");
    w->close();
    QVERIFY(home.settings->values.isEmpty());
    // No channel count is set here, so there are no stop or close calls per channel, but the fax
    // function and the system are still shut down. Being minimised holds back the saving only.
    QCOMPARE(box.box->calls, (QStringList { "GX_CloseFaxFunction()", "GX_CloseSystem()" }));
}

void TestQmMain::statusGridHeaderAndTimer()
{
    TestHome home;
    QmMain *w = openQmMain();
    QTableWidget *grid = w->findChild<QTableWidget *>("StatusGridV");
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 6);
    QStringList heads;
    // The headings are ordinary cells in row 0 of the grid, not the table's own header, so rows of
    // data can start at 1 at the earliest. The spaces around DTMF belong to the text.
    for (int c = 0; c < 6; ++c)
        heads << grid->item(0, c)->text();
    QCOMPARE(heads, (QStringList { "Chno", "Type", "Status", "cid time", "caller id", "   DTMF   " }));
    const QList<int> widths { 800, 960, 1600, 1600, 1600, 1600 };
    // Unlike the call list, whose columns may grow with the font, these widths must match the
    // design exactly.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(grid->columnWidth(c), FormSkin::px(widths.at(c)));
    QTimer *timer = w->findChild<QTimer *>("Timer1");
    QCOMPARE(timer->interval(), 50);
    // Opening the window prepares the 50 ms timer without starting it, and the per-channel lists
    // checked below stay empty as well.
    QVERIFY(!timer->isActive());
    QVERIFY(w->PhoneID.isEmpty() && w->TelNo.isEmpty() && w->RecordFlag.isEmpty());
}

QTEST_MAIN(TestQmMain)
#include "tst_qmmain.moc"
