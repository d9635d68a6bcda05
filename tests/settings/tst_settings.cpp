// The settings windows over the settings row: work mode (the PC's own row), recording and
// outside line, and the ticket's print settings.
#include "Shots.h"
#include "TestHome.h"
#include "UnreadSettingsRow.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/SettingsRow.h"
#include "orders/TicketComposer.h"
#include "settings/WorkModeSetting.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/settings/CompanySet.h"
#include "ui/settings/frmNetSet.h"
#include "ui/settings/sysOther.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Drives three settings windows with clicks and typed text, then checks the outcome in the boxes,
// in the prompts recorded by the test home and in the DriveInfo row. A test builds its TestHome
// first, usually puts the row in a known state and then opens the window, so that what the window
// shows can be compared with known values. The failure tests remove the row after opening instead,
// so that the save meets a row that has gone. Where a function has a partner ending in _data, Qt
// Test calls the partner first and runs the test once for each of its rows.
class TestSettingsWindows : public QObject
{
    Q_OBJECT
private slots:
    void netSetLoad_data();
    void netSetLoad();
    void netSetOptionsKeepTheShareText();
    void netSetSave_data();
    void netSetSave();
    void netSetSaysWhatIsWrongWithTheFolder_data();
    void netSetSaysWhatIsWrongWithTheFolder();
    void netSetWritesThePcsOwnRow();
    void netSetTest_data();
    void netSetTest();
    void netSetBrowsePicksTheMountedFolder();
    void sysOtherLoad_data();
    void sysOtherLoad();
    void sysOtherSave_data();
    void sysOtherSave();
    void sysOtherBrowse();
    void sysOtherFailingWriteIsNotReportedAsDone();
    void companySetSaveAndClose();
    void companySetMissingRow();
    void companySetFontSizeIsOneTheTicketPrints_data();
    void companySetFontSizeIsOneTheTicketPrints();
    void unreadRowIsNeverSavedOver_data();
    void unreadRowIsNeverSavedOver();
    void screenshot();
};

// Closed windows go with the next turn of the event loop.
static bool gone(QPointer<QWidget> w)
{
    // A window that deletes itself on closing does so through a posted DeferredDelete event, and
    // no event loop returns here to deliver it, so it is sent by hand. Callers may pass a plain
    // pointer because the object still exists until this line; the QPointer made from it then
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
}

// The column is pasted into the SQL text rather than bound, since a column name cannot be a bound
// value. Callers use this to pass whole expressions such as kh_name||'|'||Prtfontsize. A null
// value comes back as an empty string, so this helper cannot tell the two apart.
static QString drive(const TestHome &home, const QString &column)
{
    return home.value(QStringLiteral("select %1 from DriveInfo order by id limit 1").arg(column)).toString();
}

// Pairs a stored Workmodel with the state the window must open in.
void TestSettingsWindows::netSetLoad_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("option"); // 0: none
    QTest::addColumn<bool>("shareEnabled");
    QTest::addColumn<bool>("showsStoredShare");
    QTest::newRow("workstation") << "1" << 1 << true << true;
    QTest::newRow("server") << "2" << 2 << false << false;
    QTest::newRow("standalone") << "3" << 3 << false << false;
    // A model outside 1 to 3 ticks no option. The share box is then usable as for a workstation,
    // but it shows the design text and not the stored path.
    QTest::newRow("unknown value") << "7" << 0 << true << false;
}

void TestSettingsWindows::netSetLoad()
{
    QFETCH(QString, model);
    QFETCH(int, option);
    QFETCH(bool, shareEnabled);
    QFETCH(bool, showsStoredShare);
    TestHome home;
    // The stored path differs from the design text, so the last check of the test can tell which
    // of the two the box shows.
    home.exec("update DriveInfo set Workmodel=?, WorkPath=?", { model, "/srv/shop/tavio$" });
    // Opening by name also covers the lookup from that name to the window class: with another
    // class the cast gives null and the next check stops the test.
    auto *w = qobject_cast<frmNetSet *>(WindowOpeners::open("frmNetSet"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("工作模式设置"));
    const QList<QRadioButton *> options { w->findChild<QRadioButton *>("Option1"),
        w->findChild<QRadioButton *>("Option2"), w->findChild<QRadioButton *>("Option3") };
    // Option 0 matches no button because i + 1 starts at 1, so the unknown model demands that all
    // three are unticked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options.at(i)->isChecked(), option == i + 1);
    QCOMPARE(w->Text1->isEnabled(), shareEnabled);
    QCOMPARE(w->command1->isEnabled(), shareEnabled);
    QCOMPARE(w->Text1->text(), showsStoredShare ? QString("/srv/shop/tavio$") : frmNetSet::designShare());
}

// Switching to server and back must only enable and disable the share controls.
void TestSettingsWindows::netSetOptionsKeepTheShareText()
{
    TestHome home;
    home.exec("update DriveInfo set Workmodel='1', WorkPath='/srv/a'");
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    // The typed path differs from the stored /srv/a, so reloading the box from the row on a switch
    // would show up in the last comparison.
    w->Text1->setText("/srv/typed");
    QTest::mouseClick(w->Option2, Qt::LeftButton);
    QVERIFY(w->Option2->isChecked() && !w->Option1->isChecked() && !w->Option3->isChecked());
    QVERIFY(!w->Text1->isEnabled() && !w->command1->isEnabled());
    QTest::mouseClick(w->Option1, Qt::LeftButton);
    QVERIFY(w->Option1->isChecked() && !w->Option2->isChecked());
    QVERIFY(w->Text1->isEnabled() && w->command1->isEnabled());
    QCOMPARE(w->Text1->text(), QString("/srv/typed"));
}

// The expected model and path are those in the row after the click on save. For a refusal they
// equal the starting row, 3 and /old.
void TestSettingsWindows::netSetSave_data()
{
    QTest::addColumn<QString>("click"); // option to choose
    QTest::addColumn<QString>("share"); // "<home>" stands for an existing folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("path");
    const QString ok = "设置成功,重新启动程序后生效！";
    // The blanks around the folder are dropped both for the check that it exists and for the
    // stored value.
    QTest::newRow("workstation, trimmed") << "Option1"
                                          << "  <home>  " << ok << int(PromptIcon::None) << "1"
                                          << "<home>";
    QTest::newRow("workstation, blanks") << "Option1"
                                         << "   "
                                         << "共享目录名称不能为空" << int(PromptIcon::None) << "3"
                                         << "/old";
    QTest::newRow("workstation, no such share")
        << "Option1"
        << "/no/such/server/tavio$"
        << "文件夹 /no/such/server/tavio$ 不存在：服务器的共享没有挂载到这里。请先挂载共享，"
           "再输入挂载的文件夹（或用“浏览”选择它），设置未保存"
        << int(PromptIcon::Critical) << "3"
        << "/old";
    // The box holds an existing folder that differs from the stored one, yet the server mode
    // leaves WorkPath at /old: only the model changes.
    QTest::newRow("server keeps the old share") << "Option2"
                                                << "<home>" << ok << int(PromptIcon::None) << "2"
                                                << "/old";
    // An empty share is refused for a workstation but passes here, because the standalone mode
    // does not use it.
    QTest::newRow("standalone") << "Option3"
                                << "" << ok << int(PromptIcon::None) << "3"
                                << "/old";
}

void TestSettingsWindows::netSetSave()
{
    QFETCH(QString, click);
    QFETCH(QString, share);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, model);
    QFETCH(QString, path);
    TestHome home;
    // Starting at model 3 makes a wrongly stored workstation or server visible. In the standalone
    // case the model is 3 either way, so there the prompt is what shows that the save went
    // through.
    home.exec("update DriveInfo set Workmodel='3', WorkPath='/old'");
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    QTest::mouseClick(w->findChild<QRadioButton *>(click), Qt::LeftButton);
    // The text is set from code because the box is disabled in the server and standalone modes,
    // where typed keys would not reach it. The copy of share is needed since replace changes the
    // string it is called on.
    w->Text1->setText(QString(share).replace("<home>", home.path()));
    w->command2->click();
    // Comparing the whole list also proves that exactly one prompt appeared, which makes the calls
    // to last() below valid.
    QCOMPARE(home.prompts->texts(), QStringList { message });
    QCOMPARE(int(home.prompts->asked.last().icon), icon);
    QCOMPARE(home.prompts->asked.last().title, QString());
    QCOMPARE(drive(home, "Workmodel"), model);
    QCOMPARE(drive(home, "WorkPath"), QString(path).replace("<home>", home.path()));
    QVERIFY(w->isVisible()); // stays open after saving
}

// Two ways a typed path can fail to be a folder, each with its own wording in the refusal.
void TestSettingsWindows::netSetSaysWhatIsWrongWithTheFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the home
    QTest::addColumn<QString>("what");
    QTest::newRow("not mounted") << "mnt/tavio"
                                 << "不存在";
    // Relies on the test home containing a plain file of this name, so that the path exists but is
    // not a folder.
    QTest::newRow("a file, not a folder") << "tavdesk.ini"
                                          << "不是文件夹";
}

void TestSettingsWindows::netSetSaysWhatIsWrongWithTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, what);
    TestHome home;
    home.exec("update DriveInfo set Workmodel='3', WorkPath='/old'");
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    QTest::mouseClick(w->Option1, Qt::LeftButton);
    const QString typed = home.file(folder);
    w->Text1->setText(typed);
    w->command2->click();
    // The box asks for a mounted folder: the refusal names it and what is wrong with it.
    QCOMPARE(home.prompts->asked.size(), 1);
    const QString said = home.prompts->lastText();
    // The message is checked by its parts: the path as typed, the reason, and the statement that
    // nothing was saved. On failure the full text is printed.
    QVERIFY2(said.contains(typed) && said.contains(what) && said.contains("设置未保存"), qPrintable(said));
    QVERIFY2(!said.contains("服务器名称"), qPrintable(said));
    QCOMPARE(drive(home, "Workmodel"), QString("3"));
    QCOMPARE(drive(home, "WorkPath"), QString("/old"));
}

// Keeps two databases apart: the PC's own file and a copy that plays the shared one. Their models
// are made to differ so that reading or writing the wrong file is noticed.
void TestSettingsWindows::netSetWritesThePcsOwnRow()
{
    TestHome home;
    // The run uses another file (a workstation's share); the window still edits this PC's row.
    const QString shared = home.file("share/tavio.tvd");
    // QFile::copy does not create missing folders, so the target folder has to exist first.
    QDir().mkpath(home.file("share"));
    QVERIFY(QFile::copy(AppPaths::localMainDatabase(), shared));
    // From here on the test home's exec and value work on the shared copy, so the PC's own file
    // has to be opened by its path. The copy is made before this switch, while both files still
    // agree.
    app().ConnectionString = ConnectionText::forFile(shared);
    home.exec("update DriveInfo set Workmodel='2'"); // the shared row
    Db::exec(Db::open(AppPaths::localMainDatabase()), "update DriveInfo set Workmodel='1', WorkPath=?",
        { home.file("share") });
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    // The own row says 1 and the shared one 2, so a ticked first option proves which file the
    // window read.
    QVERIFY(w->Option1->isChecked());
    QCOMPARE(w->Text1->text(), home.file("share"));
    QTest::mouseClick(w->Option3, Qt::LeftButton);
    w->command2->click();
    // The own row moves from 1 to 3 while the shared row must stay at 2. Checking just one of them
    // would miss a save that goes to both.
    QCOMPARE(Db::scalar(Db::open(AppPaths::localMainDatabase()), "select Workmodel from DriveInfo").toString(),
        QString("3"));
    QCOMPARE(home.value("select Workmodel from DriveInfo").toString(), QString("2"));
}

// Follows a mounted folder from the browse dialog through the box into the row, with a cancelled
// dialog in between.
void TestSettingsWindows::netSetBrowsePicksTheMountedFolder()
{
    TestHome home;
    home.exec("update DriveInfo set Workmodel='3', WorkPath='/old'");
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    // The texts speak of a share mounted as a folder, not of Windows paths.
    QCOMPARE(w->Text1->text(), QString("/mnt/tavio"));
    // Covers the label and the longer help text together; both must name the example mount folder.
    for (const QString &text : { w->Label1->text(), w->Text2->toPlainText() }) {
        QVERIFY2(!text.contains('\\') && !text.contains("网上邻居") && !text.contains("tavio$"), qPrintable(text));
        QVERIFY(text.contains("/mnt/tavio"));
    }
    QVERIFY(w->Text2->toPlainText().contains("挂载"));
    QVERIFY(!w->cmdBrowse->isEnabled()); // standalone: no share to pick

    QTest::mouseClick(w->Option1, Qt::LeftButton);
    QVERIFY(w->cmdBrowse->isEnabled());
    const QString mounted = home.file("mnt/tavio");
    QVERIFY(QDir().mkpath(mounted));
    // The answer is queued before the click, because the click opens the dialog and takes the
    // answer at once.
    home.fileDialogs->answers.enqueue(mounted);
    w->cmdBrowse->click();
    // The dialog opens at what the box holds (the dialog falls back to the home when that
    // folder is not there).
    QCOMPARE(home.fileDialogs->folders, QStringList { "/mnt/tavio" });
    QCOMPARE(w->Text1->text(), mounted);
    // Cancelling the dialog keeps the box.
    w->cmdBrowse->click();
    // The single queued answer was used up by the first click, so the second dialog ends without a
    // choice.
    QCOMPARE(w->Text1->text(), mounted);

    // The picked folder is accepted and stored.
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置成功,重新启动程序后生效！" });
    QCOMPARE(drive(home, "Workmodel"), QString("1"));
    QCOMPARE(drive(home, "WorkPath"), mounted);
}

// The expected result depends on whether tavio.tvd lies directly in the typed folder.
void TestSettingsWindows::netSetTest_data()
{
    QTest::addColumn<QString>("share");
    QTest::addColumn<bool>("passes");
    QTest::newRow("share with the file") << "<share>" << true;
    // Once trimmed and without its trailing separator this is the same folder as in the row above.
    QTest::newRow("trailing separator and blanks") << " <share>/ " << true;
    // The file exists one level down, in the share folder, and must not count from there.
    QTest::newRow("folder without the file") << "<home>" << false;
    QTest::newRow("no such share") << "/no/such/share" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSettingsWindows::netSetTest()
{
    QFETCH(QString, share);
    QFETCH(bool, passes);
    TestHome home;
    home.exec("update DriveInfo set Workmodel='1', WorkPath='/old'");
    QDir().mkpath(home.file("share"));
    // The file is created empty and still passes, so the connection test asks for its presence and
    // not for valid contents.
    QFile f(home.file("share/tavio.tvd"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    auto *w = WindowRegistry::instance().open<frmNetSet>();
    w->Text1->setText(QString(share).replace("<share>", home.file("share")).replace("<home>", home.path()));
    w->command1->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest r = home.prompts->asked.first();
    QCOMPARE(r.text, passes ? QString("测试成功") : QString("测试失败"));
    // Unlike the save, which confirms without an icon, the connection test marks success as
    // information and failure as critical, under its own title.
    QCOMPARE(r.icon, passes ? PromptIcon::Information : PromptIcon::Critical);
    QCOMPARE(r.title, QString("连接测试"));
    QCOMPARE(drive(home, "WorkPath"), QString("/old")); // the test stores nothing
}

void TestSettingsWindows::sysOtherLoad_data()
{
    // The column is a QVariant rather than a string so that a real SQL null can be bound, beside
    // the empty string.
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("0") << QVariant("0") << false;
    QTest::newRow("empty") << QVariant("") << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestSettingsWindows::sysOtherLoad()
{
    QFETCH(QVariant, flag);
    QFETCH(bool, ticked);
    TestHome home;
    // Just the record flag varies. DelRecDay is null in all the cases, to show that the box then
    // keeps its default of 30.
    home.exec(
        "update DriveInfo set RecordFlag=?, OutLine='9', FlterChar='0', DelRecDay=null, RecPath='/rec'", { flag });
    auto *w = qobject_cast<sysOther *>(WindowOpeners::open("sysOther"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("其它设置"));
    QCOMPARE(w->Check1->isChecked(), ticked);
    QCOMPARE(w->Text1->text(), QString("9"));
    QCOMPARE(w->Text2->text(), QString("0"));
    QCOMPARE(w->Text3->text(), QString("30")); // no value: the design text
    QCOMPARE(w->Text4->text(), QString("/rec"));
}

// Boxes are checked as typed, and a refused value in one of them leaves the whole row alone.
void TestSettingsWindows::sysOtherSave_data()
{
    QTest::addColumn<QString>("outLine");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored"); // OutLine, FlterChar, RecordFlag, DelRecDay, RecPath; empty: unchanged
    // An empty list marks a refusal. A successful save that stores empty values still lists five
    // entries, so the two cannot be confused.
    const QStringList unchanged;
    QTest::newRow("stored trimmed") << "9"
                                    << "15"
                                    << "  /data/rec  "
                                    << "设置已生效" << QStringList { "9", "#", "1", "15", "/data/rec" };
    // An empty box counts as no value and is stored empty, while a box of blanks, tested further
    // down, is refused as not a number.
    QTest::newRow("empty boxes pass") << ""
                                      << ""
                                      << "/data/rec"
                                      << "设置已生效" << QStringList { "", "#", "1", "", "/data/rec" };
    QTest::newRow("blanks around digits") << " 0 "
                                          << " 7 "
                                          << "/r"
                                          << "设置已生效" << QStringList { "0", "#", "1", "7", "/r" };
    QTest::newRow("outside line not a number") << "9a"
                                               << "15"
                                               << "/r"
                                               << "号码不是一个数值" << unchanged;
    QTest::newRow("outside line of blanks") << "  "
                                            << "15"
                                            << "/r"
                                            << "号码不是一个数值" << unchanged;
    QTest::newRow("outside line with a sign") << "-9"
                                              << "15"
                                              << "/r"
                                              << "号码不是一个数值" << unchanged;
    QTest::newRow("days not a number") << "9"
                                       << "x"
                                       << "/r"
                                       << "天数不是一个数值" << unchanged;
    QTest::newRow("days decimal") << "9"
                                  << "1.5"
                                  << "/r"
                                  << "天数不是一个数值" << unchanged;
    QTest::newRow("days negative") << "9"
                                   << "-3"
                                   << "/r"
                                   << "天数不是一个数值" << unchanged;
    QTest::newRow("days of blanks") << "9"
                                    << "   "
                                    << "/r"
                                    << "天数不是一个数值" << unchanged;
    QTest::newRow("days at the purge's limit") << "9"
                                               << "32767"
                                               << "/r"
                                               << "设置已生效" << QStringList { "9", "#", "1", "32767", "/r" };
    // One above the highest accepted number, 32767, gets a message of its own that names the
    // limit.
    QTest::newRow("days beyond the purge's range") << "9"
                                                   << "32768"
                                                   << "/r"
                                                   << "天数太大，最多只能保留32767天" << unchanged;
    // These 25 digits do not fit a 64-bit integer. The answer must still be that the number is too
    // large, not that it is no number.
    QTest::newRow("days too long to read") << "9"
                                           << "1234567890123456789012345"
                                           << "/r"
                                           << "天数太大，最多只能保留32767天" << unchanged;
    QTest::newRow("folder of blanks") << "9"
                                      << "15"
                                      << "   "
                                      << "录音文件保存路径不能为空" << unchanged;
}

void TestSettingsWindows::sysOtherSave()
{
    QFETCH(QString, outLine);
    QFETCH(QString, days);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    TestHome home;
    // The starting values differ from those a successful save stores, so a column that was
    // skipped, or written despite a refusal, is noticed.
    home.exec("update DriveInfo set OutLine='5', FlterChar='', RecordFlag='0', DelRecDay='30', RecPath='/old'");
    auto *w = WindowRegistry::instance().open<sysOther>();
    w->Text1->setText(outLine);
    // Key clicks add to what the box holds, which is empty from the row. The typed blanks are
    // dropped on saving, leaving #.
    QTest::keyClicks(w->Text2, " # ");
    // The click goes near the left edge because a check box reacts on its indicator and label, and
    // the default click in the middle of a wide box could miss both.
    QTest::mouseClick(w->Check1, Qt::LeftButton, {}, QPoint(5, w->Check1->height() / 2));
    QVERIFY(w->Check1->isChecked());
    w->Text3->setText(days);
    w->Text4->setText(folder);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { message });
    const PromptRequest r = home.prompts->asked.first();
    // Refusals and success share the same plain prompt in this window, so the text alone tells
    // them apart. The critical icon appears when the write itself fails.
    QCOMPARE(r.icon, PromptIcon::None);
    QCOMPARE(r.title, QString());
    // The order has to match the one in the stored lists, since they are compared entry by entry.
    const QStringList now { drive(home, "OutLine"), drive(home, "FlterChar"), drive(home, "RecordFlag"),
        drive(home, "DelRecDay"), drive(home, "RecPath") };
    if (stored.isEmpty()) {
        QCOMPARE(now, QStringList({ "5", "", "0", "30", "/old" }));
        QVERIFY(w->isVisible());
        QCOMPARE(w->Text1->text(), outLine); // boxes as typed
    } else {
        QCOMPARE(now, stored);
        QVERIFY(gone(w)); // closed
    }
}

// A chosen folder loses its trailing separator: /data/rec/ becomes /data/rec. The root stays as it
// is, because cutting it would leave an empty path.
void TestSettingsWindows::sysOtherBrowse()
{
    TestHome home;
    home.exec("update DriveInfo set RecPath='/kept'");
    auto *w = WindowRegistry::instance().open<sysOther>();
    home.fileDialogs->answers.enqueue("/data/rec/");
    w->Command3->click();
    QCOMPARE(w->Text4->text(), QString("/data/rec"));
    home.fileDialogs->answers.enqueue("/");
    w->Command3->click();
    QCOMPARE(w->Text4->text(), QString("/"));
    // Both queued answers are used by now, so this dialog yields nothing.
    w->Command3->click(); // cancelled
    QCOMPARE(w->Text4->text(), QString("/"));
    // Closing without saving leaves the row alone.
    w->command2->click();
    QCOMPARE(drive(home, "RecPath"), QString("/kept"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSettingsWindows::sysOtherFailingWriteIsNotReportedAsDone()
{
    TestHome home;
    auto *w = WindowRegistry::instance().open<sysOther>();
    // The row goes after the window has loaded it. An SQL update that matches no row is not an
    // error, so a statement that merely ran without failing does not prove that anything was
    // stored.
    home.exec("delete from DriveInfo");
    w->Text4->setText("/r");
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置保存失败，原设置未改变" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    // The window has to stay, so that what was typed is not lost with the failed save.
    QVERIFY(w->isVisible());
}

// First closes with an edit pending, then reopens and saves, checking which boxes are trimmed and
// which are stored as typed.
void TestSettingsWindows::companySetSaveAndClose()
{
    TestHome home;
    home.exec("update DriveInfo set kh_name='旧店', kh_add=null, kh_tel='1', des1='a', des2='b', Prtfontsize='10', "
              "Serno='2'");
    auto *w = qobject_cast<CompanySet *>(WindowOpeners::open("CompanySet"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("套打格式设置"));
    QCOMPARE(w->kh_name->text(), QString("旧店"));
    // A null address is shown as an empty box.
    QCOMPARE(w->KH_add->text(), QString());
    QCOMPARE(w->Serno->text(), QString("2"));

    // Closing after editing keeps the row.
    w->kh_name->setText("改了");
    w->command1->click();
    QVERIFY(gone(w));
    QCOMPARE(drive(home, "kh_name"), QString("旧店"));
    QVERIFY(home.prompts->asked.isEmpty());

    // The first window has been deleted, so the pointer must be set anew before it is used again.
    w = WindowRegistry::instance().open<CompanySet>();
    w->kh_name->setText("  快餐店  ");
    w->kh_tel->setText(" 8888 ");
    // The first ticket line keeps its blanks, as do the font size and the ticket number field
    // below, while the shop name and telephone are trimmed.
    w->des1->setText("  谢谢惠顾 ");
    w->Prtfontsize->setText(" 12");
    w->Serno->setText("3 ");
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置已生效" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QVERIFY(gone(w));
    // In SQL, joining a null with || makes the whole result null. The expected text therefore also
    // proves that the empty address was stored as an empty string, replacing the null it started
    // with.
    QCOMPARE(home.value("select kh_name||'|'||kh_add||'|'||kh_tel||'|'||des1||'|'||des2||'|'||Prtfontsize||'|'||Serno "
                        "from DriveInfo")
                 .toString(),
        QString("快餐店||8888|  谢谢惠顾 |b| 12|3 "));
}

// The row is deleted after opening and before the save, as in the failing write of the other
// window, and the edit must not be reported as stored.
void TestSettingsWindows::companySetMissingRow()
{
    TestHome home;
    auto *w = WindowRegistry::instance().open<CompanySet>();
    home.exec("delete from DriveInfo");
    w->kh_name->setText("店");
    w->command2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "设置保存失败，原设置未改变" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY(w->isVisible()); // not closed as if it had worked
}

// Covers ordinary and full-width characters, since both can be typed into the box.
void TestSettingsWindows::companySetFontSizeIsOneTheTicketPrints_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<double>("printedAt"); // the ticket's font size; 0: the printer's own
    QTest::newRow("0") << "0" << true << 0.0;
    QTest::newRow("negative") << "-3" << true << 0.0;
    QTest::newRow("full-width 0") << "０" << true << 0.0;
    QTest::newRow("full-width negative, blanks") << " －3 " << true << 0.0;
    QTest::newRow("empty: the printer's own") << "" << false << 0.0;
    QTest::newRow("a fraction") << "10.5" << false << 10.5;
    // The full-width digits are stored unchanged, yet the ticket must read them as 12.
    QTest::newRow("full-width") << "１２" << false << 12.0;
    QTest::newRow("blanks kept") << " 9 " << false << 9.0;
}

// The ticket prints at a font size above 0 and at the printer's own otherwise, so 打印字号
// takes no other: 0 or less is refused naming the box, the row keeps every value, and the
// window stays to mend it. What it takes is stored as typed, and the ticket prints at it.
void TestSettingsWindows::companySetFontSizeIsOneTheTicketPrints()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(double, printedAt);
    TestHome home;
    home.exec("update DriveInfo set kh_name='旧店', Prtfontsize='10', Serno='2'");
    // Kept as a QPointer because the accepted cases delete the window, while the refused ones go
    // on using it.
    QPointer<QWidget> window = WindowRegistry::instance().open<CompanySet>();
    auto *w = qobject_cast<CompanySet *>(window.data());
    // The shop name is changed along with the size, so a refusal that still wrote the other boxes
    // would show in the row.
    w->kh_name->setText("新店");
    w->Prtfontsize->setText(typed);
    w->command2->click();
    // The size is read through the ticket's own settings rather than the window, so both sides are
    // held to the same reading of the stored text.
    const Result<TicketSettings> settings = TicketSettings::load(home.db());
    QVERIFY2(settings, qPrintable(settings.error()));
    // No value here means the printer's own size.
    const std::optional<double> printed = settings->fontSize();
    if (refused) {
        QCOMPARE(home.prompts->texts(), QStringList { "打印字号必须是大于0的数字" });
        QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
        QVERIFY(window && w->isVisible());
        QCOMPARE(drive(home, "kh_name||'|'||Prtfontsize||'|'||Serno"), QString("旧店|10|2"));
        // The row still holds 10, so the ticket goes on printing at 10 after the refusal.
        QCOMPARE(printed, std::optional<double>(10));
        // Mended, the same window saves.
        home.prompts->clear();
        // The earlier prompts were cleared first, otherwise the list would hold the refusal as
        // well as the confirmation.
        w->Prtfontsize->setText("12");
        w->command2->click();
        QCOMPARE(home.prompts->texts(), QStringList { "设置已生效" });
        QCOMPARE(drive(home, "kh_name||'|'||Prtfontsize"), QString("新店|12"));
        return;
    }
    QCOMPARE(home.prompts->texts(), QStringList { "设置已生效" });
    QVERIFY(gone(window));
    QCOMPARE(drive(home, "Prtfontsize"), typed);
    // The table's 0 is turned into no value: an empty box gives none, while " 9 " gives 9.0
    // although its blanks were stored.
    QCOMPARE(printed, printedAt > 0 ? std::optional<double>(printedAt) : std::nullopt);
}

// Names one box per window, the column it feeds, the button that saves and the prompt of a
// successful save, so that one shared check serves the three windows.
void TestSettingsWindows::unreadRowIsNeverSavedOver_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("savedText");
    // Unread, each shows texts that are not the stored ones: design texts, or standalone
    // for a workstation.
    QTest::newRow("ticket print") << "CompanySet"
                                  << "kh_name"
                                  << "新店"
                                  << "kh_name"
                                  << "command2"
                                  << "设置已生效";
    QTest::newRow("recording") << "sysOther"
                               << "Text3"
                               << "15"
                               << "DelRecDay"
                               << "command1"
                               << "设置已生效";
    // Here the box is a radio button, so the 2 is not text to type but the Workmodel that choosing
    // this option stores.
    QTest::newRow("work mode") << "frmNetSet"
                               << "Option2"
                               << "2"
                               << "Workmodel"
                               << "command2"
                               << "设置成功,重新启动程序后生效！";
}

void TestSettingsWindows::unreadRowIsNeverSavedOver()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, saveButton);
    QFETCH(QString, savedText);
    TestHome home;
    // One row serves the three windows. The work path is a folder that exists, so the stored
    // workstation settings would not be refused for a missing folder.
    home.exec("update DriveInfo set kh_name='旧店', DelRecDay='20', RecPath='/rec', OutLine='9', Workmodel='1', "
              "WorkPath=?",
        { QDir::tempPath() });
    // The members are filled by position and are nearly all strings, so a changed order would
    // still compile but check the wrong thing.
    checkNoSaveOverUnreadRow(home, { window, "DriveInfo", box, typed, column, saveButton, savedText });
}

void TestSettingsWindows::screenshot()
{
    // Pictures are made on request; without a target folder the test is reported as skipped and
    // not as passed.
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.exec("update DriveInfo set RecordFlag='1', OutLine='9', DelRecDay='15', RecPath='/data/rec'");
    auto *s = WindowRegistry::instance().open<sysOther>();
    // A window may not be painted until it is exposed, so the picture has to wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(s));
    QVERIFY(saveShot(s, "sysOther"));
    auto *n = WindowRegistry::instance().open<frmNetSet>();
    QVERIFY(QTest::qWaitForWindowExposed(n));
    QVERIFY(saveShot(n, "frmNetSet"));
}

// Supplies main with an application object for the widgets and runs the test class. The moc file
// is included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestSettingsWindows)
#include "tst_settings.moc"
