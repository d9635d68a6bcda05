// The gateway account windows: set-up and validation, password change, balance.
#include "LocalGateway.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "sms/SmsAccount.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/sms/SMSCZ.h"
#include "ui/sms/SMSSet.h"
#include "ui/sms/SMSeditpas.h"
#include "ui/sms/SmsWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the gateway account windows (set-up, password change, balance) as a user would, and
// checks the outcome in the prompts shown, the requests a local gateway recorded and the rows left
// in the databases. A window test makes a TestHome, then a LocalGateway, and scripts the reply
// before the action that asks for it. The account lies in SMSSET of the SMS database and the start
// flag in DriveInfo of the main one, so the two can fail separately. The gateway lives in the
// test's own thread and answers only while the calling window runs an event loop. A function
// ending in _data supplies the rows for the test of the same name.
class TestSmsAccount : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the windows are registered before
    // a test opens one by name.
    void initTestCase() { registerSmsWindows(); }
    void setUpLoadsTheStoredAccount_data();
    void setUpLoadsTheStoredAccount();
    void setUpRefused_data();
    void setUpRefused();
    void setUpStores_data();
    void setUpStores();
    void setUpOfUnreadAccountStoresNothing_data();
    void setUpOfUnreadAccountStoresNothing();
    void setUpWriteFailureIsNamed_data();
    void setUpWriteFailureIsNamed();
    void homeFilesWhateverTheWorkMode();
    void changePassword_data();
    void changePassword();
    void changedPasswordNotStoredIsSaid();
    void balance_data();
    void balance();
    void remainFee_data();
    void remainFee();
    void screenshot();
};

namespace
{
// Goes to the home's own SMS file by path, not through the connection in use, so it needs the
// test's TestHome to exist already.
void smsExec(const QString &sql, const QVariantList &values = {})
{
    Db::exec(Db::open(AppPaths::localSmsDatabase()), sql, values);
}

// A null comes back as an empty string, and the tests count on the same when the table has no row.
QString smsValue(const QString &sql)
{
    return Db::scalar(Db::open(AppPaths::localSmsDatabase()), sql).toString();
}

// Inserts and never replaces: a second call in one home would leave two rows, and the checks that
// SMSSET holds exactly one would fail.
void storeAccount(const QString &account, const QString &password)
{
    smsExec(QStringLiteral("insert into SMSSET(RegNO, RegPass) values(?, ?)"), { account, password });
}

// Gives null when the opener returns nothing or a window of another class, because qobject_cast
// checks the real type.
template <class W> W *openWindow(const char *name)
{
    return qobject_cast<W *>(WindowOpeners::open(QString::fromLatin1(name)));
}

// deleteLater() takes effect only when an event loop gets to it, and a test function does not
// return to one between its steps. Sending the deferred deletes by hand makes a closed window
// really go, so that a registry lookup or a QPointer afterwards tells open from closed.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One message that says what is wrong with the gateway and where its host is set, and
// does not blame the account.
void verifyGatewayFault(const QStringList &texts, const QString &says)
{
    // The count comes before first(), which must not be called on an empty list. A failed check
    // returns from this helper alone: the test is marked failed, but the caller goes on with its
    // next line.
    QCOMPARE(texts.size(), 1);
    const QString &text = texts.first();
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(text.contains("Install/SmsGatewayHost"), qPrintable(text));
    // The message shows the path in the platform's own form, so on Windows the expected text needs
    // backslashes too.
    QVERIFY2(text.contains(QDir::toNativeSeparators(AppPaths::settingsFile())), qPrintable(text));
    // This is the text for an account the gateway itself turned down with 0, so it must not appear
    // when no valid answer came.
    QVERIFY(!text.contains("非法用户"));
}
}

// Only exactly "1" ticks the box. The row "1 " shows that the flag is compared without trimming or
// conversion to a number; empty and null both count as off.
void TestSmsAccount::setUpLoadsTheStoredAccount_data()
{
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("0") << QVariant("0") << false;
    QTest::newRow("1 with a blank") << QVariant("1 ") << false;
    QTest::newRow("empty") << QVariant("") << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestSmsAccount::setUpLoadsTheStoredAccount()
{
    QFETCH(QVariant, flag);
    QFETCH(bool, ticked);
    TestHome home;
    LocalGateway server;
    // The settings are written before the window opens, since the address it shows is checked
    // below against this server's port.
    server.configureHome(AppPaths::settingsFile());
    storeAccount("shop01", "secret");
    home.exec("update DriveInfo set StarSMS = ?", { flag });
    auto *w = openWindow<SMSSet>("SMSSet");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("短讯网关设置"));
    QCOMPARE(w->findChild<QGroupBox *>("Frame1")->title(), QString("短讯网送参数设置"));
    QCOMPARE(w->findChild<QLineEdit *>("Text1")->text(), QString("shop01"));
    auto *password = w->findChild<QLineEdit *>("Text2");
    QCOMPARE(password->text(), QString("secret"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(w->findChild<QCheckBox *>("StarSMS")->isChecked(), ticked);
    QCOMPARE(w->findChild<QLineEdit *>("TextURL")->text(), server.address());
    // isHidden() tells whether the field itself was hidden; isVisible() would also be false merely
    // because a parent is not shown.
    QVERIFY(w->findChild<QLineEdit *>("TextURL")->isHidden());
    QVERIFY(server.requests.isEmpty()); // opening asks the gateway nothing
    QCOMPARE(openWindow<SMSSet>("SMSSet"), w); // one instance
}

void TestSmsAccount::setUpRefused_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("gateway"); // reply body, "down", or "unset"
    // A message starting with "<fault>" is not compared whole: the rest is handed to
    // verifyGatewayFault, because the real text also carries the settings path, which differs from
    // home to home.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("critical");
    // Whether a request reached the gateway. Blank input is refused before anything is sent, and
    // with the gateway down or unset there is nobody to record one.
    QTest::addColumn<bool>("asked");
    QTest::newRow("blank account") << "   "
                                   << "pw"
                                   << "1"
                                   << "注册名不能为空" << true << false;
    QTest::newRow("blank password") << "acc"
                                    << " "
                                    << "1"
                                    << "密码不能为空" << true << false;
    QTest::newRow("refused") << "acc"
                             << "pw"
                             << "0"
                             << "非法用户" << false << true;
    QTest::newRow("check failed") << "acc"
                                  << "pw"
                                  << "2"
                                  << "处理失败！" << false << true;
    // A gateway that is not set or does not answer is said to be so, with where its host
    // is set; only the gateway's own 0 blames the account.
    QTest::newRow("server down") << "acc"
                                 << "pw"
                                 << "down"
                                 << "<fault>没有应答" << false << false;
    QTest::newRow("no gateway host set") << "acc"
                                         << "pw"
                                         << "unset"
                                         << "<fault>没有设置短讯网关地址" << false << false;
    // Here the request does arrive, so it counts as asked, yet an error status is treated as a
    // gateway fault and not as a verdict on the account.
    QTest::newRow("not the gateway (error status)") << "acc"
                                                    << "pw"
                                                    << "500"
                                                    << "<fault>回答无法识别" << false << true;
}

void TestSmsAccount::setUpRefused()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    QFETCH(bool, critical);
    QFETCH(bool, asked);
    TestHome home;
    LocalGateway server;
    if (gateway != "unset")
        server.configureHome(AppPaths::settingsFile());
    // Has to follow configureHome: a closed server reports port 0, so closing first would store 0
    // in place of a port where nothing listens any more.
    if (gateway == "down")
        server.shutDown();
    if (gateway == "500")
        server.status = 500;
    // The column's word becomes the body even for "down", "unset" and "500". For the first two no
    // request arrives to be answered with it; for "500" the status decides.
    server.body = gateway.toUtf8();
    storeAccount("old", "oldpw");
    auto *w = openWindow<SMSSet>("SMSSet");
    w->Text1->setText(account);
    w->Text2->setText(password);
    w->StarSMS->setChecked(true);
    w->command1->click();
    settle();
    // mid(7) drops the seven characters of the marker, so "<fault>没有应答" is checked as "没有应答".
    if (message.startsWith("<fault>"))
        verifyGatewayFault(home.prompts->texts(), message.mid(7));
    else
        QCOMPARE(home.prompts->texts(), QStringList { message });
    const PromptRequest &box = home.prompts->asked.first();
    QCOMPARE(box.icon, critical ? PromptIcon::Critical : PromptIcon::None);
    QCOMPARE(box.title, critical ? QString("短讯网关设置") : QString());
    QCOMPARE(server.requests.size(), asked ? 1 : 0);
    // Nothing stored; the window stays open with what was typed.
    QCOMPARE(smsValue("select RegNO || '/' || RegPass from SMSSET"), QString("old/oldpw"));
    // The box was ticked before the click, so a flag still at 0 proves that the refusal came
    // before the start flag was written.
    QCOMPARE(home.value("select StarSMS from DriveInfo").toString(), QString("0"));
    QCOMPARE(WindowRegistry::instance().find<SMSSet>(), w);
    QCOMPARE(w->Text1->text(), account);
}

void TestSmsAccount::setUpStores_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("rowExists");
    // With a row there the account has to be updated in place; the third case starts from an empty
    // table and needs an insert.
    QTest::newRow("start ticked, row there") << true << true;
    QTest::newRow("start clear, row there") << false << true;
    QTest::newRow("first set-up makes the row") << true << false;
}

void TestSmsAccount::setUpStores()
{
    QFETCH(bool, start);
    QFETCH(bool, rowExists);
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1";
    // The stored flag starts as the opposite of the one to be set. With start true it goes from
    // "0" to "1", with start false from "1" to "0", so a set-up that wrote nothing cannot pass.
    home.exec("update DriveInfo set StarSMS = ?", { start ? "0" : "1" });
    if (rowExists)
        storeAccount("old", "oldpw");
    auto *w = openWindow<SMSSet>("SMSSet");
    // The blanks are part of the test: " acc " and " pw " must be trimmed both in the request and
    // in the stored row.
    w->Text1->setText(" acc ");
    w->Text2->setText(" pw ");
    w->StarSMS->setChecked(start);
    w->command1->click();
    settle();
    QCOMPARE(home.prompts->texts(), QStringList { "网关设置成功" });
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.last().path, QString("/NOSmsPlatform/services/BusinessService"));
    QCOMPARE(server.last().fields.value("account"), QString("acc"));
    QCOMPARE(server.last().fields.value("password"), QString("pw"));
    // The window waited with the busy cursor, and has it back afterwards.
    QVERIFY(server.last().busyCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    // One row in either case: the old account is overwritten, not joined by a second.
    QCOMPARE(smsValue("select count(*) from SMSSET"), QString("1"));
    QCOMPARE(smsValue("select RegNO || '/' || RegPass from SMSSET"), QString("acc/pw"));
    QCOMPARE(home.value("select StarSMS from DriveInfo").toString(), QString(start ? "1" : "0"));
    // Success closes the window, unlike a refusal; settle() above has already carried out its
    // deletion.
    QVERIFY(!WindowRegistry::instance().find<SMSSet>());
}

void TestSmsAccount::setUpOfUnreadAccountStoresNothing_data()
{
    // Picks the database in which the table is renamed, since SMSSET and DriveInfo lie in
    // different files.
    QTest::addColumn<bool>("smsFile"); // the account's table, else the start flag's
    QTest::addColumn<QString>("table");
    QTest::newRow("account") << true << "SMSSET";
    QTest::newRow("start flag") << false << "DriveInfo";
}

void TestSmsAccount::setUpOfUnreadAccountStoresNothing()
{
    // Unread, the boxes and the tick are no stored values: the set-up neither asks the
    // gateway nor stores them; opened again once the tables read, it sets up as usual.
    QFETCH(bool, smsFile);
    QFETCH(QString, table);
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1";
    home.exec("update DriveInfo set StarSMS = '1'");
    storeAccount("old", "oldpw");
    // Renaming makes the read fail but keeps the rows, so the table can be put back later with its
    // old values.
    const QString rename = QStringLiteral("alter table %1 rename to %2");
    const auto exec = [&](const QString &sql) {
        if (smsFile)
            smsExec(sql);
        else
            home.exec(sql);
    };
    exec(rename.arg(table, table + "_away"));
    // A QPointer turns null when its window is deleted, so the later QVERIFY(w) really tells
    // whether the window is still there.
    QPointer<SMSSet> w = openWindow<SMSSet>("SMSSet");
    QVERIFY(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY2(
        home.prompts->lastText().startsWith("这条记录没有读出，不能保存。") && home.prompts->lastText().contains(table),
        qPrintable(home.prompts->lastText()));
    QVERIFY(!w->command1->isEnabled());

    // The table is back before the click, so a write would now succeed. The refusal can only come
    // from the window's failed load, not from a second database error.
    exec(rename.arg(table + "_away", table));
    w->Text1->setText("acc");
    w->Text2->setText("pw");
    w->StarSMS->setChecked(false);
    w->command1->setEnabled(true); // the set-up behind the button refuses as well
    w->command1->click();
    settle();
    // One prompt came on opening and one from the click.
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY(home.prompts->lastText().startsWith("这条记录没有读出，不能保存。"));
    QVERIFY(server.requests.isEmpty());
    QCOMPARE(smsValue("select RegNO || '/' || RegPass from SMSSET"), QString("old/oldpw"));
    QCOMPARE(home.value("select StarSMS from DriveInfo").toString(), QString("1"));
    QVERIFY(w);

    // The old window has to be gone before the next open, which would otherwise hand back the same
    // instance with its unread state. The prompts are cleared so that the check below covers the
    // reopening alone.
    w->close();
    settle();
    home.prompts->clear();
    w = openWindow<SMSSet>("SMSSet");
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(w->Text1->text(), QString("old"));
    QVERIFY(w->StarSMS->isChecked());
    w->Text1->setText("acc");
    w->command1->click();
    settle();
    QCOMPARE(home.prompts->texts(), QStringList { "网关设置成功" });
    QCOMPARE(smsValue("select RegNO from SMSSET"), QString("acc"));
}

// The two cases stop the set-up at different stages. The account is stored first, then the start
// flag, so without the DriveInfo row the account "acc/pw" remains and the message has to say that
// this half was saved.
void TestSmsAccount::setUpWriteFailureIsNamed_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAccount");
    QTest::newRow("account table gone") << "SMSSET"
                                        << "网关帐户未能保存：本机短讯数据库无法打开或写入，设置未完成"
                                        << "";
    QTest::newRow("settings row gone")
        << "DriveInfo"
        << "网关帐户已保存，但“启动主程序时自动启动短讯发送程序”未能保存：本机主数据库无法打开或写入"
        << "acc/pw";
}

void TestSmsAccount::setUpWriteFailureIsNamed()
{
    QFETCH(QString, broken);
    QFETCH(QString, message);
    QFETCH(QString, storedAccount);
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1";
    auto *w = openWindow<SMSSet>("SMSSet");
    // Broken only after the window has opened, so that loading succeeds and the failure falls on
    // the write.
    if (broken == "SMSSET")
        smsExec("drop table SMSSET");
    else
        home.exec("delete from DriveInfo");
    w->Text1->setText("acc");
    w->Text2->setText("pw");
    w->StarSMS->setChecked(true);
    w->command1->click();
    settle();
    QCOMPARE(home.prompts->texts(), QStringList { message });
    QVERIFY(!message.contains("网关设置成功"));
    QCOMPARE(WindowRegistry::instance().find<SMSSet>(), w);
    // Empty stands for the dropped table, which can no longer be queried.
    if (!storedAccount.isEmpty())
        QCOMPARE(smsValue("select RegNO || '/' || RegPass from SMSSET"), storedAccount);
    // When the account cannot be stored the start flag must stay untouched, although the box was
    // ticked.
    if (broken == "SMSSET")
        QCOMPARE(home.value("select StarSMS from DriveInfo").toString(), QString("0"));
}

void TestSmsAccount::homeFilesWhateverTheWorkMode()
{
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1";
    storeAccount("local", "localpw");
    // A workstation: the database in use lies on the server's share, with its own files.
    QTemporaryDir share;
    // The share's files hold other values than the home's: account "share" and flag 1, against
    // "local" and 0. A window that read or wrote the wrong files would show it at once.
    const QString shareMain = QDir(share.path()).filePath("tavio.tvd");
    const QString shareSms = QDir(share.path()).filePath("SMS.mdb");
    QVERIFY(HomeSetup::createDatabase(shareMain, ":/schema/main.sql", nullptr).ok());
    QVERIFY(HomeSetup::createDatabase(shareSms, ":/schema/sms.sql", nullptr).ok());
    Db::exec(Db::open(shareMain), "insert into DriveInfo(StarSMS) values('1')");
    Db::exec(Db::open(shareSms), "insert into SMSSET(RegNO, RegPass) values('share', 'sharepw')");
    // From here the database in use is the share's; the account windows must still go by the
    // home's local files.
    app().ConnectionString = ConnectionText::forFile(shareMain);

    auto *w = openWindow<SMSSet>("SMSSet");
    QCOMPARE(w->Text1->text(), QString("local"));
    QVERIFY(!w->StarSMS->isChecked());
    w->Text1->setText("acc");
    w->StarSMS->setChecked(true);
    w->command1->click();
    settle();
    QCOMPARE(home.prompts->texts(), QStringList { "网关设置成功" });
    QCOMPARE(smsValue("select RegNO from SMSSET"), QString("acc"));
    QCOMPARE(
        Db::scalar(Db::open(AppPaths::localMainDatabase()), "select StarSMS from DriveInfo").toString(), QString("1"));
    // The share's account is unchanged, so the set-up wrote to the home's file and not to the one
    // beside the database in use.
    QCOMPARE(Db::scalar(Db::open(shareSms), "select RegNO from SMSSET").toString(), QString("share"));

    // The balance and the password change use the home's account too.
    server.body = "1\n<remainFee>7</remainFee>";
    auto *cz = openWindow<SMSCZ>("SMSCZ");
    QCOMPARE(cz->Label1->text(), QString("帐户余额数(条)：7"));
    QCOMPARE(server.last().fields.value("account"), QString("acc"));
    // The share folder is removed when this function ends, and Windows does not delete files that
    // are still open.
    Db::closeAll();
}

void TestSmsAccount::changePassword_data()
{
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("gateway"); // reply body or "down"
    QTest::addColumn<QString>("message");
    // The password expected in SMSSET afterwards; it differs from "pw" only where the gateway
    // accepted the change or no row exists.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asked");
    QTest::newRow("confirmation differs") << "pw"
                                          << "new1"
                                          << "new2"
                                          << "1"
                                          << "新密码和确认密码不一致！"
                                          << "pw" << false;
    QTest::newRow("wrong old password") << "px"
                                        << "new"
                                        << "new"
                                        << "1"
                                        << "旧密码不正确"
                                        << "pw" << false;
    // An empty old password must not pass as equal to an account that is not there; it is refused
    // without asking the gateway.
    QTest::newRow("no account stored") << ""
                                       << "new"
                                       << "new"
                                       << "1"
                                       << "旧密码不正确"
                                       << "" << false;
    // The three entries are trimmed before they are compared: " pw " matches the stored "pw", and
    // " new " matches the confirmation "new".
    QTest::newRow("changed") << " pw "
                             << " new "
                             << "new"
                             << "1"
                             << "更改成功！"
                             << "new" << true;
    QTest::newRow("refused") << "pw"
                             << "new"
                             << "new"
                             << "0"
                             << "更改失败！"
                             << "pw" << true;
    // A result that is neither 0 nor 1 is reported like a refusal, and the stored password stays.
    QTest::newRow("other result") << "pw"
                                  << "new"
                                  << "new"
                                  << "3"
                                  << "更改失败！"
                                  << "pw" << true;
    QTest::newRow("server down") << "pw"
                                 << "new"
                                 << "new"
                                 << "down"
                                 << "<fault>没有应答"
                                 << "pw" << false;
    // "" and "  " are equal once trimmed, so an empty new password is accepted, sent and stored.
    QTest::newRow("empty new password twice") << "pw"
                                              << ""
                                              << "  "
                                              << "1"
                                              << "更改成功！"
                                              << "" << true;
}

void TestSmsAccount::changePassword()
{
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, confirm);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(bool, asked);
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    if (gateway == "down")
        server.shutDown();
    server.body = gateway.toUtf8();
    // Goes by the name of the data row, so renaming that row means changing this text as well.
    const bool noRow = QByteArray(QTest::currentDataTag()) == "no account stored";
    if (!noRow)
        storeAccount("acc", "pw");
    auto *w = openWindow<SMSeditpas>("SMSeditpas");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("修改短讯网关密码"));
    for (const char *name : { "Text1", "Text2", "Text3" })
        QCOMPARE(w->findChild<QLineEdit *>(name)->echoMode(), QLineEdit::Password);
    // The boxes are not numbered in the order of the columns: Text3 takes the old password, Text1
    // the new one and Text2 its confirmation.
    w->Text3->setText(oldPass);
    w->Text1->setText(newPass);
    w->Text2->setText(confirm);
    w->command1->click();
    settle();
    if (message.startsWith("<fault>")) {
        verifyGatewayFault(home.prompts->texts(), message.mid(7));
        // A fault here is led by the statement that the change failed, before the reason and the
        // settings path.
        QVERIFY(home.prompts->lastText().startsWith("更改失败！"));
    } else {
        QCOMPARE(home.prompts->texts(), QStringList { message });
    }
    QCOMPARE(server.requests.size(), asked ? 1 : 0);
    // The whole map is compared, so an extra field fails as surely as an absent one. The old
    // password goes out as "pw" even where " pw " was typed.
    if (asked)
        QCOMPARE(server.last().fields,
            (QMap<QString, QString> { { "operation", "modifyPassword" }, { "account", "acc" }, { "password", "pw" },
                { "newPassword", newPass.trimmed() } }));
    QCOMPARE(smsValue("select RegPass from SMSSET"), stored);
    // With no account stored, the attempt must not create a row.
    QCOMPARE(smsValue("select count(*) from SMSSET"), QString(noRow ? "0" : "1"));
    QCOMPARE(WindowRegistry::instance().find<SMSeditpas>(), w); // open after every outcome
    // The box keeps what was typed, blanks included; trimming applies only to the values sent and
    // stored.
    QCOMPARE(w->Text1->text(), newPass);

    if (message == "更改成功！" && !stored.isEmpty()) {
        // The balance window then signs in with the new password.
        server.body = "1\n<remainFee>3</remainFee>";
        openWindow<SMSCZ>("SMSCZ");
        QCOMPARE(server.last().fields.value("password"), stored);
    }
}

void TestSmsAccount::changedPasswordNotStoredIsSaid()
{
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1";
    storeAccount("acc", "pw");
    // The row can be read but no longer written (a locked or read-only copy).
    smsExec("create trigger keep before update on SMSSET begin select raise(abort, 'read only'); end");
    auto *w = openWindow<SMSeditpas>("SMSeditpas");
    w->Text3->setText("pw");
    w->Text1->setText("new");
    w->Text2->setText("new");
    w->command1->click();
    QCOMPARE(home.prompts->texts(),
        QStringList { "网关已接受新密码，但新密码未能保存到本机，请在“短讯网关设置”中重新输入新密码" });
    // The gateway was asked once and has taken the new password, while this machine still holds
    // the old one. That is why the message sends the user to the set-up window to enter the new
    // password there.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(smsValue("select RegPass from SMSSET"), QString("pw"));
}

void TestSmsAccount::balance_data()
{
    QTest::addColumn<QString>("gateway"); // reply body or "down"
    // The reply's first line is the result code and the rest the account information. With
    // "1\n<remainFee>250</remainFee>" the code is 1 and the balance 250; with a first line of 0
    // the query counts as failed.
    QTest::addColumn<QString>("label");
    const QString failed = QStringLiteral("帐户余额数(条)：查询失败");
    QTest::newRow("balance") << "1\n<remainFee>250</remainFee>"
                             << "帐户余额数(条)：250";
    QTest::newRow("inside other tags") << "1\n<info><user>商户</user><remainFee>0</remainFee></info>"
                                       << "帐户余额数(条)：0";
    // Not a bare number: shown as the gateway gives it, never read as markup.
    QTest::newRow("thousands separator") << "1\n<remainFee>1,250</remainFee>"
                                         << "帐户余额数(条)：1,250";
    QTest::newRow("words") << "1\n<remainFee>约 300 条</remainFee>"
                           << "帐户余额数(条)：约 300 条";
    QTest::newRow("markup inside") << "1\n<remainFee><b>9</b></remainFee>"
                                   << "帐户余额数(条)：<b>9</b>";
    // The code reports success here, but without a complete pair of tags there is no balance to
    // show; the bare 250 in the text is not picked up.
    QTest::newRow("no tag") << "1\n帐户余额250条" << failed;
    QTest::newRow("no closing tag") << "1\n<remainFee>250" << failed;
    QTest::newRow("refused") << "0\n用户名或密码错误" << failed;
    // No gateway: the line says so, and where its host is set.
    QTest::newRow("server down") << "down" << failed + "\n<fault>没有应答";
    QTest::newRow("no gateway host set") << "unset" << failed + "\n<fault>没有设置短讯网关地址";
}

void TestSmsAccount::balance()
{
    QFETCH(QString, gateway);
    QFETCH(QString, label);
    TestHome home;
    LocalGateway server;
    if (gateway != "unset")
        server.configureHome(AppPaths::settingsFile());
    if (gateway == "down")
        server.shutDown();
    // Set before the window opens, because the balance is asked for during opening and there is no
    // later click to trigger it.
    server.body = gateway.toUtf8();
    storeAccount("acc", "pw");
    auto *w = openWindow<SMSCZ>("SMSCZ");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("短讯帐户充值"));
    auto *balance = w->findChild<QLabel *>("Label1");
    // With QLabel's default format a reply such as "<b>9</b>" could be rendered as bold text
    // instead of being shown as it came.
    QCOMPARE(balance->textFormat(), Qt::PlainText);
    // The marker splits the expected label. The part before it, line break included, must start
    // the shown text; what follows in the shown text is checked as a gateway fault. The marker
    // itself never appears on screen, so the same offset cuts both strings.
    if (const qsizetype fault = label.indexOf("<fault>"); fault >= 0) {
        QVERIFY2(balance->text().startsWith(label.left(fault)), qPrintable(balance->text()));
        verifyGatewayFault({ balance->text().mid(fault) }, label.mid(fault + 7));
    } else {
        QCOMPARE(balance->text(), label);
    }
    QVERIFY(w->findChild<QGroupBox *>("Frame1")->isHidden());
    if (gateway != "down" && gateway != "unset") {
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.last().fields,
            (QMap<QString, QString> { { "operation", "getUserInfo" }, { "account", "acc" }, { "password", "pw" } }));
    }
    // Every outcome of the query is told in the label; none of them opens a message box.
    QVERIFY(home.prompts->asked.isEmpty());
    w->findChild<QPushButton *>("command2")->click();
    settle();
    QVERIFY(!WindowRegistry::instance().find<SMSCZ>());
}

void TestSmsAccount::remainFee_data()
{
    QTest::addColumn<QString>("info");
    // "-" stands for no value at all, which differs from an empty string:
    // "<remainFee></remainFee>" has a value, and it is empty.
    QTest::addColumn<QString>("fee"); // "-": none
    QTest::newRow("plain") << "<remainFee>250</remainFee>"
                           << "250";
    QTest::newRow("blanks around") << "<remainFee> 12 </remainFee>"
                                   << "12";
    QTest::newRow("first of two") << "<remainFee>5</remainFee><remainFee>9</remainFee>"
                                  << "5";
    // The closing tag is looked for after the opening one, so the stray one in front is skipped
    // and the result is 4, not a failure.
    QTest::newRow("closing tag before opening") << "</remainFee>3<remainFee>4</remainFee>"
                                                << "4";
    // Tag names are matched with their letter case, so "RemainFee" is not found.
    QTest::newRow("other letter case") << "<RemainFee>250</RemainFee>"
                                       << "-";
    QTest::newRow("empty") << "<remainFee></remainFee>"
                           << "";
    QTest::newRow("thousands separator") << "<remainFee>1,250</remainFee>"
                                         << "1,250";
    // The content is taken as text up to the closing tag; tags inside it are neither parsed nor
    // removed.
    QTest::newRow("not a number") << "<remainFee><error>no</error></remainFee>"
                                  << "<error>no</error>";
    QTest::newRow("only closing tag") << "250</remainFee>"
                                      << "-";
}

void TestSmsAccount::remainFee()
{
    QFETCH(QString, info);
    QFETCH(QString, fee);
    // Works on the text alone, so it needs neither a home nor a gateway.
    const auto found = SmsAccount::remainFee(info);
    QCOMPARE(found.value_or("-"), fee);
}

void TestSmsAccount::screenshot()
{
    // Names the folder for the pictures. Without it the test is skipped, so an ordinary run writes
    // none.
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    LocalGateway server;
    server.configureHome(AppPaths::settingsFile());
    server.body = "1\n<remainFee>250</remainFee>";
    storeAccount("shop01", "secret");
    home.exec("update DriveInfo set StarSMS = '1'");
    // The windows open while this list is being built, so the reply, the account and the flag all
    // have to be in place above.
    const QList<std::pair<QWidget *, const char *>> windows { { openWindow<SMSSet>("SMSSet"), "SMSSet.png" },
        { openWindow<SMSeditpas>("SMSeditpas"), "SMSeditpas.png" }, { openWindow<SMSCZ>("SMSCZ"), "SMSCZ.png" } };
    for (const auto &[w, file] : windows) {
        // Only the password window opens with empty boxes, so it alone is filled in for the
        // picture.
        if (auto *edit = qobject_cast<SMSeditpas *>(w)) {
            edit->Text3->setText("secret");
            edit->Text1->setText("new");
        }
        // Waits until the window system has shown the window, so that it is grabbed at its final
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->grab().save(QDir(dir).filePath(QString::fromLatin1(file)));
    }
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the declaration, for its signals and slots to link.
QTEST_MAIN(TestSmsAccount)
#include "tst_smsaccount.moc"
