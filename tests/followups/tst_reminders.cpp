// Reminders: the period, the due query, the tick with its pop-up, and the settings window.
#include "TestHome.h"

#include "core/AppState.h"
#include "followups/Reminders.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/followups/ActionDetal.h"
#include "ui/followups/ReminderChecks.h"
#include "ui/followups/sysalert.h"
#include "ui/followups/systx.h"
#include "ui/mainwindow/frmMain.h"

#include <QTest>
#include <QTimer>
#include <limits>

namespace
{
// The reminder timer as the main window holds it, with its checks, running every minute.
struct MainTimerHost {
    // Has no parent, so the destructor has to delete it.
    QTimer *timer = new QTimer;
    // Must stay declared after timer: members are initialised in order of declaration, and this
    // one is handed the timer.
    ReminderChecks *checks = new ReminderChecks(timer);
    // The first timeout is a minute away, so the tests call tick() themselves instead of waiting
    // for it.
    MainTimerHost() { timer->start(60000); }
    ~MainTimerHost() { delete timer; }
};

// The timer as it stands: on with its period, or off (-1).
int timerShows(const QTimer *timer)
{
    // A stopped QTimer still reports its last interval, so isActive() has to be asked first. An
    // active timer with interval 0 would show as 0, distinct from off.
    return timer->isActive() ? timer->interval() : -1;
}

// Stores a reminder for customer key K1 and returns the id that later updates and the detail
// window are checked against. By default it is switched on and not public. The due time is a
// QVariant so that a test can pass any text, or null.
qint64 addReminder(const TestHome &home, const QString &owner, const QString &title, const QVariant &due,
    const QString &alert = QStringLiteral("1"), const QString &isPublic = QStringLiteral("0"))
{
    return home.insert(QStringLiteral("KH_ACT"),
        { { "company_key", "K1" }, { "ActionTitle", title }, { "Action_CZZ", owner }, { "alert", alert },
            { "alerttime", due }, { "public", isPublic } });
}
}

// These tests follow a reminder from its stored text to the screen. Reminders::period and
// Reminders::due are checked on their own first, then the tick that opens the sysalert pop-up, and
// last the settings window and the main window, which must agree on the timer. Most tick tests use
// MainTimerHost and call tick() by hand; mainWindowTimerRaisesPopup lets the real timer of frmMain
// fire. Settings live in DriveInfo and reminders in KH_ACT, so a test has to write them before it
// opens the window or runs the tick that reads them.
class TestReminders : public QObject
{
    Q_OBJECT
private slots:

    void period_data();
    void period();
    void dueOnlyOwnAndReached();
    void dueThatCannotBeReadSaysWhy_data();
    void dueThatCannotBeReadSaysWhy();
    void tickOpensPopupOnce();
    void openPopupLeftAloneWhenNothingIsDue();
    void popupButtons();
    void popupDoubleClick();
    void mainWindowTimerRaisesPopup();
    void settingsWindow_data();
    void settingsWindow();
    void sameTimerAtStartUpAndAfterAnUnchangedSave_data();
    void sameTimerAtStartUpAndAfterAnUnchangedSave();
};

// Minutes become milliseconds by a factor of 60000, so 0.5 gives 30000. Blanks around the number
// are ignored, and a negative period becomes 0 instead of an error.
void TestReminders::period_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("ms"); // -1: not a number
    QTest::newRow("one minute") << "1" << 60000;
    QTest::newRow("half") << "0.5" << 30000;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("five, blanks") << " 5 " << 300000;
    QTest::newRow("negative") << "-2" << 0;
    // 100000 minutes would be 6000000000 ms, beyond the 2147483647 a 32-bit interval holds, so the
    // result stops at that limit.
    QTest::newRow("too long") << "100000" << std::numeric_limits<qint32>::max();
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("words") << "五" << -1;
}

void TestReminders::period()
{
    QFETCH(QString, minutes);
    QFETCH(int, ms);
    const auto p = Reminders::period(minutes);
    // An empty optional is shown as -1. That cannot be mistaken for a period, since negative input
    // comes back as 0.
    QCOMPARE(p ? *p : -1, ms);
}

void TestReminders::dueOnlyOwnAndReached()
{
    TestHome home;
    // Due exactly at 12:30:00 counts as reached, while the reminder one second later, two lines
    // down, does not.
    addReminder(home, "小王", "到点", "2026-12-14 12:30:00");
    addReminder(home, "小王", "早已到", "2026-12-01 08:00:00");
    addReminder(home, "小王", "未到", "2026-12-14 12:30:01");
    addReminder(home, "小王", "已关", "2026-12-01 08:00:00", "0");
    // An empty or null due time is never due, and it must not make the whole query fail.
    addReminder(home, "小王", "清空", "");
    addReminder(home, "小王", "无时间", QVariant());
    // Past, switched on and public, but it belongs to someone else: being public does not make it
    // due for 小王.
    addReminder(home, "老李", "别人公开", "2026-12-01 08:00:00", "1", "1");
    // Compared as moments, not as texts: another written form is due at its time, and a
    // text that names no moment never is.
    addReminder(home, "小王", "另一写法已到", "2026/12/14 9:00");
    // A slash sorts after a hyphen, so as texts both slash forms would look later than the clock.
    // Read as moments, 9:00 has passed and 13:00 has not.
    addReminder(home, "小王", "另一写法未到", "2026/12/14 13:00");
    addReminder(home, "小王", "不是时间", "明天中午");
    QStringList titles;
    const Result<QList<DueReminder>> due = Reminders::due(home.db(), "小王", home.clock->moment);
    QVERIFY2(due.ok(), qPrintable(due.error()));
    for (const DueReminder &r : *due)
        titles << r.title;
    // The order is that of insertion, not of due time: 12:30 today stands before the first of
    // December.
    QCOMPARE(titles, (QStringList { "到点", "早已到", "另一写法已到" }));
}

// The first failure stops the query from starting, the second breaks it while rows are being read.
// SQLite looks up an unqualified name in the temp schema before main, so the view stands in for
// the table. For the row titled 坏 it calls abs() on the smallest 64-bit integer, which has no
// positive counterpart and raises the overflow.
void TestReminders::dueThatCannotBeReadSaysWhy_data()
{
    QTest::addColumn<QString>("failure"); // SQL that makes the reminders unreadable
    QTest::addColumn<QString>("detail"); // the driver's words in the message
    QTest::newRow("table gone") << "alter table KH_ACT rename to gone"
                                << "no such table: KH_ACT";
    // The due one before it was read already: a list read in part is no answer.
    QTest::newRow("read stops part way") << "create temp view KH_ACT as select * from main.KH_ACT where"
                                            " case when ActionTitle = '坏' then abs(-9223372036854775808) else 1 end"
                                         << "integer overflow";
}

void TestReminders::dueThatCannotBeReadSaysWhy()
{
    QFETCH(QString, failure);
    QFETCH(QString, detail);
    TestHome home;
    // The readable reminder goes in first, so in the second case one good row has been delivered
    // before the error.
    addReminder(home, "小王", "到点", "2026-12-01 08:00:00");
    addReminder(home, "小王", "坏", "2026-12-01 08:00:00");
    // Has to come after the inserts: once the table is renamed or covered by the view, addReminder
    // could no longer write to KH_ACT.
    home.exec(failure);
    const Result<QList<DueReminder>> due = Reminders::due(home.db(), "小王", home.clock->moment);
    QVERIFY(!due.ok());
    QVERIFY2(due.error().contains(detail), qPrintable(due.error()));

    // The timer's check finds nothing due and opens no pop-up; the next tick tries again.
    MainTimerHost host;
    QVERIFY(!host.checks->tick());
    QVERIFY(!WindowRegistry::instance().find<sysalert>());
}

void TestReminders::tickOpensPopupOnce()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    MainTimerHost main;
    QVERIFY(!main.checks->tick());
    QVERIFY(!WindowRegistry::instance().find<sysalert>());

    addReminder(home, "小王", "回访", "2026-12-14 12:00:00");
    QVERIFY(main.checks->tick());
    sysalert *pop = WindowRegistry::instance().find<sysalert>();
    QVERIFY(pop);
    QCOMPARE(pop->windowTitle(), QStringLiteral("系统提醒"));
    QCOMPARE(pop->DataGrid2->rowCount(), 1);
    QCOMPARE(pop->DataGrid2->item(0, 1)->text(), QStringLiteral("回访"));

    // Open at the next tick: shown again, its list not read again.
    addReminder(home, "小王", "送券", "2026-12-14 12:10:00");
    // The tick returns true because something is due, even though the pop-up already open does not
    // list the new reminder.
    QVERIFY(main.checks->tick());
    QCOMPARE(WindowRegistry::instance().find<sysalert>(), pop);
    QCOMPARE(pop->DataGrid2->rowCount(), 1);

    // Closed with 关  闭: the next tick brings it back with both.
    pop->Command1->click();
    // A deferred delete waits for the event loop, which this test does not run, so it is delivered
    // by hand. Until then the registry could still find the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WindowRegistry::instance().find<sysalert>());
    QVERIFY(main.checks->tick());
    // A newly opened pop-up reads the list afresh, so the reminder added while the old one was
    // open now appears too.
    QCOMPARE(WindowRegistry::instance().find<sysalert>()->DataGrid2->rowCount(), 2);
}

void TestReminders::openPopupLeftAloneWhenNothingIsDue()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    MainTimerHost main;
    const qint64 id = addReminder(home, "小王", "回访", "2026-12-14 12:00:00");
    QVERIFY(main.checks->tick());
    sysalert *pop = WindowRegistry::instance().find<sysalert>();
    QVERIFY(pop);
    // Minimised so that the test can tell a pop-up left alone from one that was shown again.
    pop->showMinimized();

    // Switched off meanwhile: the tick leaves the open pop-up where the operator put it.
    home.exec("update KH_ACT set alert = '0' where id = ?", { id });
    // With nothing due the tick returns false and neither closes nor restores the window.
    QVERIFY(!main.checks->tick());
    QVERIFY(pop->isMinimized());

    // Due again: the tick shows it.
    home.exec("update KH_ACT set alert = '1' where id = ?", { id });
    QVERIFY(main.checks->tick());
    QCOMPARE(WindowRegistry::instance().find<sysalert>(), pop);
    QVERIFY(!pop->isMinimized());
    QVERIFY(pop->isVisible());
}

void TestReminders::popupButtons()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    home.exec("update DriveInfo set Sys_alert = '1', alertpl = '1'");
    addReminder(home, "小王", "回访", "2026-12-14 12:00:00");
    MainTimerHost main;
    QVERIFY(main.checks->tick());
    auto *pop = WindowRegistry::instance().find<sysalert>();
    QCOMPARE(pop->Command2->text(), QStringLiteral("我知道了,不再提醒"));
    QCOMPARE(pop->Command1->text(), QStringLiteral("关  闭"));
    // This button goes further than 关  闭: besides closing the pop-up it stops the timer, so no
    // later tick brings it back in this session.
    pop->Command2->click();
    QVERIFY(!main.timer->isActive());
    QVERIFY(!pop->isVisible());
    // The stored setting stays on for the next start.
    QCOMPARE(home.value("select Sys_alert from DriveInfo").toString(), QStringLiteral("1"));
}

void TestReminders::popupDoubleClick()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    home.addCustomer("张三", { { "company_key", "K1" } });
    MainTimerHost main;
    QVERIFY(!main.checks->tick());
    // Opened directly, since a tick with nothing due opens no pop-up.
    auto *empty = WindowRegistry::instance().open<sysalert>();
    // A stale id from earlier work. Opening with no row to choose must reset it to 0, or later
    // code could act on record 99.
    app().CurrentRecordId = 99;
    empty->openCurrent();
    QCOMPARE(app().CurrentRecordId, 0);
    QVERIFY(!WindowRegistry::instance().find<ActionDetal>());
    empty->close();
    // The empty pop-up has to be gone before the next tick, which would otherwise show it again
    // without reading its list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const qint64 id = addReminder(home, "小王", "回访", "2026-12-14 12:00:00");
    QVERIFY(main.checks->tick());
    auto *pop = WindowRegistry::instance().find<sysalert>();
    pop->DataGrid2->setCurrentCell(0, 1);
    // Called directly in place of a double click; it takes the row made current on the line
    // before.
    pop->openCurrent();
    QCOMPARE(app().CurrentRecordId, int(id));
    auto *detail = WindowRegistry::instance().find<ActionDetal>();
    QVERIFY(detail);
    QCOMPARE(detail->recordId(), id);
    QVERIFY(pop->isVisible());
}

void TestReminders::mainWindowTimerRaisesPopup()
{
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    // 0.00002 times 60000 is 1.2, which becomes 1 ms. It is stored before frmMain opens because
    // the window sets up its timer from these values.
    home.exec("update DriveInfo set Sys_alert = '1', alertpl = '0.00002'"); // a check every millisecond
    addReminder(home, "小王", "回访", "2026-12-14 12:00:00");
    auto *main = WindowRegistry::instance().open<frmMain>();
    QVERIFY(main->Timer1->isActive());
    // QTRY_VERIFY runs the event loop while it waits, which lets the real timeouts arrive. No
    // tick() is called here.
    QTRY_VERIFY(WindowRegistry::instance().find<sysalert>());
    WindowRegistry::instance().find<sysalert>()->Command2->click();
    QVERIFY(!main->Timer1->isActive());
}

// A refused save must change nothing: the stored pair stays 1|2 and the timer keeps the 60000 it
// was started with. An accepted one stores the period text as typed, even in full-width digits.
void TestReminders::settingsWindow_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // Sys_alert|alertpl afterwards
    QTest::addColumn<int>("timerMs"); // -1: off
    QTest::newRow("on every five minutes") << true << "5"
                                           << "设置已生效"
                                           << "1|5" << 300000;
    QTest::newRow("on, full-width digits, as typed") << true << "１０"
                                                     << "设置已生效"
                                                     << "1|１０" << 600000;
    QTest::newRow("on, half a minute") << true << "0.5"
                                       << "设置已生效"
                                       << "1|0.5" << 30000;
    // The switch is stored as on, but the timer stays off. A QTimer with interval 0 would fire on
    // every pass of the event loop, so 0 must not reach it as a period.
    QTest::newRow("on, period 0 never fires") << true << "0"
                                              << "设置已生效"
                                              << "1|0" << -1;
    QTest::newRow("off") << false << "5"
                         << "设置已生效"
                         << "0|5" << -1;
    // The period is checked even when the box is cleared, so reminders cannot be switched off with
    // an empty period.
    QTest::newRow("off with empty period") << false << ""
                                           << "提醒时间间隔不是一个数值"
                                           << "1|2" << 60000;
    QTest::newRow("not a number") << true << "abc"
                                  << "提醒时间间隔不是一个数值"
                                  << "1|2" << 60000;
}

void TestReminders::settingsWindow()
{
    QFETCH(bool, tick);
    QFETCH(QString, minutes);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(int, timerMs);
    TestHome home;
    // Two minutes would be 120000 ms, unlike the host's 60000. A refused save that restarted the
    // timer from the stored setting would therefore show up.
    home.exec("update DriveInfo set Sys_alert = '1', alertpl = '2'");
    MainTimerHost main;
    auto *w = qobject_cast<systx *>(WindowOpeners::open(QStringLiteral("systx")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("系统提醒设置"));
    QVERIFY(w->Sys_alert->isChecked());
    QCOMPARE(w->alertpl->text(), QStringLiteral("2"));
    w->Sys_alert->setChecked(tick);
    w->alertpl->setText(minutes);
    w->command1->click();
    // Comparing the whole list also proves that the save gave one message and no more.
    QCOMPARE(home.prompts->texts(), QStringList { message });
    QCOMPARE(home.value("select Sys_alert || '|' || alertpl from DriveInfo").toString(), stored);
    QCOMPARE(timerShows(main.timer), timerMs);
    // The window closes only after a successful save; after a refusal it stays open for a
    // correction.
    QCOMPARE(w->isVisible(), message != QStringLiteral("设置已生效"));
}

void TestReminders::sameTimerAtStartUpAndAfterAnUnchangedSave_data()
{
    QTest::addColumn<QString>("sysAlert");
    QTest::addColumn<QString>("alertpl");
    QTest::addColumn<int>("timerMs"); // -1: off
    QTest::addColumn<bool>("ticked"); // the settings window's box
    QTest::newRow("on, 5 minutes") << "1"
                                   << "5" << 300000 << true;
    // The switch is read as a number, not compared with the text 1. That is why 1.0 is on, while
    // the word in the last row is off.
    QTest::newRow("1.0 reads as on") << "1.0"
                                     << "5" << 300000 << true;
    QTest::newRow("off") << "0"
                         << "5" << -1 << false;
    QTest::newRow("empty switch") << ""
                                  << "5" << -1 << false;
    QTest::newRow("on, period 0 never fires") << "1"
                                              << "0" << -1 << true;
    QTest::newRow("on, 100000 minutes: the longest period") << "1"
                                                            << "100000" << std::numeric_limits<qint32>::max() << true;
    QTest::newRow("off, 100000 minutes") << "0"
                                         << "100000" << -1 << false;
    // Not a number: no checks, and a save of it is refused with the timer as it was.
    QTest::newRow("on, period text") << "1"
                                     << "五" << -1 << true;
    QTest::newRow("text switch") << "on"
                                 << "5" << -1 << false;
}

// The timer is set in two places, when frmMain opens and when systx saves. Saving the settings
// without an edit must leave it exactly as start-up did, so a rule changed in one place has to
// change in the other.
void TestReminders::sameTimerAtStartUpAndAfterAnUnchangedSave()
{
    QFETCH(QString, sysAlert);
    QFETCH(QString, alertpl);
    QFETCH(int, timerMs);
    QFETCH(bool, ticked);
    TestHome home;
    home.exec("update DriveInfo set Sys_alert = ?, alertpl = ?", { sysAlert, alertpl });
    auto *main = WindowRegistry::instance().open<frmMain>();
    QCOMPARE(timerShows(main->Timer1), timerMs);

    auto *w = qobject_cast<systx *>(WindowOpeners::open(QStringLiteral("systx")));
    QVERIFY(w);
    QCOMPARE(w->Sys_alert->isChecked(), ticked);
    // The period appears as stored, even when it is no number, so the save below works on the same
    // text that start-up read.
    QCOMPARE(w->alertpl->text(), alertpl);
    w->command1->click();
    QCOMPARE(timerShows(main->Timer1), timerMs);
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
