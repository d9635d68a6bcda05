// Windows that show lists keep no statement open while they idle: with the shared file in
// rollback-journal mode, another PC's order save and call intake must get the write lock
// at once while the picker, the main window and the call records are open here.
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "callerid/CallLogQueue.h"
#include "callerid/CallerIdIntake.h"
#include "core/Database.h"
#include "customers/CustomerList.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/OrderLine.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/customers/frmSelectKH.h"

#include <QApplication>
#include <QSqlError>
#include <QTest>

namespace
{

// Another PC's connection to the same file, which waits for no lock.
class OtherPc
{
public:
    OtherPc()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(Db::mainPath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
    }
    ~OtherPc() { QSqlDatabase::removeDatabase(kName); }
    QSqlDatabase db() const { return QSqlDatabase::database(kName, false); }

    // A plain write of this PC; the driver's message when it could not be made.
    QString write() const
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("update JSQ set LSH = LSH")))
            return q.lastError().text();
        return {};
    }

private:
    static constexpr const char *kName = "other-pc";
};

DeliveryOrderInput order(const QString &key)
{
    OrderLine l;
    l.name = QStringLiteral("可乐");
    l.price = QStringLiteral("3.5");
    l.quantity = QStringLiteral("2");
    l.discount = QStringLiteral("100");
    l.amount = OrderTotals::lineAmount(l.price, l.quantity, l.discount);
    DeliveryOrderInput o;
    o.customerKey = key;
    o.name = QStringLiteral("客户7");
    o.address = QStringLiteral("东风路7号");
    o.shownNumber = QStringLiteral("261214-00001");
    o.salesDate = QStringLiteral("2026-12-14 12:30:00");
    o.deliveryPerson = QStringLiteral("李四");
    o.lines = { l };
    o.total = OrderTotals::recalc(o.lines);
    o.received = o.total;
    return o;
}

}

class TestIdleReaders : public QObject
{
    Q_OBJECT
private slots:
    void otherPcWritesWhileListsAreOpen();
};

void TestIdleReaders::otherPcWritesWhileListsAreOpen()
{
    TestHome home;
    home.exec("pragma journal_mode=DELETE");
    QCOMPARE(home.value("pragma journal_mode").toString().toLower(), QStringLiteral("delete"));
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200) "
              "insert into company(company_key, company_name, company_address, company_tel, company_mobil, "
              "company_client_type, company_field1) "
              "select 'K' || i, '客户' || i, '东风路' || i || '号', '0518' || (80000000 + i), "
              "'139' || (10000000 + i), '普通', 0 from n");
    home.exec("insert into industry(industry, py_code) values ('李四', '')");
    home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "002" }, { "kcl", 1000 } });
    for (int i = 0; i < 300; ++i)
        home.addCall(home.clock->now().addSecs(-i * 60), QStringLiteral("0518%1").arg(80000000 + i));

    OtherPc other;
    QVERIFY(other.db().isOpen());
    {
        // The check itself sees a reader: a statement stopped after its first row holds
        // the file's shared lock, and the other PC cannot write.
        QSqlQuery open(home.db());
        QVERIFY(open.exec(QStringLiteral("select * from company")));
        QVERIFY(open.next());
        QVERIFY(!other.write().isEmpty());
    }
    QCOMPARE(other.write(), QString());

    // Every list window open here, each showing its first screen.
    MainWindowSpy main;
    QVERIFY(main.rows() > 0);
    QWidget opener;
    frmSelectKH *picker = frmSelectKH::openFor(&opener, [](const PickedCustomer &) {});
    QVERIFY(picker);
    auto *calls = qobject_cast<QmMain *>(WindowOpeners::open(QStringLiteral("QmMain")));
    QVERIFY(calls);
    ListGrid customers;
    const ListQuery list = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
    QVERIFY(BindListGrid(&customers, list.sql(), list.values, CustomerList::columns()));
    customers.resize(800, 600);
    customers.show();
    QApplication::processEvents();
    // Scrolled down: pages read on demand are finished too.
    for (ListGrid *grid : { &customers, picker->findChild<ListGrid *>() }) {
        QVERIFY(grid);
        grid->scrollToBottom();
        QApplication::processEvents();
        QVERIFY(grid->model()->rowCount() >= 1000);
    }

    QCOMPARE(other.write(), QString());
    const Result<SavedDeliveryOrder> saved
        = DeliveryOrderSave(other.db(), *home.clock).save(Operator::current(), order(QStringLiteral("K7")));
    QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.error()));
    // A call that cannot be written would wait in the queue: it must be written now.
    CallLogQueue queue;
    const IntakeOutcome call = CallerIdIntake::take(
        other.db(), QStringLiteral("051880000007"), home.clock->now(), QStringLiteral("system"), queue);
    QVERIFY(call.rowWritten);
    QCOMPARE(queue.waiting(), 0);
    QCOMPARE(home.count("Tv_Cidlist"), 301);
}

QTEST_MAIN(TestIdleReaders)
#include "tst_idlereaders.moc"
