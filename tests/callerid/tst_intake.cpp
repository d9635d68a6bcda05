// The caller-ID intake: cleaning the number, the call-log row with its customer, the
// main window's call labels, the new order window, and both lists of calls.
#include "FakeTelephoneBox.h"
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/CallerIdIntake.h"
#include "core/AppState.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"

#include <QLabel>

#include <QLineEdit>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace
{
// The main window over the test's home: its call labels and today's calls as the
// intake's notices leave them, and the calls announced.
struct Labels {
    // Labels are read from the live main window, so a test builds this struct before its call;
    // otherwise the call's notice would come before the window and the log that must receive it.
    MainWindowSpy main;
    NoticeLog log;
    QString number() const { return main.window()->RecTel->text(); }
    QString time() const { return main.window()->Label15->text(); }
    QString name() const { return main.window()->Label14->text(); }
    // Counts announcements, not calls: a number too short to be logged leaves this count where it
    // was.
    int shown() const { return int(log.of("callLogged").size()); }
    int todaysCalls() const { return main.window()->ListView3->topLevelItemCount(); }
};

// Opens the call-record window without showing it and stops Timer1, so no timeout can run its
// handler between the steps of a test. Calls then come in just where the test makes them.
QmMain *openQmMain()
{
    auto *w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
    Q_ASSERT(w);
    w->Timer1->stop();
    return w;
}

// Puts the text at the front of a block of 200 zero bytes, the shape of a fixed-size buffer. The
// text must fit in 200 characters, since std::copy does not check the room left.
QString rawBuffer(const QString &text)
{
    QByteArray b(200, '\0');
    const QByteArray t = text.toLatin1();
    std::copy(t.begin(), t.end(), b.begin());
    return QString::fromLatin1(b);
}
}

// Qt Test runs the private slots in order and feeds a slot once per row of its _data partner.
// Tests share the app() state and the registered openers, so they set what they depend on
// themselves.
class TestIntake : public QObject
{
    Q_OBJECT
private slots:
    void cleaning_data();
    void cleaning();
    void loggedRowAndLabels_data();
    void loggedRowAndLabels();
    void shortNumberChangesOnlyTheNumberAndSwitch();
    void popOpensANewOrderWindowForEachCall();
    void popWithTheRealOrderWindow();
    void todaysCallsShownInBothLists();
    void unreachableDatabaseStillShowsTheCall();
};

// The table fixes two limits, both counted after the outside-line digit is taken off: under 7
// digits telNo gets an X at the end, and under 4 digits the call is not logged. phoneId keeps the
// outside-line digit.
void TestIntake::cleaning_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("outLine");
    QTest::addColumn<QString>("phoneId");
    QTest::addColumn<QString>("telNo");
    QTest::addColumn<bool>("logged");
    QTest::newRow("separators and zeros") << rawBuffer("020-1234 5678") << ""
                                          << "02012345678"
                                          << "02012345678" << true;
    // Four digits is the shortest number that is logged; the next row, with three, falls just
    // below the limit.
    QTest::newRow("four digits") << "1234"
                                 << ""
                                 << "1234"
                                 << "1234X" << true;
    QTest::newRow("three digits stop") << "123"
                                       << ""
                                       << "123"
                                       << "123X" << false;
    // The two results differ here: phoneId stays 91234, while telNo loses the 9, is left with four
    // digits and becomes 1234X.
    QTest::newRow("outside line removed") << "91234"
                                          << "9"
                                          << "91234"
                                          << "1234X" << true;
    // Four digits arrive but three remain after the 9 is removed, so the length that decides about
    // logging is that of telNo without its X.
    QTest::newRow("outside line, then too short") << "9123"
                                                  << "9"
                                                  << "9123"
                                                  << "123X" << false;
    QTest::newRow("no outside-line digit in front") << "88886666"
                                                    << "9"
                                                    << "88886666"
                                                    << "88886666" << true;
    // The number does begin with 98 and still comes through whole: a two-digit setting removes
    // nothing.
    QTest::newRow("longer outside line never matches") << "98886666"
                                                       << "98"
                                                       << "98886666"
                                                       << "98886666" << true;
    QTest::newRow("letters dropped") << "D138-1234-5678C"
                                     << ""
                                     << "13812345678"
                                     << "13812345678" << true;
    // Empty input is no special case: zero digits is under seven, so telNo is a lone X, and
    // nothing is logged.
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "X" << false;
    // Seven is the first length without the X, the other side of the limit from the short rows
    // above.
    QTest::newRow("seven digits get no X") << "8888666"
                                           << ""
                                           << "8888666"
                                           << "8888666" << true;
}

void TestIntake::cleaning()
{
    QFETCH(QString, raw);
    QFETCH(QString, outLine);
    QFETCH(QString, phoneId);
    QFETCH(QString, telNo);
    QFETCH(bool, logged);
    const CleanedNumber n = CallerIdIntake::clean(raw, outLine);
    QCOMPARE(n.phoneId, phoneId);
    QCOMPARE(n.telNo, telNo);
    QCOMPARE(n.loggable, logged);

    // The same through the window, over the settings row.
    TestHome home;
    // The window takes the outside-line digit from this row rather than as an argument, so the row
    // must be written before the call comes in.
    home.exec("update DriveInfo set OutLine = ?", { outLine });
    QmMain *w = openQmMain();
    w->LogIncomingCall(raw);
    QCOMPARE(w->PhoneID, phoneId);
    // The number is held twice, in the window and in the shared state that other windows read;
    // both must agree, even for a call that is not logged.
    QCOMPARE(app().PhoneID, phoneId);
    QCOMPARE(w->TelNo, telNo);
    // A fresh home starts with an empty call log, so the count is exactly what this one call
    // added.
    QCOMPARE(home.count("Tv_Cidlist"), logged ? 1 : 0);
    if (logged)
        QCOMPARE(home.value("select CallerID from Tv_Cidlist").toString(), telNo);
}

void TestIntake::loggedRowAndLabels_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer"); // "" for none
    QTest::newRow("telephone contains it") << "88886666"
                                           << "张三";
    QTest::newRow("mobile contains it") << "13812345678"
                                        << "李四";
    QTest::newRow("nobody") << "13900000000"
                            << "";
    // 赵六's telephone is 12345, yet no customer is expected: the stored form 12345X is not
    // contained in it.
    QTest::newRow("short number with X") << "12345"
                                         << "";
}

void TestIntake::loggedRowAndLabels()
{
    QFETCH(QString, number);
    QFETCH(QString, customer);
    TestHome home;
    home.loginAs("小王", TestHome::allRights());
    // Two customers hold 88886666: the first one (lowest id) is the match.
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_tel", "020-88886666" } });
    home.addCustomer("王五", { { "company_key", "K-WW" }, { "company_mobil", "88886666" } });
    home.addCustomer("李四", { { "company_key", "K-LS" }, { "company_mobil", "13812345678" } });
    home.addCustomer("赵六", { { "company_key", "K-ZL" }, { "company_tel", "12345" } });
    // A stale key from an earlier call. The row for nobody passes only if the intake clears it,
    // since a leftover key would tie the new caller to the wrong customer.
    app().CurrentCustomerKey = "left over";
    Labels labels;
    QmMain *w = openQmMain();
    // The seconds are set on purpose: the stored row must keep 09:07:33, while the label shows
    // just 09:07.
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(9, 7, 33));

    w->LogIncomingCall(rawBuffer(number));
    QSqlQuery q(home.db());
    QVERIFY(q.exec("select * from Tv_Cidlist"));
    QVERIFY(q.next());
    QCOMPARE(q.value("DateTime").toString(), QString("2026-12-14 09:07:33"));
    // Repeats the rule for short numbers: 12345 has five digits, so the row holds 12345X, while
    // the label checked below shows 12345 without the X.
    const QString stored = number.size() < 7 ? number + "X" : number;
    QCOMPARE(q.value("CallerID").toString(), stored);
    // With no customer the column must be NULL, not an empty string; toString() would turn both
    // into the same empty text, hence isNull().
    if (customer.isEmpty())
        QVERIFY(q.value("UserNO").isNull());
    else
        QCOMPARE(q.value("UserNO").toString(), customer);
    QCOMPARE(q.value("CidName").toString(), QString("小王"));
    QVERIFY(q.value("Contant").isNull());
    QVERIFY(q.value("WavFile").isNull());
    // No second row: one call makes one entry, even though two customers hold 88886666.
    QVERIFY(!q.next());

    // A name that is not in the hash gives an empty string, so the rows without a customer expect
    // an empty key.
    const QHash<QString, QString> keys { { "张三", "K-ZS" }, { "李四", "K-LS" } };
    QCOMPARE(app().CurrentCustomerKey, keys.value(customer));
    QCOMPARE(labels.shown(), 1);
    QCOMPARE(labels.number(), number);
    QCOMPARE(labels.time(), QString("来电时间:09:07"));
    QCOMPARE(labels.name(), customer.isEmpty() ? QString("未知") : customer);
}

// A call of three digits updates PhoneID, TelNo and RecordFlag and then stops: no row, no notice,
// no change of customer and no order window.
void TestIntake::shortNumberChangesOnlyTheNumberAndSwitch()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_tel", "88886666" } });
    Labels labels;
    QmMain *w = openQmMain();
    // A full call first, so the labels, the list and the customer key hold values that the short
    // call could wrongly overwrite.
    w->LogIncomingCall("88886666");
    QCOMPARE(labels.shown(), 1);
    QCOMPARE(w->RecordFlag, QString("0"));

    // Changed after the window has already taken a call, so the new values count only if the
    // settings row is read again for the next one.
    home.exec("update DriveInfo set RecordFlag = '1', isPop = '1'");
    int opened = 0;
    // Stands in for the order window and counts the requests. It returns null, so no real window
    // is built.
    WindowOpeners::set("SalesAdd:new", [&]() -> QWidget * {
        ++opened;
        return nullptr;
    });
    w->LogIncomingCall("123");
    QCOMPARE(w->PhoneID, QString("123"));
    QCOMPARE(w->TelNo, QString("123X"));
    // The switch went from 0 to 1 although the number was too short to log, so reading it does not
    // depend on the length.
    QCOMPARE(w->RecordFlag, QString("1"));
    QCOMPARE(labels.shown(), 1); // still the previous call
    QCOMPARE(labels.todaysCalls(), 1);
    QCOMPARE(app().CurrentCustomerKey, QString("K-ZS"));
    // isPop is on by now, so it is the short number alone that keeps the order window from
    // opening.
    QCOMPARE(opened, 0);
    QCOMPARE(home.count("Tv_Cidlist"), 1);
}

void TestIntake::popOpensANewOrderWindowForEachCall()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_tel", "88886666" } });
    Labels labels;
    QmMain *w = openQmMain();
    // What the order window would find in the shared state at the moment it is opened.
    struct Seen {
        QString key, phoneId;
    };
    QList<Seen> seen;
    WindowOpeners::set("SalesAdd:new", [&]() -> QWidget * {
        // Copied inside the opener because the next call overwrites app(). It also proves the
        // order of steps: key and number must be set before the window is asked for.
        seen.append({ app().CurrentCustomerKey, app().PhoneID });
        return nullptr;
    });

    w->LogIncomingCall("88886666"); // isPop "0": no window
    QVERIFY(seen.isEmpty());

    home.exec("update DriveInfo set isPop = '1'");
    w->LogIncomingCall("88886666");
    w->LogIncomingCall("13812345678");
    w->LogIncomingCall("88886666");
    // Three calls, three windows: the repeated 88886666 gets one of its own, and the call made
    // while isPop was 0 is not made up for later.
    QCOMPARE(seen.size(), 3);
    // The window finds its customer, or the caller's number when there is none.
    QCOMPARE(seen.at(0).key, QString("K-ZS"));
    // The call before this one left K-ZS behind; it must be gone, or the unknown caller's order
    // would open for 张三.
    QCOMPARE(seen.at(1).key, QString());
    QCOMPARE(seen.at(1).phoneId, QString("13812345678"));
    QCOMPARE(seen.at(2).key, QString("K-ZS"));
}

void TestIntake::popWithTheRealOrderWindow()
{
    TestHome home;
    home.exec("update DriveInfo set isPop = '1'");
    QmMain *w = openQmMain();
    // Taken before the call, so that a longer list afterwards shows that the call itself opened a
    // window, and the last entry is that window.
    const int before = WindowRegistry::instance().windows().size();
    w->LogIncomingCall("13812345678");
    const QList<QWidget *> after = WindowRegistry::instance().windows();
    QWidget *first = after.size() > before ? after.last() : nullptr;
    if (!first || QByteArray(first->metaObject()->className()) != "SalesAdd")
        QSKIP("the new delivery order window is not registered in this build");
    auto *mobil = first->findChild<QLineEdit *>("mobil");
    auto *tel = first->findChild<QLineEdit *>("tel");
    QVERIFY(mobil && tel);
    // The caller has no customer, so the number itself is filled in: the eleven digits starting
    // with 1 go to mobil and tel stays empty. The eight digits of the second call go to tel.
    QCOMPARE(mobil->text(), QString("13812345678"));
    QCOMPARE(tel->text(), QString());
    QVERIFY(first->isVisible());

    w->LogIncomingCall("88886666");
    QWidget *second = WindowRegistry::instance().windows().last();
    QVERIFY(second != first);
    QVERIFY(first->isVisible()); // earlier ones stay open
    QCOMPARE(second->findChild<QLineEdit *>("tel")->text(), QString("88886666"));
}

void TestIntake::todaysCallsShownInBothLists()
{
    TestHome home;
    // One call on the day before the test clock's date, so that the two days can be told apart by
    // their rows.
    home.addCall(QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "66667777");
    home.addCustomer("张三", { { "company_tel", "88886666" } });
    Labels labels;
    QmMain *w = openQmMain();
    w->image14->click(); // the day before is shown
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);

    // Hidden (as it runs most of the time): today's list is there the moment it is shown.
    w->LogIncomingCall("88886666");
    QCOMPARE(labels.todaysCalls(), 1);
    // The day has moved from the 13th back to the 14th while the window is still hidden, before
    // show() is called.
    QCOMPARE(w->shownDay(), QDate(2026, 12, 14));
    w->show();
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    // Column 1 holds the caller's number and column 3 the name of the customer matched to it.
    QCOMPARE(w->ListView3->topLevelItem(0)->text(1), QString("88886666"));
    QCOMPARE(w->ListView3->topLevelItem(0)->text(3), QString("张三"));
    QCOMPARE(w->ldian->text(), QString("1"));

    // Shown: the list follows each call at once, back to today from any other day.
    w->image14->click();
    w->LogIncomingCall("13812345678");
    QCOMPARE(w->shownDay(), QDate(2026, 12, 14));
    // Both of today's calls and not the one of the 13th; the newer call is at the top.
    QCOMPARE(w->ListView3->topLevelItemCount(), 2);
    QCOMPARE(w->ListView3->topLevelItem(0)->text(1), QString("13812345678"));
    QCOMPARE(w->ldian->text(), QString("2"));
    QCOMPARE(labels.todaysCalls(), 2);

    // Hidden and shown again with no call between: the list is not read again.
    w->hide();
    // Written straight to the database, so no notice goes out. The count staying at 2 after show()
    // proves that the list was not read again.
    home.addCall(QDateTime(QDate(2026, 12, 14), QTime(12, 0)), "55556666");
    w->show();
    QCOMPARE(w->ListView3->topLevelItemCount(), 2);
}

// With the database out of reach, a call must still appear with its number and time. What needs
// the database, the log row and the order window, is left out, and the reason is passed on.
void TestIntake::unreachableDatabaseStillShowsTheCall()
{
    TestHome home;
    home.exec("update DriveInfo set isPop = '1'");
    Labels labels;
    QmMain *w = openQmMain();
    // Differs from the 0 that a first call reads from a fresh home, so the check below can tell a
    // kept value from one that was read.
    w->RecordFlag = "1";
    int opened = 0;
    WindowOpeners::set("SalesAdd:new", [&]() -> QWidget * {
        ++opened;
        return nullptr;
    });
    // Kept so that it can be put back before the checks: a failing QVERIFY2 returns at once and
    // would leave the broken path in the shared state.
    const QString inUse = app().ConnectionString;
    app().ConnectionString = "Data source =" + home.file("gone/tavio.tvd") + ";";
    w->LogIncomingCall("13812345678");
    // The open's own reason, never "Driver not loaded".
    const IntakeOutcome again = CallIntake::instance().take("13812345678");
    app().ConnectionString = inUse;
    // Logging the call and reading the customer fail separately, so the outcome carries a reason
    // for each.
    QVERIFY2(again.notLogged.contains("数据库文件不存在"), qPrintable(again.notLogged));
    QVERIFY2(again.customerNotRead.contains("数据库文件不存在"), qPrintable(again.customerNotRead));

    QCOMPARE(labels.number(), QString("13812345678"));
    QCOMPARE(labels.time(), QString("来电时间:12:30"));
    // Not an unknown caller: a customer that could not be read, with the open's own reason.
    QCOMPARE(labels.name(), QString("客户资料暂时读不出"));
    // The label has room for a short message; the full reason, with the path of the file, is in
    // its tooltip.
    const QString why = labels.main.window()->Label14->toolTip();
    QVERIFY2(why.contains("数据库文件不存在") && why.contains("gone/tavio.tvd"), qPrintable(why));
    QCOMPARE(opened, 0);
    QCOMPARE(w->RecordFlag, QString("1")); // not read, so kept
    // Counted over the restored connection: neither of the two calls was stored.
    QCOMPARE(home.count("Tv_Cidlist"), 0);
    // SQLite can create a missing file when it opens one, and an empty new database would hide the
    // real trouble, so the failed open must leave nothing behind.
    QVERIFY(!QFile::exists(home.file("gone/tavio.tvd")));
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
