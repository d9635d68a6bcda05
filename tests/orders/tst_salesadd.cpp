// The new delivery order window driven through its controls: what its load shows for a
// handed-over customer or a caller's number, its small handlers, and the save with its
// messages, ticket run, courier notice, pending list and clipboard.
#include "Golden.h"
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "OtherPcLock.h"
#include "Shots.h"
#include "TableRows.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/SmsQueue.h"
#include "orders/TicketComposer.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/SalesAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Each test builds its own TestHome, so rows, prompts, print jobs and clipboard content start
// afresh. What the window is to load is put into app() before it is opened: CurrentRecordId for
// the customer window, CurrentCustomerKey or PhoneID for the order window itself.
class TestSalesAdd : public QObject
{
    Q_OBJECT
private slots:

    // Qt Test runs these private slots in the order they are declared. A slot ending in _data is
    // not a test: it supplies the rows for the slot of the same name, so the two names must change
    // together.
    void deliverNowOpensOrderForCustomer();
    void deliverNowAlwaysOrdersForItsOwnCustomer();
    void callerNumberWithoutCustomer_data();
    void callerNumberWithoutCustomer();
    void keyOfNoCustomer();
    void unreadCustomerOrDiscountIsTold_data();
    void unreadCustomerOrDiscountIsTold();
    void remarkAddressAndInvoiceHandlers();
    void pickerHandsOverKeyAndCourier();
    void refusedSavesKeepWindowAndWriteNothing();
    void saveWithCourierNotice();
    void noticeThatCannotBeQueuedIsWarned();
    void ticketRunOverPrintersAndCopies_data();
    void ticketRunOverPrintersAndCopies();
    void noPrinterSavesAndSaysSoOnce();
    void failingLineInsertKeepsWindow();
};

namespace
{

// The company_key that addShop stores for 张三. Putting it into app().CurrentCustomerKey before
// openOrder gives an order for that customer.
const QString kKey = QStringLiteral("K-ZS");

// Finds a control by object name and aborts the whole run if there is none, so callers use the
// result without a null check. A control of that name but of another class than T counts as
// missing too.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Works for line edits only. Combo boxes and labels have to be read through child or the window's
// own members.
QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

// The stock, couriers and customer whose figures the tests count from: 宫保鸡丁 50 in stock, 可乐 20,
// and 100 in 张三's company_field1. Returns the id of 张三, whose own courier is 李四. Changing a value
// here shifts the expected results of the save tests.
qint64 addShop(TestHome &home)
{
    const qint64 id = home.addCustomer(QStringLiteral("张三"),
        { { "company_key", kKey }, { "company_client_type", "VIP" }, { "company_address", "东风路1号" },
            { "company_fax", "西山路2号" }, { "company_tel", "12345678" }, { "company_mobil", "13900000000" },
            { "company_industry", "李四" }, { "company_field1", 100 } });
    home.insert("industry", { { "industry", "小张" }, { "py_code", "13800000002" } });
    // py_code holds the number a courier's notice is sent to, so a notice for 李四 goes to
    // 13800000001. 王五 below is stored without one on purpose: noticeThatCannotBeQueuedIsWarned
    // needs a courier with no number.
    home.insert("industry", { { "industry", "李四" }, { "py_code", "13800000001" } });
    home.insert("industry", { { "industry", "王五" } });
    home.insert("chargetype", { { "chargetype", "3栋" } });
    home.insert("chargetype", { { "chargetype", "501室" } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 }, { "dw", "份" } });
    home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "002" }, { "kcl", 20 }, { "dw", "瓶" } });
    // With these settings an order of 35.5 raises company_income by 3: one for each full 10, the
    // rest dropped.
    home.exec("update JSQ set isJiFen = '1', JFDW = '10'");
    return id;
}

// Opens the ordinary order window, or brings it forward if it is already open; only a newly made
// window loads what app() hands over. The result is null if the opener gives no window or one of
// another class.
SalesAdd *openOrder()
{
    return qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
}

// Takes the operator's path, a product code and then Return in Text2, so the line is added by the
// window's own key handling. The first code entered lands in row 1.
void quickEntry(SalesAdd *w, const QString &code)
{
    QTest::keyClicks(w->Text2, code);
    QTest::keyClick(w->Text2, Qt::Key_Return);
}

// 宫保鸡丁 x2 with the request 少辣, 可乐 x3: 35.5.
void fillTwoLines(SalesAdd *w)
{
    // The order of these two entries fixes the rows written below: 001 becomes row 1 and 002
    // becomes row 2. Both rows must exist before their cells are set.
    quickEntry(w, QStringLiteral("001"));
    quickEntry(w, QStringLiteral("002"));
    w->lines()->setCellText(1, OrderLineEditor::ColQuantity, QStringLiteral("2"));
    w->lines()->setCellText(1, OrderLineEditor::ColRequest, QStringLiteral("少辣"));
    w->lines()->setCellText(2, OrderLineEditor::ColQuantity, QStringLiteral("3"));
    // The totals are worked out once all cells are in place: 2 x 12.5 + 3 x 3.5 = 35.5.
    w->lines()->RecalcOrderTotals();
}

void chooseCourier(SalesAdd *w, const QString &name)
{
    // findText gives -1 for an unknown name, which would leave no courier selected instead of
    // failing here, so the name must be one that addShop stores.
    w->industry->setCurrentIndex(w->industry->findText(name));
}

// A window released with deleteLater survives until its deferred delete is delivered, and a test
// function does not return to the event loop in between. This delivers the pending deletes at
// once, which is what lets a QPointer turn null and keeps closed windows from being found again.
void deleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The notices live in a database of their own, reached through smsDb() and not db().
int smsRows(TestHome &home)
{
    QSqlQuery q(home.smsDb());
    // An unreadable queue ends the run, because returning 0 would let the tests that expect no
    // notice pass for the wrong reason.
    if (!q.exec("select count(*) from sms") || !q.next())
        qFatal("sms queue unreadable");
    return q.value(0).toInt();
}

}

void TestSalesAdd::deliverNowAlwaysOrdersForItsOwnCustomer()
{
    TestHome home;
    const qint64 zhang = addShop(home);
    const qint64 li
        = home.addCustomer(QStringLiteral("李四"), { { "company_key", "K-LS" }, { "company_address", "南京路3号" } });
    // Plays one press of deliver-now in the customer window. The record id has to be set before
    // that window opens, since it selects the customer shown. Pending deletes are run before and
    // after, so that a window already closed is neither reused nor left in the registry.
    const auto deliverNow = [](qint64 customerId) {
        deleteClosed();
        app().CurrentRecordId = int(customerId);
        QWidget *detail = WindowOpeners::open(QStringLiteral("frmCustDetail"));
        if (!detail)
            qFatal("no customer window");
        child<QPushButton>(detail, "image1")->click();
        deleteClosed();
    };
    // Closed windows may still be registered, so only visible ones count. The list keeps the
    // registry's order, and the test relies on a newer window coming after an older one when it
    // takes first() and last().
    const auto openOrders = [] {
        QList<SalesAdd *> out;
        for (QWidget *w : WindowRegistry::instance().windows())
            if (auto *order = qobject_cast<SalesAdd *>(w); order && order->isVisible())
                out.append(order);
        return out;
    };

    // 张三's order is being taken.
    deliverNow(zhang);
    QCOMPARE(openOrders().size(), 1);
    SalesAdd *first = openOrders().first();
    quickEntry(first, QStringLiteral("001"));

    // 李四's deliver-now shows an order for 李四; 张三's stays as it was.
    deliverNow(li);
    QCOMPARE(openOrders().size(), 2);
    SalesAdd *second = openOrders().last();
    QCOMPARE(text(second, "KH_ID"), QString("K-LS"));
    QCOMPARE(text(second, "companyname"), QString("李四"));
    QCOMPARE(second->windowTitle(), QString("新建李四-- 订餐记录"));
    QCOMPARE(text(first, "KH_ID"), kKey);
    QCOMPARE(first->lines()->cellText(1, OrderLineEditor::ColName), QString("宫保鸡丁"));
    // Loading empties the handed-over key. Left in place, it would attach 李四 to the next order
    // window that is opened.
    QCOMPARE(app().CurrentCustomerKey, QString());

    // Pressed again for 李四: the same window comes forward, no second one.
    deliverNow(li);
    // The pointers themselves are compared, so this fails for an extra window, for a replaced one
    // and for a changed order.
    QCOMPARE(openOrders(), (QList<SalesAdd *> { first, second }));

    // The menu's new order is the ordinary window; no customer lingers for the next one.
    QCOMPARE(openOrder(), first);
    // Both windows must be closed and really deleted before the next opening; otherwise openOrder
    // could return an existing window and the check for empty boxes would say nothing about a
    // fresh load.
    first->close();
    second->close();
    deleteClosed();
    SalesAdd *blank = openOrder();
    QVERIFY(blank);
    QCOMPARE(text(blank, "KH_ID"), QString());
    QCOMPARE(text(blank, "companyname"), QString());
    QCOMPARE(blank->windowTitle(), QString("新建订餐记录"));
}

void TestSalesAdd::deliverNowOpensOrderForCustomer()
{
    TestHome home;
    const qint64 id = addShop(home);
    // The test clock stands at 12:30, as the salesdate check below shows, so this period applies
    // and its ZK of 90 has to appear in Allzk.
    home.insert("programstate", { { "fromtime", "12:00" }, { "totime", "13:00" }, { "ZK", "90" } });
    // Today is set to the clock's own date, so numbering goes on from LSH: 6 is the last number
    // used and the window shows 261214-00007.
    home.exec("update JSQ set Today = '2026-12-14', LSH = 6");
    app().PhoneID = QStringLiteral("13911112222"); // ignored: a customer came

    // The customer window's deliver-now button hands the customer over.
    app().CurrentRecordId = int(id);
    QWidget *detail = WindowOpeners::open(QStringLiteral("frmCustDetail"));
    QVERIFY(detail);
    child<QPushButton>(detail, "image1")->click();
    auto *w = WindowRegistry::instance().find<SalesAdd>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // A window opened for a customer is not marked as a call window; that mark belongs to those
    // opened as SalesAdd:new.
    QVERIFY(!w->isCallInstance());

    QCOMPARE(w->windowTitle(), QString("新建张三--VIP 订餐记录"));
    QCOMPARE(app().CurrentCustomerKey, QString());
    QCOMPARE(text(w, "KH_ID"), kKey);
    QCOMPARE(text(w, "khid"), QString::number(id));
    QCOMPARE(text(w, "companyname"), QString("张三"));
    QCOMPARE(text(w, "tel"), QString("12345678"));
    QCOMPARE(text(w, "mobil"), QString("13900000000"));
    // The address list is built from two columns of the customer record: company_address first,
    // then company_fax. The first one is preselected.
    QCOMPARE(w->Custadd->count(), 2);
    QCOMPARE(w->Custadd->itemText(0), QString("东风路1号"));
    QCOMPARE(w->Custadd->itemText(1), QString("西山路2号"));
    QCOMPARE(w->Custadd->currentText(), QString("东风路1号"));
    // All three couriers are offered, and the selection follows the customer's company_industry.
    QCOMPARE(w->industry->count(), 3);
    QCOMPARE(w->industry->currentText(), QString("李四"));
    QCOMPARE(text(w, "orderno"), QString("261214-00007"));
    QCOMPARE(text(w, "salesdate"), QString("2026/12/14 12:30:00"));
    QCOMPARE(text(w, "Allzk"), QString("90"));
    // The preset fragments are already loaded at this point, but the list stays hidden until
    // Image6 is clicked.
    QCOMPARE(w->setadd->count(), 2);
    QVERIFY(!w->setadd->isVisible());
    QVERIFY(w->ckflag->isChecked());
    QVERIFY(!w->SMStz->isChecked());
    QCOMPARE(w->Combo2->count(), 5);
    QCOMPARE(w->Combo2->currentText(), QString());
    QCOMPARE(w->size(), QSize(885, 576));
    QCOMPARE(child<QToolButton>(w, "Image7")->toolTip(), QString("点击显示客户详细资料"));
    QCOMPARE(child<QToolButton>(w, "Image6")->toolTip(), QString("点此可快选预设地址"));
    // The note names what the save leaves on the clipboard: the ticket.
    QCOMPARE(child<QLabel>(w, "clipboardNote")->text(),
        QString("注：保存后，订单小票的内容会自动复制到系统剪贴板，用户可直接粘贴到飞信软件或QQ软件里，"
                "将小票内容免费发送到配送员的手机上"));

    // Opening again brings the same window forward without loading it again.
    app().CurrentCustomerKey = QStringLiteral("K-OTHER");
    QCOMPARE(openOrder(), w);
    QCOMPARE(app().CurrentCustomerKey, QString("K-OTHER"));
    QCOMPARE(text(w, "KH_ID"), kKey);

    // The customer icon opens the customer found at load.
    deleteClosed();
    // The id is reset so that the check after the click proves that the icon wrote it, and not
    // that the value was left over from opening the customer window above.
    app().CurrentRecordId = 0;
    w->Image7->click();
    QCOMPARE(app().CurrentRecordId, int(id));
    QVERIFY(home.prompts->asked.isEmpty());
    QWidget *shown = nullptr;
    // The customer window is looked up by object name among the registered ones, which spares this
    // test its class. If several matched, the last would be taken.
    for (QWidget *open : WindowRegistry::instance().windows())
        if (open->objectName() == QLatin1String("frmCustDetail"))
            shown = open;
    QVERIFY(shown && shown->isVisible());

    // The lines are entered after the checks and only for the picture, so that it shows a filled
    // order.
    fillTwoLines(w);
    saveShot(w, "SalesAdd");
}

void TestSalesAdd::callerNumberWithoutCustomer_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("mobil");
    QTest::addColumn<QString>("tel");
    // The rows lie on both sides of 11 characters: exactly 11 goes into mobil, while 7 and 12 both
    // go into tel. The empty row makes sure that no call leaves both boxes empty.
    QTest::newRow("11 characters: a mobile") << "13912345678"
                                             << "13912345678"
                                             << "";
    QTest::newRow("7 characters") << "5123456"
                                  << ""
                                  << "5123456";
    QTest::newRow("12 characters") << "051212345678"
                                   << ""
                                   << "051212345678";
    QTest::newRow("no call yet") << ""
                                 << ""
                                 << "";
}

void TestSalesAdd::callerNumberWithoutCustomer()
{
    QFETCH(QString, caller);
    QFETCH(QString, mobil);
    QFETCH(QString, tel);
    TestHome home;
    addShop(home);
    // The number is read while a window loads, so it must be set before the first opening. Loading
    // does not use it up, unlike the customer key: the ordinary window and the call window opened
    // after it both show it.
    app().PhoneID = caller;

    // The caller-ID intake opens one window per call, beside the ordinary one.
    auto *ordinary = openOrder();
    QVERIFY(ordinary);
    // The suffix :new asks for another window each time, so two calls in a row give two separate
    // orders. The plain name goes on meaning the ordinary window, as the check after these shows.
    auto *first = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd:new")));
    auto *second = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd:new")));
    QVERIFY(first && second && first != second && first != ordinary && second != ordinary);
    QVERIFY(first->isCallInstance() && second->isVisible());
    QCOMPARE(openOrder(), ordinary);

    for (SalesAdd *w : { ordinary, first }) {
        QCOMPARE(text(w, "mobil"), mobil);
        QCOMPARE(text(w, "tel"), tel);
        QCOMPARE(w->windowTitle(), QString("新建订餐记录"));
        QCOMPARE(text(w, "KH_ID"), QString());
        // An order without a stored customer shows 0 in khid, not an empty box.
        QCOMPARE(text(w, "khid"), QString("0"));
        QCOMPARE(text(w, "companyname"), QString());
        QCOMPARE(w->Custadd->count(), 0);
        QCOMPARE(w->industry->currentIndex(), -1);
    }

    // With the ordinary window closed, the next opening loads a new one.
    ordinary->close();
    deleteClosed();
    auto *again = openOrder();
    // The new window is compared only with the two that still exist. The ordinary one has been
    // deleted and its memory may be used again, so a comparison with that pointer would prove
    // nothing.
    QVERIFY(again && again != first && again != second && !again->isCallInstance());
}

void TestSalesAdd::keyOfNoCustomer()
{
    TestHome home;
    addShop(home);
    // A key that matches no record. The window keeps it in KH_ID but shows khid 0 and leaves the
    // customer's boxes empty.
    app().CurrentCustomerKey = QStringLiteral("K-GONE");
    app().PhoneID = QStringLiteral("13912345678"); // not read: a key came
    auto *w = openOrder();
    QCOMPARE(w->windowTitle(), QString("新建订餐记录"));
    QCOMPARE(text(w, "KH_ID"), QString("K-GONE"));
    QCOMPARE(text(w, "khid"), QString("0"));
    QCOMPARE(text(w, "mobil"), QString());
    QCOMPARE(text(w, "tel"), QString());
    QCOMPARE(app().CurrentCustomerKey, QString());

    w->Image7->click();
    QCOMPARE(home.prompts->texts(), QStringList { "找不到客户记录" });
    QCOMPARE(home.prompts->asked.last().title, QString());
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::None);

    // Saved as an order without customer: the customer comes from the boxes.
    home.prompts->clear();
    // A successful save closes the window and it is then deleted, so w must not be used after
    // that. The QPointer turns null at the delete and lets the end of the test check it.
    QPointer<SalesAdd> guard(w);
    w->companyname->setText(QStringLiteral("韩梅梅"));
    w->Custadd->setEditText(QStringLiteral("南京路9号"));
    fillTwoLines(w);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "订单录入操作成功！" });
    QCOMPARE(home.count("company", "company_name = '韩梅梅' and company_address = '南京路9号'"), 1);
    // The join follows the order's own key to the customer, so it proves that the order belongs to
    // the record just created from the boxes and not to K-GONE.
    QCOMPARE(
        home.value("select a.company_name from sales b join company a on a.company_key = b.company_key").toString(),
        QString("韩梅梅"));
    QCOMPARE(home.count("company", "company_key = 'K-GONE'"), 0);
    deleteClosed();
    QVERIFY(!guard);
}

void TestSalesAdd::unreadCustomerOrDiscountIsTold_data()
{
    QTest::addColumn<QString>("cause"); // a table made unreadable, or "lock": another PC's save
    QTest::addColumn<bool>("customerTold");
    QTest::addColumn<bool>("discountTold");
    QTest::addColumn<QString>("shownDiscount");
    // In the first two rows only one read fails and the other must still work: without the
    // customer the discount is 90, and without the periods it falls back to 100. The lock row
    // makes both fail.
    QTest::newRow("customer") << "company" << true << false << "90";
    QTest::newRow("discount periods") << "programstate" << false << true << "100";
    QTest::newRow("another PC's lock") << "lock" << true << true << "100";
}

void TestSalesAdd::unreadCustomerOrDiscountIsTold()
{
    // A customer or the discount periods that cannot be read are not "no customer" and
    // "no discount": the operator is told, in one message; the order saved once the file
    // reads again is the customer's, and the stored customer stays as it was.
    QFETCH(QString, cause);
    QFETCH(bool, customerTold);
    QFETCH(bool, discountTold);
    QFETCH(QString, shownDiscount);
    // In SQLite's WAL mode readers are not held up by another connection's write, so the lock row
    // could not make a read fail. With a rollback journal a lock can shut readers out.
    Db::setJournal(Db::Journal::Rollback);
    // A failed QCOMPARE returns from the function at once, and the guard restores the mode in that
    // case as well. It is declared before home, so it runs after home has been destroyed.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    addShop(home);
    home.insert("programstate", { { "fromtime", "12:00" }, { "totime", "13:00" }, { "ZK", "90" } });
    // What the window's boxes would hold (the order itself moves the balance and points).
    const QString customerSql = QStringLiteral("select id, company_key, company_name, company_address, company_fax, "
                                               "company_tel, company_mobil, company_client_type, company_industry "
                                               "from company order by id");
    // Taken before the table is renamed or the lock is held, as the query itself would fail
    // afterwards.
    const QStringList customers = tableRows(home.db(), customerSql);

    // The lock exists only for its own row. Below, whether otherPc holds a value also decides
    // which messages are expected.
    std::optional<OtherPcLock> otherPc;
    if (cause == QLatin1String("lock"))
        otherPc.emplace(home);
    else
        home.exec(QStringLiteral("alter table %1 rename to %1_away").arg(cause));
    app().CurrentCustomerKey = kKey;
    QPointer<SalesAdd> w = openOrder();
    QVERIFY(w);
    // Under the lock the dish menu tells its own failure first.
    QVERIFY2(home.prompts->asked.size() == (otherPc ? 2 : 1), qPrintable(home.prompts->texts().join("\n---\n")));
    const QString told = home.prompts->lastText();
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(told.contains(QStringLiteral("客户资料没有读出")), customerTold);
    QCOMPARE(told.contains(QStringLiteral("时段折扣没有读出")), discountTold);
    if (otherPc) // each read failed for this one reason, told once
        QCOMPARE(told.count(QStringLiteral("另一台电脑使用（已锁定）")), 1);
    else
        QVERIFY2(told.contains(cause), qPrintable(told));
    // The key is kept although its record could not be read. The save further down needs it to
    // book the order to 张三 instead of creating a new customer.
    QCOMPARE(text(w, "KH_ID"), kKey);
    QCOMPARE(text(w, "Allzk"), shownDiscount);
    QVERIFY(!w->Allzk->isReadOnly()); // a discount can still be typed
    if (otherPc)
        saveShot(w, "SalesAdd-unread-under-lock", ShotShow::ShowFirst);

    // The customer icon tells the failed read, not that there is no customer.
    if (customerTold) {
        home.prompts->clear();
        w->Image7->click();
        QCOMPARE(home.prompts->asked.size(), 1);
        QVERIFY2(home.prompts->lastText().startsWith(QStringLiteral("这张订单的客户资料没有读出")),
            qPrintable(home.prompts->lastText()));
    }

    if (otherPc)
        otherPc->release();
    else
        home.exec(QStringLiteral("alter table %1_away rename to %1").arg(cause));
    home.prompts->clear();
    fillTwoLines(w);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "订单录入操作成功！" });
    QCOMPARE(home.value("select company_key from sales").toString(), kKey);
    // The customer's boxes were never filled in two of the rows, so a save that wrote them back
    // would blank the stored name, address and numbers. The full listing before and after shows
    // that it does not.
    QCOMPARE(tableRows(home.db(), customerSql), customers);
    deleteClosed();
    QVERIFY(!w);
}

void TestSalesAdd::remarkAddressAndInvoiceHandlers()
{
    TestHome home;
    addShop(home);
    auto *w = openOrder();

    // Delivery-time phrases join the end of the remark as they are picked.
    w->HtContent->setPlainText(QStringLiteral("多放辣"));
    // Setting the index in code does not emit activated, which Qt sends only for a user's choice.
    // The signal is therefore emitted by hand, after the index, so that the box already shows the
    // phrase when the handler runs.
    w->Combo2->setCurrentIndex(0);
    emit w->Combo2->activated(0);
    w->Combo2->setCurrentIndex(3);
    emit w->Combo2->activated(3);
    QCOMPARE(w->HtContent->toPlainText(), QString("多放辣11点送到12:30点送到"));
    QCOMPARE(w->Combo2->currentText(), QString("12:30点送到"));
    // Typing into the phrase box changes nothing else.
    w->Combo2->setEditText(QStringLiteral("尽快"));
    QCOMPARE(w->HtContent->toPlainText(), QString("多放辣11点送到12:30点送到"));

    // The invoice box adds its note, and unticking removes every copy of it.
    w->HtContent->clear();
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QString("要求提供发票"));
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QString());
    // Three clicks tick, untick and tick again. A single copy of the note is left, so repeated use
    // does not pile it up.
    w->invoicetype->click();
    w->invoicetype->click();
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QString("要求提供发票"));
    // A second copy is typed in after a space. Unticking takes out both copies and leaves the
    // space between them, hence the expected single blank.
    w->HtContent->setPlainText(w->HtContent->toPlainText() + " 要求提供发票");
    w->invoicetype->click();
    QCOMPARE(w->HtContent->toPlainText(), QString(" "));

    // Preset fragments: the picture shows the list, a pick joins the address and hides it.
    w->Custadd->setEditText(QStringLiteral("东风路1号"));
    QVERIFY(!w->setadd->isVisible());
    w->Image6->click();
    QVERIFY(w->setadd->isVisible());
    emit w->setadd->activated(0);
    QCOMPARE(w->Custadd->currentText(), QString("东风路1号3栋"));
    QVERIFY(!w->setadd->isVisible());
    w->Image6->click();
    emit w->setadd->activated(1);
    QCOMPARE(w->Custadd->currentText(), QString("东风路1号3栋501室"));
    // Leaving the list hides it as well.
    w->activateWindow();
    w->Image6->click();
    w->setadd->setFocus();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent directly to the list, so the check does not depend on how the platform
    // moves the focus.
    QCoreApplication::sendEvent(w->setadd, &out);
    QVERIFY(!w->setadd->isVisible());

    // The ticket's text routines.
    QString address = QStringLiteral("  江苏省连云港市海州区东风路一号院  ");
    // The count is in ticket columns, two for each Chinese character: 16 characters give 32. The
    // argument is changed as well: the blanks at both ends are cut off, and the trimmed text is
    // what changLine gets below.
    QCOMPARE(SalesAdd::CheckStringLength(address), 32);
    QCOMPARE(address, QString("江苏省连云港市海州区东风路一号院"));
    // The break comes after 11 Chinese characters, which is 22 columns, and the remaining 5 go on
    // the second line.
    QCOMPARE(SalesAdd::changLine(address), QString("江苏省连云港市海州区东\n风路一号院"));
}

void TestSalesAdd::pickerHandsOverKeyAndCourier()
{
    TestHome home;
    const qint64 id = addShop(home);
    home.addCustomer(QStringLiteral("李雷"),
        { { "company_key", "K-LL" }, { "company_address", "西湖路3号" }, { "company_industry", "小张" } });
    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    // The picker passes on only the key and the courier, and takeCustomer puts them into the open
    // order. That is why the name, address and khid checked below still belong to 张三.
    auto *picker = frmSelectKH::openFor(w, [w](const PickedCustomer &c) { w->takeCustomer(c.key, c.industry); });
    auto *grid = child<QTableView>(picker, "DataGrid1");
    // The row must be current before the button is clicked, as it decides which customer is handed
    // over.
    grid->setCurrentIndex(grid->model()->index(0, 1)); // newest first: 李雷
    child<QPushButton>(picker, "command1")->click();
    QCOMPARE(text(w, "KH_ID"), QString("K-LL"));
    QCOMPARE(w->industry->currentText(), QString("小张"));
    // The boxes and the customer found at load stay.
    QCOMPARE(text(w, "companyname"), QString("张三"));
    QCOMPARE(w->Custadd->currentText(), QString("东风路1号"));
    QCOMPARE(text(w, "khid"), QString::number(id));
}

void TestSalesAdd::refusedSavesKeepWindowAndWriteNothing()
{
    TestHome home;
    addShop(home);
    home.exec("update JSQ set Today = '2026-12-14', LSH = 4");
    auto *w = openOrder();
    fillTwoLines(w);
    w->companyname->setText(QStringLiteral("路人"));
    // Counted before the first attempt, since a save for a typed-in customer could create a
    // record; the number must be the same after all three refusals.
    const int customers = home.count("company");

    // No customer and no address.
    w->command1->click();
    // A typed name alone is not enough for an order without a customer. Each later step mends the
    // previous reason, so each refusal is reached by itself.
    QCOMPARE(home.prompts->texts(), QStringList { "客户地址没填" });
    QCOMPARE(home.prompts->asked.last().title, QString("订餐"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);

    // An address, the notice ticked, no delivery person.
    w->Custadd->setEditText(QStringLiteral("人民路5号"));
    w->SMStz->setChecked(true);
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QString("选择短讯通知配送员时需要选定配送员"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);

    // A total that is not above zero.
    w->SMStz->setChecked(false);
    // The lines still add up to 35.5 and only the box is overwritten. The refusal shows that the
    // save goes by the total in the box and does not add up the lines again.
    w->totalMx->setText(QStringLiteral("0.00"));
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QString("总金额为空或为0，不能创建配送记录"));
    QCOMPARE(home.prompts->asked.size(), 3);

    QVERIFY(w->isVisible());
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("SalesMX"), 0);
    // A refused save uses up no number: LSH stays at 4 and the window still shows 00005.
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 4);
    QCOMPARE(home.value("select kcl from product where product = '宫保鸡丁'").toInt(), 50);
    QCOMPARE(text(w, "orderno"), QString("261214-00005"));
    QCOMPARE(w->lines()->filledLines().size(), 2);
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.clipboard->content, QString());
}

void TestSalesAdd::saveWithCourierNotice()
{
    TestHome home;
    addShop(home);
    // Both listeners must exist before the save, as they are there to catch what it sends to the
    // main window and to the notices.
    MainWindowSpy main;
    NoticeLog notices;

    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    QPointer<SalesAdd> guard(w);
    fillTwoLines(w);
    QCOMPARE(text(w, "totalMx"), QString("35.5"));
    QCOMPARE(w->industry->currentText(), QString("李四"));
    w->SMStz->setChecked(true);
    w->ckflag->setChecked(false);
    w->command1->click();

    QCOMPARE(home.prompts->texts(), QStringList { "订单录入操作成功！" });
    QCOMPARE(home.prompts->asked.last().title, QString("订餐"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Information);
    QVERIFY(!w->isVisible());
    deleteClosed();
    QVERIFY(!guard);

    QCOMPARE(home.count("sales"), 1);
    QCOMPARE(home.count("SalesMX"), 2);
    // The stored ckflag is 1 although the window's ckflag box was unticked, so the column does not
    // follow the print choice.
    QCOMPARE(home.value("select ckflag from sales").toString(), QString("1"));
    QCOMPARE(home.value("select kcl from product where product = '宫保鸡丁'").toInt(), 48);
    QCOMPARE(home.value("select kcl from product where product = '可乐'").toInt(), 17);
    // The order's total is taken off the customer's balance: 100 - 35.5 = 64.5. The points beside
    // it rise by 3, from 35.5 at one per full 10.
    QCOMPARE(home.value("select company_field1 from company where company_key = ?", { kKey }).toDouble(), 64.5);
    QCOMPARE(home.value("select company_income from company where company_key = ?", { kKey }).toInt(), 3);

    // The courier's notice, at the courier's number.
    QSqlQuery q(home.smsDb());
    QVERIFY(q.exec("select Content, MobilNO, LmtSend from sms"));
    QVERIFY(q.next());
    QCOMPARE(
        q.value(0).toString(), QString("张三/12345678  13900000000/东风路1号[宫保鸡丁(少辣)2份可乐3份]总计:35.5元"));
    // The number comes from the courier's own row and not from the customer, whose numbers appear
    // only inside the text.
    QCOMPARE(q.value(1).toString(), QString("13800000001"));
    QCOMPARE(q.value(2).toString(), QString("1"));
    QVERIFY(!q.next());

    // Not printed, but the ticket is on the clipboard.
    QVERIFY(home.printers->jobs.isEmpty());
    const QString ticket = home.clipboard->content;
    QVERIFY(ticket.startsWith("\n配送员:李四\n订单号:261214-00001\n客户名称:张三\n"));
    QVERIFY(ticket.contains("宫保鸡丁(少辣)         2    12.5\n可乐                   3    3.5\n"));
    QVERIFY(ticket.contains("总计:35.5元     收款:    \n"));

    // The pending list was shown; a dispatched order is not on it.
    // The main window shows the pending orders: the order went out with its courier.
    QCOMPARE(notices.seen, QStringList { "orderSaved:" + home.value("select id from sales").toString() });
    QCOMPARE(main.kind(), QString("SalesList"));
    QCOMPARE(main.rows(), 0);
}

void TestSalesAdd::noticeThatCannotBeQueuedIsWarned()
{
    TestHome home;
    addShop(home);
    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    fillTwoLines(w);
    chooseCourier(w, QStringLiteral("王五")); // no mobile number on file
    w->SMStz->setChecked(true);
    w->command1->click();
    // The exact list fixes the order of the messages: the save is confirmed first and the failed
    // notice is told after it. The notice does not undo the order, as the single sales row below
    // shows.
    QCOMPARE(home.prompts->texts(), (QStringList { "订单录入操作成功！", "短讯未能加入发送队列：没有手机号码" }));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Warning);
    QCOMPARE(home.prompts->asked.last().title, QString("订餐"));
    QCOMPARE(home.count("sales"), 1);
    QCOMPARE(smsRows(home), 0);
    QVERIFY(!w->isVisible());
    QVERIFY(!home.clipboard->content.isEmpty());
}

void TestSalesAdd::ticketRunOverPrintersAndCopies_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("printed");
    // Both prices are exact ties that binary floating point holds without error, so they reveal
    // the rounding rule. A tie goes to the even digit: 12.25 prints as 12.2, where rounding half
    // up would give 12.3, and 12.75 prints as 12.8.
    QTest::newRow("12.25") << "12.25"
                           << "12.2";
    QTest::newRow("12.75") << "12.75"
                           << "12.8";
}

void TestSalesAdd::ticketRunOverPrintersAndCopies()
{
    QFETCH(QString, price);
    QFETCH(QString, printed);
    TestHome home;
    addShop(home);
    home.exec("update product set price = ? where product = '宫保鸡丁'", { price });
    home.exec("update DriveInfo set kh_name = '澜柏快餐', kh_tel = '0518-1234567', kh_add = '海连路8号', "
              "des1 = '欢迎再次光临', des2 = '  ', Prtfontsize = '10', Serno = '2'");
    home.printers->names = { QStringLiteral("厨房"), QStringLiteral("前台") };

    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    quickEntry(w, QStringLiteral("001"));
    // The window shows the unrounded price; the rounding to one decimal appears only on the
    // ticket.
    QCOMPARE(text(w, "totalMx"), price);
    w->HtContent->setPlainText(QStringLiteral("不要香菜"));
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "订单录入操作成功！" });

    // The test clock moves only when a test moves it, so reading it after the save gives the same
    // time as the one on the ticket.
    const QString time = TicketComposer::printTime(home.clock->now());
    // The three values go in with one arg call, which replaces the placeholders in a single pass,
    // so a percent sign inside a value could not be taken for another placeholder.
    const QString body = golden("deliverysave_ticket.txt").arg(price, printed, time);
    const QString header = golden("deliverysave_header.txt");
    const QList<PrintedJob> &jobs = home.printers->jobs;
    QCOMPARE(jobs.size(), 4);
    // Two printers with two jobs each make four, and one printer's jobs are finished before the
    // next printer starts.
    const QStringList printers { "厨房", "厨房", "前台", "前台" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(jobs.at(i).printerName, printers.at(i));
        // Only the first job on each printer, at index 0 and 2, starts with the header; the second
        // is the body alone. The clipboard gets the body without the header too.
        QCOMPARE(jobs.at(i).text, i % 2 == 0 ? header + body : body);
    }
    QCOMPARE(home.clipboard->content, body);
}

void TestSalesAdd::noPrinterSavesAndSaysSoOnce()
{
    TestHome home;
    addShop(home);
    home.printers->names.clear();
    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    fillTwoLines(w);
    QVERIFY(w->ckflag->isChecked());
    w->command1->click();

    // The save's own message first, then one word about the ticket; the order stands.
    QCOMPARE(home.prompts->texts(), (QStringList { "订单录入操作成功！", "没有可用的打印机，小票未打印" }));
    QCOMPARE(home.prompts->asked.last().title, QString("订餐"));
    QCOMPARE(home.count("sales"), 1);
    QCOMPARE(home.count("SalesMX"), 2);
    QVERIFY(home.printers->jobs.isEmpty());
    QVERIFY(!w->isVisible());
    QVERIFY(home.clipboard->content.contains("宫保鸡丁(少辣)"));

    // Without 打印 ticked nothing is said about a printer.
    home.prompts->clear();
    // The test clock stands still, so without this step the second order would be taken at the
    // same moment as the first.
    home.clock->moment = home.clock->moment.addSecs(60); // a new record key
    // The first window emptied the key when it loaded, so it has to be handed over again for the
    // second order.
    app().CurrentCustomerKey = kKey;
    deleteClosed();
    // The old pointer has been dangling since deleteClosed and is replaced here before it is used
    // again.
    w = openOrder();
    fillTwoLines(w);
    w->ckflag->setChecked(false);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "订单录入操作成功！" });
}

void TestSalesAdd::failingLineInsertKeepsWindow()
{
    TestHome home;
    addShop(home);
    home.exec("update JSQ set Today = '2026-12-14', LSH = 2");
    // The trigger refuses each line insert, so the save fails in its middle and not at an input
    // check. This is what puts its rollback to the test.
    home.exec("create trigger refuse_lines before insert on SalesMX begin select raise(abort, '磁盘已满'); end");
    NoticeLog notices;

    app().CurrentCustomerKey = kKey;
    auto *w = openOrder();
    QPointer<SalesAdd> guard(w);
    fillTwoLines(w);
    w->SMStz->setChecked(true);
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY(home.prompts->lastText().startsWith(DeliveryOrderSave::kFailed));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked.last().title, QString("订餐"));

    // Nothing of the order is stored and nothing follows it.
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("SalesMX"), 0);
    QCOMPARE(home.value("select kcl from product where product = '宫保鸡丁'").toInt(), 50);
    QCOMPARE(home.value("select kcl from product where product = '可乐'").toInt(), 20);
    // Balance, points, stock and order number are checked along with the rows, because a save that
    // stored only part of its work would show in one of them.
    QCOMPARE(home.value("select company_field1 from company where company_key = ?", { kKey }).toDouble(), 100.0);
    QCOMPARE(home.value("select company_income from company where company_key = ?", { kKey }).toInt(), 0);
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 2);
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(smsRows(home), 0);
    QCOMPARE(home.clipboard->content, QString());
    QVERIFY(notices.seen.isEmpty());

    // The window stays open with what the operator entered.
    deleteClosed();
    // The guard is tested first, so w is not touched if the window was deleted after all. Running
    // the deferred deletes before this makes sure that none was still waiting.
    QVERIFY(guard && w->isVisible());
    QCOMPARE(text(w, "totalMx"), QString("35.5"));
    QCOMPARE(w->lines()->filledLines().size(), 2);
    QCOMPARE(text(w, "orderno"), QString("261214-00003"));
    QVERIFY(w->SMStz->isChecked());

    // Once the fault is gone the same window saves.
    home.exec("drop trigger refuse_lines");
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QString("订单录入操作成功！"));
    // Two lines, not more, show that the failed attempt left nothing behind that the repeated save
    // would add to.
    QCOMPARE(home.count("SalesMX"), 2);
    QCOMPARE(smsRows(home), 1);
}

// The order window is made of widgets, so the generated main has to create an application object
// before the tests run. The moc file is included below because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestSalesAdd)
#include "tst_salesadd.moc"
