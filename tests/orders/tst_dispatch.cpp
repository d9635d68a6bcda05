// Dispatch from the order detail window: the delivery person and the dispatched flag,
// the dispatch ticket on the default printer and the clipboard, the order that is gone, and
// a dispatch with no courier chosen, which stores an empty courier (text, not NULL).
#include "OrderDetailFixture.h"

#include "core/Seams.h"
#include "orders/TicketComposer.h"
#include "ui/orders/OrderLineEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace
{

QStringList dispatchColumns(const TestHome &home, qint64 id)
{
    QSqlQuery q(home.db());
    q.prepare(QStringLiteral("select sales_connect, ckflag, totlemoney, description from sales where id = ?"));
    q.addBindValue(id);
    q.exec();
    if (!q.next())
        return {};
    QStringList out;
    for (int c = 0; c < 4; ++c)
        out.append(q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
    return out;
}

}

class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    void dispatchToCourier();
    void printBoxCleared();
    void deliveryPersonWritten_data();
    void deliveryPersonWritten();
    void courierStoredAsText_data();
    void courierStoredAsText();
    void orderGone();
    void ticketWaitsForItsCustomerAndSettings_data();
    void ticketWaitsForItsCustomerAndSettings();
};

void TestDispatch::dispatchToCourier()
{
    TestHome home;
    home.printers->names = QStringList { "前台", "厨房" };
    home.exec("update DriveInfo set kh_name = '好味快餐', kh_tel = '8888', kh_add = '中山路', Serno = '2', "
              "Prtfontsize = '12', des1 = '谢谢惠顾'");
    const DetailOrder o = seedDetailOrder(home);
    const QString linesBefore = home.value("select group_concat(id || productname || num) from SalesMX").toString();
    QPointer<SalesDetail> w = openDetail(o.id);
    w->industry->setCurrentIndex(1);
    // Lines changed and not saved are printed as they stand, and stay unsaved.
    w->lines()->setCellText(2, OrderLineEditor::ColQuantity, QStringLiteral("5"));
    w->lines()->RecalcOrderTotals();
    w->Image6->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("订单修改操作成功！"));
    QCOMPARE(home.prompts->asked[0].title, QString());
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::None);
    QTRY_VERIFY(w.isNull());

    QCOMPARE(dispatchColumns(home, o.id), QStringList({ "小李", "1", "99", "少放盐" }));
    QCOMPARE(home.value("select group_concat(id || productname || num) from SalesMX").toString(), linesBefore);
    QCOMPARE(stockOf(home, "可乐"), 20);
    QCOMPARE(home.value("select company_field1 from company where company_key = 'K1'").toInt(), 100);
    QSqlQuery sms(home.smsDb());
    QVERIFY(sms.exec(QStringLiteral("select count(*) from sms")) && sms.next());
    QCOMPARE(sms.value(0).toInt(), 0);

    // Serno copies on the default printer only, the shop header on the first.
    QCOMPARE(home.printers->jobs.size(), 2);
    QCOMPARE(home.printers->jobs[0].printerName, QString());
    QCOMPARE(home.printers->jobs[1].printerName, QString());
    QVERIFY(home.printers->jobs[0].text.startsWith(QStringLiteral("\n 好味快餐\n电话:8888\n")));
    QVERIFY(!home.printers->jobs[1].text.contains(QStringLiteral("好味快餐")));

    const QString ticket = home.clipboard->content;
    QVERIFY(ticket.startsWith(QStringLiteral("\n配送员:小李\n订单号:261214-00003\n客户名称:张三\n"
                                             "客户电话:12345678 13900000000\n送餐地址:东风路1号\n\n")));
    QVERIFY(ticket.contains(QStringLiteral("可乐                   5    3\n")));
    QVERIFY(ticket.contains(QStringLiteral("总计:39元    收款:    \n打印时间:")
        + TicketComposer::printTime(home.clock->moment) + QStringLiteral("\n")));
    QVERIFY(ticket.endsWith(QStringLiteral("注:少放盐\n谢谢惠顾\n")));
    QVERIFY(home.printers->jobs[1].text.endsWith(ticket));
}

void TestDispatch::printBoxCleared()
{
    TestHome home;
    home.exec("update DriveInfo set Serno = '2'");
    const DetailOrder o = seedDetailOrder(home);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->ckflag->setChecked(false);
    w->Image6->click();
    QTRY_VERIFY(w.isNull());
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.prompts->lastText(), QStringLiteral("订单修改操作成功！"));
    QVERIFY(home.clipboard->content.startsWith(QStringLiteral("\n配送员:小王\n")));
    QCOMPARE(dispatchColumns(home, o.id).mid(0, 2), QStringList({ "小王", "1" }));
}

void TestDispatch::deliveryPersonWritten_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("choice"); // -1: nothing chosen in the list
    QTest::addColumn<QString>("expected");
    // No one chosen empties the field: the ticket names no courier either.
    QTest::newRow("pending, nobody chosen") << "" << -1 << "";
    QTest::newRow("courier no longer listed, nobody chosen") << "老周" << -1 << "";
    QTest::newRow("dine-in table number, nobody chosen") << "8号桌" << -1 << "";
    QTest::newRow("table number, courier chosen") << "8号桌" << 0 << "小王";
    QTest::newRow("listed courier kept") << "小李" << 1 << "小李";
}

void TestDispatch::deliveryPersonWritten()
{
    QFETCH(QString, stored);
    QFETCH(int, choice);
    QFETCH(QString, expected);
    TestHome home;
    const DetailOrder o = seedDetailOrder(home, { { "sales_connect", stored } });
    QPointer<SalesDetail> w = openDetail(o.id);
    QCOMPARE(w->industry->currentIndex(), stored == "小李" ? 1 : -1);
    w->industry->setCurrentIndex(choice);
    w->Image6->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(dispatchColumns(home, o.id).mid(0, 2), QStringList({ expected, "1" }));
    QVERIFY(home.clipboard->content.startsWith(QStringLiteral("\n配送员:") + expected + QStringLiteral("\n")));
}

void TestDispatch::courierStoredAsText_data()
{
    QTest::addColumn<QString>("entry"); // the list entry chosen; "(none)": nothing chosen
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "(none)"
                          << "";
    QTest::newRow("empty entry") << ""
                                 << "";
    QTest::newRow("blank entry") << "  "
                                 << "  ";
    QTest::newRow("a name") << "小李"
                            << "小李";
}

void TestDispatch::courierStoredAsText()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    // Staff rows as an editor may leave them.
    home.insert(QStringLiteral("industry"), { { "industry", "" } });
    home.insert(QStringLiteral("industry"), { { "industry", "  " } });
    QPointer<SalesDetail> w = openDetail(o.id);
    int choice = -1;
    for (int i = 0; entry != QLatin1String("(none)") && i < w->industry->count(); ++i)
        if (w->industry->itemText(i) == entry)
            choice = i;
    QVERIFY(entry == QLatin1String("(none)") || choice >= 0);
    w->industry->setCurrentIndex(choice);
    w->Image6->click();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(home.value("select typeof(sales_connect) || ':' || ifnull(sales_connect, '') || ckflag from sales "
                        "where id = ?",
                     { o.id })
                 .toString(),
        QStringLiteral("text:") + expected + QStringLiteral("1"));
    QVERIFY(home.clipboard->content.startsWith(QStringLiteral("\n配送员:") + expected + QStringLiteral("\n")));
}

void TestDispatch::orderGone()
{
    TestHome home;
    const DetailOrder o = seedDetailOrder(home);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->industry->setCurrentIndex(1);
    // Deleted elsewhere, its number given to another order since.
    home.exec("delete from SalesMX");
    home.exec("delete from sales");
    const qint64 other = home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", o.orderNo }, { "ckflag", "0" }, { "sales_connect", "" } });
    w->Image6->click();

    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked[0].text, QStringLiteral("记录不存在，可能已经被删除"));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(dispatchColumns(home, other).mid(0, 2), QStringList({ "", "0" }));
    QVERIFY(home.printers->jobs.isEmpty());
    QCOMPARE(home.clipboard->content, QString());
    QVERIFY(w && w->isVisible());
}

void TestDispatch::ticketWaitsForItsCustomerAndSettings_data()
{
    QTest::addColumn<bool>("editSave");
    QTest::addColumn<QString>("table"); // the row that cannot be read after the commit
    QTest::addColumn<bool>("print"); // 打印 ticked
    QTest::addColumn<QString>("told"); // how the warning begins; "": none
    const QString customer = QStringLiteral("订单已保存，但客户资料没有读出，单据没有打印。");
    const QString settings = QStringLiteral("订单已保存，单据没有打印：打印设置没有读出。");
    QTest::newRow("dispatch, customer") << false << "company" << true << customer;
    QTest::newRow("edit save, customer") << true << "company" << true << customer;
    // Not a ticket with a blank shop name and footer in the printer's own font.
    QTest::newRow("dispatch, settings") << false << "DriveInfo" << true << settings;
    QTest::newRow("edit save, settings") << true << "DriveInfo" << true << settings;
    // No ticket asked for: the dispatch's ticket is not on the clipboard either, and that is
    // told; the edit's save owes none and tells nothing.
    QTest::newRow("dispatch, customer, print unticked")
        << false << "company" << false
        << QStringLiteral("订单已保存，但客户资料没有读出，单据没有复制到剪贴板，剪贴板已清空。");
    QTest::newRow("edit save, customer, print unticked") << true << "company" << false << QString();
    QTest::newRow("dispatch, settings, print unticked")
        << false << "DriveInfo" << false
        << QStringLiteral("订单已保存，单据没有复制到剪贴板，剪贴板已清空：打印设置没有读出。");
    QTest::newRow("edit save, settings, print unticked") << true << "DriveInfo" << false << QString();
}

void TestDispatch::ticketWaitsForItsCustomerAndSettings()
{
    QFETCH(bool, editSave);
    QFETCH(QString, table);
    QFETCH(bool, print);
    QFETCH(QString, told);
    TestHome home;
    home.exec("update DriveInfo set kh_name = '好味快餐', kh_tel = '8888', des1 = '谢谢惠顾', Prtfontsize = '12'");
    const DetailOrder o = seedDetailOrder(home);
    QPointer<SalesDetail> w = openDetail(o.id);
    w->industry->setCurrentIndex(1);
    w->ckflag->setChecked(print);
    // From the commit on, the row cannot be read: it fails where the scan meets it (a
    // damaged page, a share gone away).
    home.exec(QStringLiteral("create temp view %1 as select main.%1.rowid as rowid, * from main.%1 "
                             "where case when id = %2 then abs(-9223372036854775808) else 1 end")
                  .arg(table)
                  .arg(table == QLatin1String("company") ? o.customerId
                                                         : home.value("select min(id) from DriveInfo").toLongLong()));
    // An earlier order's ticket on the clipboard.
    const QString earlier = QStringLiteral("\n配送员:小王\n订单号:261213-00001\n");
    home.clipboard->content = earlier;
    (editSave ? static_cast<QAbstractButton *>(w->command1) : w->Image6)->click();

    // Saved and told so; no ticket without what it prints.
    QCOMPARE(home.prompts->texts().value(0), QStringLiteral("订单修改操作成功！"));
    QCOMPARE(home.prompts->asked.size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty()) {
        const PromptRequest &warning = home.prompts->asked.last();
        QCOMPARE(warning.icon, PromptIcon::Warning);
        QVERIFY2(warning.text.startsWith(told) && warning.text.contains("integer overflow"), qPrintable(warning.text));
    }
    QVERIFY(home.printers->jobs.isEmpty());
    // The dispatch's ticket goes to the clipboard: none made, the earlier one is not left
    // there for this order's. The edit's save leaves the clipboard alone.
    QCOMPARE(home.clipboard->content, editSave ? earlier : QString());
    QCOMPARE(dispatchColumns(home, o.id).value(0), QStringLiteral("小李"));
    QTRY_VERIFY(w.isNull());

    // The row readable again, the order prints from its window.
    home.exec(QStringLiteral("drop view temp.%1").arg(table));
    home.prompts->clear();
    w = openDetail(o.id);
    QVERIFY(w);
    w->Image6->click();
    QCOMPARE(home.prompts->texts(), QStringList { QStringLiteral("订单修改操作成功！") });
    QVERIFY(!home.printers->jobs.isEmpty());
    QVERIFY2(
        home.clipboard->content.startsWith(QStringLiteral("\n配送员:小李\n")), qPrintable(home.clipboard->content));
    const PrintedJob &job = home.printers->jobs.first();
    QVERIFY2(job.text.startsWith(QStringLiteral("\n 好味快餐\n电话:8888\n"))
            && job.text.contains(QStringLiteral("客户名称:张三\n客户电话:12345678 13900000000\n"))
            && job.text.endsWith(QStringLiteral("谢谢惠顾\n")),
        qPrintable(job.text));
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
