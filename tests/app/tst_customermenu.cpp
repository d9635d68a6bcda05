// The main window's customer menu popped up over an open customer window: a new
// interaction starts with that customer and the customer window closes behind it; a new
// delivery order from the menu bar leaves it open; from the menu bar with no customer window the new
// interaction starts without a customer.
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/followups/ActionAdd.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/SalesAdd.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace
{
frmCustDetail *openCustomer(const TestHome &home)
{
    app().CurrentRecordId = qint32(home.addCustomer("张三", { { "company_key", "K-ZS" } }));
    return qobject_cast<frmCustDetail *>(WindowOpeners::open("frmCustDetail"));
}

// The customer window's right button: the main window's customer menu, and one of its items.
void chooseFromPopup(frmCustDetail *detail, QMenu *menu, QAction *item)
{
    emit detail->Frame1->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(menu->isVisible());
    QVERIFY(menu->actions().contains(item));
    item->trigger();
    menu->hide();
}
}

class TestCustomerMenu : public QObject
{
    Q_OBJECT
private slots:
    void newInteractionTakesTheCustomerAndClosesItsWindow();
    void newOrderLeavesTheCustomerWindowOpen();
};

void TestCustomerMenu::newInteractionTakesTheCustomerAndClosesItsWindow()
{
    TestHome home;
    MainWindowSpy main;
    QPointer<frmCustDetail> detail = openCustomer(home);
    QVERIFY(detail);
    QVERIFY(detail->isVisible());
    chooseFromPopup(detail, main.window()->mnuAddNew, main.window()->mnuAddAction);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *added = WindowRegistry::instance().find<ActionAdd>();
    QVERIFY(added);
    QVERIFY(added->isVisible());
    QCOMPARE(added->KH_ID->text(), QString("K-ZS"));
    QVERIFY(!detail || !detail->isVisible());
    QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());

    // From the menu bar, no customer window open: no customer.
    added->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.window()->mnuAddAction->trigger();
    added = WindowRegistry::instance().find<ActionAdd>();
    QVERIFY(added);
    QVERIFY(added->KH_ID->text().isEmpty());
}

void TestCustomerMenu::newOrderLeavesTheCustomerWindowOpen()
{
    TestHome home;
    MainWindowSpy main;
    QPointer<frmCustDetail> detail = openCustomer(home);
    QVERIFY(detail);
    // The order menu's item (the customer menu has none for orders).
    main.window()->mnuAddSales->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(WindowRegistry::instance().find<SalesAdd>());
    QVERIFY(detail);
    QVERIFY(detail->isVisible());
}

QTEST_MAIN(TestCustomerMenu)
#include "tst_customermenu.moc"
