// The order detail window: what it shows of a saved order, and its edit save with the
// right, the stock, the untouched customer account and header columns, lines of dishes
// renamed since, lines that earlier versions stored with text in a number's place, a row
// deleted elsewhere and a failing write.
#include "OperatorInput.h"
#include "OrderDetailFixture.h"
#include "OtherPcLock.h"

#include "core/Seams.h"
#include "orders/OrderRecords.h"
#include "ui/core/WindowRegistry.h"
#include "ui/orders/DishMenu.h"
#include "ui/orders/OrderLineEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace
{

const QString kNoEditRights = QStringLiteral(
    "per=1;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=0;e_serv=1;d_cust=1;d_conn=1;d_acti=1;d_chan=1;"
    "d_sals=1;d_serv=1;b_rept=1;b_work=1;");

QStringList gridRow(SalesDetail *w, int row)
{
    QStringList cells;
    for (int c = 0; c < OrderLineEditor::kColumns; ++c)
        cells.append(w->lines()->cellText(row, c));
    return cells;
}

// The stored lines as "name price num zk amount request", in stored order.
QStringList storedLines(const TestHome &home, const QString &indexFlag)
{
    QStringList out;
    QSqlQuery q(home.db());
    q.prepare(QStringLiteral("select productname, price, num, zk, unitprice, mxOther, company_key, salesdate "
                             "from SalesMX where indexflag = ? order by id"));
    q.addBindValue(indexFlag);
    q.exec();
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells.append(q.value(c).toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Every column of the order's lines as SQLite quotes it (so 12.0 a REAL, 2 an INTEGER,
// '八折' a text, NULL none), in stored order.
QStringList linesAsStored(const TestHome &home, const QString &indexFlag)
{
    QStringList out;
    QSqlQuery q(home.db());
    q.prepare(QStringLiteral("select quote(productname) || '|' || quote(price) || '|' || quote(num) || '|' || "
                             "quote(zk) || '|' || quote(unitprice) || '|' || quote(mxOther) || '|' || "
                             "quote(company_key) || '|' || quote(salesdate) || '|' || quote(Sal_DATE) "
                             "from SalesMX where indexflag = ? order by id"));
    q.addBindValue(indexFlag);
    q.exec();
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Typed into a cell of the grid as the operator does: a click opens the cell's editor, the
// text goes over what it holds (an input method commits what is not ASCII), Enter.
void typeIntoCell(SalesDetail *w, int row, int column, const QString &typed)
{
    QTableWidget *grid = w->lines()->MSFlexGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit *box = w->lines()->Text1;
    QVERIFY(box->isVisible());
    box->selectAll();
    OperatorInput::type(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w->lines()->cellText(row, column), typed);
}

// The header and account columns an edit must leave alone.
QStringList untouched(const TestHome &home, qint64 orderId)
{
    QStringList out;
    QSqlQuery q(home.db());
    q.prepare(QStringLiteral("select orderno, company_key, ckflag, Createtime, sal_CZZ, Sal_GK, invoicemoney "
                             "from sales where id = ?"));
    q.addBindValue(orderId);
    q.exec();
    if (q.next())
        for (int c = 0; c < 7; ++c)
            out.append(q.value(c).toString());
    q.prepare(QStringLiteral("select company_field1, company_income, company_zgrs, company_prestige from company "
                             "where company_key = 'K1'"));
    q.exec();
    if (q.next())
        for (int c = 0; c < 4; ++c)
            out.append(q.value(c).toString());
    return out;
}

}

class TestSalesDetail : public QObject
{
    Q_OBJECT
private slots:
    void opensStoredOrder();
    void openerFollowsCurrentRecordId();
    void orderThatCannotBeRead();
    void editRight();
    void editStockAndUntouchedColumns_data();
    void editStockAndUntouchedColumns();
    void savedHeaderFields();
    void renamedAndDoubledDishes();
    void keepsUnlistedDeliveryPerson();
    void editTicketPrintedOnce();
    void storesTheAmountsShown();
    void olderLinesWithTextInNumberCells_data();
    void olderLinesWithTextInNumberCells();
    void orderDeletedWhileOpen();
    void orderWithoutLineKey();
    void failingWriteRollsBack();
};

void TestSalesDetail::opensStoredOrder()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    SalesDetail *w = openDetail(o.id);
    QVERIFY(w);
    saveShot(w, QStringLiteral("SalesDetail"));

    QCOMPARE(w->windowTitle(), QStringLiteral("修改261214-00003-张三"));
    QCOMPARE(w->size(), QSize(877, 573));
    // Totals as stored, though the lines add up to 30.
    QCOMPARE(w->totalMx->text(), QStringLiteral("99"));
    QCOMPARE(w->receivemoney->text(), QStringLiteral("40"));
    QCOMPARE(w->orderno->text(), o.orderNo);
    QVERIFY(w->orderno->isReadOnly());
    QCOMPARE(w->salesdate->text(), QStringLiteral("2026/12/14 12:00:00"));
    QCOMPARE(w->companyname->text(), QStringLiteral("张三"));
    QCOMPARE(w->tel->text(), QStringLiteral("12345678"));
    QCOMPARE(w->mobil->text(), QStringLiteral("13900000000"));
    QCOMPARE(w->Custadd->currentText(), QStringLiteral("东风路1号"));
    QCOMPARE(w->Custadd->count(), 0);
    QCOMPARE(w->KH_ID->text(), QStringLiteral("K1"));
    QCOMPARE(w->industry->currentText(), QStringLiteral("小王"));
    QCOMPARE(w->industry->count(), 2);
    QCOMPARE(w->HtContent->toPlainText(), QStringLiteral("少放盐"));
    QVERIFY(w->invoicetype->isChecked());
    QVERIFY(w->ckflag->isChecked());
    QCOMPARE(w->SelIndex->text(), QStringLiteral("0"));
    QCOMPARE(w->combo1->itemText(0), QString());
    QCOMPARE(w->combo1->itemText(1), QStringLiteral("少辣"));
    QCOMPARE(w->Combo2->count(), 5);

    QCOMPARE(w->lines()->lineCount(), 2);
    QCOMPARE(gridRow(w, 1), QStringList({ "", "A01", "宫保鸡丁", "12", "份", "2", "100", "24", "少辣" }));
    QCOMPARE(gridRow(w, 2), QStringList({ "", "B01", "可乐", "3", "瓶", "2", "100", "6", "" }));
    QCOMPARE(w->menu()->dishCount(), 3);
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Allzk")));
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("ListView1")));

    // The print box starts ticked for a dispatched order too; an invoice flag other than "1" opens cleared.
    w->close();
    home.exec(QStringLiteral("update sales set ckflag = '1', invoicetype = '0' where id = ?"), { o.id });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openDetail(o.id);
    QVERIFY(w->ckflag->isChecked());
    QVERIFY(!w->invoicetype->isChecked());

    // A delivery-time remark is appended to the note.
    w->Combo2->setCurrentIndex(1);
    w->remarkPicked(1);
    QCOMPARE(w->HtContent->toPlainText(), QStringLiteral("少放盐11:30点送到"));
}

void TestSalesDetail::openerFollowsCurrentRecordId()
{
    TestHome home;
    const DetailOrder first = seedDetailOrder(home);
    const qint64 second = home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", "261214-00004" }, { "indexflag", "X2" }, { "totlemoney", 8 } });

    SalesDetail *w = openDetail(first.id);
    w->totalMx->setText(QStringLiteral("1"));
    // The same order again: brought to the front as it is.
    QCOMPARE(openDetail(first.id), w);
    QCOMPARE(w->totalMx->text(), QStringLiteral("1"));
    // Another order: the open window shows it.
    QCOMPARE(openDetail(second), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("修改261214-00004-张三"));
    QCOMPARE(w->totalMx->text(), QStringLiteral("8"));
    QCOMPARE(w->orderId(), second);

    // A row that is gone opens nothing and says so.
    QPointer<SalesDetail> guard(w);
    QCOMPARE(openDetail(999), nullptr);
    QCOMPARE(home.prompts->lastText(), QStringLiteral("记录不存在，可能已经被删除"));
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(openDetail(999), nullptr);
    QCOMPARE(home.prompts->asked.size(), 2);
}

void TestSalesDetail::orderThatCannotBeRead()
{
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    const DetailOrder first = seedDetailOrder(home);
    const qint64 second = home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", "261214-00004" }, { "indexflag", "X2" }, { "totlemoney", 8 } });
    const auto toldTheLock = [&home] {
        return home.prompts->asked.last().icon == PromptIcon::Critical
            && home.prompts->asked.last().text.contains(QStringLiteral("另一台电脑使用（已锁定）"));
    };
    {
        // No window, and the reason is the lock, not an order that is gone.
        OtherPcLock otherPc(home);
        QCOMPARE(openDetail(first.id), nullptr);
        QVERIFY(!WindowRegistry::instance().find<SalesDetail>());
        QCOMPARE(home.prompts->asked.size(), 1);
        QVERIFY2(toldTheLock(), qPrintable(home.prompts->lastText()));
    }
    SalesDetail *w = openDetail(first.id);
    QVERIFY(w);
    w->HtContent->setPlainText(QStringLiteral("还没保存的备注"));
    {
        // Another order that cannot be read leaves the open one as it is, edits and all.
        OtherPcLock otherPc(home);
        QCOMPARE(openDetail(second), nullptr);
        QCOMPARE(home.prompts->asked.size(), 2);
        QVERIFY2(toldTheLock(), qPrintable(home.prompts->lastText()));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WindowRegistry::instance().find<SalesDetail>(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->orderId(), first.id);
    QCOMPARE(w->orderno->text(), first.orderNo);
    QCOMPARE(w->HtContent->toPlainText(), QStringLiteral("还没保存的备注"));
    // The file free again, the order asked for is read.
    QCOMPARE(openDetail(second), w);
    QCOMPARE(w->orderId(), second);
    QCOMPARE(home.prompts->asked.size(), 2);
}

void TestSalesDetail::editRight()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    home.loginAs(QStringLiteral("clerk"), kNoEditRights);
    const QStringList linesBefore = storedLines(home, o.indexFlag);
    const QString idsBefore = home.value("select group_concat(id) from SalesMX").toString();

    QPointer<SalesDetail> w = openDetail(o.id);
    w->lines()->setCellText(1, OrderLineEditor::ColQuantity, QStringLiteral("5"));
    w->lines()->RecalcOrderTotals();
    w->HtContent->setPlainText(QStringLiteral("改了"));
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("您无权修改定购资料"));
    QCOMPARE(home.prompts->asked[0].title, QStringLiteral("修改资料"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->asked[0].buttons, PromptButtons::Ok);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->lines()->cellText(1, OrderLineEditor::ColQuantity), QStringLiteral("5"));
    QCOMPARE(storedLines(home, o.indexFlag), linesBefore);
    QCOMPARE(home.value("select group_concat(id) from SalesMX").toString(), idsBefore);
    QCOMPARE(home.value("select description from sales where id = ?", { o.id }).toString(), QStringLiteral("少放盐"));
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QVERIFY(home.printers->jobs.isEmpty());

    // With the right the same window saves and closes.
    home.loginAs(QStringLiteral("clerk"), TestHome::allRights());
    w->command1->click();
    QCOMPARE(home.prompts->asked.size(), 2);
    QCOMPARE(home.prompts->asked[1].text, QStringLiteral("订单修改操作成功！"));
    QCOMPARE(home.prompts->asked[1].title, QString());
    QCOMPARE(home.prompts->asked[1].icon, PromptIcon::None);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select description from sales where id = ?", { o.id }).toString(), QStringLiteral("改了"));
    QCOMPARE(stockOf(home, "宫保鸡丁"), 7);
}

void TestSalesDetail::editStockAndUntouchedColumns_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("kungPao");
    QTest::addColumn<qint64>("cola");
    QTest::addColumn<qint64>("rice");
    QTest::addColumn<QStringList>("lines");

    // Stock before: 宫保鸡丁 10, 可乐 20, 米饭 30.
    const QString kungPao = QStringLiteral("宫保鸡丁|12|2|100|24|少辣|K1|2026-12-14 12:00:00");
    const QString cola = QStringLiteral("可乐|3|2|100|6||K1|2026-12-14 12:00:00");
    QTest::newRow("unchanged") << "none" << 10LL << 20LL << 30LL << QStringList { kungPao, cola };
    QTest::newRow("quantity 2 to 3") << "more" << 9LL << 20LL << 30LL
                                     << QStringList { "宫保鸡丁|12|3|100|36|少辣|K1|2026-12-14 12:00:00", cola };
    QTest::newRow("line removed") << "remove" << 10LL << 22LL << 30LL << QStringList { kungPao };
    QTest::newRow("line added") << "add" << 10LL << 20LL << 29LL
                                << QStringList { kungPao, cola, "米饭|2|1|100|2||K1|2026-12-14 12:00:00" };
    QTest::newRow("empty row skipped") << "empty row" << 10LL << 20LL << 30LL << QStringList { kungPao, cola };
}

void TestSalesDetail::editStockAndUntouchedColumns()
{
    QFETCH(QString, change);
    QFETCH(qint64, kungPao);
    QFETCH(qint64, cola);
    QFETCH(qint64, rice);
    QFETCH(QStringList, lines);

    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    const QStringList before = untouched(home, o.id);
    QPointer<SalesDetail> w = openDetail(o.id);
    OrderLineEditor *grid = w->lines();
    if (change == "more") {
        grid->setCellText(1, OrderLineEditor::ColQuantity, QStringLiteral("3"));
        grid->RecalcOrderTotals();
    } else if (change == "remove") {
        grid->selectCell(2, OrderLineEditor::ColName);
        w->Image5->click();
    } else if (change == "add") {
        w->menu()->selectDish(3);
        QCOMPARE(w->menu()->dishText(3, DishMenu::ColName), QStringLiteral("米饭"));
        w->Image4->click();
    } else if (change == "empty row") {
        // An appended row without a dish name is neither written nor counted.
        grid->MSFlexGrid1->insertRow(2);
        grid->setCellText(3, OrderLineEditor::ColQuantity, QStringLiteral("4"));
    }
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("订单修改操作成功！"));
    QTRY_VERIFY(w.isNull());

    QCOMPARE(stockOf(home, "宫保鸡丁"), kungPao);
    QCOMPARE(stockOf(home, "可乐"), cola);
    QCOMPARE(stockOf(home, "米饭"), rice);
    QCOMPARE(storedLines(home, o.indexFlag), lines);
    QCOMPARE(home.count("SalesMX"), lines.size());
    QCOMPARE(untouched(home, o.id), before);
}

void TestSalesDetail::savedHeaderFields()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    SalesDetail *w = openDetail(o.id);
    w->industry->setCurrentIndex(1);
    w->salesdate->setText(QStringLiteral("2026-12-14 13:15:00"));
    w->totalMx->setText(QStringLiteral("31.5"));
    w->receivemoney->setText(QStringLiteral("50"));
    w->HtContent->setPlainText(QStringLiteral("多加饭"));
    w->invoicetype->setChecked(false);
    // The customer boxes are shown only: nothing typed there is stored.
    w->companyname->setText(QStringLiteral("李四"));
    w->tel->setText(QStringLiteral("000"));
    w->command1->click();

    QSqlQuery q(home.db());
    q.exec(QStringLiteral("select sales_connect, salesdate, totlemoney, receivemoney, description, invoicetype "
                          "from sales"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("小李"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("2026-12-14 13:15:00"));
    QCOMPARE(q.value(2).toDouble(), 31.5);
    QCOMPARE(q.value(3).toDouble(), 50.0);
    QCOMPARE(q.value(4).toString(), QStringLiteral("多加饭"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("0"));
    QCOMPARE(
        home.value("select company_name from company where company_key = 'K1'").toString(), QStringLiteral("张三"));
    QCOMPARE(
        home.value("select company_tel from company where company_key = 'K1'").toString(), QStringLiteral("12345678"));
    // Each line carries the new date.
    QCOMPARE(home.count("SalesMX", "salesdate = ?", { "2026-12-14 13:15:00" }), 2);
    // Nothing on the clipboard, no other message.
    QCOMPARE(home.clipboard->content, QString());
    QCOMPARE(home.prompts->asked.size(), 1);
}

void TestSalesDetail::renamedAndDoubledDishes()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    // 可乐 renamed since the order was taken; 宫保鸡丁 listed twice (the second row added later).
    home.exec("update product set product = '百事可乐' where product = '可乐'");
    home.addProduct(QStringLiteral("宫保鸡丁"), 13, { { "Product_no", "A99" }, { "dw", "盘" }, { "kcl", 40 } });

    QPointer<SalesDetail> w = openDetail(o.id);
    QCOMPARE(w->lines()->lineCount(), 2);
    QCOMPARE(gridRow(w, 1), QStringList({ "", "A01", "宫保鸡丁", "12", "份", "2", "100", "24", "少辣" }));
    QCOMPARE(gridRow(w, 2), QStringList({ "", "", "可乐", "3", "", "2", "100", "6", "" }));
    QCOMPARE(w->totalMx->text(), QStringLiteral("99"));

    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(storedLines(home, o.indexFlag),
        QStringList({ "宫保鸡丁|12|2|100|24|少辣|K1|2026-12-14 12:00:00", "可乐|3|2|100|6||K1|2026-12-14 12:00:00" }));
    // Given back and taken again on both rows of the name; the renamed dish is not matched.
    QCOMPARE(
        home.value("select group_concat(kcl) from (select kcl from product where product = '宫保鸡丁' order by id)")
            .toString(),
        QStringLiteral("10,40"));
    QCOMPARE(stockOf(home, "百事可乐"), 20);
}

void TestSalesDetail::keepsUnlistedDeliveryPerson()
{
    TestHome home;
    // A dine-in order keeps its table number where a delivery order has its courier.
    const DetailOrder o = seedDetailOrder(home, { { "sales_connect", "8号桌" } });
    QPointer<SalesDetail> w = openDetail(o.id);
    QCOMPARE(w->industry->currentIndex(), -1);
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select sales_connect from sales").toString(), QStringLiteral("8号桌"));

    // A person chosen in the list replaces it.
    w = openDetail(o.id);
    w->industry->setCurrentIndex(1);
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select sales_connect from sales").toString(), QStringLiteral("小李"));
}

void TestSalesDetail::editTicketPrintedOnce()
{
    TestHome home;
    home.printers->names = QStringList { "前台", "厨房" };
    home.exec("update DriveInfo set kh_name = '好味快餐', kh_tel = '8888', kh_add = '中山路', Serno = '3'");
    const DetailOrder o = seedDetailOrder(home);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->companyname->setText(QStringLiteral("李四"));
    w->command1->click();
    QTRY_VERIFY(w.isNull());

    // One copy on the default printer, whatever the copy count; the stored customer on it.
    QCOMPARE(home.printers->jobs.size(), 1);
    QCOMPARE(home.printers->jobs[0].printerName, QString());
    const QString printed = home.printers->jobs[0].text;
    QVERIFY(printed.startsWith(QStringLiteral("\n 好味快餐\n电话:8888\n餐厅地址:中山路\n顾客签收:\n")));
    QVERIFY(printed.contains(QStringLiteral("配送员:小王\n订单号:261214-00003\n客户名称:张三\n"
                                            "客户电话:13900000000 12345678\n送餐地址:东风路1号\n")));
    QVERIFY(printed.contains(QStringLiteral("宫保鸡丁(少辣)")));
    QVERIFY(printed.contains(QStringLiteral("总计:99元     收款:    \n")));
    QVERIFY(printed.contains(QStringLiteral("注:少放盐\n")));
    QVERIFY(!printed.contains(QStringLiteral("李四")));
    QCOMPARE(home.clipboard->content, QString());

    // The print box cleared: saved, nothing printed.
    home.printers->jobs.clear();
    QPointer<SalesDetail> again = openDetail(o.id);
    again->ckflag->setChecked(false);
    again->command1->click();
    QTRY_VERIFY(again.isNull());
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.prompts->lastText(), QStringLiteral("订单修改操作成功！"));
}

// A line stored with an amount other than its price times its quantity (typed over, or
// from an earlier version): once another line changes, the grid works every amount out
// again and shows it, and the save stores what was shown.
void TestSalesDetail::storesTheAmountsShown()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    home.exec("update SalesMX set unitprice = 20 where productname = '宫保鸡丁'");
    QPointer<SalesDetail> w = openDetail(o.id);
    QVERIFY(w);
    QCOMPARE(gridRow(w, 1).at(OrderLineEditor::ColAmount), QStringLiteral("20"));
    typeIntoCell(w, 2, OrderLineEditor::ColQuantity, QStringLiteral("3"));
    QCOMPARE(gridRow(w, 1).at(OrderLineEditor::ColAmount), QStringLiteral("24"));
    QCOMPARE(gridRow(w, 2).at(OrderLineEditor::ColAmount), QStringLiteral("9"));
    QCOMPARE(w->totalMx->text(), QStringLiteral("33"));
    saveShot(w, QStringLiteral("SalesDetail-edited"));
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { QStringLiteral("订单修改操作成功！") });

    QCOMPARE(linesAsStored(home, o.indexFlag),
        (QStringList { QStringLiteral("'宫保鸡丁'|12.0|2|100.0|24.0|'少辣'|'K1'|'2026-12-14 12:00:00'|NULL"),
            QStringLiteral("'可乐'|3.0|3|100.0|9.0|''|'K1'|'2026-12-14 12:00:00'|NULL") }));
    QCOMPARE(home.value("select totlemoney from sales where id = ?", { o.id }).toDouble(), 33.0);
    QCOMPARE(home.value("select total(unitprice) from SalesMX where indexflag = ?", { o.indexFlag }).toDouble(), 33.0);
    // The ticket prints the lines and total shown.
    QCOMPARE(home.printers->jobs.size(), 1);
    QVERIFY2(
        home.printers->jobs.first().text.contains(QStringLiteral("33")), qPrintable(home.printers->jobs.first().text));
}

void TestSalesDetail::olderLinesWithTextInNumberCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // "": saved
    // The lines as stored after the save, by stored line: "" for one stored byte for byte.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("total"); // totlemoney after the save
    QTest::addColumn<qint64>("kungPaoStock");
    QTest::addColumn<qint64>("eggStock");

    const QString tail = QStringLiteral("|'K1'|'2026-12-14 12:00:00'|NULL");
    // The rice's amount, a word as stored, is worked out again from its price, quantity and
    // discount once any line changes: the grid shows 2 and counts it, so 2 is stored.
    const QString rice = "'米饭'|2.0|1|100.0|2.0|''" + tail;
    // 24 + 6 as stored (their discount or price reads as no number, so the grid keeps
    // their amounts), the rice's 2, and the egg.
    QTest::newRow("another line's quantity")
        << 4 << int(OrderLineEditor::ColQuantity) << "4"
        << "" << QStringList { "", "", rice, "'卤蛋'|1.5|4|100.0|6.0|'加蛋'" + tail } << "38.0" << 10LL << 46LL;
    // The line changed is written from the grid: its discount stays the text it was, its
    // amount the one stored, as the discount gives nothing to work out.
    QTest::newRow("a cell of the line with a text discount")
        << 1 << int(OrderLineEditor::ColQuantity) << "3"
        << "" << QStringList { "'宫保鸡丁'|12.0|3|'八折'|24.0|'少辣'" + tail, "", rice, "" } << "35.0" << 9LL << 48LL;
    QTest::newRow("a word typed where a number belongs")
        << 4 << int(OrderLineEditor::ColDiscount) << QStringLiteral("九折")
        << QStringLiteral("第4行（卤蛋）的折扣必须是数字") << QStringList {} << "" << 10LL << 48LL;
}

void TestSalesDetail::olderLinesWithTextInNumberCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    QFETCH(QString, total);
    QFETCH(qint64, kungPaoStock);
    QFETCH(qint64, eggStock);

    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    home.addProduct(QStringLiteral("卤蛋"), 1.5, { { "Product_no", "D01" }, { "dw", "个" }, { "kcl", 50 } });
    // The lines as earlier versions stored them: a discount period's text (时段折扣) put into
    // the discount of every line it reached, a price typed as a word, an amount typed over
    // with a word and kept by Enter; then a line added after the period.
    home.exec("delete from SalesMX where indexflag = ?", { o.indexFlag });
    auto line = [&](const char *name, const QVariant &price, int num, const QVariant &zk, const QVariant &amount,
                    const QVariant &request) {
        home.insert(QStringLiteral("SalesMX"),
            { { "indexflag", o.indexFlag }, { "company_key", "K1" }, { "productname", QString::fromUtf8(name) },
                { "price", price }, { "num", num }, { "zk", zk }, { "unitprice", amount }, { "mxOther", request },
                { "salesdate", "2026-12-14 12:00:00" } });
    };
    line("宫保鸡丁", 12.0, 2, QStringLiteral("八折"), 24.0, QStringLiteral("少辣"));
    line("可乐", QStringLiteral("时价"), 2, QStringLiteral("八折"), 6.0, QVariant());
    line("米饭", 2.0, 1, 100.0, QStringLiteral("赠送"), QString(""));
    line("卤蛋", 1.5, 2, 100.0, 3.0, QStringLiteral("加蛋"));
    home.exec("update product set kcl = 48 where product = '卤蛋'"); // the order took 2
    const QStringList before = linesAsStored(home, o.indexFlag);
    QCOMPARE(before.at(0), QStringLiteral("'宫保鸡丁'|12.0|2|'八折'|24.0|'少辣'|'K1'|'2026-12-14 12:00:00'|NULL"));
    QCOMPARE(before.at(2), QStringLiteral("'米饭'|2.0|1|100.0|'赠送'|''|'K1'|'2026-12-14 12:00:00'|NULL"));
    const QStringList account = untouched(home, o.id);

    QPointer<SalesDetail> w = openDetail(o.id);
    QVERIFY(w);
    QCOMPARE(gridRow(w, 1).mid(3, 4), (QStringList { "12", "份", "2", "八折" }));
    QCOMPARE(gridRow(w, 2).at(OrderLineEditor::ColPrice), QStringLiteral("时价"));
    QCOMPARE(gridRow(w, 3).at(OrderLineEditor::ColAmount), QStringLiteral("赠送"));
    typeIntoCell(w, row, column, typed);
    w->command1->click();

    if (!refusal.isEmpty()) {
        QCOMPARE(home.prompts->texts(), QStringList { refusal });
        QCOMPARE(home.prompts->asked.first().title, QStringLiteral("修改资料"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(linesAsStored(home, o.indexFlag), before);
        QCOMPARE(stockOf(home, "卤蛋"), eggStock);
        return;
    }
    QCOMPARE(home.prompts->texts(), QStringList { QStringLiteral("订单修改操作成功！") });
    QTRY_VERIFY(w.isNull());
    // The cells the operator did not type in and the grid did not work out again, byte for
    // byte; the others as the grid showed them.
    QStringList expected = before;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (!after.at(i).isEmpty())
            expected[i] = after.at(i);
    QCOMPARE(linesAsStored(home, o.indexFlag), expected);
    // The total is the grid's, and the stored lines add up to it: an amount that reads is
    // counted, one that does not is left out.
    QCOMPARE(home.value("select quote(totlemoney) || '/' || quote(receivemoney) from sales where id = ?", { o.id })
                 .toString(),
        total + "/" + total);
    QCOMPARE(home.value("select quote(total(unitprice)) from SalesMX where indexflag = ?", { o.indexFlag }).toString(),
        total);
    // Stock: each line gave back and took its own quantity; a line whose quantity did not
    // change leaves its dish where it was.
    QCOMPARE(stockOf(home, "宫保鸡丁"), kungPaoStock);
    QCOMPARE(stockOf(home, "可乐"), 20);
    QCOMPARE(stockOf(home, "米饭"), 30);
    QCOMPARE(stockOf(home, "卤蛋"), eggStock);
    QCOMPARE(untouched(home, o.id), account);
}

void TestSalesDetail::orderDeletedWhileOpen()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->lines()->setCellText(1, OrderLineEditor::ColQuantity, QStringLiteral("3"));
    w->lines()->RecalcOrderTotals();

    // Deleted from another workstation (its stock given back there), and its number taken
    // again by an order of the same customer: the save must touch neither.
    home.exec("delete from SalesMX where indexflag = ?", { o.indexFlag });
    home.exec("delete from sales where id = ?", { o.id });
    home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", o.orderNo }, { "indexflag", "OTHER" }, { "totlemoney", 2 } });
    home.insert(QStringLiteral("SalesMX"),
        { { "indexflag", "OTHER" }, { "company_key", "K1" }, { "productname", "米饭" }, { "num", 1 } });

    w->command1->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("记录不存在，可能已经被删除"));
    QCOMPARE(home.prompts->asked[0].title, QStringLiteral("修改资料"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.count("SalesMX"), 1);
    QCOMPARE(home.count("SalesMX", "indexflag = ?", { o.indexFlag }), 0);
    QCOMPARE(home.value("select totlemoney from sales").toDouble(), 2.0);
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QCOMPARE(stockOf(home, "可乐"), 20);
    QCOMPARE(stockOf(home, "米饭"), 30);
    QVERIFY(home.printers->jobs.isEmpty());
    QVERIFY(w && w->isVisible());
}

void TestSalesDetail::orderWithoutLineKey()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    // An order stored without its line key (an old import): lines without a key cannot be
    // told apart, so they are neither shown nor deleted, and the order gets a key of its own.
    const qint64 keyless = home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", "OLD-1" }, { "indexflag", "" }, { "totlemoney", 5 } });
    home.insert(QStringLiteral("SalesMX"), { { "indexflag", "" }, { "productname", "米饭" }, { "num", 4 } });
    QPointer<SalesDetail> w = openDetail(keyless);
    QCOMPARE(w->lines()->filledLines().size(), 0);
    w->menu()->selectDish(1);
    w->Image4->click();
    // Stored without a date too: the save wants one before it writes anything.
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { OrderRecords::kBadDate });
    QCOMPARE(home.count("SalesMX"), 3);
    QCOMPARE(home.count("SalesMX", "indexflag = ''"), 1);
    w->salesdate->setText(QStringLiteral("2026/12/1 11:00"));
    w->command1->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select salesdate from sales where id = ?", { keyless }).toString(),
        QStringLiteral("2026-12-01 11:00:00"));

    const QString key = home.value("select indexflag from sales where id = ?", { keyless }).toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(home.value("select group_concat(productname) from SalesMX where indexflag = ?", { key }).toString(),
        QStringLiteral("宫保鸡丁"));
    QCOMPARE(home.count("SalesMX", "indexflag = ''"), 1);
    QCOMPARE(home.count("SalesMX", "indexflag = ?", { o.indexFlag }), 2);
    QCOMPARE(stockOf(home, "宫保鸡丁"), 9);
    QCOMPARE(stockOf(home, "米饭"), 30);
}

void TestSalesDetail::failingWriteRollsBack()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    const QStringList before = storedLines(home, o.indexFlag);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->HtContent->setPlainText(QStringLiteral("改了"));
    failLineWrites(home);
    w->command1->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY(home.prompts->asked[0].text.contains(QStringLiteral("disk full")));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(storedLines(home, o.indexFlag), before);
    QCOMPARE(home.value("select description from sales").toString(), QStringLiteral("少放盐"));
    QCOMPARE(stockOf(home, "宫保鸡丁"), 10);
    QCOMPARE(stockOf(home, "可乐"), 20);
    QVERIFY(home.printers->jobs.isEmpty());
    QVERIFY(w && w->isVisible());
}

QTEST_MAIN(TestSalesDetail)
#include "tst_salesdetail.moc"
