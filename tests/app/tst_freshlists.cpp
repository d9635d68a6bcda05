// Lists that follow what is changed elsewhere, through the change notices: the calls of a
// number that becomes a customer, a recording that ends, a lookup list added to while a
// window offers it, the main window's customer list after an order, and the SMS compose
// window's customers.
#include "../callerid/FakeTelephoneBox.h"
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "callerid/TelephoneBoxMonitor.h"
#include "core/AppState.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/followups/ServiceAdd.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/SalesAdd.h"
#include "ui/refdata/ReferenceListEditor.h"
#include "ui/sms/SMSsend.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace
{
QStringList column(QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.append(list->topLevelItem(i)->text(c));
    return out;
}

// A new customer stored through its window, for the caller's number.
void addCustomerFor(const QString &number, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an earlier one closed
    app().PhoneID = number;
    auto *w = qobject_cast<frmCustAdd *>(WindowOpeners::open(QStringLiteral("frmCustAdd")));
    QVERIFY(w);
    w->companyname->setText(name);
    w->company_address->setText(QStringLiteral("幸福路1号"));
    w->command1->click();
}
}

class TestFreshLists : public QObject
{
    Q_OBJECT
private slots:
    void strangerRowsTakeTheNewCustomersName();
    void endedRecordingNamesItsRow();
    void addedServiceTypeReachesTheOpenWindow();
    void toolbarCustomerListAfterAnOrder();
    void composeWindowKeepsItsSearchOverANewCustomer();
};

void TestFreshLists::strangerRowsTakeTheNewCustomersName()
{
    TestHome home;
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today, QTime(9, 0)), "13812345678");
    home.addCall(QDateTime(today, QTime(10, 0)), "13812345678");
    home.addCall(QDateTime(today, QTime(11, 0)), "88886666");
    auto *calls = qobject_cast<QmMain *>(WindowOpeners::open(QStringLiteral("QmMain")));
    QVERIFY(calls);
    const QString stranger = QStringLiteral("陌生电话");
    QCOMPARE(column(calls->ListView3, 3), QStringList({ stranger, stranger, stranger }));

    // Shown: the rows of the number change at once.
    addCustomerFor(QStringLiteral("13812345678"), QStringLiteral("王先生"));
    QCOMPARE(column(calls->ListView3, 3), QStringList({ stranger, "王先生", "王先生" }));

    // Hidden: they have changed when the window is shown again.
    calls->hide();
    home.random->values.enqueue(54321); // a key of its own (the clock stands still)
    addCustomerFor(QStringLiteral("88886666"), QStringLiteral("李女士"));
    calls->show();
    QCOMPARE(column(calls->ListView3, 3), QStringList({ "李女士", "王先生", "王先生" }));
}

void TestFreshLists::endedRecordingNamesItsRow()
{
    TestHome home;
    home.exec("update DriveInfo set RecordFlag = '1'");
    TelephoneBoxGuard guard;
    auto *calls = qobject_cast<QmMain *>(WindowOpeners::open(QStringLiteral("QmMain:hidden")));
    QVERIFY(calls);
    calls->Timer1->stop(); // polled by hand
    calls->show();
    guard.box->ring(0);
    guard.box->fskCallerId(0, "13812345678");
    calls->monitor().tick();
    QCOMPARE(calls->ListView3->topLevelItemCount(), 1);
    QCOMPARE(calls->ListView3->topLevelItem(0)->text(7), QString());

    guard.box->offHook(0);
    calls->monitor().tick();
    guard.box->hangUp(0);
    calls->monitor().tick();
    const QString name = home.value("select WavFile from Tv_Cidlist").toString();
    QCOMPARE(name, QString("261214123000-13812345678-0.wav"));
    QCOMPARE(calls->ListView3->topLevelItem(0)->text(7), name);
}

void TestFreshLists::addedServiceTypeReachesTheOpenWindow()
{
    TestHome home;
    home.insert("servertype", { { "servertype", "咨询" } });
    auto *service = qobject_cast<ServiceAdd *>(WindowOpeners::open(QStringLiteral("ServiceAdd")));
    QVERIFY(service);
    QCOMPARE(service->service_type->count(), 1);
    service->service_type->setCurrentIndex(0);

    auto *editor = qobject_cast<ReferenceListEditor *>(WindowOpeners::open(QStringLiteral("SetServiceType")));
    QVERIFY(editor);
    editor->entryBoxes.at(0)->insert(QStringLiteral("投诉"));
    editor->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("服务类型添加成功"));

    // The open window offers the new type and keeps the type chosen before.
    QCOMPARE(service->service_type->count(), 2);
    QCOMPARE(service->service_type->itemText(1), QString("投诉"));
    QCOMPARE(service->service_type->currentText(), QString("咨询"));

    // A type changed in place or deleted there follows as well.
    editor->DataGrid1->setCurrentIndex(editor->DataGrid1->model()->index(1, 1));
    home.prompts->answers.enqueue(PromptAnswer::Yes);
    editor->command1->click();
    QCOMPARE(service->service_type->count(), 1);
    QCOMPARE(service->service_type->currentText(), QString("咨询"));
}

void TestFreshLists::toolbarCustomerListAfterAnOrder()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
    home.addCustomer(QStringLiteral("李四"), { { "company_key", "K2" }, { "company_address", "西山路2号" } });
    MainWindowSpy main;
    QCOMPARE(main.column(1), QStringList({ "李四", "张三" }));

    // An order saved: the main window shows the orders waiting for dispatch.
    app().CurrentCustomerKey = QStringLiteral("K1");
    auto *order = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
    QVERIFY(order);
    order->totalMx->setText(QStringLiteral("20"));
    order->command1->click();
    QCOMPARE(home.count("sales"), 1);
    QCOMPARE(main.kind(), QString("SalesList"));
    QCOMPARE(main.column(3), QStringList { "东风路1号" });

    // The toolbar's 客户列表 brings the customers back, and its query is the export's.
    app().CustomerListQuery = {};
    QTest::mouseClick(main.window()->Image14, Qt::LeftButton);
    QCOMPARE(main.kind(), QString("CustList"));
    QCOMPARE(main.column(1), QStringList({ "李四", "张三" }));
    QCOMPARE(app().CustomerListQuery.sql(), main.query());
    // Its caption does the same; the menu's 客户列表 lists the dine-in customer too.
    main.window()->SalesList(QStringLiteral("select 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"));
    QCOMPARE(main.kind(), QString("SalesList"));
    QTest::mouseClick(main.window()->Label10, Qt::LeftButton);
    QCOMPARE(main.kind(), QString("CustList"));
    QCOMPARE(main.rows(), 2);
    main.window()->mnuCustList->trigger();
    QCOMPARE(main.column(1), QStringList({ "李四", "张三", "堂吃" }));
}

void TestFreshLists::composeWindowKeepsItsSearchOverANewCustomer()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张一"), { { "company_mobil", "13800000001" } });
    home.addCustomer(QStringLiteral("李四"), { { "company_mobil", "13800000004" } });
    auto *compose = qobject_cast<SMSsend *>(WindowOpeners::open(QStringLiteral("SMSsend")));
    QVERIFY(compose);
    compose->Combo1->setEditText(QStringLiteral("客户名称"));
    compose->Text4->setText(QStringLiteral("张"));
    compose->command5->click();
    QCOMPARE(compose->DataGrid1->rowTotal(), 1);

    // A customer stored elsewhere joins the search shown; the one that does not match stays out.
    addCustomerFor(QStringLiteral("13912345678"), QStringLiteral("张二"));
    QCOMPARE(home.count("company", "company_name = ?", { QStringLiteral("张二") }), 1);
    QCOMPARE(compose->DataGrid1->rowTotal(), 2);
    QCOMPARE(compose->DataGrid1->cell(0, 1).toString(), QString("张二"));
    QCOMPARE(compose->DataGrid1->cell(1, 1).toString(), QString("张一"));
    QVERIFY(home.prompts->asked.size() <= 1); // the new customer's own success message
}

QTEST_MAIN(TestFreshLists)
#include "tst_freshlists.moc"
