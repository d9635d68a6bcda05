// Lists that follow what is changed elsewhere, through the change notices: the calls of a
// number that becomes a customer, a recording that ends, a lookup list added to while a
// window offers it, the main window's customer list after an order, the SMS compose
// window's customers, the pending orders after a dispatch, the customer window's record
// tabs with the account figures beside them, and the main list over an operator renamed.
#include "../callerid/FakeTelephoneBox.h"
#include "MainWindowSpy.h"
#include "Shots.h"
#include "TestHome.h"
#include "core/PasswordHash.h"

#include "callerid/TelephoneBoxMonitor.h"
#include "core/AppState.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/followups/ActionAdd.h"
#include "ui/followups/ActionDetal.h"
#include "ui/followups/AddChance.h"
#include "ui/followups/ServiceAdd.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/SalesAdd.h"
#include "ui/orders/SalesDetail.h"
#include "ui/refdata/ReferenceListEditor.h"
#include "ui/settings/changePwd.h"
#include "ui/sms/SMSsend.h"

#include "ui/core/CallListView.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
QStringList column(CallListView *list, int c)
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
    void dispatchedOrderLeavesThePendingList();
    void editedInteractionShowsInTheListAndTheCustomerWindow();
    void customerFiguresFollowTheirTab_data();
    void customerFiguresFollowTheirTab();
    void listOfTheOperatorFollowsItsRename();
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

void TestFreshLists::dispatchedOrderLeavesThePendingList()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
    home.addCustomer(QStringLiteral("李四"), { { "company_key", "K2" }, { "company_address", "西山路2号" } });
    home.insert("industry", { { "industry", "小王" } });
    MainWindowSpy main;

    // Two orders taken without a courier: the main window shows them waiting.
    for (const char *key : { "K1", "K2" }) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().CurrentCustomerKey = QString::fromLatin1(key);
        auto *order = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
        QVERIFY(order);
        order->industry->setCurrentIndex(-1);
        order->totalMx->setText(QStringLiteral("20"));
        order->command1->click();
        QCOMPARE(home.prompts->lastText(), QString("订单录入操作成功！"));
        home.clock->moment = home.clock->moment.addSecs(60); // the next order's key is its own
    }
    QCOMPARE(main.kind(), QString("SalesList"));
    QCOMPARE(main.column(3), QStringList({ "西山路2号", "东风路1号" }));

    // 张三's order, opened from the list, goes out with 小王.
    ListGrid *grid = main.window()->DataGrid1;
    const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    auto *detail = WindowRegistry::instance().find<SalesDetail>();
    QVERIFY(detail);
    detail->industry->setCurrentIndex(detail->industry->findText(QStringLiteral("小王")));
    detail->Image6->click();
    QCOMPARE(home.value("select ckflag from sales where company_key = 'K1'").toString(), QString("1"));

    // The list shown leaves it at once, and keeps its kind; nothing read it again by hand.
    QCOMPARE(main.kind(), QString("SalesList"));
    QCOMPARE(main.column(3), QStringList { "西山路2号" });
    QCOMPARE(main.window()->Label2->text(), QString("显示共 1 条记录"));
}

void TestFreshLists::editedInteractionShowsInTheListAndTheCustomerWindow()
{
    TestHome home;
    const qint64 customer = home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    const qint64 id = home.insert("KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "回访" } });
    MainWindowSpy main;
    main.window()->interactionListCommand();
    QCOMPARE(main.column(2), QStringList { "回访" });
    app().CurrentRecordId = int(customer);
    auto *customerWindow = qobject_cast<frmCustDetail *>(WindowOpeners::open(QStringLiteral("frmCustDetail")));
    QVERIFY(customerWindow);
    QCOMPARE(customerWindow->DataGrid1->cell(0, 2).toString(), QString("回访"));

    // An edit: the interaction list shown and the customer's interactions follow.
    app().CurrentRecordId = int(id);
    auto *edit = qobject_cast<ActionDetal *>(WindowOpeners::open(QStringLiteral("ActionDetal")));
    QVERIFY(edit);
    edit->ActionTitle->setText(QStringLiteral("再次回访"));
    edit->Command1->click();
    QCOMPARE(home.prompts->lastText(), QString("交往已成功修改"));
    QCOMPARE(main.kind(), QString("ActionList"));
    QCOMPARE(main.column(2), QStringList { "再次回访" });
    QCOMPARE(customerWindow->DataGrid1->cell(0, 2).toString(), QString("再次回访"));

    // A new one for the customer shown: its tab has both.
    auto *add = qobject_cast<ActionAdd *>(WindowOpeners::open(QStringLiteral("ActionAdd")));
    QVERIFY(add);
    add->ActionTitle->setText(QStringLiteral("送优惠券"));
    add->Command1->click();
    QCOMPARE(home.prompts->lastText(), QString("交往已成功加入"));
    QCOMPARE(customerWindow->DataGrid1->rowTotal(), 2);
}

void TestFreshLists::customerFiguresFollowTheirTab_data()
{
    QTest::addColumn<QString>("change"); // "redemption" of 20 points, or an "order" of 20
    QTest::addColumn<QString>("typed"); // a box the operator is editing: "descript", "income" or ""
    // 帐户余额, 可用积分, 累计积分, 累计消费 as the window shows them afterwards.
    QTest::addColumn<QStringList>("figures");
    QTest::newRow("redemption") << "redemption"
                                << "" << QStringList { "100", "30", "7", "50" };
    QTest::newRow("redemption, remark being typed") << "redemption"
                                                    << "descript" << QStringList { "100", "30", "7", "50" };
    // The operator's own figure stays in the box; 修改 would store it.
    QTest::newRow("redemption, points typed over") << "redemption"
                                                   << "income" << QStringList { "100", "99", "7", "50" };
    // Balance charged 20; 2 points at 10 a point; spending 20 more.
    QTest::newRow("order") << "order"
                           << "" << QStringList { "80", "52", "9", "70" };
}

void TestFreshLists::customerFiguresFollowTheirTab()
{
    QFETCH(QString, change);
    QFETCH(QString, typed);
    QFETCH(QStringList, figures);
    TestHome home;
    const qint64 id = home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K1" }, { "company_address", "东风路1号" }, { "company_field1", 100 },
            { "company_income", 50 }, { "company_zgrs", 7 }, { "company_prestige", 50 } });
    home.exec("update JSQ set isJiFen = '1', JFDW = '10'");
    app().CurrentRecordId = int(id);
    auto *customer = qobject_cast<frmCustDetail *>(WindowOpeners::open(QStringLiteral("frmCustDetail")));
    QVERIFY(customer);
    const auto shown = [customer] {
        return QStringList { customer->ZHYE->text(), customer->income->text(), customer->ZGRS->text(),
            customer->XYD->text() };
    };
    QCOMPARE(shown(), QStringList({ "100", "50", "7", "50" }));
    const bool redemption = change == QLatin1String("redemption");
    ListGrid *tab = redemption ? customer->DataGrid3 : customer->DataGrid4;
    customer->SSTab1->setCurrentWidget(tab->parentWidget());
    QCOMPARE(tab->rowTotal(), 0);
    if (typed == QLatin1String("descript"))
        customer->descript->insertPlainText(QStringLiteral("常客"));
    else if (typed == QLatin1String("income"))
        customer->income->setText(QStringLiteral("99"));

    if (redemption) {
        // Opened beside the customer window, it takes that customer.
        auto *add = qobject_cast<AddChance *>(WindowOpeners::open(QStringLiteral("AddChance")));
        QVERIFY(add);
        QCOMPARE(add->KH_ID->text(), QString("K1"));
        QTest::keyClicks(add->Chance_No, QStringLiteral("20"));
        add->chance_title->setText(QStringLiteral("保温杯"));
        add->Command1->click();
        QCOMPARE(home.prompts->lastText(), QString("兑换积分录入操作成功！"));
    } else {
        auto *order
            = qobject_cast<SalesAdd *>(WindowOpeners::openFor(QStringLiteral("SalesAdd"), QStringLiteral("K1")));
        QVERIFY(order);
        order->totalMx->setText(QStringLiteral("20"));
        order->ckflag->setChecked(false);
        order->command1->click();
        QCOMPARE(home.prompts->lastText(), QString("订单录入操作成功！"));
    }

    // The new row and the figures it changed, together; what the operator is typing stays.
    QCOMPARE(tab->rowTotal(), 1);
    QCOMPARE(shown(), figures);
    QCOMPARE(customer->descript->toPlainText(), typed == QLatin1String("descript") ? QString("常客") : QString());
    if (redemption && typed.isEmpty())
        saveShot(customer, QStringLiteral("redemption-points"), ShotShow::ShowFirst);
}

void TestFreshLists::listOfTheOperatorFollowsItsRename()
{
    // bob sees only his own customers; he renames himself.
    TestHome home;
    home.addUser("bob", PasswordHash::hash("old"));
    home.loginAs("bob", QStringLiteral("Uright=3;e_cust=1;"));
    home.addCustomer(QStringLiteral("张三"), { { "KH_CZZ", "bob" } });
    home.addCustomer(QStringLiteral("李四"), { { "KH_CZZ", "eve" } });
    MainWindowSpy main;
    main.window()->customerListCommand();
    QCOMPARE(main.column(1), QStringList { "张三" });

    auto *rename = qobject_cast<changePwd *>(WindowOpeners::open(QStringLiteral("changePwd")));
    QVERIFY(rename);
    rename->Text1->setText(QStringLiteral("bob"));
    rename->Text2->setText(QStringLiteral("old"));
    rename->Text5->setText(QStringLiteral("robert"));
    rename->Text3->setText(QStringLiteral("new"));
    rename->Text4->setText(QStringLiteral("new"));
    rename->command2->click();
    QTRY_COMPARE(home.prompts->lastText(), QString("已成功更改密码，下次登录生效"));

    // His customer stays in the list, stamped with the new name.
    QCOMPARE(main.kind(), QString("CustList"));
    QCOMPARE(main.column(1), QStringList { "张三" });
    QCOMPARE(main.column(15), QStringList { "robert" });
}

QTEST_MAIN(TestFreshLists)
#include "tst_freshlists.moc"
