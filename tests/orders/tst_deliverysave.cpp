// The delivery order save over the database: its checks, the one transaction with the
// customer, number, header, lines, stock, balance and points, the courier's notice and
// its queue row, and the list of pending orders shown afterwards.
#include "TestHome.h"

#include "core/AppState.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/PendingOrders.h"
#include "orders/SmsQueue.h"

#include <QSqlQuery>
#include <QTest>

// Each test builds its own TestHome, seeds a Shop where it saves through DeliveryOrderSave, and
// reads the tables back with plain SQL. The expected figures are worked out from the Shop's
// starting values and from zhangSansOrder, so a change to either moves the numbers asserted
// further down.
class TestDeliverySave : public QObject
{
    Q_OBJECT
private slots:

    void savesOrderWithEveryEffect();
    void noticeAndItsQueueRow_data();
    void noticeAndItsQueueRow();
    void noticeWithoutNumberIsRefused();
    void noticeWhoseNumberCannotBeReadQueuesNothing();
    void refusedSavesWriteNothing_data();
    void refusedSavesWriteNothing();
    void customerCreatedFromTheBoxes_data();
    void customerCreatedFromTheBoxes();
    void failingLineInsertRollsEverythingBack();
    void repeatedDishesAndHalfPortions();
    void pendingListShowsOrdersWithoutCourier();
    void pendingListKeepsToTheRecordScope_data();
    void pendingListKeepsToTheRecordScope();
};

namespace
{

// Some SQL texts and data rows below write this key out as K-ZS, so a change here has to be made
// there too.
const QString kKey = QStringLiteral("K-ZS");

// The starting state from which the expected values are counted. It has to be built before an
// order is saved; tests that check a serial number set JSQ themselves afterwards.
struct Shop {
    explicit Shop(TestHome &home)
    {
        // The four account columns start at 100, 5, 7 and 10, and the order of 35.5 should leave
        // 64.5, 8, 10 and 45.5. company_fax holds a second address that differs from
        // company_address, so a mix-up of the two would show in the ticket.
        home.addCustomer(QStringLiteral("张三"),
            { { "company_key", kKey }, { "company_client_type", "VIP" }, { "company_address", "东风路1号" },
                { "company_fax", "西山路2号" }, { "company_tel", "12345678" }, { "company_mobil", "13900000000" },
                { "company_industry", "李四" }, { "company_field1", 100 }, { "company_income", 5 },
                { "company_zgrs", 7 }, { "company_prestige", 10 } });
        // py_code is where queueNotice finds the courier's number. 李四 has one and 王五 an empty one,
        // which gives a notice that can be queued and one that is refused.
        home.insert("industry", { { "industry", "李四" }, { "py_code", "13800000001" } });
        home.insert("industry", { { "industry", "王五" }, { "py_code", "" } });
        // The row ids are kept because the stock checks select a product by id, not by name.
        gongbao = home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 } });
        cola = home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "002" }, { "kcl", 20 } });
        home.exec("update JSQ set isJiFen = '1', JFDW = '10'");
    }
    qint64 gongbao = 0;
    qint64 cola = 0;
};

// Builds a line from texts, with the discount fixed at 100. Price 12.5 and quantity 2 give the
// amount 25, and a line without a request keeps that text empty.
OrderLine line(const QString &name, const QString &price, const QString &quantity, const QString &request = {})
{
    OrderLine l;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.discount = QStringLiteral("100");
    l.request = request;
    // lineAmount reads the discount as well, so l.discount has to be set before this call.
    l.amount = OrderTotals::lineAmount(price, quantity, l.discount);
    return l;
}

// 张三's order of 宫保鸡丁 x2 (少辣) and 可乐 x3: 35.5, delivered by 李四.
DeliveryOrderInput zhangSansOrder()
{
    DeliveryOrderInput o;
    o.customerKey = kKey;
    o.name = QStringLiteral("张三");
    o.tel = QStringLiteral("12345678");
    o.mobil = QStringLiteral("13900000000");
    o.address = QStringLiteral("东风路1号");
    o.shownNumber = QStringLiteral("261214-00001");
    o.salesDate = QStringLiteral("2026-12-14 12:30:00");
    o.deliveryPerson = QStringLiteral("李四");
    // An empty line stands between the two dishes. The save has to skip it rather than stop at it,
    // so SalesMX gets two rows, not one or three.
    o.lines = { line("宫保鸡丁", "12.5", "2", "少辣"), OrderLine {}, line("可乐", "3.5", "3") };
    // recalc works on the line amounts, 25 and 10.5, so the lines must be filled in first. Tests
    // that need another total overwrite it afterwards.
    o.total = OrderTotals::recalc(o.lines);
    o.received = QStringLiteral("35.5");
    o.remark = QStringLiteral("要求提供发票");
    o.invoice = true;
    return o;
}

// Saves with the test's database and clock and with the operator current at that moment, so a
// loginAs has to come before this call. A refusal comes back as the error text of the Result.
Result<SavedDeliveryOrder> save(TestHome &home, const DeliveryOrderInput &order)
{
    return DeliveryOrderSave(home.db(), *home.clock).save(Operator::current(), order);
}

// What a refused or failed save must leave as it was.
struct Snapshot {
    // Reads the state at construction. Snapshots taken before and after a save compare equal when
    // the row counts, the serial counter, the stock and the customers' accounts are unchanged.
    explicit Snapshot(TestHome &home)
    {
        sales = home.count("sales");
        lines = home.count("SalesMX");
        customers = home.count("company");
        lsh = home.value("select LSH from JSQ").toLongLong();
        QSqlQuery q(home.db());
        // Both lists are compared by position, so their rows are read in id order.
        q.exec("select kcl from product order by id");
        while (q.next())
            stock.append(q.value(0).toString());
        q.exec("select company_field1, company_income, company_zgrs, company_prestige from company order by id");
        while (q.next())
            for (int c = 0; c < 4; ++c)
                accounts.append(q.value(c).toString());
    }
    // The defaulted comparison covers each field below, so a field added here is compared without
    // further code, provided the constructor fills it.
    bool operator==(const Snapshot &) const = default;
    int sales = 0, lines = 0, customers = 0;
    qint64 lsh = 0;
    QStringList stock, accounts;
};

}

void TestDeliverySave::savesOrderWithEveryEffect()
{
    TestHome home;
    Shop shop(home);
    // Today matches the date part of the expected number, so the counter goes on from 6 to 7. The
    // order itself carries 00001, which shows that the number comes from the counter.
    home.exec("update JSQ set Today = '2026-12-14', LSH = 6");
    // Drops whatever was asked during the set-up, so that the check at the end sees just what the
    // save asked.
    home.prompts->clear();

    const DeliveryOrderInput order = zhangSansOrder();
    // Checks the premise first: 2 x 12.5 plus 3 x 3.5. The money checks below are worked out from
    // this total.
    QCOMPARE(order.total, QString("35.5"));
    const auto saved = save(home, order);
    QVERIFY2(saved, qPrintable(saved.error()));

    // The shown number re-synchronised with the counter, which advanced.
    QCOMPARE(saved->orderNo, QString("261214-00007"));
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 7);
    QVERIFY(!saved->customerCreated);
    QCOMPARE(saved->customerKey, kKey);

    QCOMPARE(home.count("sales"), 1);
    QSqlQuery h(home.db());
    // The positions passed to h.value follow this column list. A column added in the middle shifts
    // the checks after it, so new ones belong at the end.
    QVERIFY(h.exec("select company_key, orderno, sales_connect, salesdate, totlemoney, invoicetype, receivemoney, "
                   "indexflag, description, Createtime, ckflag, sal_CZZ, Sal_GK, id from sales"));
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toString(), kKey);
    QCOMPARE(h.value(1).toString(), saved->orderNo);
    QCOMPARE(h.value(2).toString(), QString("李四"));
    QCOMPARE(h.value(3).toString(), QString("2026-12-14 12:30:00"));
    QCOMPARE(h.value(4).toDouble(), 35.5);
    QCOMPARE(h.value(5).toString(), QString("1"));
    QCOMPARE(h.value(6).toDouble(), 35.5);
    QCOMPARE(h.value(7).toString(), saved->indexFlag);
    QCOMPARE(h.value(8).toString(), QString("要求提供发票"));
    QCOMPARE(h.value(9).toString(), QString("2026-12-14"));
    QCOMPARE(h.value(10).toString(), QString("1")); // a delivery person: dispatched
    QCOMPARE(h.value(11).toString(), QString("system"));
    QCOMPARE(h.value(12).toString(), QString("0"));
    QCOMPARE(h.value(13).toLongLong(), saved->id);

    // One line per dish row, the empty grid row skipped.
    QSqlQuery l(home.db());
    QVERIFY(l.exec("select productname, price, num, zk, unitprice, mxOther, company_key, salesdate, indexflag "
                   "from SalesMX order by id"));
    QStringList rows;
    while (l.next()) {
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells.append(l.value(c).toString());
        rows.append(cells.join('|'));
    }
    const QString tail = "|K-ZS|2026-12-14 12:30:00|" + saved->indexFlag;
    // The cola line has no request, which leaves an empty cell: the bar after 10.5 is followed
    // directly by the bar that opens the common ending.
    QCOMPARE(rows, (QStringList { "宫保鸡丁|12.5|2|100|25|少辣" + tail, "可乐|3.5|3|100|10.5|" + tail }));

    QCOMPARE(home.value("select kcl from product where id = ?", { shop.gongbao }).toInt(), 48);
    QCOMPARE(home.value("select kcl from product where id = ?", { shop.cola }).toInt(), 17);

    // Balance charged; 35.5 rounds to 36 whole, 3 points at 10 a point; spending added.
    QSqlQuery c(home.db());
    QVERIFY(c.exec("select company_field1, company_income, company_zgrs, company_prestige from company "
                   "where company_key = 'K-ZS'"));
    QVERIFY(c.next());
    // The four values are 100 - 35.5, 5 + 3, 7 + 3 and 10 + 35.5. Two columns gain the same 3
    // points, while the last one takes the exact amount with its fraction.
    QCOMPARE(c.value(0).toDouble(), 64.5);
    QCOMPARE(c.value(1).toInt(), 8);
    QCOMPARE(c.value(2).toInt(), 10);
    QCOMPARE(c.value(3).toDouble(), 45.5);

    // The ticket: the customer as stored, the typed address, the two lines.
    QVERIFY(saved->customer);
    QCOMPARE(saved->customer->name, QString("张三"));
    QVERIFY(saved->ticket.startsWith("\n配送员:李四\n订单号:261214-00007\n客户名称:张三\n"
                                     "客户电话:12345678  13900000000\n送餐地址:东风路1号\n\n"));
    QVERIFY(saved->ticket.contains("宫保鸡丁(少辣)         2    12.5\n可乐                   3    3.5\n"));
    // The amount received stays blank on the ticket although the order carries 35.5.
    QVERIFY(saved->ticket.contains("总计:35.5元     收款:    \n"));
    // Each dish is its name, its request in brackets when there is one, and its quantity with 份,
    // run together without a separator.
    QCOMPARE(saved->notice, QString("张三/12345678  13900000000/东风路1号[宫保鸡丁(少辣)2份可乐3份]总计:35.5元"));
    // Nothing is queued by the save itself, and no message is shown by it.
    QSqlQuery sms(home.smsDb());
    QVERIFY(sms.exec("select count(*) from sms") && sms.next());
    QCOMPARE(sms.value(0).toInt(), 0);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestDeliverySave::noticeAndItsQueueRow_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("written");
    QTest::newRow("35.50") << "35.50"
                           << "35.5";
    // 35.25 lies exactly between 35.2 and 35.3, and the tie goes to the even digit 2. Rounding
    // halves up would give 35.3.
    QTest::newRow("35.25 halves to even") << "35.25"
                                          << "35.2";
    QTest::newRow("35.00") << "35.00"
                           << "35";
    // Here the tie goes up, because 4 is the even neighbour. Together with 35.25 this rules out
    // simply cutting the second decimal.
    QTest::newRow("35.35 halves to even") << "35.35"
                                          << "35.4";
}

// The save prepares the notice text, and queueNotice, called separately afterwards, writes it to
// the queue. The text is compared at both points, so the stored message has to match the returned
// one.
void TestDeliverySave::noticeAndItsQueueRow()
{
    QFETCH(QString, total);
    QFETCH(QString, written);
    TestHome home;
    Shop shop(home);
    home.loginAs("小王", TestHome::allRights());
    DeliveryOrderInput order = zhangSansOrder();
    order.total = total; // a total typed over the lines' sum is stored as typed
    order.notifyCourier = true;
    DeliveryOrderSave saver(home.db(), *home.clock);
    const auto saved = saver.save(Operator::current(), order);
    QVERIFY2(saved, qPrintable(saved.error()));
    const QString content = "张三/12345678  13900000000/东风路1号[宫保鸡丁(少辣)2份可乐3份]总计:" + written + "元";
    QCOMPARE(saved->notice, content);

    QVERIFY(saver.queueNotice(home.smsDb(), Operator::current(), *saved));
    QSqlQuery q(home.smsDb());
    QVERIFY(q.exec("select LmtSend, SendTime, MobilNO, Content, RecState, SMSCZZ, RecTime from sms"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("1"));
    QVERIFY(q.value(1).isNull());
    // The number was looked up in the staff list under the courier's name, as the order holds no
    // number for him.
    QCOMPARE(q.value(2).toString(), QString("13800000001"));
    QCOMPARE(q.value(3).toString(), content);
    QCOMPARE(q.value(4).toString(), QString("0"));
    QCOMPARE(q.value(5).toString(), QString("小王"));
    QCOMPARE(q.value(6).toString(), QString("2026-12-14"));
    QVERIFY(!q.next());
}

void TestDeliverySave::noticeWithoutNumberIsRefused()
{
    TestHome home;
    Shop shop(home);
    DeliveryOrderInput order = zhangSansOrder();
    order.notifyCourier = true;
    order.deliveryPerson = QStringLiteral("王五"); // on the staff list without a number
    DeliveryOrderSave saver(home.db(), *home.clock);
    auto saved = saver.save(Operator::current(), order);
    QVERIFY(saved);
    const Status queued = saver.queueNotice(home.smsDb(), Operator::current(), *saved);
    QVERIFY(!queued);
    QCOMPARE(queued.error(), QString("短讯未能加入发送队列：没有手机号码"));

    // Someone not on the staff list at all: no number either.
    saved->deliveryPerson = QStringLiteral("赵六");
    // The lookup uses the name in the saved order, so changing it there is enough to reach the
    // second case. An absent person and an empty number give the same message.
    QCOMPARE(saver.queueNotice(home.smsDb(), Operator::current(), *saved).error(),
        QString("短讯未能加入发送队列：没有手机号码"));
    QCOMPARE(home.count("sales"), 1); // the order stays saved
    QSqlQuery q(home.smsDb());
    QVERIFY(q.exec("select count(*) from sms"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestDeliverySave::noticeWhoseNumberCannotBeReadQueuesNothing()
{
    TestHome home;
    Shop shop(home);
    DeliveryOrderInput order = zhangSansOrder();
    order.notifyCourier = true;
    DeliveryOrderSave saver(home.db(), *home.clock);
    const auto saved = saver.save(Operator::current(), order);
    QVERIFY2(saved, qPrintable(saved.error()));
    // Joins the numbers of the queued rows into one text. With no rows group_concat gives NULL and
    // so an empty string, while a failing query gives a question mark, so the two cannot be
    // confused.
    const auto queued = [&home] {
        QSqlQuery q(home.smsDb());
        return q.exec("select group_concat(MobilNO) from sms") && q.next() ? q.value(0).toString() : QString("?");
    };
    // The staff list cannot be read: that is not a person without a number.
    home.exec("alter table industry rename to industry_gone");
    const Status refused = saver.queueNotice(home.smsDb(), Operator::current(), *saved);
    QVERIFY(!refused);
    // Called with an empty reason, courierNotReadMessage gives the fixed opening; the database's
    // own text must follow in the real message.
    QVERIFY2(refused.error().startsWith(SmsQueue::courierNotReadMessage(QString()))
            && refused.error().contains("no such table: industry"),
        qPrintable(refused.error()));
    QCOMPARE(queued(), QString());

    home.exec("alter table industry_gone rename to industry");
    QVERIFY(saver.queueNotice(home.smsDb(), Operator::current(), *saved));
    // A second row would show as a comma and another number, so this also proves that there is a
    // single entry.
    QCOMPARE(queued(), QString("13800000001"));
}

// Each row varies an otherwise good order and names the one message expected. K-ZS is a stored
// customer, so in the rows with that key an empty address is no reason to refuse.
void TestDeliverySave::refusedSavesWriteNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QString>("courier");
    QTest::addColumn<QString>("message");

    const QString noAddress = DeliveryOrderSave::kNoAddress;
    const QString badTotal = DeliveryOrderSave::kBadTotal;
    const QString noCourier = DeliveryOrderSave::kNoCourier;
    QTest::newRow("no customer, no address") << ""
                                             << "  "
                                             << "35.5" << false << "李四" << noAddress;
    // A key that finds no customer is treated like no key: the save would have to create one, and
    // for that it needs an address.
    QTest::newRow("unknown key, no address") << "K-GONE"
                                             << ""
                                             << "35.5" << false << "李四" << noAddress;
    QTest::newRow("blank key, no address") << "   "
                                           << ""
                                           << "35.5" << false << "李四" << noAddress;
    // Address, total and courier are all missing here. The address message must win, which fixes
    // the order of the checks.
    QTest::newRow("address check comes first") << ""
                                               << ""
                                               << "" << true << "" << noAddress;
    QTest::newRow("empty total") << "K-ZS"
                                 << ""
                                 << "" << false << "李四" << badTotal;
    QTest::newRow("blank total") << "K-ZS"
                                 << ""
                                 << "   " << false << "李四" << badTotal;
    QTest::newRow("zero") << "K-ZS"
                          << ""
                          << "0" << false << "李四" << badTotal;
    QTest::newRow("zero with blanks") << "K-ZS"
                                      << ""
                                      << " 0 " << false << "李四" << badTotal;
    QTest::newRow("zero with decimals") << "K-ZS"
                                        << ""
                                        << "0.00" << false << "李四" << badTotal;
    QTest::newRow("negative") << "K-ZS"
                              << ""
                              << "-5" << false << "李四" << badTotal;
    QTest::newRow("not a number") << "K-ZS"
                                  << ""
                                  << "12元" << false << "李四" << badTotal;
    // The address would allow a new customer, so the refusal over the total must not leave one
    // behind.
    QTest::newRow("new customer, no total") << ""
                                            << "新地址"
                                            << "" << false << "" << badTotal;
    QTest::newRow("notice without courier") << "K-ZS"
                                            << ""
                                            << "35.5" << true << "  " << noCourier;
    QTest::newRow("new customer, notice without courier") << ""
                                                          << "新地址"
                                                          << "35.5" << true << "" << noCourier;
}

void TestDeliverySave::refusedSavesWriteNothing()
{
    QFETCH(QString, key);
    QFETCH(QString, address);
    QFETCH(QString, total);
    QFETCH(bool, notify);
    QFETCH(QString, courier);
    QFETCH(QString, message);
    TestHome home;
    Shop shop(home);
    home.exec("update JSQ set Today = '2026-12-14', LSH = 3");
    // Taken after the counter is set, so that the set-up itself is not seen as a change.
    const Snapshot before(home);

    DeliveryOrderInput order = zhangSansOrder();
    order.customerKey = key;
    order.address = address;
    order.total = total;
    order.notifyCourier = notify;
    order.deliveryPerson = courier;
    const auto saved = save(home, order);
    QVERIFY(!saved);
    QCOMPARE(saved.error(), message);
    QVERIFY(Snapshot(home) == before); // no customer, no order, no serial used
}

void TestDeliverySave::customerCreatedFromTheBoxes_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("no customer chosen") << "";
    QTest::newRow("key of a customer since deleted") << "K-GONE";
}

void TestDeliverySave::customerCreatedFromTheBoxes()
{
    QFETCH(QString, key);
    TestHome home;
    Shop shop(home);
    home.loginAs("小王", TestHome::allRights());
    // The new key begins with the date and time, 202612141230, and ends in this number. Queueing
    // it makes the whole key predictable.
    home.random->values.enqueue(54321);
    DeliveryOrderInput order = zhangSansOrder();
    order.customerKey = key;
    order.name = QStringLiteral("李雷");
    order.tel = QStringLiteral("5551234");
    order.mobil = QStringLiteral("13700000000");
    // The leading blank matters: the customer row and the notice keep the address as typed, while
    // the ticket prints it trimmed.
    order.address = QStringLiteral(" 西湖路3号");
    const auto saved = save(home, order);
    QVERIFY2(saved, qPrintable(saved.error()));
    QVERIFY(saved->customerCreated);
    QCOMPARE(saved->customerKey, QString("202612141230054321"));
    QCOMPARE(home.count("company", "company_key = ?", { key }), 0);

    QSqlQuery c(home.db());
    QVERIFY(c.exec("select company_name, company_tel, company_mobil, company_address, company_fax, KH_CZZ, "
                   "company_createtime, KH_GK, company_field1, company_key from company where company_name = '李雷'"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toString(), QString("李雷"));
    QCOMPARE(c.value(1).toString(), QString("5551234"));
    QCOMPARE(c.value(2).toString(), QString("13700000000"));
    QCOMPARE(c.value(3).toString(), QString(" 西湖路3号"));
    QVERIFY(c.value(4).isNull());
    QCOMPARE(c.value(5).toString(), QString("小王"));
    QCOMPARE(c.value(6).toString(), QString("2026-12-14"));
    QCOMPARE(c.value(7).toString(), QString("0"));
    QCOMPARE(c.value(8).toDouble(), 0.0); // no prepaid account: nothing charged
    QCOMPARE(c.value(9).toString(), saved->customerKey);
    QVERIFY(!c.next());

    // The order, its lines and the ticket belong to the new customer.
    QCOMPARE(home.value("select company_key from sales").toString(), saved->customerKey);
    QCOMPARE(home.count("SalesMX", "company_key = ?", { saved->customerKey }), 2);
    QVERIFY(saved->ticket.contains("客户名称:李雷\n客户电话:5551234  13700000000\n送餐地址:西湖路3号\n"));
    QVERIFY(saved->notice.startsWith("李雷/5551234  13700000000/ 西湖路3号["));
    // 张三's account is untouched.
    QCOMPARE(home.value("select company_field1 from company where company_key = 'K-ZS'").toDouble(), 100.0);
}

void TestDeliverySave::failingLineInsertRollsEverythingBack()
{
    TestHome home;
    Shop shop(home);
    home.exec("update JSQ set Today = '2026-12-14', LSH = 3");
    home.exec("create trigger refuse_lines before insert on SalesMX begin select raise(abort, '磁盘已满'); end");

    // The empty key makes the second round create a customer, so one left behind after the
    // rollback would raise the count in the snapshot.
    for (const QString &key : { kKey, QString() }) {
        const Snapshot before(home);
        DeliveryOrderInput order = zhangSansOrder();
        order.customerKey = key; // an existing customer, then one the save would create
        const auto saved = save(home, order);
        QVERIFY(!saved);
        QVERIFY2(saved.error().startsWith(DeliveryOrderSave::kFailed), qPrintable(saved.error()));
        QVERIFY(saved.error().contains("磁盘已满"));
        QVERIFY(Snapshot(home) == before);
        QCOMPARE(home.count("sales"), 0);
        QCOMPARE(home.value("select company_field1 from company where company_key = 'K-ZS'").toDouble(), 100.0);
    }

    // Once the fault is gone, the same order saves with the serial the failed ones did not use.
    home.exec("drop trigger refuse_lines");
    const auto saved = save(home, zhangSansOrder());
    QVERIFY(saved);
    // LSH is still 3 after two failed saves, so this order gets 4 rather than 6.
    QCOMPARE(saved->orderNo, QString("261214-00004"));
}

void TestDeliverySave::repeatedDishesAndHalfPortions()
{
    TestHome home;
    Shop shop(home);
    DeliveryOrderInput order = zhangSansOrder();
    order.lines = { line("宫保鸡丁", "12.5", "1"), line("宫保鸡丁", "12.5", "2"), line("可乐", "3.5", "0.5") };
    // The lines come to 12.5 + 25 + 1.75 = 39.25. The typed 40 differs from that and must not
    // cause a refusal.
    order.total = QStringLiteral("40");
    const auto saved = save(home, order);
    QVERIFY(saved);
    QCOMPARE(home.count("SalesMX"), 3);
    // 50 less 1 less 2, as both lines of the dish count. Applying just the last line of each dish
    // would leave 48.
    QCOMPARE(home.value("select kcl from product where id = ?", { shop.gongbao }).toInt(), 47);
    QCOMPARE(home.value("select kcl from product where id = ?", { shop.cola }).toDouble(), 19.5);
    QCOMPARE(home.value("select num from SalesMX where productname = '可乐'").toString(), QString("0.5"));

    // A total typed into an order without lines saves a header alone.
    home.random->values.enqueue(22222); // a second order key
    order.lines.clear();
    order.total = QStringLiteral("8");
    QVERIFY(save(home, order));
    QCOMPARE(home.count("sales"), 2);
    QCOMPARE(home.count("SalesMX"), 3);
}

void TestDeliverySave::pendingListShowsOrdersWithoutCourier()
{
    TestHome home;
    Shop shop(home);
    DeliveryOrderInput order = zhangSansOrder();
    QVERIFY(save(home, order)); // with 李四: dispatched at once
    order.deliveryPerson.clear();
    order.remark = QStringLiteral("待配送");
    home.random->values.enqueue(22222); // a second order key
    const auto pending = save(home, order);
    QVERIFY(pending);
    // No courier: empty text, never NULL, as the dispatch stores it.
    QCOMPARE(home.value("select ckflag || typeof(sales_connect) || ifnull(sales_connect, '') from sales where id = ?",
                     { pending->id })
                 .toString(),
        QString("0text"));

    const ListQuery shown = PendingOrders::query(Operator::current(), QDate(2026, 12, 14));
    QCOMPARE(shown.values, QVariantList { "2026-12-14" });

    QSqlQuery q(home.db());
    QVERIFY(q.prepare(shown.sql()));
    for (const QVariant &v : shown.values)
        q.addBindValue(v);
    QVERIFY(q.exec());
    QVERIFY(q.next());
    // Positions in the query's select list: 0 is the id, 2 the order number, 3 the address and 8
    // the remark.
    QCOMPARE(q.value(0).toLongLong(), pending->id);
    QCOMPARE(q.value(2).toString(), pending->orderNo);
    QCOMPARE(q.value(3).toString(), QString("东风路1号"));
    QCOMPARE(q.value(8).toString(), QString("待配送"));
    QVERIFY(!q.next());

    // A later since-date leaves the order out.
    const ListQuery later = PendingOrders::query(Operator::current(), QDate(2026, 12, 15));
    // A since date one day later is enough to leave out an order of the 14th, while the 14th
    // itself was included above.
    QVERIFY(q.prepare(later.sql()));
    for (const QVariant &v : later.values)
        q.addBindValue(v);
    QVERIFY(q.exec());
    QVERIFY(!q.next());
}

void TestDeliverySave::pendingListKeepsToTheRecordScope_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("remarks");
    // Uright decides whose orders are listed: 1 gives all three, 2 the operator's own and the
    // public one, 3 just the operator's own.
    QTest::newRow("all records") << "per=0;Uright=1;" << QStringList { "公开", "别人的", "自己的" };
    QTest::newRow("own and public") << "per=0;Uright=2;" << QStringList { "公开", "自己的" };
    QTest::newRow("own only") << "per=0;Uright=3;" << QStringList { "自己的" };
}

void TestDeliverySave::pendingListKeepsToTheRecordScope()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, remarks);
    TestHome home;
    home.addCustomer("甲", { { "company_key", "K1" }, { "company_address", "A" } });
    // Inserts the header directly instead of saving, so that owner and public flag can be set
    // freely. A ckflag of 0 and a date after the 1st of December make the row pending.
    const auto order = [&](const QString &owner, const QString &gk, const QString &remark) {
        home.insert("sales",
            { { "company_key", "K1" }, { "ckflag", "0" }, { "Createtime", "2026-12-14" }, { "sal_CZZ", owner },
                { "Sal_GK", gk }, { "description", remark } });
    };
    order("小王", "0", "自己的");
    order("老李", "0", "别人的");
    order("老李", "1", "公开");
    home.loginAs("小王", rights);

    const ListQuery pending = PendingOrders::query(Operator::current(), QDate(2026, 12, 1));
    QVERIFY(pending.allowed);
    QSqlQuery q(home.db());
    QVERIFY(q.prepare(pending.sql()));
    for (const QVariant &v : pending.values)
        q.addBindValue(v);
    QVERIFY(q.exec());
    QStringList shown;
    while (q.next())
        shown.append(q.value(8).toString());
    // Both lists are sorted, since the test is about which orders appear and not about their
    // order.
    shown.sort();
    remarks.sort();
    QCOMPARE(shown, remarks);

    // Without a record scope no list is formed.
    home.loginAs("小王", "per=0;");
    // Without an Uright entry the query reports through allowed that there is nothing to run,
    // instead of falling back to the full list.
    QVERIFY(!PendingOrders::query(Operator::current(), QDate(2026, 12, 1)).allowed);
}

QTEST_MAIN(TestDeliverySave)
#include "tst_deliverysave.moc"
