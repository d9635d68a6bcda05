// The import wizard driven through its controls: the file step with its ".mdb" check and
// dialog, the mapping step with its table list, field picker and preset, and the run
// started from the window with its end message, refusals and failures.
#include "ImportFixture.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "core/Database.h"
#include "customers/ImportRun.h"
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
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace
{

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

const char *const kBoxes[]
    = { "KHKH", "KHDZ1", "KHDZ2", "KHFL", "KHDH", "mobil", "PSY", "khly", "khzt", "kyjf", "ljjf", "ljxf", "Text10" };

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
    void importFromTheWindow();
    void refusalAndFailureKeepTheWindow();
    void cancelShowsTheUndoGoingOn();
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
    message.replace("<unreadable>", ImportSource::unreadableFileMessage(textFile))
        .replace("<inuse>", inpordatnex::sameDatabaseMessage());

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
        QCOMPARE(home.prompts->lastText(), ImportSource::unreadableFileMessage(old));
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
}

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
