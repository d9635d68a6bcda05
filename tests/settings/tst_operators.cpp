// Operators: the operator window (add with hashed password, rights, scope, change, delete)
// and the password window (password change, rename with the operator's records).
#include "NoticeLog.h"
#include "ProgressBoxWatch.h"
#include "Shots.h"
#include "TestHome.h"

#include "SessionLogIn.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/PasswordHash.h"
#include "login/OperatorLogin.h"
#include "settings/OperatorAdmin.h"
#include "settings/OperatorRename.h"
#include "settings/PasswordChange.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"
#include "ui/settings/changePwd.h"
#include "ui/settings/frmUserManage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Drives the operator window and the password window through their own boxes and buttons, then
// checks the stored rows, the recorded prompts and which logins still work. Each test makes its
// TestHome first, since the windows, the database and the prompts it reads belong to that setup.
// Small helpers open a window, choose a row or type into the boxes, and others pack rights or
// record counts into one short string, so that a single comparison covers many columns. A refusal
// or a plain password change is complete when the click returns; a rename carries its records
// afterwards, so those tests wait for the prompt before they count owners.
class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void addStoresHashAndRights();
    void addRefusals_data();
    void addRefusals();
    void rowChangeFillsBoxesButNeverThePassword();
    void clickOnAnyRowFillsTheBoxes();
    void changeKeepsThePassword_data();
    void changeKeepsThePassword();
    void deleteRefusesTheAdministrator();
    void passwordChecks_data();
    void passwordChecks();
    void passwordChangeStoresOnlyAHash_data();
    void passwordChangeStoresOnlyAHash();
    void renameCarriesTheRecords();
    void renameOfAnotherOperatorKeepsThisLogin();
    void renameToATakenNameIsRefused();
    void renameStoppedPartWayIsFinishedAtNextStart();
    void renameOutcomeToldWithNoProgressBoxLeft();
    void renameStoppedByClosingTheWindow();
    void screenshot();
};

// The cast gives null when the opener returns no window or one of another class.
static frmUserManage *openUsers()
{
    return qobject_cast<frmUserManage *>(WindowOpeners::open("frmUserManage"));
}

// Goes through the current index, so the window hears only of a change of row. Choosing the row
// that is already current changes nothing; clickUser covers that case.
static void selectUser(frmUserManage *w, const QString &name)
{
    for (int r = 0; r < w->DataGrid1->rowTotal(); ++r)
        if (w->DataGrid1->cell(r, 1).toString() == name) {
            w->DataGrid1->setCurrentIndex(w->DataGrid1->model()->index(r, 1));
            return;
        }
    // QFAIL returns from this helper only: the test is marked as failed, but its next lines still
    // run.
    QFAIL("operator not listed");
}

// A click of the mouse on the operator's row, as a person makes it.
static void clickUser(frmUserManage *w, const QString &name)
{
    for (int r = 0; r < w->DataGrid1->rowTotal(); ++r)
        if (w->DataGrid1->cell(r, 1).toString() == name) {
            // visualRect is given in the viewport's coordinates, so the click must go to the
            // viewport and not to the grid itself, whose headers would shift it.
            const QRect at = w->DataGrid1->visualRect(w->DataGrid1->model()->index(r, 1));
            QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, at.center());
            return;
        }
    QFAIL("operator not listed");
}

// Packs the boxes into one digit per right, in the order of flagKeys, then "|" and the scope
// counted from 1. With only b_rept ticked and the third option chosen it gives "000000000010|3",
// the same form that flags() reads from the database.
static QString ticked(frmUserManage *w)
{
    QString out;
    for (const QString &key : OperatorAdmin::flagKeys())
        out += w->findChild<QCheckBox *>(key)->isChecked() ? '1' : '0';
    for (int i = 0; i < 3; ++i)
        if (w->Option1[i]->isChecked())
            out += '|' + QString::number(i + 1);
    return out;
}

// Every right box cleared by hand, and the name box emptied.
static void clearBoxes(frmUserManage *w)
{
    w->User_name->clear();
    // Uses click and not setChecked, so that whatever listens for a click runs too. Boxes already
    // clear are skipped, because a click would tick them.
    for (const QString &key : OperatorAdmin::flagKeys())
        if (QCheckBox *box = w->findChild<QCheckBox *>(key); box->isChecked())
            box->click();
}

// Gives three parts: administrator and the two contact rights, the twelve flags, and the scope. In
// SQL a NULL joined with || makes the whole text NULL, so the first three columns show "-" for a
// missing value; a NULL in any later column would leave the result empty.
static QString flags(const TestHome &home, const QString &name)
{
    return home
        .value("select coalesce(permission,'-')||coalesce(e_conn,'-')||coalesce(d_conn,'-')||'|'||e_cust||d_cust||"
               "e_acti||d_acti||e_chan||d_chan||e_sals||d_sals||e_serv||d_serv||b_rept||b_work||'|'||Uright "
               "from sys_user where user_name=?",
            { name })
        .toString();
}

void TestOperators::addStoresHashAndRights()
{
    TestHome home;
    frmUserManage *w = openUsers();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("用户管理"));
    QCOMPARE(w->DataGrid1->caption(1), QString("用户名称"));
    QVERIFY(w->Option1[0]->isChecked());
    // The window opens with the first operator's values in its boxes. Without this the typed name
    // would be added to "system" and the new operator would get that row's ticks.
    clearBoxes(w);
    // The blanks around the name and the password are there to be trimmed; the queries for 'bob'
    // below find the row only if the leading one is gone.
    QTest::keyClicks(w->User_name, " bob ");
    QTest::keyClicks(w->User_pwd, " Pw1 ");
    w->b_rept->click();
    w->Option1[2]->click();
    w->command1->click();

    QCOMPARE(home.prompts->texts(), QStringList { "用户已成功加入" });
    // A success is told plainly, with neither icon nor title; serious refusals carry both.
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QCOMPARE(home.prompts->asked.first().title, QString());
    // Never an administrator, no contact rights; only the ticked flag; scope "own".
    QCOMPARE(flags(home, "bob"), QString("---|000000000010|3"));
    const QString stored = home.value("select user_pwd from sys_user where user_name='bob'").toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains("Pw1"));
    QVERIFY(PasswordHash::matches(stored, "Pw1"));
    // The administrator and bob: the grid shows the new row without being opened again.
    QCOMPARE(w->DataGrid1->rowTotal(), 2);
    // The boxes keep what they showed; the new operator logs in with the trimmed password.
    QCOMPARE(w->User_name->text(), QString(" bob "));
    // The login ignores the blank at the end as well, while the next check shows that letter case
    // in a password counts.
    QVERIFY(logIn("bob", "Pw1 ").ok());
    QVERIFY(!logIn("bob", "pw1").ok());
}

void TestOperators::addRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("critical");
    QTest::newRow("empty name") << "   " << TestHome::allRights() << "用户名称不能为空" << false;
    // The table holds "bob", so this row also shows that names are compared without regard to
    // letter case.
    QTest::newRow("name taken") << "Bob" << TestHome::allRights() << "用户名称已存在，请换一个名称" << true;
    // Takes away the administrator's right alone and leaves the rest of the rights text as it is,
    // so the refusal can come from nothing else.
    QTest::newRow("not an administrator")
        << "carol" << QString(TestHome::allRights()).replace("per=1;", "per=;") << "您无权管理操作用户" << true;
}

void TestOperators::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, rights);
    QFETCH(QString, message);
    QFETCH(bool, critical);
    TestHome home;
    home.addUser("bob", PasswordHash::hash("x"));
    // The rights must be in place before the window is opened and used.
    home.loginAs("system", rights);
    frmUserManage *w = openUsers();
    w->User_name->setText(name);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { message });
    QCOMPARE(home.prompts->asked.first().icon, critical ? PromptIcon::Critical : PromptIcon::None);
    QCOMPARE(home.prompts->asked.first().title, critical ? QString("用户管理") : QString());
    // Still only the administrator and bob, whichever refusal was met.
    QCOMPARE(home.count("sys_user"), 2);
}

void TestOperators::rowChangeFillsBoxesButNeverThePassword()
{
    TestHome home;
    // Mixes "1", "0" and an empty value, because the window treats them differently: the first two
    // set or clear a box, and an empty one leaves it alone.
    home.addUser("bob", PasswordHash::hash("secret"),
        { { "e_cust", "1" }, { "d_cust", "0" }, { "b_work", "1" }, { "e_acti", "" }, { "Uright", "2" } });
    home.addUser("eve", "plain", { { "Uright", "" } });
    frmUserManage *w = openUsers();
    // Ticked before bob is chosen, so that his empty e_acti has a state to preserve. The typed
    // password is set for the opposite reason: it has to disappear.
    w->e_acti->setChecked(true);
    w->User_pwd->setText("typed");
    selectUser(w, "bob");
    QCOMPARE(w->User_name->text(), QString("bob"));
    QCOMPARE(w->User_pwd->text(), QString()); // a stored password is never shown
    QVERIFY(w->e_cust->isChecked());
    QVERIFY(!w->d_cust->isChecked());
    QVERIFY(w->b_work->isChecked());
    QVERIFY(w->e_acti->isChecked()); // an empty column leaves the box
    QVERIFY(w->Option1[1]->isChecked());
    // An empty scope keeps the option chosen before.
    selectUser(w, "eve");
    // Eve's password is stored as plain text and would be readable, yet the box stays empty for
    // her too.
    QCOMPARE(w->User_pwd->text(), QString());
    QVERIFY(w->Option1[1]->isChecked());
}

void TestOperators::clickOnAnyRowFillsTheBoxes()
{
    TestHome home;
    // Bob has every flag at "0" except b_rept, and another scope than the administrator, so a box
    // that failed to follow the row would show in the comparison.
    QVariantMap bob { { "Uright", "3" } };
    for (const QString &k : OperatorAdmin::flagKeys())
        bob.insert(k, k == "b_rept" ? "1" : "0");
    home.addUser("bob", PasswordHash::hash("x"), bob);
    frmUserManage *w = openUsers();
    // The mouse clicks below need a window that is shown and laid out, as the row's rectangle is
    // taken from the view.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The first row is current and highlighted from the start, and its values show.
    QCOMPARE(w->DataGrid1->currentIndex().row(), 0);
    QVERIFY(w->DataGrid1->selectionModel()->isRowSelected(0, {}));
    QCOMPARE(w->User_name->text(), QString("system"));
    QCOMPARE(w->User_pwd->text(), QString());
    QCOMPARE(ticked(w), QString("111111111111|1"));
    // A click on it fills the boxes again.
    clearBoxes(w);
    w->Option1[2]->click();
    QCOMPARE(ticked(w), QString("000000000000|3"));
    // This row is already current, so no change of row is reported; the boxes can only be filled
    // by the click itself.
    clickUser(w, "system");
    QCOMPARE(w->User_name->text(), QString("system"));
    QCOMPARE(ticked(w), QString("111111111111|1"));
    if (!shotsFolder().isEmpty())
        QVERIFY(saveShot(w, "operators"));
    // Boxes changed by hand, then a second click on the same row: filled again.
    w->e_cust->setChecked(false);
    w->User_name->setText("x");
    clickUser(w, "system");
    QCOMPARE(w->User_name->text(), QString("system"));
    QCOMPARE(ticked(w), QString("111111111111|1"));
    clickUser(w, "bob");
    QCOMPARE(ticked(w), QString("000000000010|3"));
    clickUser(w, "system");
    QCOMPARE(ticked(w), QString("111111111111|1"));
    // The name typed again and 修改: the administrator keeps every right.
    w->User_name->clear();
    QTest::keyClicks(w->User_name, "system");
    // The rights are stored from the boxes. Had an earlier click left them empty or with bob's
    // values, the administrator would lose rights here.
    w->command3->click();
    QCOMPARE(home.prompts->texts(), QStringList { "用户权限已成功修改" });
    // The leading "111" shows that the administrator right and the two contact rights, which
    // ticked() does not list, are kept as well.
    QCOMPARE(flags(home, "system"), QString("111|111111111111|1"));
}

void TestOperators::changeKeepsThePassword_data()
{
    // The "stored" column is in the form of flags(): "---|100000000001|3" means no administrator
    // or contact values, e_cust and b_work as the first and last of the twelve flags, and the
    // third scope.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("by name") << "bob"
                             << "用户权限已成功修改"
                             << "---|100000000001|3";
    QTest::newRow("letter case ignored") << "BOB"
                                         << "用户权限已成功修改"
                                         << "---|100000000001|3";
    // Unlike adding, changing does not trim the name before it looks for the operator, so a
    // leading blank finds nobody and the rights stay at zero.
    QTest::newRow("blank before the name") << " bob"
                                           << "系统无此用户"
                                           << "---|000000000000|1";
    // A name of blanks alone counts as empty and gets its own message, not the one for an unknown
    // operator.
    QTest::newRow("empty") << "  "
                           << "请先选定用户"
                           << "---|000000000000|1";
}

void TestOperators::changeKeepsThePassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TestHome home;
    const QString hash = PasswordHash::hash("secret");
    QVariantMap cols { { "Uright", "1" } };
    // Starts from all zeros and scope 1, so a refused change can be told from a stored one.
    for (const QString &k : OperatorAdmin::flagKeys())
        cols.insert(k, "0");
    home.addUser("bob", hash, cols);
    frmUserManage *w = openUsers();
    clearBoxes(w);
    w->User_name->setText(typed);
    // Typed so that a change which also wrote the password would be caught by the last comparison.
    w->User_pwd->setText("other");
    w->e_cust->setChecked(true);
    w->b_work->setChecked(true);
    w->Option1[2]->click();
    w->command3->click();
    QCOMPARE(home.prompts->texts(), QStringList { message });
    const QString name = home.value("select user_name from sys_user where user_name='bob'").toString();
    QCOMPARE(flags(home, name), stored);
    // Compares the stored text itself, so the hash must be left exactly as it was, not merely
    // still fit "secret".
    QCOMPARE(home.value("select user_pwd from sys_user where user_name='bob'").toString(), hash);
}

void TestOperators::deleteRefusesTheAdministrator()
{
    TestHome home;
    home.addUser("bob", "");
    frmUserManage *w = openUsers();
    selectUser(w, "system");
    w->command4->click();
    // The question comes first and the refusal after it. No answer was queued, so the test's
    // prompts take the question as agreed.
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "系统管理员帐号不能删除" }));
    QCOMPARE(home.prompts->asked.at(1).icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.at(1).title, QString("用户管理"));
    QCOMPARE(home.count("sys_user"), 2);

    // Only an administrator deletes operators, whatever the window offers.
    home.prompts->clear();
    // Bob is chosen while the administrator is logged in, and the login changes under the open
    // window. The refusal shows that the right is checked when the deletion is asked for, not when
    // the window opens.
    selectUser(w, "bob");
    home.loginAs("bob", QString(TestHome::allRights()).replace("per=1;", "per=;"));
    w->command4->click();
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "您无权管理操作用户" }));
    QCOMPARE(home.count("sys_user"), 2);
    // The rest of the test needs a login that may delete.
    home.loginAs("system", TestHome::allRights());

    home.prompts->clear();
    selectUser(w, "bob");
    // One queued No serves the first click only. The second click finds no answer waiting, is
    // taken as agreed and deletes bob.
    home.prompts->answers.enqueue(PromptAnswer::No);
    w->command4->click();
    QCOMPARE(home.count("sys_user"), 2);
    w->command4->click();
    QCOMPARE(home.count("sys_user"), 1);
    QCOMPARE(w->DataGrid1->rowTotal(), 1);
}

static changePwd *openPwd()
{
    return qobject_cast<changePwd *>(WindowOpeners::open("changePwd"));
}

// Takes the texts in the order name, old password, new name, new password, repeat. The boxes are
// not numbered in that order: Text5, the new name, comes third.
static void fill(changePwd *w, const QStringList &five)
{
    const QList<QLineEdit *> boxes { w->Text1, w->Text2, w->Text5, w->Text3, w->Text4 };
    for (int i = 0; i < 5; ++i) {
        // The window may still hold the texts of an earlier attempt, and keyClicks adds to what is
        // there.
        boxes[i]->clear();
        QTest::keyClicks(boxes[i], five.at(i));
    }
}

void TestOperators::passwordChecks_data()
{
    QTest::addColumn<QStringList>("boxes"); // name, old, new name, new, again
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("critical");
    QTest::newRow("no name") << QStringList { " ", "old", "", "n", "n" } << "用户名不能为空" << true;
    QTest::newRow("repeat differs") << QStringList { "bob", "old", "", "n1", "n2" } << "两次输入新密码不一致" << true;
    QTest::newRow("unknown operator") << QStringList { "nobody", "old", "", "n", "n" } << "系统无此用户" << true;
    // Differs from the stored password "old" only in the case of its first letter, which is enough
    // for a refusal.
    QTest::newRow("wrong old password") << QStringList { "bob", "Old", "", "n", "n" } << "旧密码输入不正确，更改失败！"
                                        << false;
    // A wrong password must stop the rename too; the customer owned by bob would show it.
    QTest::newRow("wrong old password with a new name")
        << QStringList { "bob", "x", "robert", "n", "n" } << "旧密码输入不正确，更改失败！" << false;
}

void TestOperators::passwordChecks()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(bool, critical);
    TestHome home;
    const QString hash = PasswordHash::hash("old");
    home.addUser("bob", hash);
    // A record under the old name, so that a rename carried out in spite of the refusal could be
    // seen.
    home.addCustomer("甲", { { "KH_CZZ", "bob" } });
    changePwd *w = openPwd();
    QCOMPARE(w->windowTitle(), QString("更改密码"));
    fill(w, boxes);
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { message });
    const PromptRequest r = home.prompts->asked.first();
    QCOMPARE(r.icon, critical ? PromptIcon::Critical : PromptIcon::None);
    QCOMPARE(r.title, critical ? QString("更改密码") : QString());
    // Nothing at all changed; the window stays with its boxes.
    QCOMPARE(home.value("select user_pwd from sys_user where user_name='bob'").toString(), hash);
    QCOMPARE(home.count("company", "KH_CZZ='bob'"), 1);
    QVERIFY(w->isVisible());
    // The exact text is expected, blanks included: a refusal must not tidy or clear what was
    // typed.
    QCOMPARE(w->Text1->text(), boxes.first());
}

void TestOperators::passwordChangeStoresOnlyAHash_data()
{
    QTest::addColumn<QString>("stored"); // "" keeps a NULL password
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("loginWith");
    // The prefix "hash:" is a mark for this test only: the rest is hashed before it is stored. A
    // value without it goes in as plain text.
    QTest::newRow("hash to new") << "hash:old"
                                 << "old"
                                 << "New1"
                                 << "New1"
                                 << "New1";
    // A password kept as plain text is still accepted as the old one, after trimming, and is
    // replaced by a hash.
    QTest::newRow("plain value of an old database") << "old"
                                                    << " old "
                                                    << "abc"
                                                    << "abc"
                                                    << "abc";
    // The two entries differ only in their blanks, so the comparison of the repeat must come after
    // trimming.
    QTest::newRow("blanks at the ends ignored") << "hash:old"
                                                << "old"
                                                << " New1"
                                                << "New1  "
                                                << "New1";
    // A missing password is matched by an empty old one, and the empty new one is still stored as
    // a hash.
    QTest::newRow("missing password, new empty") << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "";
}

void TestOperators::passwordChangeStoresOnlyAHash()
{
    QFETCH(QString, stored);
    QFETCH(QString, old);
    QFETCH(QString, newPassword);
    QFETCH(QString, again);
    QFETCH(QString, loginWith);
    TestHome home;
    // An empty text stands for NULL, which is bound through the update below. For "hash:old",
    // mid(5) drops the five characters of the mark and hashes "old".
    QVariant pwd = stored.isEmpty() ? QVariant() : QVariant(stored);
    if (stored.startsWith("hash:"))
        pwd = PasswordHash::hash(stored.mid(5));
    home.addUser("bob", QString());
    home.exec("update sys_user set user_pwd=? where user_name='bob'", { pwd });
    changePwd *w = openPwd();
    // An empty new name asks for no rename, and "Bob" finds the operator stored as "bob".
    fill(w, { "Bob", old, "", newPassword, again });
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "已成功更改密码，下次登录生效" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    const QString now = home.value("select user_pwd from sys_user where user_name='bob'").toString();
    QVERIFY(PasswordHash::isHash(now));
    QVERIFY(logIn("bob", loginWith).ok());
    // In the last row the old and the new password are both empty, so there is no old one left to
    // be refused.
    if (!loginWith.isEmpty())
        QVERIFY(!logIn("bob", old).ok());
    // The stored spelling is kept, although "Bob" was typed in the name box.
    QCOMPARE(app().CurrentUserName, QString("bob")); // no rename
}

// Gives the owner one row in each owned table, except for sales, which gets the number asked for.
// The call log row names the operator too but is not among the owner columns, so a rename must
// pass it by.
static void ownRecords(const TestHome &home, const QString &owner, int orders)
{
    home.addCustomer("客户" + owner, { { "KH_CZZ", owner } });
    home.insert("LXR", { { "LXR_CZZ", owner } });
    home.insert("KH_ACT", { { "Action_CZZ", owner } });
    home.insert("chance", { { "chance_CZZ", owner } });
    home.insert("service", { { "service_CZZ", owner } });
    for (int i = 0; i < orders; ++i)
        home.insert("sales", { { "sal_CZZ", owner }, { "orderno", QString::number(i) } });
    home.insert("Tv_Cidlist", { { "UserNO", owner }, { "CallerID", "123" } });
}

// Counts the records per owner column, in the order of ownerColumns: 300 orders give
// "1,1,1,1,300,1", with sales fifth and service last. The binary comparison keeps "Robert" and
// "ROBERT" apart, without which a rename of letter case alone could not be checked.
static QString owners(const TestHome &home, const QString &name)
{
    QStringList out;
    for (const auto &o : PasswordChange::ownerColumns())
        out.append(QString::number(home.count(o.first, o.second + "=? collate binary", { name })));
    return out.join(',');
}

void TestOperators::renameCarriesTheRecords()
{
    TestHome home;
    home.addUser("bob", PasswordHash::hash("old"));
    // The operator being renamed is the one logged in, so the name of the running login has to
    // change with the record.
    home.loginAs("bob", TestHome::allRights());
    ownRecords(home, "bob", 300);
    // Another owner's records, which must come through untouched.
    ownRecords(home, "eve", 2);
    changePwd *w = openPwd();
    fill(w, { "bob", "old", " Robert ", "new", "new" });
    w->command2->click();
    // The records follow on a thread of the window's own; the outcome is told after them.
    QTRY_COMPARE(home.prompts->texts(), QStringList { "已成功更改密码，下次登录生效" });
    // By the time the outcome is told, the carrying must be over, so the window can take the next
    // change.
    QVERIFY(!w->carrying());
    QCOMPARE(owners(home, "Robert"), QString("1,1,1,1,300,1"));
    QCOMPARE(owners(home, "bob"), QString("0,0,0,0,0,0"));
    QCOMPARE(owners(home, "eve"), QString("1,1,1,1,2,1"));
    QCOMPARE(home.count("Tv_Cidlist", "UserNO='bob'"), 1); // the call log keeps the old name
    QCOMPARE(app().CurrentUserName, QString("Robert"));
    QCOMPARE(home.count("sys_user", "user_name='Robert' collate binary"), 1);

    // A new name that differs only in letter case restamps too; the same name touches nothing.
    home.prompts->clear();
    // Names the operator in yet another spelling, "robert" for "Robert", which must still find the
    // row.
    fill(w, { "robert", "new", "ROBERT", "new", "new" });
    w->command2->click();
    QTRY_COMPARE(home.prompts->texts().size(), 1);
    QCOMPARE(owners(home, "ROBERT"), QString("1,1,1,1,300,1"));
    QCOMPARE(app().CurrentUserName, QString("ROBERT"));
    fill(w, { "ROBERT", "new", "ROBERT", "x", "x" });
    w->command2->click();
    // Read straight after the click: with the name unchanged there are no records to wait for.
    QCOMPARE(owners(home, "ROBERT"), QString("1,1,1,1,300,1"));
    QVERIFY(logIn("ROBERT", "x").ok());
}

void TestOperators::renameOfAnotherOperatorKeepsThisLogin()
{
    TestHome home; // logged in as system
    home.addUser("bob", PasswordHash::hash("old"));
    ownRecords(home, "bob", 1);
    changePwd *w = openPwd();
    // The new password equals the old one, so the name is all that differs.
    fill(w, { "bob", "old", "robert", "old", "old" });
    w->command2->click();
    QTRY_COMPARE(home.prompts->texts(), QStringList { "已成功更改密码，下次登录生效" });
    QCOMPARE(owners(home, "robert"), QString("1,1,1,1,1,1"));
    // The login is changed only when the renamed operator is the one logged in.
    QCOMPARE(app().CurrentUserName, QString("system"));
}

void TestOperators::renameToATakenNameIsRefused()
{
    TestHome home;
    const QString hash = PasswordHash::hash("old");
    home.addUser("bob", hash);
    home.addUser("eve", "");
    ownRecords(home, "bob", 1);
    home.loginAs("bob", TestHome::allRights());
    changePwd *w = openPwd();
    // Eve's name in capitals is taken as well, since letter case does not make a new name.
    fill(w, { "bob", "old", "EVE", "n", "n" });
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "新用户名已被其他用户使用，更改失败！" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.first().title, QString("更改密码"));
    // The new password "n" was valid by itself, but it is not stored either: a refused name
    // refuses the whole change.
    QCOMPARE(home.value("select user_pwd from sys_user where user_name='bob'").toString(), hash);
    QCOMPARE(owners(home, "bob"), QString("1,1,1,1,1,1"));
    QCOMPARE(app().CurrentUserName, QString("bob"));
}

void TestOperators::renameStoppedPartWayIsFinishedAtNextStart()
{
    TestHome home;
    const QString hash = PasswordHash::hash("old");
    home.addUser("bob", hash);
    ownRecords(home, "bob", 5);
    home.loginAs("bob", TestHome::allRights());
    // The last table refuses its update: the rename is decided, its records follow later.
    home.exec("create trigger no_service_rename before update on service begin select raise(abort, 'locked'); end");
    changePwd *w = openPwd();
    fill(w, { "bob", "old", "robert", "n", "n" });
    w->command2->click();
    QTRY_COMPARE(
        home.prompts->texts(), QStringList { "密码和用户名已更改，部分记录尚未转到新用户名，下次启动时将自动完成" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    // The five columns before service were carried and stay carried; only the refused table is
    // still under the old name.
    QCOMPARE(owners(home, "robert"), QString("1,1,1,1,5,0"));
    QCOMPARE(app().CurrentUserName, QString("robert"));
    // The operator's own row is changed before the records, so the new name and password work
    // although the carrying did not finish.
    QVERIFY(logIn("robert", "n").ok());

    // The start after the cause is gone.
    home.exec("drop trigger no_service_rename");
    QVERIFY(OperatorRename::finishPending(home.db()).ok());
    QCOMPARE(owners(home, "robert"), QString("1,1,1,1,5,1"));
    QCOMPARE(owners(home, "bob"), QString("0,0,0,0,0,0"));
}

namespace
{
// Lists the visible windows by class, so a failed comparison names the one that was in the way. A
// dialog is a top-level widget even when it has a parent, so a progress box of the window would be
// found.
QStringList shownWindowsBut(const QWidget *own)
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != own && w->isVisible())
            out.append(QString::fromLatin1(w->metaObject()->className()));
    return out;
}
}

void TestOperators::renameOutcomeToldWithNoProgressBoxLeft()
{
    TestHome home;
    home.addUser("bob", PasswordHash::hash("old"));
    ownRecords(home, "bob", 20);
    changePwd *w = openPwd();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Another PC writes while the records wait, long enough for the progress box to show.
    QSqlDatabase otherPc = Db::open(Db::mainPath(), Db::Wait::Brief);
    bool otherPcWrites = false;
    // In SQLite "begin immediate" takes the write lock at once and holds it until the commit. It
    // is taken from the watch and not before the click, because the new name and password have to
    // be stored first; a lock held earlier would block that step instead of the records.
    ProgressBoxWatch watch(w, [&] { otherPcWrites = QSqlQuery(otherPc).exec("begin immediate"); });
    QStringList shownWhenTold;
    // The windows are listed at the moment of the prompt. A check after it would miss a box that
    // was still open then and closed a little later.
    home.prompts->onAsk = [&](const PromptRequest &) { shownWhenTold = shownWindowsBut(w); };

    fill(w, { "bob", "old", "robert", "n", "n" });
    w->command2->click();
    // Both must hold, or the rest proves nothing: the other connection has the lock, and the
    // records are still waiting.
    QVERIFY(otherPcWrites && w->carrying());
    QProgressDialog *progress = w->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(progress->labelText(), QString("正在转移该用户的记录..."));
    QVERIFY(home.prompts->asked.isEmpty());
    // Releases the lock, so the waiting records can be written and the outcome told.
    QVERIFY(QSqlQuery(otherPc).exec("commit"));

    QTRY_COMPARE(home.prompts->texts(), QStringList { "已成功更改密码，下次登录生效" });
    // The message stands alone: nothing over it that its Enter could not reach.
    QCOMPARE(shownWhenTold, QStringList());
    // The box must be deleted and not just hidden, since findChild also finds hidden ones.
    QVERIFY(!w->findChild<QProgressDialog *>());
    QVERIFY(w->command2->isEnabled());
    QCOMPARE(owners(home, "robert"), QString("1,1,1,1,20,1"));
}

void TestOperators::renameStoppedByClosingTheWindow()
{
    TestHome home;
    home.addUser("bob", PasswordHash::hash("old"));
    ownRecords(home, "bob", 20);
    NoticeLog log;
    // The pointer turns null when the window is deleted, which is how the test learns that closing
    // is complete.
    QPointer<changePwd> w = openPwd();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Another PC writes while the records wait: the window's thread goes on meanwhile.
    QSqlDatabase otherPc = Db::open(Db::mainPath(), Db::Wait::Brief);
    bool otherPcWrites = false;
    ProgressBoxWatch watch(w, [&] { otherPcWrites = QSqlQuery(otherPc).exec("begin immediate"); });
    fill(w, { "bob", "old", "robert", "n", "n" });
    w->command2->click();
    QVERIFY(otherPcWrites && w->carrying());
    QProgressDialog *progress = w->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QVERIFY(w->carrying());

    // Closed while they wait: the records stop at once, none half carried, and the lists
    // hear of the rename once, from the rule; nothing is told of a window that is gone.
    QElapsedTimer closing;
    closing.start();
    // The other connection still holds the lock here and gives it up only after the window is
    // gone, so closing cannot be helped by the records getting through.
    w->close();
    QTRY_VERIFY(w.isNull());
    // The limit is half the time a connection waits for a lock, so a close that sat out the whole
    // wait would fail here.
    QVERIFY2(closing.elapsed() < Db::kBusyMs / 2, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(QSqlQuery(otherPc).exec("commit"));
    QTRY_COMPARE(log.seen, QStringList { "operatorRenamed:bob>robert" });
    QVERIFY(home.prompts->asked.isEmpty());
    // The rename itself was decided before the close and stands. Only the records are outstanding,
    // and all 20 orders are still under bob.
    QCOMPARE(home.count("sys_user", "user_name='robert'"), 1);
    QCOMPARE(owners(home, "bob"), QString("1,1,1,1,20,1"));
    QCOMPARE(owners(home, "robert"), QString("0,0,0,0,0,0"));

    // The next start carries them.
    QVERIFY(OperatorRename::finishPending(home.db()).ok());
    QCOMPARE(owners(home, "robert"), QString("1,1,1,1,20,1"));
    // Lets a late notice arrive, so the comparison can show that finishing the records does not
    // announce the rename a second time.
    QCoreApplication::processEvents();
    QCOMPARE(log.seen, QStringList { "operatorRenamed:bob>robert" });
}

void TestOperators::screenshot()
{
    // Without a folder for the pictures there is nothing to check, so the test is skipped and not
    // counted as passed.
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.addUser("张三", "", { { "e_cust", "1" }, { "b_rept", "1" }, { "Uright", "2" } });
    frmUserManage *w = openUsers();
    selectUser(w, "张三");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(saveShot(w, "frmUserManage"));
    changePwd *p = openPwd();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QVERIFY(saveShot(p, "changePwd"));
}

// The windows need a full QApplication, so this file uses QTEST_MAIN and not the guiless form. The
// moc file is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
