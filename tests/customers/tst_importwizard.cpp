// The import wizard driven through its controls: the file step with its ".mdb" check and
// dialog, the mapping step with its table list, field picker and preset, and the run
// started from the window with its end message, refusals and failures.
#include "ImportFixture.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/ImportRuns.h"
#include "customers/ImportRun.h"
#include "ui/core/FormSkin.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/inpordat.h"
#include "ui/customers/inpordatnex.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sqlite3.h>

namespace
{

const char *const kLockHolder = "TAVDESK_TEST_LOCK_HOLDER";

// Another PC, a process of its own: holds the write lock of `database` from the line
// "locked" on, until its input closes.
int holdWriteLock(const QString &database)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 2;
    }
    sqlite3_busy_timeout(db, 60000);
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "no lock: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 3;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) { }
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// File dialogs that also keep the filter they were shown with.
class FilterDialogs : public ScriptedFileDialogs
{
public:
    QStringList filters;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override
    {
        filters.append(filter);
        return ScriptedFileDialogs::openFile(caption, folder, filter);
    }
};

// Prompts that let a test look at the windows at the moment a message shows.
class WatchingPrompts : public RecordingPrompts
{
public:
    std::function<void()> onAsk;
    PromptAnswer ask(const PromptRequest &request) override
    {
        if (onAsk)
            onAsk();
        return RecordingPrompts::ask(request);
    }
};

template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

inpordat *openStep1()
{
    return qobject_cast<inpordat *>(WindowOpeners::open(QStringLiteral("inpordat")));
}

inpordatnex *step2()
{
    return WindowRegistry::instance().find<inpordatnex>();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The run started by "开始导入" goes on its own thread: until it has ended.
void waitForRun(inpordatnex *s2)
{
    QPointer<inpordatnex> guard(s2);
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() || !guard->running(), 30000);
}

// Step 1 with this path, "下一步" clicked: the step 2 that opened, or null.
inpordatnex *forward(inpordat *s1, const QString &path)
{
    child<QLineEdit>(s1, "Text1")->setText(path);
    child<QPushButton>(s1, "command2")->click();
    return step2();
}

void chooseTable(inpordatnex *s2, int index)
{
    auto *tables = child<QComboBox>(s2, "Combo2");
    tables->setCurrentIndex(index);
    emit tables->activated(index);
}

void focusBox(inpordatnex *s2, const char *box)
{
    QApplication::setActiveWindow(s2);
    child<QLineEdit>(s2, box)->setFocus(Qt::MouseFocusReason);
}

void pick(inpordatnex *s2, const QString &column)
{
    auto *picker = child<QComboBox>(s2, "combo1");
    picker->setCurrentIndex(picker->findText(column));
    emit picker->textActivated(column);
}

void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return;
    QTest::qWait(100);
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + ".png"));
}

// The whole display, with the window manager's frames: by TAVDESK_GRAB's tool when named.
void shootScreen(const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(name + ".png");
    const QString tool = qEnvironmentVariable("TAVDESK_GRAB");
    if (!tool.isEmpty())
        QProcess::execute(tool, { file });
    else
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

const char *const kBoxes[]
    = { "KHKH", "KHDZ1", "KHDZ2", "KHFL", "KHDH", "mobil", "PSY", "khly", "khzt", "kyjf", "ljjf", "ljxf", "Text10" };

int advance(const QWidget *w, const QString &text)
{
    return int(std::ceil(QFontMetricsF(w->font()).horizontalAdvance(text)));
}

// The boxes whose text, or the text of the picker standing on them, does not show whole.
QStringList cutBoxes(inpordatnex *s2)
{
    QStringList cut;
    auto *picker = child<QComboBox>(s2, "combo1");
    for (const char *name : kBoxes) {
        auto *box = child<QLineEdit>(s2, name);
        if (advance(box, box->text()) > FormSkin::textRoom(box))
            cut.append(QString("%1 \"%2\" %3 > %4")
                           .arg(name, box->text())
                           .arg(advance(box, box->text()))
                           .arg(FormSkin::textRoom(box)));
        focusBox(s2, name);
        if (picker->pos() != box->pos() || picker->width() != box->width()
            || advance(picker, picker->currentText()) > FormSkin::textRoom(picker))
            cut.append(QString("picker over %1 \"%2\" %3 > %4")
                           .arg(name, picker->currentText())
                           .arg(advance(picker, picker->currentText()))
                           .arg(FormSkin::textRoom(picker)));
    }
    return cut;
}

// Controls that overlap another or stand beyond the window's edge.
QStringList crowded(inpordatnex *s2)
{
    QList<QWidget *> controls;
    for (QWidget *w : s2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(s2) && !w->objectName().startsWith("Image") && w->objectName() != "combo1")
            controls.append(w);
    QStringList out;
    for (int i = 0; i < controls.size(); ++i) {
        const QRect a = controls[i]->geometry();
        if (!s2->rect().contains(a))
            out.append(controls[i]->objectName() + " beyond the window");
        for (int j = i + 1; j < controls.size(); ++j)
            if (a.intersects(controls[j]->geometry()))
                out.append(QString("%1 \"%2\" over %3 \"%4\"")
                               .arg(controls[i]->objectName(), controls[i]->property("text").toString(),
                                   controls[j]->objectName(), controls[j]->property("text").toString()));
    }
    return out;
}

}

class TestImportWizard : public QObject
{
    Q_OBJECT

private slots:
    void pathCheck_data();
    void pathCheck();
    void browse();
    void tablesPickerAndPreset();
    void pickerShowsItsBoxAndTakesKeys();
    void mappingBoxesShowWholeNames();
    void importFromTheWindow();
    void refusalAndFailureKeepTheWindow();
    void cancelShowsTheUndoGoingOn();
    void cancelUnderAnotherPcsLock_data();
    void cancelUnderAnotherPcsLock();
    void ordersWithoutCustomerTable();
    void unreadableSourceReturnsToStep1();
    void backAndClose();
    void screenshots();
};

void TestImportWizard::pathCheck_data()
{
    QTest::addColumn<QString>("path"); // "<sample>" and "<text>" stand for the files
    QTest::addColumn<QString>("message"); // "" when step 2 opens

    QTest::newRow("capital letters") << "C:/data/x.MDB"
                                     << "您选择的是非Access数据库文件!";
    QTest::newRow("other ending") << "x.mdb.bak"
                                  << "您选择的是非Access数据库文件!";
    QTest::newRow("empty") << ""
                           << "您选择的是非Access数据库文件!";
    QTest::newRow("blanks after .mdb") << "<sample> "
                                       << "";
    QTest::newRow("a text file named .mdb") << "<text>"
                                            << "<unreadable>";
    QTest::newRow("the database in use under another name") << "<inuse>"
                                                            << "<inuse>";
}

void TestImportWizard::pathCheck()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    if (path.contains("<sample>"))
        SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    QTemporaryDir dir;
    const QString textFile = dir.filePath("x.mdb");
    QFile f(textFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("客户,电话\n");
    f.close();
    const QString inUse = dir.filePath("shop.mdb");
    QVERIFY(QFile::link(home.file("tavio/tavio.tvd"), inUse));
    path.replace("<sample>", fixturePath("access-dates-jet4.mdb"))
        .replace("<text>", textFile)
        .replace("<inuse>", inUse);
    message.replace("<unreadable>", QString("无法读取数据库文件“%1”，请选择一个 Access 数据库文件。").arg(textFile))
        .replace("<inuse>", "所选文件就是正在使用的数据库，不能从它导入数据。");

    inpordat *s1 = openStep1();
    QVERIFY(s1 && s1->isVisible());
    QCOMPARE(s1->windowTitle(), QString("选择数据库"));
    inpordatnex *s2 = forward(s1, path);
    if (message.isEmpty()) {
        QVERIFY(s2 && s2->isVisible());
        QCOMPARE(s2->windowTitle(), QString("字段映射"));
        QVERIFY(!s1->isVisible());
        QVERIFY(home.prompts->asked.isEmpty());
        return;
    }
    QVERIFY(!s2);
    QCOMPARE(home.prompts->lastText(), message);
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::None);
    // Step 1 is there again with the path as it was typed.
    QVERIFY(s1->isVisible());
    QCOMPARE(text(s1, "Text1"), path);
}

void TestImportWizard::browse()
{
    TestHome home;
    auto dialogs = std::make_shared<FilterDialogs>();
    services().fileDialogs = dialogs;
    inpordat *s1 = openStep1();
    child<QLineEdit>(s1, "Text1")->setText("D:/old.mdb");
    dialogs->answers.enqueue("/home/shop/客户.mdb");
    child<QPushButton>(s1, "Command1")->click();
    QCOMPARE(text(s1, "Text1"), QString("/home/shop/客户.mdb"));
    QVERIFY2(dialogs->filters.first().startsWith("Access Files(*.mdb)"), qPrintable(dialogs->filters.first()));
    QVERIFY(dialogs->filters.first().contains("All Files(*.*)"));
    // A cancelled dialog leaves the box as it was.
    child<QPushButton>(s1, "Command1")->click();
    QCOMPARE(text(s1, "Text1"), QString("/home/shop/客户.mdb"));
}

void TestImportWizard::tablesPickerAndPreset()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    inpordatnex *s2 = forward(openStep1(), fixturePath("access-dates-jet4.mdb"));
    QVERIFY(s2);
    auto *tables = child<QComboBox>(s2, "Combo2");
    auto *picker = child<QComboBox>(s2, "combo1");
    QCOMPARE(tables->count(), 1);
    QCOMPARE(tables->itemText(0), QString("DateTest"));
    QVERIFY(!picker->isVisible());
    QVERIFY(child<QCheckBox>(s2, "Check1")->isChecked());
    QVERIFY(!child<QCheckBox>(s2, "Check2")->isChecked());
    QVERIFY(!child<QProgressBar>(s2, "ProgressBar1")->isVisible());

    chooseTable(s2, 0);
    QStringList columns;
    for (int i = 0; i < picker->count(); ++i)
        columns.append(picker->itemText(i));
    QCOMPARE(columns, (QStringList { "IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol" }));

    // The picker floats over the box in use; a pick fills that box only.
    focusBox(s2, "PSY");
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->pos(), child<QLineEdit>(s2, "PSY")->pos());
    pick(s2, "ShortTextCol");
    for (const char *box : kBoxes)
        QCOMPARE(text(s2, box), QString(qstrcmp(box, "PSY") == 0 ? "ShortTextCol" : ""));
    // Over the next box it shows that box's value, not the last pick.
    focusBox(s2, "KHKH");
    QCOMPARE(picker->pos(), child<QLineEdit>(s2, "KHKH")->pos());
    QCOMPARE(picker->currentText(), QString());
    QCOMPARE(text(s2, "KHKH"), QString());
    focusBox(s2, "PSY");
    QCOMPARE(picker->currentText(), QString("ShortTextCol"));

    // "数据库对导" presets the table and all thirteen boxes, hand-made mappings included;
    // unticking clears them all. The picker's list is no table choice and stays.
    auto *preset = child<QCheckBox>(s2, "Check2");
    preset->click();
    QCOMPARE(tables->currentText(), QString("company"));
    for (const ImportRun::Field &f : ImportRun::customerFields())
        QCOMPARE(text(s2, qPrintable(f.box)), f.column);
    QCOMPARE(text(s2, "PSY"), QString("company_industry"));
    QCOMPARE(picker->count(), 6);
    preset->click();
    QCOMPARE(tables->currentText(), QString());
    for (const char *box : kBoxes)
        QCOMPARE(text(s2, box), QString());
}

void TestImportWizard::pickerShowsItsBoxAndTakesKeys()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    inpordatnex *s2 = forward(openStep1(), fixturePath("access-dates-jet4.mdb"));
    QVERIFY(s2);
    s2->show();
    QApplication::setActiveWindow(s2);
    QVERIFY(QTest::qWaitForWindowActive(s2));
    chooseTable(s2, 0);
    auto *picker = child<QComboBox>(s2, "combo1");
    // A click into a box puts the picker over it, and the keys go to the picker.
    auto clickInto = [&](const char *box) {
        auto *edit = child<QLineEdit>(s2, box);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QCoreApplication::processEvents();
        QCOMPARE(picker->pos(), edit->pos());
        QVERIFY(picker->isVisible());
    };
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    // 备注 gets "ShortTextCol" by the keyboard: Down runs through the columns, Enter keeps it.
    clickInto("Text10");
    QCOMPARE(picker->currentText(), QString());
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    QCOMPARE(text(s2, "Text10"), QString("LongTextCol"));
    key(Qt::Key_Down);
    QCOMPARE(text(s2, "Text10"), QString("ShortTextCol"));
    QCOMPARE(picker->currentText(), QString("ShortTextCol"));

    // 客户地址2 is empty, and so is the picker over it; the pick before stays with 备注.
    clickInto("KHDZ2");
    QCOMPARE(picker->currentText(), QString());
    QCOMPARE(text(s2, "KHDZ2"), QString());
    key(Qt::Key_Down);
    QCOMPARE(text(s2, "KHDZ2"), QString("IDCol"));
    QCOMPARE(text(s2, "Text10"), QString("ShortTextCol"));

    // Back on 备注 the picker shows its value again; Up goes on from it.
    clickInto("Text10");
    QCOMPARE(picker->currentText(), QString("ShortTextCol"));
    key(Qt::Key_Up);
    QCOMPARE(text(s2, "Text10"), QString("LongTextCol"));
    // A name typed into the picker is the box's value too.
    picker->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "memo");
    QCOMPARE(text(s2, "Text10"), QString("memo"));
    // Shift+Tab goes on from the box under the picker, to the box above it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCOMPARE(picker->pos(), child<QLineEdit>(s2, "ljxf")->pos());
}

void TestImportWizard::mappingBoxesShowWholeNames()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    inpordat *s1 = openStep1();
    inpordatnex *s2 = forward(s1, fixturePath("access-dates-jet4.mdb"));
    QVERIFY(s2);
    s2->show();
    QVERIFY(QTest::qWaitForWindowExposed(s2));
    const QSize design = s2->size();
    QVERIFY2(crowded(s2).isEmpty(), qPrintable(crowded(s2).join("; ")));

    // The sample's longest column name in every box.
    chooseTable(s2, 0);
    auto *picker = child<QComboBox>(s2, "combo1");
    QString longest;
    for (int i = 0; i < picker->count(); ++i)
        if (advance(picker, picker->itemText(i)) > advance(picker, longest))
            longest = picker->itemText(i);
    QCOMPARE(longest, QString("ShortTextCol"));
    for (const char *box : kBoxes)
        child<QLineEdit>(s2, box)->setText(longest);
    QVERIFY2(cutBoxes(s2).isEmpty(), qPrintable(cutBoxes(s2).join("; ")));

    // Our own names, company_client_status the longest, in the window as designed.
    child<QCheckBox>(s2, "Check2")->click();
    QCOMPARE(text(s2, "khzt"), QString("company_client_status"));
    QVERIFY2(cutBoxes(s2).isEmpty(), qPrintable(cutBoxes(s2).join("; ")));
    QCOMPARE(s2->size(), design);
    child<QCheckBox>(s2, "Check2")->click();

    // A spreadsheet's long headers: the window widens for them, all controls in their places,
    // and narrows again for a table whose names fit.
    QTemporaryDir dir;
    const QString sheet = dir.filePath("sheet.mdb");
    const QString header = "客户联系电话（手机或座机，多个号码请用逗号分开）";
    const QString beyond = QString("Customer_Delivery_Address_").repeated(10);
    ImportFixture::runOn(sheet,
        QStringList { QString("create table \"Sheet1\"(姓名, \"%1\")").arg(header), "create table short(name)",
            QString("create table wide(\"%1\")").arg(beyond) });
    child<QLineEdit>(s1, "Text1")->setText(sheet);
    s2->load();
    chooseTable(s2, 0);
    QVERIFY(s2->width() > design.width());
    for (const char *box : kBoxes)
        child<QLineEdit>(s2, box)->setText(header);
    QVERIFY2(cutBoxes(s2).isEmpty(), qPrintable(cutBoxes(s2).join("; ")));
    QVERIFY2(crowded(s2).isEmpty(), qPrintable(crowded(s2).join("; ")));
    for (const char *box : kBoxes)
        child<QLineEdit>(s2, box)->clear();
    chooseTable(s2, 1);
    QCOMPARE(s2->size(), design);

    // A name wider than the screen: the window stops at the screen's edge.
    chooseTable(s2, 2);
    QVERIFY(s2->width() > design.width());
    QVERIFY(s2->screen()->availableGeometry().contains(s2->frameGeometry()));
    QVERIFY2(crowded(s2).isEmpty(), qPrintable(crowded(s2).join("; ")));
}

void TestImportWizard::importFromTheWindow()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    auto prompts = std::make_shared<WatchingPrompts>();
    services().prompts = prompts;
    home.loginAs("小王", TestHome::allRights());
    inpordat *s1 = openStep1();
    inpordatnex *s2 = forward(s1, fixturePath("access-dates-jet4.mdb"));
    QVERIFY(s2);
    QPointer<inpordatnex> guard(s2);
    chooseTable(s2, 0);
    child<QLineEdit>(s2, "KHKH")->setText("ShortTextCol");
    child<QLineEdit>(s2, "Text10")->setText(" DateTimeCol ");

    QString stage;
    int barValue = -1, barMaximum = -1;
    bool startEnabled = true;
    prompts->onAsk = [&] {
        stage = child<QLabel>(s2, "Label15")->text();
        barValue = child<QProgressBar>(s2, "ProgressBar1")->value();
        barMaximum = child<QProgressBar>(s2, "ProgressBar1")->maximum();
        startEnabled = child<QPushButton>(s2, "command1")->isEnabled();
    };
    child<QPushButton>(s2, "command1")->click();
    waitForRun(s2);
    prompts->onAsk = nullptr;

    QCOMPARE(prompts->texts(), QStringList { "数据已成功导入!" });
    QCOMPARE(prompts->asked.last().icon, PromptIcon::None);
    QCOMPARE(stage, QString("正在导入客户资料"));
    QCOMPARE(barMaximum, 6);
    QCOMPARE(barValue, 6);
    QVERIFY(!startEnabled);
    QCOMPARE(home.count("company", "KH_CZZ = '小王'"), 6);
    QCOMPARE(home.value("select company_description from company where company_key = '1234563'").toString(),
        QString("1898-01-01 00:00:00"));
    // Step 2 closes; step 1 stays loaded and hidden with its path for the next "导入数据".
    flushDeletes();
    QVERIFY(!guard);
    QVERIFY(!s1->isVisible());
    QCOMPARE(openStep1(), s1);
    QVERIFY(s1->isVisible());
    QCOMPARE(text(s1, "Text1"), fixturePath("access-dates-jet4.mdb"));
}

void TestImportWizard::refusalAndFailureKeepTheWindow()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    const int customers = home.count("company");
    NoticeLog log;
    inpordatnex *s2 = forward(openStep1(), old);
    QVERIFY(s2);
    child<QCheckBox>(s2, "Check2")->click();
    child<QLineEdit>(s2, "KHDH")->setText("phone");
    child<QPushButton>(s2, "command1")->click();
    QCOMPARE(home.prompts->lastText(), QString("电话：数据表“company”中没有名为“phone”的列，没有导入任何数据。"));
    QVERIFY(s2->isVisible());
    QVERIFY(child<QPushButton>(s2, "command1")->isEnabled());
    QVERIFY(!child<QProgressBar>(s2, "ProgressBar1")->isVisible());
    QCOMPARE(home.count("company"), customers);

    // A failure during the run: rolled back, said so, the window stays for another try.
    home.exec("create trigger no_lines before insert on SalesMX begin select raise(abort, '磁盘已满'); end");
    child<QLineEdit>(s2, "KHDH")->setText("company_tel");
    child<QPushButton>(s2, "command1")->click();
    waitForRun(s2);
    QVERIFY2(home.prompts->lastText().startsWith("导入失败，没有导入任何数据。"), qPrintable(home.prompts->lastText()));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QVERIFY(s2->isVisible());
    QVERIFY(child<QPushButton>(s2, "command1")->isEnabled());
    QCOMPARE(child<QLabel>(s2, "Label15")->text(), QString());
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.count("sales"), 0);
    // What it had committed was taken back: the lists that may have shown it read again.
    const QStringList undone { "customerDeleted:", "orderDeleted:0", "lookupListChanged:client_type" };
    QCOMPARE(log.seen, undone);

    home.exec("drop trigger no_lines");
    child<QPushButton>(s2, "command1")->click();
    waitForRun(s2);
    QCOMPARE(home.prompts->lastText(), QString("数据已成功导入!"));
    QCOMPARE(home.count("SalesMX"), 3);
    // Once committed, the open lists hear of it once for the whole run.
    QCOMPARE(log.seen, (undone + QStringList { "customerAdded:", "orderSaved:0", "lookupListChanged:client_type" }));
}

void TestImportWizard::cancelShowsTheUndoGoingOn()
{
    // "关闭" while the run writes its orders: the window says that it takes the import back,
    // with its progress, then says what it did; the lists hear of the rows that went.
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    // Customers enough for the undo to take them in several steps.
    QList<QPair<QString, QVariantList>> more;
    for (int i = 0; i < 600; ++i)
        more.append({ "insert into company(company_key, company_name) values(?, ?)",
            { QString("M-%1").arg(i), QString("客户%1").arg(i) } });
    // And orders enough for their stage to last while the test looks, on a busy machine too.
    for (int i = 0; i < 100; ++i)
        more.append({ "insert into sales(company_key, orderno, salesdate, totlemoney) values(?, ?, ?, ?)",
            { QString("M-%1").arg(i), QString("261203-%1").arg(i + 1, 5, 10, QChar('0')), "2026-12-03 12:00:00",
                10.0 } });
    ImportFixture::runOn(old, more);
    const int customers = home.count("company");
    // Slowed in this database alone, so that the test sees each stage: every order written
    // and every customer taken back costs a count over a cross join.
    home.exec("create table slow_down(x integer)");
    home.exec("with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000) "
              "insert into slow_down select x from c");
    home.exec("create trigger slow_orders before insert on sales begin "
              "select count(*) from slow_down a, slow_down b; end");
    home.exec("create trigger slow_undo before delete on company begin "
              "select count(*) from slow_down a, slow_down b where a.x <= 10; end");
    NoticeLog log;
    inpordatnex *s2 = forward(openStep1(), old);
    QVERIFY(s2);
    child<QCheckBox>(s2, "Check2")->click();
    auto *stage = child<QLabel>(s2, "Label15");
    auto *bar = child<QProgressBar>(s2, "ProgressBar1");
    auto *start = child<QPushButton>(s2, "command1");
    start->click();
    QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("正在导入订单"), 30000);
    child<QPushButton>(s2, "command3")->click();

    QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("正在撤销导入..."), 30000);
    QVERIFY(bar->isVisible());
    QVERIFY(!start->isEnabled());
    // The bar counts the rows looked at of all the run had written: its customers, dishes
    // and category at least.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0 && bar->value() < bar->maximum(), 30000);
    QVERIFY2(bar->maximum() >= 603 + 2 + 1, qPrintable(QString::number(bar->maximum())));
    if (const QString shots = qEnvironmentVariable("TAVDESK_SHOTS"); !shots.isEmpty()) {
        QTest::qWait(50);
        const QRect frame = s2->frameGeometry();
        QDir().mkpath(shots);
        s2->screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QDir(shots).filePath("undo-progress.png"));
        QVERIFY(stage->text() == "正在撤销导入..." && s2->running());
    }

    waitForRun(s2);
    QCOMPARE(home.prompts->lastText(), QString("导入已取消，没有导入任何数据。"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::None);
    QVERIFY(s2->isVisible());
    QCOMPARE(stage->text(), QString());
    QVERIFY(!bar->isVisible());
    QVERIFY(start->isEnabled());
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.count("sales") + home.count("product") + home.count("client_type"), 0);
    QCOMPARE(log.of("customerDeleted"), QStringList { "" });
    QCOMPARE(log.of("lookupListChanged"), QStringList { "client_type" });
    QCOMPARE(log.of("customerAdded"), QStringList());
}

void TestImportWizard::cancelUnderAnotherPcsLock_data()
{
    QTest::addColumn<bool>("afterWrites");
    QTest::newRow("before its first write") << false;
    QTest::newRow("after some of its writes") << true;
}

void TestImportWizard::cancelUnderAnotherPcsLock()
{
    // Another PC holds the write lock, however long, while the run waits for it: "关闭"
    // ends the run within half a second, and the shop's data stays whole: what the run
    // committed, whole transactions only, is its own and taken back, now or at the next
    // start.
    QFETCH(bool, afterWrites);
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    QList<QPair<QString, QVariantList>> more;
    for (int i = 0; i < 3000; ++i)
        more.append({ "insert into company(company_key, company_name) values(?, ?)",
            { QString("M-%1").arg(i), QString("客户%1").arg(i) } });
    ImportFixture::runOn(old, more);
    // Each customer written costs a moment, so the run still writes when the lock is taken.
    home.exec("create table slow_down(x integer)");
    home.exec("with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000) "
              "insert into slow_down select x from c");
    home.exec("create trigger slow_customers before insert on company begin "
              "select count(*) from slow_down a, slow_down b where a.x <= 10; end");
    const auto shopNow = [&home] {
        return QStringList { home.value("select group_concat(company_key || ':' || company_name, ',') "
                                        "from (select * from company order by id)")
                                 .toString(),
            home.value("select count(*) || '/' || (select count(*) from SalesMX) || '/' || "
                       "(select count(*) from product) || '/' || (select count(*) from client_type) from sales")
                .toString() };
    };
    const QStringList before = shopNow();
    const int customers = home.count("company");
    const int sourceCustomers = ImportFixture::rowOf(old, "select count(*) from company").value(0).toInt();
    QVERIFY(sourceCustomers > 3000);

    QProcess otherPc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLockHolder, home.file("tavio/tavio.tvd"));
    otherPc.setProcessEnvironment(env);
    const auto takeLock = [&otherPc] {
        otherPc.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(otherPc.waitForStarted(10000));
        QVERIFY2(otherPc.waitForReadyRead(60000), otherPc.readAllStandardError().constData());
        QCOMPARE(otherPc.readLine().trimmed(), QByteArray("locked"));
    };
    const auto letGo = qScopeGuard([&otherPc] {
        otherPc.closeWriteChannel();
        otherPc.waitForFinished(30000);
    });

    inpordatnex *s2 = forward(openStep1(), old);
    QVERIFY(s2);
    child<QCheckBox>(s2, "Check2")->click();
    auto *bar = child<QProgressBar>(s2, "ProgressBar1");
    if (!afterWrites)
        takeLock();
    child<QPushButton>(s2, "command1")->click();
    if (afterWrites) {
        // Some of its transactions committed, to be seen from another connection.
        QTRY_VERIFY_WITH_TIMEOUT(home.count("company") > customers, 30000);
        takeLock();
    }
    // The run has counted the customers it copies, just before it writes the first: it
    // waits for the lock.
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() == sourceCustomers, 30000);
    QVERIFY(s2->running());
    const int told = int(home.prompts->asked.size());

    child<QPushButton>(s2, "command3")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!s2->running(), 500);
    QCOMPARE(home.prompts->asked.size(), told + 1);
    const PromptRequest said = home.prompts->asked.last();
    QCOMPARE(said.icon, PromptIcon::None);
    if (afterWrites)
        QVERIFY2(said.text.startsWith("导入已取消，已导入的数据未能撤销，程序下次启动时会自动撤销。"),
            qPrintable(said.text));
    else
        QCOMPARE(said.text, QString("导入已取消，没有导入任何数据。"));
    QVERIFY(s2->isVisible());

    otherPc.closeWriteChannel();
    QVERIFY(otherPc.waitForFinished(30000));
    QCOMPARE(otherPc.exitCode(), 0);
    if (afterWrites) {
        // Every row the run left is one of its committed transactions', each whole.
        QCOMPARE(home.count("import_run", "finished is null"), 1);
        const qint64 recorded
            = home.value("select sum(last_id - first_id + 1) from import_run_rows where tbl = 'company'").toLongLong();
        QCOMPARE(qint64(home.count("company") - customers), recorded);
        QVERIFY(recorded > 0);
        const Result<ImportRuns::Undone> undone = ImportRuns::undoUnfinished(home.db());
        QVERIFY2(undone.ok(), qPrintable(undone.error()));
        QCOMPARE(undone->runs, 1);
    }
    QCOMPARE(shopNow(), before);
    QCOMPARE(home.count("import_run"), 0);
}

void TestImportWizard::ordersWithoutCustomerTable()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    const int customers = home.count("company");
    const int dishes = home.count("product");
    inpordatnex *s2 = forward(openStep1(), old);
    QVERIFY(s2);
    QPointer<inpordatnex> guard(s2);
    // The customer table left empty, "导入销售记录" ticked as the window opens.
    QCOMPARE(child<QComboBox>(s2, "Combo2")->currentText(), QString());
    QVERIFY(child<QCheckBox>(s2, "Check1")->isChecked());
    child<QPushButton>(s2, "command1")->click();
    waitForRun(s2);
    QCOMPARE(home.prompts->texts(), QStringList { "数据已成功导入!" });
    QVERIFY(guard.isNull() || !guard->isVisible());
    // The orders and their lines, and no customers nor (no own format seen) dishes.
    QCOMPARE(home.count("sales"), 2);
    QCOMPARE(home.count("SalesMX"), 3);
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.count("product"), dishes);
}

void TestImportWizard::unreadableSourceReturnsToStep1()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    for (const bool atRun : { false, true }) {
        inpordat *s1 = openStep1();
        QPointer<inpordatnex> s2 = forward(s1, old);
        QVERIFY(s2);
        child<QCheckBox>(s2, "Check2")->click();
        // The file is replaced by something unreadable while the step is open.
        QFile::remove(old);
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no database");
        f.close();
        if (atRun)
            child<QPushButton>(s2, "command1")->click();
        else
            chooseTable(s2, 0);
        QCOMPARE(home.prompts->lastText(), QString("无法读取数据库文件“%1”，请选择一个 Access 数据库文件。").arg(old));
        flushDeletes();
        QVERIFY(!s2);
        QVERIFY(s1->isVisible());
        QCOMPARE(text(s1, "Text1"), old);
        QCOMPARE(home.count("company"), 1); // the dine-in row of a new home only
        QFile::remove(old);
        ImportFixture::makeOwnFormatSource(dir.path(), old);
    }
}

void TestImportWizard::backAndClose()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    const QString sample = fixturePath("access-dates-jet4.mdb");
    inpordat *s1 = openStep1();
    QPointer<inpordatnex> s2 = forward(s1, sample);
    QVERIFY(s2);
    child<QLineEdit>(s2, "KHKH")->setText("ShortTextCol");
    child<QCheckBox>(s2, "Check1")->setChecked(false);
    // "导入数据" while step 2 is open shows step 1; going on brings step 2 back as it stands.
    QCOMPARE(openStep1(), s1);
    QVERIFY(s1->isVisible());
    QCOMPARE(forward(s1, sample), s2.data());
    QCOMPARE(text(s2, "KHKH"), QString("ShortTextCol"));
    QVERIFY(!s1->isVisible());

    // "上一步": step 1 with its path; the next step 2 is a fresh one.
    child<QPushButton>(s2, "command2")->click();
    flushDeletes();
    QVERIFY(!s2);
    QVERIFY(s1->isVisible());
    QCOMPARE(text(s1, "Text1"), sample);
    s2 = forward(s1, sample);
    QVERIFY(s2);
    QCOMPARE(text(s2, "KHKH"), QString());
    QVERIFY(child<QCheckBox>(s2, "Check1")->isChecked());

    // "关闭" of step 2 leaves step 1 loaded; "关闭" of step 1 ends the path.
    child<QPushButton>(s2, "command3")->click();
    flushDeletes();
    QVERIFY(!s2);
    QCOMPARE(openStep1(), s1);
    QCOMPARE(text(s1, "Text1"), sample);
    QPointer<inpordat> first(s1);
    child<QPushButton>(s1, "command3")->click();
    flushDeletes();
    QVERIFY(!first);
    QCOMPARE(text(openStep1(), "Text1"), QString());
}

void TestImportWizard::screenshots()
{
    if (qEnvironmentVariableIsEmpty("TAVDESK_SHOTS"))
        QSKIP("TAVDESK_SHOTS not set");
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    inpordat *s1 = openStep1();
    child<QLineEdit>(s1, "Text1")->setText("/home/店/客户资料.mdb");
    shoot(s1, "inpordat");
    inpordatnex *s2 = forward(s1, fixturePath("access-dates-jet4.mdb"));
    QVERIFY(s2);
    chooseTable(s2, 0);
    child<QLineEdit>(s2, "KHKH")->setText("ShortTextCol");
    child<QLineEdit>(s2, "Text10")->setText("LongTextCol");
    focusBox(s2, "Text10");
    // As the run shows itself part-way through the order lines.
    child<QLabel>(s2, "Label15")->setText(ImportRun::stageText(ImportRun::Stage::Lines));
    child<QProgressBar>(s2, "ProgressBar1")->setMaximum(100);
    child<QProgressBar>(s2, "ProgressBar1")->setValue(40);
    child<QProgressBar>(s2, "ProgressBar1")->show();
    shoot(s2, "inpordatnex");

    // A spreadsheet's long headers, and values the run cannot keep as they are: the mapping
    // window and the end message as the window manager shows them, the whole screen grabbed.
    QTemporaryDir dir;
    const QString sheet = dir.filePath("sheet.mdb");
    ImportFixture::runOn(sheet,
        QStringList { "create table \"Sheet1\"(\"客户姓名（与会员卡上的一致）\", "
                      "\"客户联系电话（手机或座机，多个号码请用逗号分开）\", "
                      "\"Delivery_Address_Line_One\", \"Available_Loyalty_Points\")",
            "insert into \"Sheet1\" values ('张三', '13800000000', '中山路1号', 5.5), "
            "('李四', '0571-8888888', '解放路2号', '十'), ('王五', '13900000000', '延安路3号', 12)" });
    child<QLineEdit>(s1, "Text1")->setText(sheet);
    QVERIFY(s2->load());
    chooseTable(s2, 0);
    child<QCheckBox>(s2, "Check1")->setChecked(false);
    child<QLineEdit>(s2, "KHKH")->setText("客户姓名（与会员卡上的一致）");
    child<QLineEdit>(s2, "KHDZ1")->setText("Delivery_Address_Line_One");
    child<QLineEdit>(s2, "KHDH")->setText("客户联系电话（手机或座机，多个号码请用逗号分开）");
    child<QLineEdit>(s2, "kyjf")->setText("Available_Loyalty_Points");
    child<QLineEdit>(s2, "Text10")->clear();
    child<QLabel>(s2, "Label15")->clear();
    child<QProgressBar>(s2, "ProgressBar1")->hide();
    s2->show();
    QVERIFY(QTest::qWaitForWindowExposed(s2));
    s2->activateWindow();
    focusBox(s2, "KHDH");
    QTest::qWait(300);
    shootScreen("import-mapping");

    // The end message in the program's own message box.
    struct ShootingPrompts : Prompts {
        PromptAnswer ask(const PromptRequest &r) override
        {
            const std::unique_ptr<QMessageBox> box = PromptBox::build(r, PromptBox::ownerWindow());
            box->show();
            if (QTest::qWaitForWindowExposed(box.get())) {
                QTest::qWait(300);
                shootScreen("import-leftout");
            }
            box->close();
            return PromptAnswer::Ok;
        }
    };
    services().prompts = std::make_shared<ShootingPrompts>();
    home.loginAs("小王", TestHome::allRights());
    child<QPushButton>(s2, "command1")->click();
    waitForRun(s2);
}

int main(int argc, char **argv)
{
    if (const QString database = qEnvironmentVariable(kLockHolder); !database.isEmpty())
        return holdWriteLock(database);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestImportWizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_importwizard.moc"
