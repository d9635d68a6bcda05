// The points rule window and the outgoing mail settings window.
#include "Shots.h"
#include "TestHome.h"
#include "UnreadSettingsRow.h"

#include "orders/OrderNumbering.h"
#include "refdata/MailSettings.h"
#include "refdata/PointsRule.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/refdata/SetJiFen.h"
#include "ui/refdata/SetMoneyType.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Most tests here follow one path: a fresh TestHome supplies the database and a recording of the
// prompts, the window is opened by name as the program does, its controls are driven, and the
// table row and messages are compared. No state passes between tests, because the class has no
// fields and each TestHome is local to its slot.
class TestSettingsWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: that one fills the table
    // first, then the test runs once per row.
    void pointsLoad_data();
    void pointsLoad();
    void pointsSave_data();
    void pointsSave();
    void pointsWithoutRowOrClosed();
    void mailShowsRowMasked();
    void mailSaveCreatesThenUpdatesRow();
    void mailCloseStoresNothing();
    void unreadRowIsNeverSavedOver_data();
    void unreadRowIsNeverSavedOver();
    void screenshot();
};

static void closeNow(QWidget *w)
{
    // close() may only schedule a deletion for the event loop, which is not running inside a test
    // slot. Sending the DeferredDelete events by hand finishes it now, so the pointer must not be
    // used afterwards.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

static SetJiFen *openPoints()
{
    // The cast gives null when nothing was opened or the window is of another class, so a wrong
    // name shows up as a null pointer.
    return qobject_cast<SetJiFen *>(WindowOpeners::open("SetJiFen"));
}
static SetMoneyType *openMail()
{
    return qobject_cast<SetMoneyType *>(WindowOpeners::open("SetMoneyType"));
}

void TestSettingsWindows::pointsLoad_data()
{
    QTest::addColumn<QVariant>("isJiFen");
    QTest::addColumn<QVariant>("JFDW");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("amount");
    QTest::newRow("on, 5") << QVariant("1") << QVariant("5") << true << "5";
    QTest::newRow("off") << QVariant("0") << QVariant("5") << false << "5";
    // A null amount falls back to "10", while an empty string is a stored value and stays an empty
    // box, as the last row shows.
    QTest::newRow("empty flag, null amount") << QVariant("") << QVariant() << false << "10";
    QTest::newRow("on, null amount") << QVariant("1") << QVariant() << true << "10";
    QTest::newRow("on, empty amount") << QVariant("1") << QVariant("") << true << "";
}

void TestSettingsWindows::pointsLoad()
{
    QFETCH(QVariant, isJiFen);
    QFETCH(QVariant, JFDW);
    QFETCH(bool, ticked);
    QFETCH(QString, amount);
    TestHome home;
    // An update is enough because a new TestHome already holds one JSQ row; on an empty table it
    // would change nothing.
    home.exec("update JSQ set isJiFen = ?, JFDW = ?", { isJiFen, JFDW });
    SetJiFen *w = openPoints();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("积分规则设定"));
    // findChild looks controls up by object name, so these lines pin the names as well as the
    // captions.
    QCOMPARE(w->findChild<QCheckBox *>("Check1")->text(), QString("启用消费积分"));
    QCOMPARE(w->findChild<QGroupBox *>("Frame1")->title(), QString("积分规则"));
    QCOMPARE(w->findChild<QLabel *>("Label1")->text(), QString("元积1分"));
    QCOMPARE(w->Check1->isChecked(), ticked);
    QCOMPARE(w->findChild<QLineEdit *>("Text1")->text(), amount);
}

void TestSettingsWindows::pointsSave_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedFlag"); // empty: nothing stored
    QTest::newRow("on, 20") << true << "20"
                            << "设置成功"
                            << "1";
    // With the tick off the amount is not checked: "abc" is stored as typed, and so is an empty
    // box.
    QTest::newRow("off, typed text kept") << false << "abc"
                                          << "设置成功"
                                          << "0";
    QTest::newRow("off, empty") << false << ""
                                << "设置成功"
                                << "0";
    const QString amount = "积分金额必须是大于0的整数";
    // From here on the tick is on and the amount is no positive whole number, so the save is
    // refused. The empty storedFlag sends the test down the branch that expects the old row.
    QTest::newRow("on, empty") << true << "" << amount << "";
    QTest::newRow("on, zero") << true << "0" << amount << "";
    QTest::newRow("on, words") << true << "十元" << amount << "";
    QTest::newRow("on, decimal") << true << "2.5" << amount << "";
    QTest::newRow("on, negative") << true << "-3" << amount << "";
}

void TestSettingsWindows::pointsSave()
{
    QFETCH(bool, tick);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, storedFlag);
    TestHome home;
    // The starting rule gives a refused save something to preserve, and the three counter columns
    // get recognisable values so that any write to them would show.
    home.exec("update JSQ set isJiFen = '1', JFDW = '10', LSH = 41, Today = '2026-12-14', NoTitle = 'T'");
    SetJiFen *w = openPoints();
    w->Check1->setChecked(tick);
    w->Text1->clear();
    // insert() passes the text through a validator as typing would, whereas setText() would bypass
    // it.
    w->Text1->insert(amount);
    w->command1->click();
    // A successful save closes the window. Its deletion must be finished before the registry is
    // asked, and w may be dangling from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(home.prompts->texts(), QStringList { message });
    QCOMPARE(home.prompts->asked.first().title, QString());
    if (storedFlag.isEmpty()) {
        // In SQL, joining with a null gives null, so this comparison also fails if either column
        // was emptied.
        QCOMPARE(home.value("select isJiFen || '/' || JFDW from JSQ").toString(), QString("1/10"));
        QVERIFY(WindowRegistry::instance().find<SetJiFen>()); // stays open to put it right
    } else {
        QCOMPARE(home.value("select isJiFen from JSQ").toString(), storedFlag);
        // A null reads back as an empty string, so for the "off, empty" row both null and '' pass.
        QCOMPARE(home.value("select JFDW from JSQ").toString(), amount);
        QVERIFY(!WindowRegistry::instance().find<SetJiFen>());
    }
    // The order counter columns are never touched.
    QCOMPARE(
        home.value("select LSH || '/' || Today || '/' || NoTitle from JSQ").toString(), QString("41/2026-12-14/T"));
    QCOMPARE(home.count("JSQ"), 1);

    // The order save reads the stored rule at its next save.
    if (!storedFlag.isEmpty()) {
        // The saved rule is followed into its consumer: prepare() gives the number shown and
        // take() returns the rule with it. For "on, 20" that means pointsOn true and moneyPerPoint
        // 20. With the tick off only pointsOn is compared, since an amount such as "abc" has no
        // number to compare.
        OrderNumbering numbering(home.db(), *home.clock);
        const auto shown = numbering.prepare();
        QVERIFY(shown);
        const auto taken = numbering.take(*shown);
        QVERIFY(taken);
        QCOMPARE(taken->pointsOn, tick);
        if (tick)
            QCOMPARE(taken->moneyPerPoint, amount.toLongLong());
    }
}

void TestSettingsWindows::pointsWithoutRowOrClosed()
{
    TestHome home;
    home.exec("update JSQ set isJiFen = '0', JFDW = '8'");
    // 关闭 after changing the controls stores nothing.
    SetJiFen *w = openPoints();
    QVERIFY(!w->Check1->isChecked());
    w->Check1->setChecked(true);
    w->Text1->setText("3");
    w->command4->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(home.prompts->asked.isEmpty());
    // Reopening reads the row again, so the box must show the stored "8" and not the "3" typed
    // before closing.
    w = openPoints();
    QVERIFY(!w->Check1->isChecked());
    QCOMPARE(w->Text1->text(), QString("8"));
    closeNow(w);

    // No row: opens ticked with "10"; saving says it failed and adds no row.
    home.exec("delete from JSQ");
    w = openPoints();
    QVERIFY(w->Check1->isChecked());
    QCOMPARE(w->Text1->text(), QString("10"));
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置失败，积分规则未保存" });
    QCOMPARE(home.count("JSQ"), 0);
}

void TestSettingsWindows::mailShowsRowMasked()
{
    TestHome home;
    home.insert("smtp",
        { { "frommail", "shop@example.com" }, { "username", "shop" }, { "password", "s3cret!" },
            { "smtp", "smtp.example.com" } });
    // With two rows in the table the window must show the first one; any value of this second row
    // in a box would fail the comparisons below.
    home.insert("smtp", { { "frommail", "second@example.com" } });
    SetMoneyType *w = openMail();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("SMTP服务设置"));
    QVERIFY(w->windowFlags().testFlag(Qt::Tool)); // not in the taskbar
    QCOMPARE(w->findChild<QLineEdit *>("frommail")->text(), QString("shop@example.com"));
    QCOMPARE(w->findChild<QLineEdit *>("username")->text(), QString("shop"));
    QCOMPARE(w->findChild<QLineEdit *>("smtp")->text(), QString("smtp.example.com"));
    QLineEdit *pw = w->findChild<QLineEdit *>("password");
    QCOMPARE(pw->echoMode(), QLineEdit::Password);
    QCOMPARE(pw->text(), QString("s3cret!"));
    // "s3cret!" has seven characters, so seven stars are displayed while text() still returns the
    // real password.
    QCOMPARE(pw->displayText(), QString(7, '*'));
    QCOMPARE(w->findChild<QPushButton *>("command1")->text(), QString("保存"));
    QCOMPARE(w->findChild<QPushButton *>("command2")->text(), QString("关闭"));
}

void TestSettingsWindows::mailSaveCreatesThenUpdatesRow()
{
    TestHome home;
    SetMoneyType *w = openMail();
    for (QLineEdit *b : { w->frommail, w->username, w->password, w->smtp })
        QVERIFY(b->text().isEmpty());
    // A fresh database has no row: the first save makes it.
    QTest::keyClicks(w->frommail, "a@b.cn");
    QTest::keyClicks(w->username, "user");
    // The apostrophe and the space must come back unchanged, which would fail if the value were
    // pasted into the SQL text or trimmed.
    QTest::keyClicks(w->password, "pa' ss");
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置成功" });
    QVERIFY(WindowRegistry::instance().find<SetMoneyType>()); // stays open
    QCOMPARE(home.count("smtp"), 1);
    // The server box was left blank, hence the trailing '|'. It has to be stored as an empty
    // string: a null would turn the whole joined value into null.
    QCOMPARE(home.value("select frommail || '|' || username || '|' || password || '|' || smtp from smtp").toString(),
        QString("a@b.cn|user|pa' ss|"));

    // A changed password goes into the same row; the next opening shows it masked.
    w->password->clear();
    // keyClicks adds to what the box holds, so without the clear() before it the password would
    // become "pa' ssnew-pass".
    QTest::keyClicks(w->password, "new-pass");
    w->smtp->setText("mail.b.cn");
    w->command1->click();
    // Still one row after the second save, so it updated the row the first save had made.
    QCOMPARE(home.count("smtp"), 1);
    QCOMPARE(home.value("select password || '|' || smtp from smtp").toString(), QString("new-pass|mail.b.cn"));
    closeNow(w);
    w = openMail();
    QCOMPARE(w->password->text(), QString("new-pass"));
    QCOMPARE(w->password->echoMode(), QLineEdit::Password);
    // The secret never appears in a message.
    for (const PromptRequest &r : home.prompts->asked)
        QVERIFY(!r.text.contains("pass"));
}

void TestSettingsWindows::mailCloseStoresNothing()
{
    TestHome home;
    home.insert("smtp", { { "frommail", "x@y.cn" }, { "password", "old" } });
    SetMoneyType *w = openMail();
    w->frommail->setText("changed@y.cn");
    w->password->setText("new");
    w->command2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(home.value("select frommail || '|' || password from smtp").toString(), QString("x@y.cn|old"));
    const Result<std::optional<MailAccount>> stored = MailSettings::load(home.db());
    // Two levels are checked before the account is used: the outer one says the read succeeded,
    // the inner one that a row exists.
    QVERIFY(stored && *stored);
    QCOMPARE((*stored)->frommail, QString("x@y.cn"));
}

void TestSettingsWindows::unreadRowIsNeverSavedOver_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    // Unread, the points rule shows its defaults and the mail account empty boxes: either
    // saved would replace the stored rule, or empty the account with its password.
    QTest::newRow("points rule") << "SetJiFen"
                                 << "JSQ"
                                 << "Text1"
                                 << "25"
                                 << "JFDW";
    QTest::newRow("mail account") << "SetMoneyType"
                                  << "smtp"
                                  << "frommail"
                                  << "new@y.cn"
                                  << "frommail";
}

void TestSettingsWindows::unreadRowIsNeverSavedOver()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    TestHome home;
    home.exec("update JSQ set isJiFen = '1', JFDW = '8'");
    home.insert(
        "smtp", { { "frommail", "x@y.cn" }, { "username", "x" }, { "password", "old" }, { "smtp", "mail.y.cn" } });
    // The braces fill the fields by position, so their order matters. Both windows name their save
    // button command1 and report success with the same text, which is why these two are constants
    // and not data columns.
    checkNoSaveOverUnreadRow(home, { window, table, box, typed, column, "command1", "设置成功" });
}

void TestSettingsWindows::screenshot()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.exec("update JSQ set isJiFen = '1', JFDW = '10'");
    home.insert("smtp",
        { { "frommail", "shop@example.com" }, { "username", "shop" }, { "password", "secret" },
            { "smtp", "smtp.example.com" } });
    SetJiFen *p = openPoints();
    // Waiting until the window is exposed keeps the picture from being taken before it is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(p));
    saveShot(p, "SetJiFen");
    SetMoneyType *m = openMail();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    saveShot(m, "SetMoneyType");
}

// This supplies main() with a QApplication, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettingsWindows)
#include "tst_settingswindows.moc"
