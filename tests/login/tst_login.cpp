// Start-up and login: the connection for the work mode, the operator list, the three
// refusals, the password rules, the rights string, the recordings folder, the purge of
// old recordings and the second copy.
#include "Shots.h"
#include "TestHome.h"

#include "SessionLogIn.h"
#include "callerid/RecordingPurge.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/PasswordHash.h"
#include "core/ProgramExit.h"
#include "core/Rights.h"
#include "core/SingleInstance.h"
#include "login/OperatorLogin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Drives the login window and the functions behind it, and checks what they leave in app(), in the
// database, on disk and among the recorded prompts. Each test builds its own TestHome, puts rows
// into sys_user, DriveInfo or Tv_Cidlist, and then either calls logIn() or RecordingPurge::run()
// directly or opens the window through the registry and works its controls. Rows and settings must
// be written before the window opens, because opening it picks the database, fills the operator
// list and purges recordings. The tests share process-wide state: app(), the window registry, the
// current SingleInstance and the count of program ends.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refusalsAreCriticalBoxesTitledLogin();
    void passwordRules_data();
    void passwordRules();
    void plainPasswordIsReplacedByItsHash();
    void enterInPasswordBoxLogsInLikeTheButton();
    void systemWithEmptyPasswordOnNewHome();
    void rightsStringIsBuiltExactly();
    void recordingFolder_data();
    void recordingFolder();
    void loadListsOperatorsOfTheDatabaseInUse();
    void goneShareOffersStandaloneForThisRun_data();
    void goneShareOffersStandaloneForThisRun();
    void purgeByDays_data();
    void purgeByDays();
    void purgeDeletesOnlyProgramRecordingsWithUsableDays_data();
    void purgeDeletesOnlyProgramRecordingsWithUsableDays();
    void loadPurgesWithTheLocalDays();
    void screenshot();
    void secondCopyShowsLoginThenEndsAtMainWindow();

private:
    // How often the program asked to end during the running test; the handler from initTestCase()
    // raises it.
    int m_ends = 0;
};

void TestLogin::initTestCase()
{
    // Installed once for the whole run. It turns a request to end the program into a count, so the
    // test process lives on to check it.
    ProgramExit::setHandler([this] { ++m_ends; });
}

void TestLogin::init()
{
    // Qt Test calls this before each test function and each data row, so an end counted in one
    // never shows in the next.
    m_ends = 0;
}

static frmLogin *openLogin()
{
    // The window is opened through the registry because loginWindowOpen() and mainWindow() search
    // only there.
    return WindowRegistry::instance().open<frmLogin>();
}

static bool loginWindowOpen()
{
    // Visibility is asked as well as the type, so a login window that is hidden but still
    // registered counts as closed.
    for (QWidget *w : WindowRegistry::instance().windows())
        if (qobject_cast<frmLogin *>(w) && w->isVisible())
            return true;
    return false;
}

static QWidget *mainWindow()
{
    // Found by object name, and hidden windows count too: a null result means no main window is
    // registered at all, and a caller that needs it on screen checks isVisible() itself.
    for (QWidget *w : WindowRegistry::instance().windows())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

void TestLogin::refusalsAreCriticalBoxesTitledLogin()
{
    // Without the automatic login the test starts with nobody logged in, which the last checks
    // rely on.
    TestHome home({ .login = false });
    home.addUser("bob", PasswordHash::hash("secret"));
    // With an empty password this operator would be let in, so the refusal further down can only
    // come from the missing row.
    home.addUser("gone", "");
    frmLogin *w = openLogin();
    // A name missing from the list would give index -1 below, and the test would then meet the
    // refusal for an empty name instead of the one it wants.
    QVERIFY(w->text1->findText("bob") >= 0);

    // Nothing chosen.
    w->text1->setCurrentIndex(-1);
    QVERIFY(!w->logIn());
    // A name that left the table after the list was filled.
    home.exec("delete from sys_user where user_name='gone'");
    // The delete touched only the table; the list was filled earlier and still offers the name.
    w->text1->setCurrentIndex(w->text1->findText("gone"));
    QVERIFY(!w->logIn());
    // The right name, a wrong password.
    w->text1->setCurrentIndex(w->text1->findText("bob"));
    // Differs from the stored "secret" only in the case of one letter.
    w->Text2->setText("Secret");
    // The button is clicked here, where the earlier tries call logIn(), so its wiring is covered
    // too.
    w->command1->click();

    // Comparing the whole list also proves that each refusal showed exactly one box, in the order
    // of the tries.
    QCOMPARE(home.prompts->texts(),
        QStringList({ "用户名不能为空", "用户名不存在,系统默认帐号选system，密码为空",
            "用户密码不对,系统默认帐号选system，密码为空" }));
    for (const PromptRequest &r : home.prompts->asked) {
        QCOMPARE(r.title, QString("用户登录"));
        QCOMPARE(r.icon, PromptIcon::Critical);
        QCOMPARE(r.buttons, PromptButtons::Ok);
    }
    // The window stays for another try; nobody is logged in.
    QVERIFY(loginWindowOpen());
    QVERIFY(app().CurrentUserName.isEmpty());
    QVERIFY(app().UserRights.isEmpty());
    QVERIFY(!mainWindow());
}

void TestLogin::passwordRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    // Each of the nine cases runs with the password stored as plain text and as a hash, which
    // gives 18 rows and holds both forms to the same rules.
    for (bool hashed : { false, true }) {
        const char *kind = hashed ? "hash" : "plain";
        QTest::addRow("%s: same", kind) << "abc" << hashed << "abc" << true;
        QTest::addRow("%s: typed trailing blank", kind) << "abc" << hashed << "abc " << true;
        QTest::addRow("%s: typed blanks around", kind) << "abc" << hashed << "  abc  " << true;
        QTest::addRow("%s: letter case counts", kind) << "abc" << hashed << "ABC" << false;
        // Only the typed text loses its outer blanks. A typed "abc " is compared as "abc", which
        // differs from the stored "abc ", so such a password can be matched neither with the blank
        // nor without it.
        QTest::addRow("%s: stored trailing blank, typed with it", kind) << "abc " << hashed << "abc " << false;
        QTest::addRow("%s: stored trailing blank, typed without", kind) << "abc " << hashed << "abc" << false;
        QTest::addRow("%s: empty stored, empty typed", kind) << "" << hashed << "" << true;
        // Three typed blanks shrink to an empty text, which equals the empty password.
        QTest::addRow("%s: empty stored, blanks typed", kind) << "" << hashed << "   " << true;
        QTest::addRow("%s: empty stored, text typed", kind) << "" << hashed << "x" << false;
    }
}

void TestLogin::passwordRules()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    TestHome home({ .login = false });
    // In the hashed rows an empty password is stored as the hash of an empty text, not as an empty
    // column.
    home.addUser("clerk", hashed ? PasswordHash::hash(stored) : stored, { { "Uright", "1" } });
    const auto r = logIn("clerk", typed);
    QCOMPARE(r.ok(), ok);
    if (!ok)
        QCOMPARE(r.error(), QString("用户密码不对,系统默认帐号选system，密码为空"));
    // A refused login must leave the current operator empty, not set to the name that was tried.
    QCOMPARE(app().CurrentUserName, ok ? QString("clerk") : QString());
}

void TestLogin::plainPasswordIsReplacedByItsHash()
{
    TestHome home({ .login = false });
    home.addUser("old", "Pw1");
    home.insert("sys_user", { { "user_name", "nopwd" } }); // a missing password counts as empty
    // The first good login replaces the stored text. The blanks typed around it must not get into
    // the hash, or the login with a bare "Pw1" below would fail.
    QVERIFY(logIn("old", " Pw1 "));
    const QString stored = home.value("select user_pwd from sys_user where user_name='old'").toString();
    QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));
    QVERIFY(logIn("old", "Pw1"));
    // Letter case still counts once the hash has taken the place of the text.
    QVERIFY(!logIn("old", "pw1"));

    // The refusal is tried first, while the column is still unset; the good login after it fills
    // the column with a hash.
    QVERIFY(!logIn("nopwd", "x"));
    QVERIFY(logIn("nopwd", ""));
    QVERIFY(PasswordHash::isHash(home.value("select user_pwd from sys_user where user_name='nopwd'").toString()));
}

void TestLogin::enterInPasswordBoxLogsInLikeTheButton()
{
    TestHome home({ .login = false });
    home.addUser("amy", PasswordHash::hash("pw"), { { "permission", "0" }, { "Uright", "3" } });
    frmLogin *w = openLogin();
    w->text1->setCurrentIndex(w->text1->findText("amy"));
    // The trailing blank shows that the window's own path drops outer blanks too.
    QTest::keyClicks(w->Text2, "pw ");
    QTest::keyClick(w->Text2, Qt::Key_Return);
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(app().CurrentUserName, QString("amy"));
    // The column permission appears in the rights string under the key per.
    QVERIFY(app().UserRights.startsWith("per=0;Uright=3;"));
    // The change from the login window to the main window is checked only after the waiting events
    // have run.
    QApplication::processEvents();
    QVERIFY(!loginWindowOpen());
    QVERIFY(mainWindow());
}

void TestLogin::systemWithEmptyPasswordOnNewHome()
{
    TestHome home({ .login = false });
    // No operator was added, so the list holds just what a new home brings with it.
    frmLogin *w = openLogin();
    QCOMPARE(w->windowTitle(), QString("澜柏快餐配送系统(V8.4版)----用户登录"));
    QCOMPARE(w->text1->currentText(), QString("system")); // the first operator is chosen
    QCOMPARE(w->Text2->echoMode(), QLineEdit::Password);
    w->command1->click();
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(app().CurrentUserName, QString("system"));
    QCOMPARE(app().UserRights, TestHome::allRights());
    QApplication::processEvents();
    // The main window is the only window shown.
    QVERIFY(!loginWindowOpen());
    QWidget *main = mainWindow();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    int shown = 0;
    // Qt's own list is walked here rather than the registry, so a stray window that was never
    // registered would be counted as well. Menus are left out because they are top-level widgets
    // too.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->isWindow() && !t->inherits("QMenu"))
            ++shown;
    QCOMPARE(shown, 1);
}

void TestLogin::rightsStringIsBuiltExactly()
{
    TestHome home({ .login = false });
    QVariantMap row { { "permission", "1" }, { "Uright", "1" } };
    // The first key is skipped, as per takes its value from the permission column set above. The
    // two conn flags stay unset on purpose, to show how a missing value is written.
    for (const QString &k : RightKeys().mid(1))
        if (k != "e_conn" && k != "d_conn")
            row.insert(k, "1");
    home.addUser("admin2", "", row);
    QVERIFY(logIn("admin2", ""));
    // Every key is written as name, equals sign, value and semicolon in a fixed order. An unset
    // flag keeps its place with nothing after the sign, as in "e_conn=;", and HasRight() then
    // denies it.
    QCOMPARE(app().UserRights,
        QString("per=1;Uright=1;e_cust=1;e_conn=;e_acti=1;e_chan=1;e_sals=1;e_serv=1;d_cust=1;d_conn=;d_acti=1;"
                "d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;"));
    QVERIFY(!HasRight("e_conn"));
    QVERIFY(!HasRight("d_conn"));
    for (const char *k : { "per", "e_cust", "e_acti", "e_sals", "e_serv", "d_cust", "d_acti", "d_chan", "d_sals",
             "d_serv", "b_rept", "b_work" })
        QVERIFY2(HasRight(k), k);
    // A Uright of 1 opens all records, while the unexpected 7 further down opens none.
    QCOMPARE(currentRecordScope(), RecordScope::All);

    // Values are carried as stored: a flag "1 " and an unexpected scope deny.
    home.addUser("odd", "", { { "permission", "" }, { "Uright", "7" }, { "e_cust", "1 " }, { "b_rept", "0" } });
    QVERIFY(logIn("ODD", "")); // names are found without regard to case
    // The name is kept as the table spells it, not as it was typed.
    QCOMPARE(app().CurrentUserName, QString("odd"));
    QVERIFY(app().UserRights.startsWith("per=;Uright=7;e_cust=1 ;e_conn=;"));
    QVERIFY(!HasRight("e_cust"));
    QVERIFY(!HasRight("per"));
    QCOMPARE(currentRecordScope(), RecordScope::None);
}

void TestLogin::recordingFolder_data()
{
    QTest::addColumn<QString>("recPath"); // "<own>": an existing folder; "<later>": made after the login
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("missing, made later") << "<later>";
    QTest::newRow("existing folder") << "<own>";
}

void TestLogin::recordingFolder()
{
    QFETCH(QString, recPath);
    TestHome home({ .login = false });
    QTemporaryDir root;
    QString path = recPath;
    if (recPath == "<own>")
        path = root.path();
    else if (recPath == "<later>")
        path = QDir(root.path()).filePath("rec");
    home.exec("update DriveInfo set RecPath=?", { path });
    QVERIFY(logIn("system", ""));
    // Only a folder that exists at the login is used. An empty, blank or missing path falls back
    // to WavFile under the home.
    const QString expected = recPath == "<own>" ? path : QDir(home.path()).filePath("WavFile");
    QCOMPARE(app().RecordingFolder, expected);
    if (recPath == "<later>") {
        // The folder of the run was fixed at the login.
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(app().RecordingFolder, expected);
    }
}

void TestLogin::loadListsOperatorsOfTheDatabaseInUse()
{
    TestHome home({ .login = false });
    home.addUser("local-only", "");
    // A server share holding its own copy of the database, with its own operators.
    QTemporaryDir share;
    // Copied after local-only was added, so the copy holds that operator too until it is deleted
    // there. Each database then has one operator the other lacks, and the list shows which of them
    // was read.
    QVERIFY(QFile::copy(home.file("tavio/tavio.tvd"), QDir(share.path()).filePath("tavio.tvd")));
    {
        // The inner block lets this handle go before the window opens its own connection.
        QSqlDatabase shared = Db::open(QDir(share.path()).filePath("tavio.tvd"));
        Db::exec(shared, "delete from sys_user where user_name='local-only'");
        Db::exec(shared, "insert into sys_user(user_name, user_pwd, Uright) values('on-share', '', '1')");
    }
    // Workmodel 1 sends the program to tavio.tvd in WorkPath. The setting itself is kept in the
    // local database.
    home.exec("update DriveInfo set Workmodel='1', WorkPath=?", { share.path() });
    frmLogin *w = openLogin();
    QCOMPARE(ConnectionText::dataSource(app().ConnectionString), QDir(share.path()).filePath("tavio.tvd"));
    QVERIFY(w->text1->findText("on-share") >= 0);
    QCOMPARE(w->text1->findText("local-only"), -1);
    w->text1->setCurrentIndex(w->text1->findText("on-share"));
    QVERIFY(w->logIn());
    QCOMPARE(app().CurrentUserName, QString("on-share"));
    // share was declared after home and is therefore removed first; the connections to the file in
    // it are closed before that.
    Db::closeAll();
}

void TestLogin::goneShareOffersStandaloneForThisRun_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("standalone");
    // The answer travels as an int and is cast back to PromptAnswer in the test.
    QTest::newRow("yes: this run standalone") << int(PromptAnswer::Yes) << true;
    QTest::newRow("no: the share stays") << int(PromptAnswer::No) << false;
}

void TestLogin::goneShareOffersStandaloneForThisRun()
{
    QFETCH(int, answer);
    QFETCH(bool, standalone);
    TestHome home({ .login = false });
    home.addUser("local-only", "");
    const QString gone = QDir(home.file("")).filePath("mnt/tavio"); // never mounted
    home.exec("update DriveInfo set Workmodel='1', WorkPath=?", { gone });
    // The question comes up while the window opens, so the answer has to be waiting beforehand.
    home.prompts->answers.enqueue(PromptAnswer(answer));
    frmLogin *w = openLogin();

    // One question, naming the folder. Kept, the share's operators cannot be read, and the
    // empty list says why.
    QCOMPARE(home.prompts->asked.size(), standalone ? 1 : 2);
    const PromptRequest question = home.prompts->asked.first();
    QVERIFY2(question.text.contains(gone), qPrintable(question.text));
    QVERIFY(question.text.contains(QStringLiteral("本机运行")));
    QCOMPARE(question.buttons, PromptButtons::YesNo);
    if (!standalone) {
        // The message built with an empty detail serves as the expected start, and the path of the
        // unread database must follow somewhere in it, written with the platform's separators.
        QVERIFY2(home.prompts->lastText().startsWith(listNotReadMessage(QString()))
                && home.prompts->lastText().contains(QDir::toNativeSeparators(QDir(gone).filePath("tavio.tvd"))),
            qPrintable(home.prompts->lastText()));
        QCOMPARE(w->text1->count(), 0);
    }
    const QString local = AppPaths::localMainDatabase();
    // After a no the connection still names the share, even though no file is there.
    QCOMPARE(ConnectionText::dataSource(app().ConnectionString), standalone ? local : QDir(gone).filePath("tavio.tvd"));
    if (standalone) {
        QVERIFY(w->text1->findText("local-only") >= 0);
        w->text1->setCurrentIndex(w->text1->findText("local-only"));
        QVERIFY(w->logIn());
    }
    // The stored mode is left for the next start to try the share again.
    {
        // Opened by its path because after a no the program's connection names the share instead.
        // The block ends the query before Db::closeAll() runs.
        QSqlQuery q(Db::open(local));
        QVERIFY(q.exec("select Workmodel from DriveInfo") && q.next());
        QCOMPARE(q.value(0).toString(), QString("1"));
    }
    Db::closeAll();

    // A share that is there asks nothing.
    home.prompts->clear();
    QVERIFY(QDir().mkpath(gone));
    QVERIFY(QFile::copy(home.file("tavio/tavio.tvd"), QDir(gone).filePath("tavio.tvd")));
    // With the old window gone, the next openLogin() has to build a new one and go through the
    // choice of database again.
    delete w;
    openLogin();
    QVERIFY(home.prompts->asked.isEmpty());
    // The stored mode is still 1, so the share is used again after either answer, a run that went
    // standalone included.
    QCOMPARE(ConnectionText::dataSource(app().ConnectionString), QDir(gone).filePath("tavio.tvd"));
    Db::closeAll();
}

void TestLogin::purgeByDays_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<QDateTime>>("purged");
    QTest::addColumn<QList<QDateTime>>("kept");
    const QDateTime mar31(QDate(2026, 3, 31), QTime(10, 0));
    // The limit is midnight at the start of the day reached by counting back: 31 March less 30
    // days is 1 March 00:00. A call at exactly that moment is purged, one at 09:00 the same day is
    // kept. The clock time of the run plays no part.
    QTest::newRow("30 days on 31 March") << "30" << mar31
                                         << QList<QDateTime> { QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                                QDateTime(QDate(2026, 2, 28), QTime(23, 59)) }
                                         << QList<QDateTime> { QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                                                QDateTime(QDate(2026, 3, 30), QTime(8, 0)) };
    // With 0 days the limit is midnight today: 23:59:59 yesterday goes, 00:00:01 today stays.
    QTest::newRow("0 days: all before today") << "0" << mar31
                                              << QList<QDateTime> { QDateTime(QDate(2026, 3, 30), QTime(23, 59, 59)),
                                                     QDateTime(QDate(2025, 1, 1), QTime(1, 0)) }
                                              << QList<QDateTime> { QDateTime(QDate(2026, 3, 31), QTime(0, 0, 1)),
                                                     QDateTime(QDate(2026, 3, 31), QTime(9, 0)) };
    // Read as 1, which puts the limit at 30 March 00:00, between the two calls.
    QTest::newRow("blanks around the days")
        << " 1 " << mar31 << QList<QDateTime> { QDateTime(QDate(2026, 3, 29), QTime(12, 0)) }
        << QList<QDateTime> { QDateTime(QDate(2026, 3, 30), QTime(12, 0)) };
}

void TestLogin::purgeByDays()
{
    QFETCH(QString, days);
    QFETCH(QDateTime, now);
    QFETCH(QList<QDateTime>, purged);
    QFETCH(QList<QDateTime>, kept);
    // This home keeps the default login, since the test uses app().RecordingFolder, which a login
    // sets.
    TestHome home;
    QDir().mkpath(app().RecordingFolder);
    QDir folder(app().RecordingFolder);
    auto addRecorded = [&](const QDateTime &when, const QString &file) {
        QFile f(folder.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        home.addCall(when, "8888", { { "WavFile", file } });
    };
    // Names as the program gives them: the moment, a number, the line.
    auto recordingName
        = [](const QDateTime &t, int n) { return t.toString("yyMMddHHmmss") + QStringLiteral("-8888%1-0.wav").arg(n); };
    // The number runs on from the purged calls to the kept ones. The checking loops below must
    // count the same way, or they would look for names that were never made.
    int n = 0;
    for (const QDateTime &t : purged)
        addRecorded(t, recordingName(t, n++));
    for (const QDateTime &t : kept)
        addRecorded(t, recordingName(t, n++));
    // Blank names are no recordings: their rows stay as they are.
    home.addCall(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), "1", { { "WavFile", "   " } });
    // These 2020 calls lie before the limit of every data row, so only their blank or missing
    // names keep them out of the purge.
    home.addCall(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), "2", { { "WavFile", "" } });
    home.addCall(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), "3");

    const auto out = RecordingPurge::run(home.db(), days, folder.path(), now.date());
    QVERIFY(out.ran);
    // The three calls without a usable name must not be counted as cleared.
    QCOMPARE(out.rowsCleared, int(purged.size()));
    QCOMPARE(out.filesDeleted, int(purged.size()));
    n = 0;
    for (int i = 0; i < purged.size(); ++i, ++n) {
        QVERIFY2(!folder.exists(recordingName(purged.at(i), n)), qPrintable(purged.at(i).toString()));
        // A null and an empty text both compare equal to QString(), so either form of a cleared
        // name passes. The row count at the end proves that the row itself was not deleted.
        QCOMPARE(home.value("select WavFile from Tv_Cidlist where DateTime=?",
                         { purged.at(i).toString("yyyy-MM-dd HH:mm:ss") })
                     .toString(),
            QString());
    }
    for (int i = 0; i < kept.size(); ++i, ++n) {
        const QString name = recordingName(kept.at(i), n);
        QVERIFY2(folder.exists(name), qPrintable(kept.at(i).toString()));
        QCOMPARE(home.value("select WavFile from Tv_Cidlist where DateTime=?",
                         { kept.at(i).toString("yyyy-MM-dd HH:mm:ss") })
                     .toString(),
            name);
    }
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where CallerID='1'").toString(), QString("   "));
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where CallerID='2'").toString(), QString(""));
    // A name that was never set must stay null and not become an empty text.
    QVERIFY(home.value("select WavFile from Tv_Cidlist where CallerID='3'").isNull());
    // The call rows themselves stay in the log.
    QCOMPARE(home.count("Tv_Cidlist"), int(purged.size() + kept.size()) + 3);
}

void TestLogin::purgeDeletesOnlyProgramRecordingsWithUsableDays_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("wavFile");
    QTest::addColumn<bool>("fileDeleted");
    QTest::addColumn<bool>("rowCleared");
    const QString ours = "260101080000-555-0.wav";
    QTest::newRow("the program's recording") << "30" << ours << true << true;
    QTest::newRow("short number with X, line 32") << "30"
                                                  << "260101080000-555X-32.wav" << true << true;
    // The number may be empty, which leaves two hyphens side by side.
    QTest::newRow("no number pending") << "30"
                                       << "260101080000--3.wav" << true << true;
    // From here to the row with two dots alone the name is not one the program gives. The file is
    // left alone, but the old call still loses its reference to it.
    QTest::newRow("dot file") << "30"
                              << ".bashrc" << false << true;
    QTest::newRow("other file") << "30"
                                << "important.txt" << false << true;
    QTest::newRow("other wave file") << "30"
                                     << "old.wav" << false << true;
    // The pattern has to cover the whole name; a good beginning is not enough.
    QTest::newRow("recording name with more after it") << "30" << ours + ".bak" << false << true;
    QTest::newRow("upper-case ending") << "30"
                                       << "260101080000-555-0.WAV" << false << true;
    QTest::newRow("line past 32") << "30"
                                  << "260101080000-555-33.wav" << false << true;
    // Ten digits, without the seconds, where twelve are needed.
    QTest::newRow("short moment") << "30"
                                  << "2601010800-555-0.wav" << false << true;
    // Seen from the recordings folder, this and the next row both lead to the file x that the test
    // puts beside that folder.
    QTest::newRow("parent folder") << "30"
                                   << "../x" << false << true;
    QTest::newRow("deeper parent") << "30"
                                   << "a/../../x" << false << true;
    QTest::newRow("absolute path") << "30"
                                   << "<abs>" << false << true;
    QTest::newRow("backslash") << "30"
                               << "..\\x" << false << true;
    QTest::newRow("dot dot alone") << "30"
                                   << ".." << false << true;
    // Days that cannot be used stop the purge altogether: here and in the rows below, the name in
    // the call row stays as well as the file.
    QTest::newRow("negative days") << "-1" << ours << false << false;
    QTest::newRow("not a number") << "abc" << ours << false << false;
    QTest::newRow("fraction") << "3.5" << ours << false << false;
    QTest::newRow("empty days") << "" << ours << false << false;
    QTest::newRow("too many days") << "40000" << ours << false << false;
}

void TestLogin::purgeDeletesOnlyProgramRecordingsWithUsableDays()
{
    QFETCH(QString, days);
    QFETCH(QString, wavFile);
    QFETCH(bool, fileDeleted);
    QFETCH(bool, rowCleared);
    TestHome home;
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath("WavFile");
    QDir().mkpath(folder);
    // The file the row names (when it can lie in the folder), and one beside the folder
    // that the purge must never reach.
    const QString outside = QDir(root.path()).filePath("x");
    const QString name = wavFile == "<abs>" ? outside : wavFile;
    QStringList files { outside };
    // A file is made only for names that lie directly in the folder. The mark "<abs>" holds no
    // slash itself, so it has to be excluded by name.
    if (!wavFile.contains('/') && !wavFile.contains('\\') && wavFile != ".." && wavFile != "<abs>")
        files << QDir(folder).filePath(wavFile);
    for (const QString &p : files) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    home.addCall(QDateTime(QDate(2026, 1, 1), QTime(8, 0)), "555", { { "WavFile", name } });

    // 30 days before 14 December is 14 November, long after the call of 1 January. Age therefore
    // never decides here, only the name and the days.
    const RecordingPurge::Outcome out = RecordingPurge::run(home.db(), days, folder, QDate(2026, 12, 14));
    QVERIFY(QFile::exists(outside));
    // A second entry exists only when the named file was made above.
    if (files.size() > 1)
        QCOMPARE(QFile::exists(files.last()), !fileDeleted);
    QCOMPARE(out.filesDeleted, fileDeleted ? 1 : 0);
    // The table holds a single call, so the query needs no condition.
    QCOMPARE(home.value("select WavFile from Tv_Cidlist").toString(), rowCleared ? QString() : name);
}

void TestLogin::loadPurgesWithTheLocalDays()
{
    TestHome home({ .login = false });
    // The purge at the opening of the window takes its day from this clock. With 30 days the limit
    // is 1 March 00:00: the early call lies exactly on it and goes, the late one is nine hours
    // past it and stays.
    home.clock->moment = QDateTime(QDate(2026, 3, 31), QTime(10, 0));
    const QString folder = QDir(home.path()).filePath("WavFile");
    QDir().mkpath(folder);
    const QString early = "260301000000-1-0.wav";
    const QString late = "260301090000-2-0.wav";
    for (const QString &f : { early, late }) {
        QFile file(QDir(folder).filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    home.addCall(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "1", { { "WavFile", early } });
    home.addCall(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), "2", { { "WavFile", late } });
    // Written before the window opens, as the purge runs then, ahead of any login. The empty
    // RecPath makes it work in WavFile under the home, where the two files were just put.
    home.exec("update DriveInfo set DelRecDay='30', RecPath=''");
    openLogin();
    QVERIFY(!QFile::exists(QDir(folder).filePath(early)));
    QVERIFY(QFile::exists(QDir(folder).filePath(late)));
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where CallerID='1'").toString(), QString());
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where CallerID='2'").toString(), late);
}

void TestLogin::screenshot()
{
    // Skipped before a home is built, so a run without a folder for pictures costs nothing.
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home({ .login = false });
    home.addUser("张三", "");
    frmLogin *w = openLogin();
    QTest::keyClicks(w->Text2, "abc");
    // The picture is taken only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(saveShot(w, "frmLogin"));
}

void TestLogin::secondCopyShowsLoginThenEndsAtMainWindow()
{
    TestHome home({ .login = false });
    // A fresh name for each run keeps this test apart from a program already running and from
    // other test runs at the same time.
    const QString name = QDir(QDir::tempPath()).filePath("tavdesk-test-" + QUuid::createUuid().toString(QUuid::Id128));
    // The copy that runs already.
    SingleInstance first(name);
    QVERIFY(first.claim());
    // This copy: its login window works as ever.
    SingleInstance second(name);
    QVERIFY(!second.claim());
    // Makes the copy whose claim failed the one that the login path asks about.
    SingleInstance::setCurrent(&second);
    frmLogin *w = openLogin();
    QVERIFY(w->isVisible());
    QCOMPARE(w->text1->currentText(), QString("system"));
    w->command1->click();
    // The pointer refers to a local object and is taken back before that object goes out of scope,
    // so later tests do not meet it.
    SingleInstance::setCurrent(nullptr);
    // It ends when its main window would be created: no main window, no message.
    QCOMPARE(m_ends, 1);
    QVERIFY(!mainWindow());
    QVERIFY(home.prompts->asked.isEmpty());
    // The first copy is untouched and still answers.
    QVERIFY(first.holdsSocket());
    SingleInstance third(name);
    // The third copy only asks and claims nothing; the first one has to answer it.
    QVERIFY(third.anotherCopyRunning());
}

// Supplies main() with the application object that the windows need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
