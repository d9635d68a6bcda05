// The new-customer window, the customer detail window and the customer picker,
// driven through their controls.
#include "FigureCases.h"
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "OperatorInput.h"
#include "OtherPcLock.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/followups/ActionAdd.h"
#include "ui/followups/ServiceAdd.h"
#include "ui/mainwindow/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace
{
// Gives each lookup table its entries in a known order: two each for client_type, industry and
// chargetype, one each for clientsource and client_status. Call it before a window is built,
// because the windows read their lists in the constructor and the tests compare both counts and
// positions.
void fillLookups(const TestHome &home)
{
    for (const char *t : { "A类", "B类" })
        home.insert("client_type", { { "client_type", QString::fromUtf8(t) } });
    for (const char *t : { "小李", "小张" })
        home.insert("industry", { { "industry", QString::fromUtf8(t) } });
    home.insert("clientsource", { { "clientsource", "电话" } });
    home.insert("client_status", { { "client_status", "正常" } });
    for (const char *t : { "幸福路", "8号楼" })
        home.insert("chargetype", { { "chargetype", QString::fromUtf8(t) } });
}

// Looks the control up by object name through the whole widget tree, and the type must match as
// well. A miss ends the entire run through qFatal instead of failing one test, so callers can use
// the result without a null check.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// A stand-in for a window that opens the picker: its key and customer boxes, filled by
// the receiver it hands the picker.
struct PickerOpener {
    // Declared before the two boxes because their initialisers take its address. As their parent
    // it also deletes them, so the struct needs no destructor.
    QWidget window;
    QLineEdit *key = new QLineEdit(&window);
    QLineEdit *name = new QLineEdit(&window);
    // The receiver captures this, so it may only run while the opener is alive. The name box gets
    // the picked address, not the customer's name, which is why the tests expect 乙地址 and the like
    // in it.
    frmSelectKH *open()
    {
        return frmSelectKH::openFor(&window, [this](const PickedCustomer &c) {
            key->setText(c.key);
            name->setText(c.address);
        });
    }
};

QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

// Typed over what the box holds: keys for ASCII, what an input method commits for the rest
// (full-width digits, Chinese words).
void typeOver(QLineEdit *box, const QString &typed)
{
    // The box is emptied by select-all and Backspace so that the change arrives as an operator's
    // keystrokes would, through the box's own input handling, and not through setText().
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    OperatorInput::type(box, typed);
    // Catches a box that dropped or altered characters while they were typed. A failed QCOMPARE
    // returns only from this helper: the test is marked as failed but its remaining lines still
    // run.
    QCOMPARE(box->text(), typed);
}
}

// Every test builds its own TestHome, so no customer, login or prompt is meant to carry over from
// one test to the next. Home is declared ahead of the windows, which makes it the last to be
// destroyed, after the windows that live on the stack.
class TestCustomerWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the tests as private slots and runs them in the order declared here.
    void newCustomerOpensWithCallerNumber();
    void newCustomerRefusesBlankAddress();
    void newCustomerAsksAboutStoredTelephone();
    void newCustomerCheckThatCannotReadSaysWhy();
    void listsThatCannotBeReadAreSaidOnceAndReadAgain();
    void newCustomerSaveStoresAndHeadsMainList();
    void saveAndNewKeepsRefusedInputAndStartsFreshAfterSave();
    void detailOpensByRowId();
    void detailThatCannotBeReadSaysWhy();
    void detailSaveNeedsRight();
    void detailSaveKeepsFiguresChangedMeanwhile();
    // Not a test itself: Qt Test calls it because of the _data suffix and then runs
    // figuresTypedIntoBothWindows() once for each row it adds.
    void figuresTypedIntoBothWindows_data();
    void figuresTypedIntoBothWindows();
    void deliverNowHandsCustomerToOrder();
    void pickerSearch();
    void pickerHandsPickToOpenerOnly();
    void pickerDoubleClickBesideTheRows();
    void pickerWithEmptyListOrOpenerGone();
};

void TestCustomerWindows::newCustomerOpensWithCallerNumber()
{
    TestHome home;
    fillLookups(home);
    // Set before opening, because the window takes the caller's number when it is built.
    app().PhoneID = "13812345678";
    auto *w = qobject_cast<frmCustAdd *>(WindowOpeners::open("frmCustAdd"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("新增客户资料"));
    // The one number fills both the name and the telephone, while the mobile box stays empty.
    QCOMPARE(text(w, "companyname"), QString("13812345678"));
    QCOMPARE(text(w, "tel"), QString("13812345678"));
    QCOMPARE(text(w, "mobil"), QString());
    QCOMPARE(text(w, "company_address"), QString());
    QVERIFY(!child<QCheckBox>(w, "GK")->isChecked());
    // Lists filled in stored order, nothing chosen.
    auto *type = child<QComboBox>(w, "CustType");
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(0), QString("A类"));
    // An index of -1 tells "nothing chosen" apart from the first entry, which a filled combo box
    // would otherwise select by itself.
    for (const char *name : { "CustType", "Custhy", "CustZt", "custLy", "setadd" })
        QCOMPARE(child<QComboBox>(w, name)->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(w, "Custhy")->count(), 2);
    QCOMPARE(child<QComboBox>(w, "setadd")->count(), 2);
    // Choosing address fragments appends them, in turn, after what was typed.
    child<QLineEdit>(w, "company_address")->insert("城东");
    auto *setadd = child<QComboBox>(w, "setadd");
    // The signal is emitted directly, standing for a choice from the drop-down. Fragment 0 is 幸福路
    // and fragment 1 is 8号楼, so 城东 grows to 城东幸福路 and then to 城东幸福路8号楼.
    setadd->activated(0);
    setadd->activated(1);
    QCOMPARE(text(w, "company_address"), QString("城东幸福路8号楼"));
    // Opening again brings the same window forward with its input.
    QCOMPARE(WindowOpeners::open("frmCustAdd"), w);
    QCOMPARE(text(w, "company_address"), QString("城东幸福路8号楼"));
    saveShot(w, "frmCustAdd", ShotShow::ShowFirst);

    // No caller yet: every box empty.
    w->close();
    // Closing only hides the window and posts its deletion. processEvents() does not deliver
    // deferred deletions when no event loop is running, so they are sent by hand next; otherwise
    // the following open() could find the old window still there.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app().PhoneID.clear();
    auto *fresh = qobject_cast<frmCustAdd *>(WindowOpeners::open("frmCustAdd"));
    QVERIFY(fresh);
    QCOMPARE(text(fresh, "companyname"), QString());
    QCOMPARE(text(fresh, "tel"), QString());
}

void TestCustomerWindows::newCustomerRefusesBlankAddress()
{
    TestHome home;
    NoticeLog notices;
    frmCustAdd w;
    // Shown first, so that the later isVisible() check can tell a window that stayed open from one
    // that was never up.
    w.show();
    child<QLineEdit>(&w, "companyname")->insert("张三");
    // Three blanks rather than nothing: an address made of spaces has to count as empty.
    QTest::keyClicks(child<QLineEdit>(&w, "company_address"), "   ");
    child<QPushButton>(&w, "command1")->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest asked = home.prompts->asked.first();
    QCOMPARE(asked.text, QString("客户地址不能为空"));
    QCOMPARE(asked.title, QString());
    QCOMPARE(asked.icon, PromptIcon::None);
    QCOMPARE(asked.buttons, PromptButtons::Ok);
    QVERIFY(w.isVisible());
    QCOMPARE(text(&w, "companyname"), QString("张三"));
    QCOMPARE(home.count("company"), 1); // only the dine-in row
    // A refused save must not announce a customer either, or open lists would reload for nothing.
    QVERIFY(notices.seen.isEmpty());
}

void TestCustomerWindows::newCustomerAsksAboutStoredTelephone()
{
    TestHome home;
    NoticeLog notices;
    // The first customer whose telephone contains the typed one is not the one that holds it.
    home.addCustomer("甲", { { "company_tel", "855512345" } });
    // This is the customer whose telephone equals the typed one. 855512345 above merely contains
    // 5551234, so a check that looked only at the first partial match would miss the duplicate.
    home.addCustomer("乙", { { "company_tel", "5551234" } });
    frmCustAdd w;
    w.show();
    child<QLineEdit>(&w, "company_address")->insert("幸福路1号");
    // The blanks around the number are deliberate: the duplicate check has to ignore them to match
    // the stored 5551234.
    QTest::keyClicks(child<QLineEdit>(&w, "tel"), " 5551234 ");
    // The answer is queued before the click because the prompt is raised and answered inside the
    // click itself.
    home.prompts->answers.enqueue(PromptAnswer::Cancel);
    child<QPushButton>(&w, "command1")->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest asked = home.prompts->asked.first();
    QCOMPARE(asked.text, QString("该客户的电话已存在，您要重复输入吗？"));
    QCOMPARE(asked.title, QString("输入确认"));
    QCOMPARE(asked.icon, PromptIcon::None);
    QCOMPARE(asked.buttons, PromptButtons::OkCancel);
    // Still the dine-in row, 甲 and 乙: declining the question stores nothing.
    QCOMPARE(home.count("company"), 3);
    QVERIFY(w.isVisible());
    QCOMPARE(text(&w, "tel"), QString(" 5551234 "));
    QVERIFY(notices.seen.isEmpty());

    // OK stores a second customer with that telephone, under its own key.
    home.prompts->answers.enqueue(PromptAnswer::Ok);
    child<QPushButton>(&w, "command1")->click();
    // The number is stored as typed, blanks included, although the duplicate check ignored them.
    QCOMPARE(home.count("company", "company_tel=?", { " 5551234 " }), 1);
    // The three matches are 855512345, 5551234 and the new row with its blanks.
    QCOMPARE(home.count("company", "company_tel like ?", { "%5551234%" }), 3);
    QVERIFY(!w.isVisible());
}

void TestCustomerWindows::newCustomerCheckThatCannotReadSaysWhy()
{
    TestHome home;
    NoticeLog notices;
    frmCustAdd w;
    w.show();
    // Renamed only after the window is up, so it is the telephone check during the save that meets
    // the missing table and not the building of the window.
    home.exec("alter table company rename to gone");
    child<QLineEdit>(&w, "company_address")->insert("幸福路1号");
    QTest::keyClicks(child<QLineEdit>(&w, "tel"), "5551234");
    child<QPushButton>(&w, "command1")->click();
    // The database's message in a box with the window's title; nothing asked, nothing stored.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest asked = home.prompts->asked.first();
    QVERIFY2(asked.text.contains("no such table: company"), qPrintable(asked.text));
    QCOMPARE(asked.title, w.windowTitle());
    QCOMPARE(asked.icon, PromptIcon::Critical);
    QVERIFY(w.isVisible());
    QCOMPARE(text(&w, "tel"), QString("5551234"));
    // Counted under the new name, since company no longer exists.
    QCOMPARE(home.count("gone"), 1); // only the dine-in row
    QVERIFY(notices.seen.isEmpty());
}

void TestCustomerWindows::listsThatCannotBeReadAreSaidOnceAndReadAgain()
{
    TestHome home;
    fillLookups(home);
    // Both tables go before the window is built. client_type is read ahead of chargetype, so its
    // name is the one expected in the single message.
    home.exec("alter table client_type rename to client_type_gone");
    home.exec("alter table chargetype rename to chargetype_gone");
    const auto entries = [](QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    frmCustAdd w;
    // One message for the window's lists, naming the first that could not be read; the
    // lists that could be read are filled.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    // listNotReadMessage() with an empty reason yields the fixed opening of the message; the
    // database's own text must follow it, so the two parts are checked separately.
    QVERIFY2(said.text.startsWith(listNotReadMessage(QString())) && said.text.contains("no such table: client_type"),
        qPrintable(said.text));
    QCOMPARE(said.icon, PromptIcon::Critical);
    QCOMPARE(entries(child<QComboBox>(&w, "CustType")), QStringList());
    QCOMPARE(entries(child<QComboBox>(&w, "Custhy")), QStringList({ "小李", "小张" }));
    // The address fragments failed too but raised no message of their own; the list is simply
    // empty.
    QCOMPARE(entries(child<QComboBox>(&w, "setadd")), QStringList());

    // The table back and its editor's notice: the list is read again.
    home.exec("alter table client_type_gone rename to client_type");
    // The notice carries the table's name and makes the open window read that list again; the
    // window itself is not rebuilt.
    emit notices().lookupListChanged("client_type");
    QCOMPARE(entries(child<QComboBox>(&w, "CustType")), QStringList({ "A类", "B类" }));
    // A list that cannot be read again keeps what it offered, and says why.
    home.exec("alter table industry rename to industry_gone");
    emit notices().lookupListChanged("industry");
    // One more message than before: the re-read of client_type succeeded silently, and only the
    // industry failure was reported.
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY2(home.prompts->lastText().contains("no such table: industry"), qPrintable(home.prompts->lastText()));
    // The old entries survive a failed re-read, so the operator can go on choosing from them.
    QCOMPARE(entries(child<QComboBox>(&w, "Custhy")), QStringList({ "小李", "小张" }));
}

void TestCustomerWindows::newCustomerSaveStoresAndHeadsMainList()
{
    TestHome home;
    fillLookups(home);
    // The login name matters here: 小王 is expected below in the new row's KH_CZZ.
    home.loginAs("小王", TestHome::allRights());
    home.addCustomer("老客户", { { "company_key", "K1" } });
    MainWindowSpy main;
    main.window()->ActionList("select id from KH_ACT"); // another list is shown meanwhile
    // Started after the main window is set up, so that it records only what the save announces.
    NoticeLog notices;
    app().PhoneID = "02088886666";
    auto *w = qobject_cast<frmCustAdd *>(WindowOpeners::open("frmCustAdd"));
    QVERIFY(w);
    QPointer<frmCustAdd> guard(w);
    child<QLineEdit>(w, "company_address")->insert("幸福路1号");
    // Index 1 is B类, the second entry fillLookups() stored; the saved row is checked for that text
    // and not for the index.
    child<QComboBox>(w, "CustType")->setCurrentIndex(1);
    QTest::keyClicks(child<QLineEdit>(w, "ZHYE"), "50");
    child<QCheckBox>(w, "GK")->setChecked(true);
    child<QPushButton>(w, "command1")->click();
    QVERIFY(home.prompts->asked.isEmpty()); // no message confirms the save
    // The pointer can still be used at this point: the window is hidden, and no deferred deletion
    // has been sent since the click.
    QVERIFY(!w->isVisible());

    // Ids grow with each insert, so the highest one is the row just stored.
    const qint64 id = home.value("select max(id) from company").toLongLong();
    QSqlQuery q = Db::run(home.db(), "select * from company where id=?", { id });
    QVERIFY(q.next());
    // No name was typed; the caller's number that filled the box on opening is what gets stored.
    QCOMPARE(q.value("company_name").toString(), QString("02088886666"));
    QCOMPARE(q.value("company_tel").toString(), QString("02088886666"));
    QCOMPARE(q.value("company_client_type").toString(), QString("B类"));
    QCOMPARE(q.value("company_field1").toDouble(), 50.0);
    QCOMPARE(q.value("KH_CZZ").toString(), QString("小王"));
    QCOMPARE(q.value("KH_GK").toString(), QString("1"));
    // The expected day is a literal, so this holds only while the clock the program reads stands
    // at that day during the tests.
    QCOMPARE(q.value("company_createtime").toString(), QString("2026-12-14"));
    const QString key = q.value("company_key").toString();
    QVERIFY2(QRegularExpression("^[0-9]{14,19}$").match(key).hasMatch(), qPrintable(key));
    // The key ties a customer to its rows in other tables, so exactly one customer may hold it.
    QCOMPARE(home.count("company", "company_key=?", { key }), 1);

    // The main list: form A, the new customer at the top, no dine-in row.
    QCOMPARE(notices.seen, QStringList { "customerAdded:" + key });
    QCOMPARE(main.kind(), QString("CustList"));
    // Column 0 carries the row id, so this proves that the top row is the new customer and not
    // just one with the same name.
    QCOMPARE(main.column(0).value(0).toLongLong(), id);
    QCOMPARE(main.column(1), (QStringList { "02088886666", "老客户" }));
}

void TestCustomerWindows::saveAndNewKeepsRefusedInputAndStartsFreshAfterSave()
{
    TestHome home;
    NoticeLog notices;
    app().PhoneID = "5550000";
    frmCustAdd w;
    w.show();
    QTest::keyClicks(child<QLineEdit>(&w, "mobil"), "13900001111");
    // command2 saves and keeps the window open for the next customer, whereas command1 closes it
    // after a save.
    child<QPushButton>(&w, "command2")->click();
    QCOMPARE(home.prompts->lastText(), QString("客户地址不能为空"));
    // The refused input stays.
    QCOMPARE(text(&w, "mobil"), QString("13900001111"));
    QCOMPARE(text(&w, "tel"), QString("5550000"));

    // Declined duplicate: the input stays as well.
    home.addCustomer("甲", { { "company_mobil", "13900001111" } });
    child<QLineEdit>(&w, "company_address")->insert("幸福路");
    // This time the duplicate sits in the mobile number while the telephone 5550000 is new; the
    // question asked is the same one.
    home.prompts->answers.enqueue(PromptAnswer::Cancel);
    child<QPushButton>(&w, "command2")->click();
    QCOMPARE(home.prompts->lastText(), QString("该客户的电话已存在，您要重复输入吗？"));
    QCOMPARE(text(&w, "company_address"), QString("幸福路"));
    QCOMPARE(home.count("company"), 2);

    // Stored: the list is refreshed and the window starts afresh with the caller's number.
    home.prompts->answers.enqueue(PromptAnswer::Ok);
    child<QPushButton>(&w, "command2")->click();
    // The dine-in row, 甲 and the customer just stored. The refused and the declined attempts added
    // nothing.
    QCOMPARE(home.count("company"), 3);
    // A single notice for three clicks: only the attempt that stored a row announces one.
    QCOMPARE(notices.of("customerAdded").size(), 1);
    QVERIFY(w.isVisible());
    QCOMPARE(text(&w, "company_address"), QString());
    QCOMPARE(text(&w, "mobil"), QString());
    // The fresh start refills the boxes from the caller's number instead of merely emptying them,
    // and the typed mobile number is gone.
    QCOMPARE(text(&w, "tel"), QString("5550000"));
    QCOMPARE(text(&w, "companyname"), QString("5550000"));
}

void TestCustomerWindows::detailOpensByRowId()
{
    TestHome home;
    fillLookups(home);
    // Each column gets a distinct value so that a mix-up between two boxes would show. 不在列表 is
    // deliberately no entry of the clientsource list.
    const qint64 id = home.addCustomer("张三",
        { { "company_key", "201231895712345" }, { "company_address", "幸福路1号" }, { "company_fax", "二号" },
            { "company_tel", "5551234" }, { "company_mobil", "13800001111" }, { "company_client_type", "B类" },
            { "company_industry", "小张" }, { "company_clientsource", "不在列表" }, { "company_client_status", "正常" },
            { "company_field1", 12.5 }, { "company_income", 3 }, { "company_zgrs", 9 }, { "company_prestige", 99.0 },
            { "company_description", "多放葱" }, { "KH_GK", "1" } });
    // Interactions belong to a customer through company_key. The second row carries another key
    // and must stay out of the grid, which is why one row is expected below.
    home.insert("KH_ACT", { { "company_key", "201231895712345" }, { "ActionTitle", "回访" } });
    home.insert("KH_ACT", { { "company_key", "别人" }, { "ActionTitle", "别人的" } });

    // No customer with that id: nothing opens.
    app().CurrentRecordId = 0;
    QVERIFY(!WindowOpeners::open("frmCustDetail"));
    // An id well past the newest one stands for a customer that has been deleted.
    app().CurrentRecordId = int(id + 50);
    QVERIFY(!WindowOpeners::open("frmCustDetail"));
    // A failed opening must leave nothing in the registry, or the next open() would bring a
    // half-built window forward.
    QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());

    app().CurrentRecordId = int(id);
    auto *w = qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QString("201231895712345"));
    QCOMPARE(frmCustDetail::getCaption(w), QString("201231895712345"));
    QCOMPARE(text(w, "KH_ID"), QString("201231895712345"));
    // The key sits in a hidden box: the window works with it, and the operator sees it only as the
    // title.
    QVERIFY(!child<QLineEdit>(w, "KH_ID")->isVisible());
    QCOMPARE(text(w, "companyname"), QString("张三"));
    QCOMPARE(text(w, "company_address"), QString("幸福路1号"));
    QCOMPARE(text(w, "company_fax"), QString("二号"));
    QCOMPARE(text(w, "tel"), QString("5551234"));
    QCOMPARE(text(w, "mobil"), QString("13800001111"));
    // Figures are shown without padding: 12.5 stays as it is, and the stored 99.0 appears below as
    // 99.
    QCOMPARE(text(w, "ZHYE"), QString("12.5"));
    QCOMPARE(text(w, "income"), QString("3"));
    QCOMPARE(text(w, "ZGRS"), QString("9"));
    QCOMPARE(text(w, "XYD"), QString("99"));
    QCOMPARE(child<QPlainTextEdit>(w, "descript")->toPlainText(), QString("多放葱"));
    QCOMPARE(child<QComboBox>(w, "CustType")->currentText(), QString("B类"));
    QCOMPARE(child<QComboBox>(w, "Custhy")->currentText(), QString("小张"));
    QCOMPARE(child<QComboBox>(w, "custLy")->currentIndex(), -1); // not among the entries
    QCOMPARE(child<QComboBox>(w, "CustZt")->currentText(), QString("正常"));
    QVERIFY(child<QCheckBox>(w, "GK")->isChecked());
    // The tabs' frame, on the first tab, with the customer's interactions.
    auto *tabs = child<QTabWidget>(w, "SSTab1");
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(5), QString("来电记录"));
    auto *grid = child<QTableView>(w, "DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("回访"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("交往时间"));
    // The hidden first column still counts in the model, so the title 回访 is at index 2.
    QVERIFY(grid->isColumnHidden(0));
    for (const char *g : { "DataGrid3", "DataGrid4", "DataGrid5", "DataGrid6", "DataGrid7" })
        QVERIFY(child<QTableView>(w, g));
    saveShot(w, "frmCustDetail", ShotShow::ShowFirst);

    // Opening another customer while it is open brings it forward unchanged.
    const qint64 other = home.addCustomer("李四", { { "company_address", "别处" } });
    app().CurrentRecordId = int(other);
    // The window is not reloaded for the new CurrentRecordId, so an edit in progress for 张三 cannot
    // end up under 李四.
    QCOMPARE(WindowOpeners::open("frmCustDetail"), w);
    QCOMPARE(text(w, "companyname"), QString("张三"));
    w->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A customer without delivery address 1 still opens.
    const qint64 bare = home.addCustomer("无地址", {});
    app().CurrentRecordId = int(bare);
    auto *noAddress = qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
    QVERIFY(noAddress);
    QCOMPARE(text(noAddress, "companyname"), QString("无地址"));
}

void TestCustomerWindows::detailThatCannotBeReadSaysWhy()
{
    // In SQLite's rollback mode another connection's exclusive lock also stops readers, whereas
    // write-ahead logging lets them read on. The mode is set before TestHome, ahead of the
    // database being opened.
    Db::setJournal(Db::Journal::Rollback);
    // Declared before home, so it runs after home is destroyed and puts the mode back for later
    // tests, even when a check returns early.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    const qint64 id = home.addCustomer("张三", { { "company_address", "幸福路1号" } });
    app().CurrentRecordId = int(id);
    {
        // Not shown, as for a customer that is gone, but not silently.
        OtherPcLock otherPc(home);
        QVERIFY(!WindowOpeners::open("frmCustDetail"));
        QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());
        QCOMPARE(home.prompts->asked.size(), 1);
        QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
        QCOMPARE(home.prompts->asked.first().title, QString("客户资料"));
        QVERIFY2(home.prompts->asked.first().text.contains("另一台电脑使用（已锁定）"),
            qPrintable(home.prompts->asked.first().text));
    }
    // The lock ended with the block above, so the same record id now opens without further
    // preparation.
    auto *w = qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
    QVERIFY(w);
    QCOMPARE(text(w, "companyname"), QString("张三"));
    // Still the one message from the locked attempt: the successful opening adds none.
    QCOMPARE(home.prompts->asked.size(), 1);
}

void TestCustomerWindows::detailSaveNeedsRight()
{
    TestHome home;
    NoticeLog notices;
    // With e_cust=0 the save is refused even though the login has other entries set to 1; the
    // second half of the test repeats it with all rights.
    home.loginAs("system", "per=1;Uright=1;e_cust=0;d_cust=1;");
    const qint64 id = home.addCustomer("张三", { { "company_address", "幸福路1号" } });
    app().CurrentRecordId = int(id);
    // Built directly and not through WindowOpeners; the constructor takes the customer from
    // CurrentRecordId, which therefore has to be set first.
    frmCustDetail w;
    w.show();
    child<QLineEdit>(&w, "companyname")->setText("李四");
    child<QPushButton>(&w, "command1")->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest asked = home.prompts->asked.first();
    QCOMPARE(asked.text, QString("您无权修改客户资料"));
    QCOMPARE(asked.title, QString("保存客户资料"));
    QCOMPARE(asked.icon, PromptIcon::Critical);
    QCOMPARE(asked.buttons, PromptButtons::Ok);
    QCOMPARE(home.value("select company_name from company where id=?", { id }).toString(), QString("张三"));
    QVERIFY(w.isVisible());
    // The refusal leaves the typed name in the box while the database keeps 张三.
    QCOMPARE(text(&w, "companyname"), QString("李四"));
    QVERIFY(notices.seen.isEmpty());

    // With the right, an emptied address 1 is refused.
    home.loginAs("system", TestHome::allRights());
    // A single blank counts as empty here just as it does in the new-customer window.
    child<QLineEdit>(&w, "company_address")->setText(" ");
    child<QPushButton>(&w, "command1")->click();
    QCOMPARE(home.prompts->lastText(), QString("客户地址不能为空"));
    QCOMPARE(home.value("select company_address from company where id=?", { id }).toString(), QString("幸福路1号"));
    QVERIFY(w.isVisible());
}

void TestCustomerWindows::detailSaveKeepsFiguresChangedMeanwhile()
{
    TestHome home;
    const qint64 id = home.addCustomer("张三",
        { { "company_address", "幸福路1号" }, { "company_field1", 100.0 }, { "company_income", 40 },
            { "company_key", "K-ZS" } });
    MainWindowSpy main;
    // The list as first shown leaves out the dine-in customer; the reload after the save, checked
    // at the end, includes it.
    QCOMPARE(main.column(1), QStringList { "张三" });
    NoticeLog notices;
    app().CurrentRecordId = int(id);
    auto *w = qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
    QVERIFY(w);
    QCOMPARE(text(w, "ZHYE"), QString("100"));
    // An order lowers the balance and adds points while the window is open.
    home.exec("update company set company_field1=72.5, company_income=45 where id=?", { id });
    // Only the note and the telephone are edited; the balance and points boxes are left as they
    // were loaded.
    child<QPlainTextEdit>(w, "descript")->setPlainText("改了备注");
    QTest::keyClicks(child<QLineEdit>(w, "tel"), "5551234");
    child<QPushButton>(w, "command1")->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().text, QString("客户资料修改成功！"));
    QCOMPARE(home.prompts->asked.first().title, QString());
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QVERIFY(!w->isVisible());
    QSqlQuery q = Db::run(home.db(), "select * from company where id=?", { id });
    QVERIFY(q.next());
    QCOMPARE(q.value("company_description").toString(), QString("改了备注"));
    QCOMPARE(q.value("company_tel").toString(), QString("5551234"));
    // The box still showed 100. Writing it back would have undone the 27.5 the order took off, so
    // an untouched figure must not overwrite the stored one.
    QCOMPARE(q.value("company_field1").toDouble(), 72.5);
    // The same for points: 40 was loaded, 45 was stored meanwhile, and 45 has to remain.
    QCOMPARE(q.value("company_income").toLongLong(), 45);
    // The main list: form B, the dine-in customer included.
    QCOMPARE(notices.seen, QStringList { "customerChanged:K-ZS" });
    QCOMPARE(main.kind(), QString("CustList"));
    QCOMPARE(main.column(1), (QStringList { "张三", "堂吃" }));
}

void TestCustomerWindows::figuresTypedIntoBothWindows_data()
{
    FigureCases::addTable();
}

void TestCustomerWindows::figuresTypedIntoBothWindows()
{
    // Each row names a box, what is typed into it, the value expected in the database and the
    // expected refusal. An empty refusal means the figure is accepted.
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    // SQLite's quote() shows the stored type along with the value: the number 50 comes back as 50,
    // the text as '50' and a missing value as NULL. The column name is put in with arg() because a
    // name cannot be bound as a parameter.
    const QString quoted = QString("select quote(%1) from company where id=?").arg(FigureCases::columnOf(control));
    // Kept in a variable because constData() is used throughout the test and points into this
    // array.
    const QByteArray box = control.toLatin1();
    TestHome home;
    home.loginAs("system", TestHome::allRights());

    // 新增客户资料: typed, 保存.
    {
        frmCustAdd w;
        w.show();
        child<QLineEdit>(&w, "company_address")->insert("幸福路1号");
        typeOver(child<QLineEdit>(&w, box.constData()), typed);
        child<QPushButton>(&w, "command1")->click();
        if (refusal.isEmpty()) {
            // An accepted figure is stored without any message in this window, unlike the detail
            // window below, which confirms the change.
            QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->lastText()));
            QVERIFY(!w.isVisible());
            QCOMPARE(home.value(quoted, { home.value("select max(id) from company") }).toString(), stored);
        } else {
            QCOMPARE(home.prompts->lastText(), refusal);
            QVERIFY(w.isVisible());
            QCOMPARE(text(&w, box.constData()), typed); // the input stays for the operator to mend
            QCOMPARE(home.count("company"), 1); // the dine-in customer alone
        }
    }

    // 客户资料: the figure of a stored customer typed over, 修改.
    home.prompts->asked.clear();
    // The second half starts from a customer whose figure column was never given, so the result
    // can come only from what is typed.
    const qint64 id = home.addCustomer("张三", { { "company_address", "东风路2号" } });
    // Remembered in quoted form so that a refusal can be shown to leave both the value and its
    // type unchanged.
    const QString before = home.value(quoted, { id }).toString();
    app().CurrentRecordId = int(id);
    frmCustDetail w;
    w.show();
    typeOver(child<QLineEdit>(&w, box.constData()), typed);
    child<QPushButton>(&w, "command1")->click();
    if (refusal.isEmpty()) {
        QCOMPARE(home.prompts->lastText(), QString("客户资料修改成功！"));
        QCOMPARE(home.value(quoted, { id }).toString(), stored);
    } else {
        QCOMPARE(home.prompts->lastText(), refusal);
        QVERIFY(w.isVisible());
        QCOMPARE(home.value(quoted, { id }).toString(), before);
    }
}

void TestCustomerWindows::deliverNowHandsCustomerToOrder()
{
    TestHome home;
    const qint64 id
        = home.addCustomer("张三", { { "company_key", "2026121412305555" }, { "company_address", "幸福路1号" } });
    app().CurrentRecordId = int(id);

    // The order window is handed the key itself; nothing waits in a program-wide value
    // for whichever order opens next.
    QStringList handed;
    // Replaces the opener of the order window with one that records the key it is given. Returning
    // nullptr means that no real order window appears.
    WindowOpeners::setFor("SalesAdd", [&handed](const QString &key) -> QWidget * {
        handed.append(key);
        return nullptr;
    });
    auto *w = qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
    QVERIFY(w);
    QPointer<frmCustDetail> guard(w);
    // An edit that is never saved: going on to the order must neither store it nor ask about it,
    // as the last two checks confirm.
    child<QLineEdit>(w, "companyname")->setText("未保存的改动");
    child<QPushButton>(w, "image1")->click();
    QCOMPARE(handed, QStringList { "2026121412305555" });
    QCOMPARE(app().CurrentCustomerKey, QString());
    QVERIFY(!w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window deletes itself once closed, and the guard turns null when the posted deletion has
    // been delivered.
    QVERIFY(!guard);
    QCOMPARE(home.value("select company_name from company where id=?", { id }).toString(), QString("张三"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestCustomerWindows::pickerSearch()
{
    TestHome home;
    home.addCustomer("甲", { { "company_tel", "5120" }, { "company_address", "甲地址" } });
    home.addCustomer("乙", { { "company_tel", "3456" } });
    // No opener and an empty receiver: the picker has to work for searching even when nobody waits
    // for a pick.
    auto *p = frmSelectKH::openFor(nullptr, {});
    QVERIFY(p);
    QCOMPARE(p->windowTitle(), QString("选取客户"));
    auto *grid = child<QTableView>(p, "DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 3); // newest first, the dine-in row too
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("乙"));
    QCOMPARE(grid->model()->index(2, 1).data().toString(), QString("堂吃"));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("送餐地址"));
    // The expected width goes through the same FormSkin::px() scaling, so the check does not
    // depend on the display's scale.
    QCOMPARE(grid->columnWidth(2), FormSkin::px(3000));
    auto *field = child<QComboBox>(p, "strField");
    QCOMPARE(field->count(), 7);
    // The field box starts without a choice, which is what makes the first search below
    // insufficient.
    QCOMPARE(field->currentText(), QString());
    saveShot(p, "frmSelectKH", ShotShow::ShowFirst);

    // Too little to search by.
    child<QPushButton>(p, "command5")->click();
    QCOMPARE(home.prompts->lastText(), QString("查询条件不足！"));
    QCOMPARE(home.prompts->asked.last().title, QString());
    field->setCurrentIndex(field->findText("电话"));
    // A field is chosen now but the key is only blanks, so the search is refused a second time and
    // the list stays at three rows.
    child<QLineEdit>(p, "strKey")->setText("   ");
    child<QPushButton>(p, "command5")->click();
    QCOMPARE(home.prompts->asked.size(), 2);
    QCOMPARE(grid->model()->rowCount(), 3);

    // 电话 = 12 finds the telephone 5120; Enter in the key box searches too.
    child<QLineEdit>(p, "strKey")->setText("12");
    // The key matches anywhere in the value: 12 lies inside 5120 but not in 3456, which leaves one
    // row.
    QTest::keyClick(child<QLineEdit>(p, "strKey"), Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 5).data().toString(), QString("5120"));
    // A field that is no item leaves the list as it is.
    field->setEditText("地址");
    child<QPushButton>(p, "command5")->click();
    // The row found before is still listed and no further message appeared, so an unknown field
    // neither searches nor complains.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(home.prompts->asked.size(), 2);
}

void TestCustomerWindows::pickerHandsPickToOpenerOnly()
{
    TestHome home;
    home.addCustomer(
        "甲", { { "company_key", "K-A" }, { "company_address", "甲地址" }, { "company_industry", "小李" } });
    home.addCustomer(
        "乙", { { "company_key", "K-B" }, { "company_address", "乙地址" }, { "company_industry", "小李" } });
    // The follow-up windows open the picker with their picture button.
    auto *action = qobject_cast<ActionAdd *>(WindowOpeners::open("ActionAdd"));
    auto *service = qobject_cast<ServiceAdd *>(WindowOpeners::open("ServiceAdd"));
    QVERIFY(action && service);

    // The service window opens the picker first and the action window then takes it over, so a
    // pick that reached the first opener would show in the checks below.
    service->command2->click();
    auto *p = WindowRegistry::instance().find<frmSelectKH>();
    QVERIFY(p);
    action->command2->click();
    QCOMPARE(WindowRegistry::instance().find<frmSelectKH>(), p); // exists once; the latest opener receives the pick
    QPointer<frmSelectKH> guard(p);
    // Watches the signal itself, to show that a pick is announced exactly once and carries the
    // whole customer, not just the two values the openers display.
    QSignalSpy picked(p, &frmSelectKH::customerPicked);
    // No row clicked: the current row after the load, the newest customer.
    child<QPushButton>(p, "command1")->click();
    QCOMPARE(action->KH_ID->text(), QString("K-B"));
    QCOMPARE(action->CustName->text(), QString("乙地址"));
    // The earlier opener is left untouched: a takeover replaces the receiver and does not add a
    // second one.
    QCOMPARE(service->KH_ID->text(), QString());
    QCOMPARE(service->CustName->text(), QString());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).value<PickedCustomer>().industry, QString("小李"));
    QVERIFY(!p->isVisible());

    // A double-click on a row picks that row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    service->command2->click();
    // Fetched again because the first picker closed after its pick and its deletion has just been
    // delivered; the old pointer must not be used.
    p = WindowRegistry::instance().find<frmSelectKH>();
    auto *grid = child<QTableView>(p, "DataGrid1");
    const QModelIndex second = grid->model()->index(1, 1);
    // The rows need their final geometry before visualRect() yields a point that the mouse events
    // can hit.
    QVERIFY(QTest::qWaitForWindowExposed(p));
    // As the pointer does it: the first click makes the row current, the second picks.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QCOMPARE(service->KH_ID->text(), QString("K-A"));
    QCOMPARE(service->CustName->text(), QString("甲地址"));
    // The action window keeps its earlier pick, so the first receiver did not linger in the new
    // picker.
    QCOMPARE(action->KH_ID->text(), QString("K-B"));
}

void TestCustomerWindows::pickerDoubleClickBesideTheRows()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K-A" }, { "company_address", "甲地址" } });
    home.addCustomer("乙", { { "company_key", "K-B" }, { "company_address", "乙地址" } });
    PickerOpener opener;
    // Held in a QPointer because the pick closes the picker and may delete it, which the last
    // check allows for.
    QPointer<frmSelectKH> p = opener.open();
    auto *grid = child<QTableView>(p, "DataGrid1");
    QVERIFY(QTest::qWaitForWindowExposed(p));
    // The older customer clicked, then a double-click in the empty part below the rows.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    // Four pixels above the lower edge of the viewport. With only three rows that lies below the
    // last one, and the next line makes sure of it.
    const QPoint below(grid->viewport()->width() / 2, grid->viewport()->height() - 4);
    QVERIFY(!grid->indexAt(below).isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
    // The pick is the current row, the one clicked before, even though the double-click hit no
    // row. The newest customer would have given K-B.
    QCOMPARE(opener.key->text(), QString("K-A"));
    QCOMPARE(opener.name->text(), QString("甲地址"));
    QVERIFY(!p || !p->isVisible());
}

void TestCustomerWindows::pickerWithEmptyListOrOpenerGone()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K-A" }, { "company_address", "甲地址" } });
    PickerOpener opener;

    // An empty list: nothing handed over, the picker closes.
    home.loginAs("新人", "per=0;Uright=3;");
    // The login was switched before this, because the picker loads its list on opening. For this
    // login not even the dine-in row is listed.
    auto *p = opener.open();
    QSignalSpy picked(p, &frmSelectKH::customerPicked);
    QCOMPARE(child<QTableView>(p, "DataGrid1")->model()->rowCount(), 0);
    child<QPushButton>(p, "command1")->click();
    QCOMPARE(picked.count(), 0);
    QCOMPARE(opener.key->text(), QString());
    QVERIFY(!p->isVisible());
    // A double-click in the empty list does the same.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The closed picker's deletion has been delivered, so this builds a new one, and the new one
    // needs a spy of its own.
    p = opener.open();
    QSignalSpy pickedAgain(p, &frmSelectKH::customerPicked);
    auto *emptyGrid = child<QTableView>(p, "DataGrid1");
    QTest::mouseDClick(emptyGrid->viewport(), Qt::LeftButton, {}, emptyGrid->viewport()->rect().center());
    QCOMPARE(pickedAgain.count(), 0);
    QVERIFY(!p->isVisible());

    // Opened by name the picker hands its pick to no earlier opener.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    home.loginAs("system", TestHome::allRights());
    p = opener.open();
    // The same picker comes forward, but opening it by name drops the receiver opener.open() had
    // installed. The list has rows again, so an empty key box below means that the pick was not
    // handed over.
    QCOMPARE(qobject_cast<frmSelectKH *>(WindowOpeners::open("frmSelectKH")), p);
    child<QPushButton>(p, "command1")->click();
    QCOMPARE(opener.key->text(), QString());

    // The opener went away while the picker was open: the pick goes nowhere.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Created on the heap so that it can be destroyed while its picker is still open.
    auto *gone = new PickerOpener;
    p = gone->open();
    // The receiver writes through the opener's this pointer, so it must never run from here on.
    // The picker itself is used afterwards, hence it must not be destroyed along with the opener's
    // window.
    delete gone;
    child<QPushButton>(p, "command1")->click();
    QVERIFY(!p->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
