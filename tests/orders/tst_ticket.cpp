// The order ticket: text widths, the address wrap, item lines, the four forms against
// golden texts, and the print run over printers and copies.
#include "Golden.h"
#include "TestHome.h"
#include "ui/core/DocumentPrint.h"

#include "orders/TicketComposer.h"
#include "ui/orders/TicketPrinter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

// Follows a ticket through its two stages: TicketComposer turns a TicketOrder and TicketSettings
// into plain text, then TicketPrinter puts the shop header before it and spreads copies over the
// printers. Tests of pure text or of the print plan need no TestHome; those that really print or
// load from the database create one. The forms travel through the test tables as int and are cast
// back to TicketForm. Orders and settings travel whole inside a QVariant, which is why both types
// are declared to Qt's meta-type system here.
Q_DECLARE_METATYPE(TicketOrder)
Q_DECLARE_METATYPE(TicketSettings)

class TestTicket : public QObject
{
    Q_OBJECT
private slots:
    void checkStringLength_data();
    void checkStringLength();
    void changLine_data();
    void changLine();
    void itemLine_data();
    void itemLine();
    void formsMatchGoldenTexts_data();
    void formsMatchGoldenTexts();
    void totalLine_data();
    void totalLine();
    void missingCustomerLeavesOutItsLines();
    void blankRemarkAndFooterLeftOut();
    void deliveryTwoPrintersTwoCopies();
    void shopHeaderVariants_data();
    void shopHeaderVariants();
    void copiesAndPrinters_data();
    void copiesAndPrinters();
    void fontsOfHeaderAndBody();
    void quantitiesLineUpOnPaper_data();
    void quantitiesLineUpOnPaper();
    void noPrinterIsReported();
    void failingPrinterIsSkipped();
    void settingsAndCustomerLoad();
};

namespace
{

// Mind the order of the arguments: price comes before quantity here, while the printed line shows
// the quantity first.
OrderLine line(const QString &name, const QString &price, const QString &quantity, const QString &request = {})
{
    OrderLine l;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.request = request;
    l.discount = QStringLiteral("100");
    return l;
}

TicketCustomer zhangSan(const QString &address = QStringLiteral("东风路1号"))
{
    // The braces fill the members in the order name, telephone, mobile, address.
    return { QStringLiteral("张三"), QStringLiteral("12345678"), QStringLiteral("13900000000"), address };
}

TicketSettings shopSettings()
{
    // The texts compared with golden files are built from these values, so a change here also
    // means new golden files. The second footer line is blank on purpose, as a blank footer line
    // must not be printed.
    TicketSettings s;
    s.kh_name = QStringLiteral("澜柏快餐");
    s.kh_add = QStringLiteral("海连路8号");
    s.kh_tel = QStringLiteral("0518-1234567");
    s.des1 = QStringLiteral("欢迎再次光临");
    s.des2 = QStringLiteral("   ");
    s.Prtfontsize = QStringLiteral("10");
    s.Serno = QStringLiteral("2");
    return s;
}

// The composer prints this text as it stands, so the expected tickets need no clock.
const QString kTime = QStringLiteral("2026/12/14 12:30:00");

TicketOrder deliveryOrder()
{
    // The composer does not add up the lines: the total is whatever text the order brings, here
    // 12.25 whatever the dishes cost. The lines mix a request with outer blanks, an empty grid
    // row, an all-blank request and a long Latin name, so one order covers these cases together.
    TicketOrder o;
    o.deliveryPerson = QStringLiteral("李四");
    o.orderNumber = QStringLiteral("261214-00007");
    o.customer = zhangSan();
    o.deliveryAddress = QStringLiteral("  东风路1号 ");
    o.lines = { line(QStringLiteral("宫保鸡丁"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral(" 少辣 ")),
        line({}, {}, {}), line(QStringLiteral("可乐"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("  ")),
        line(QStringLiteral("Hamburger Deluxe Double"), QStringLiteral("25.5"), QStringLiteral("10")) };
    o.total = QStringLiteral("12.25");
    o.remark = QStringLiteral("不要香菜");
    o.printTime = kTime;
    return o;
}

} // namespace

void TestTicket::checkStringLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("trimmed");
    // Width counts print columns: a Chinese character takes two and a plain Latin sign one, so the
    // mixed address has 4 times 2 plus 1, that is 9. Outer spaces are removed before counting,
    // inner ones count.
    QTest::newRow("chinese") << "张三" << 4 << "张三";
    QTest::newRow("spaces around") << "  ab c  " << 4 << "ab c";
    QTest::newRow("mixed") << "东风路1号" << 9 << "东风路1号";
    QTest::newRow("full-width letter and comma") << "Ａ，" << 4 << "Ａ，";
    // These three signs take two columns each, 6 in all, like Chinese characters, although many
    // fonts draw them narrow.
    QTest::newRow("code-page symbols") << "×°·" << 6 << "×°·";
    QTest::newRow("not in the code page") << "😀" << 2 << "😀"; // two units, one column each
    QTest::newRow("tab is no space") << "\tx" << 2 << "\tx";
    QTest::newRow("empty") << "   " << 0 << "";
}

void TestTicket::checkStringLength()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, trimmed);
    // The call also trims its argument in place, through a reference. The next check reads the
    // same variable to prove it, so callers must expect their string to change.
    QCOMPARE(TicketComposer::CheckStringLength(text), width);
    QCOMPARE(text, trimmed);
}

void TestTicket::changLine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Eleven Chinese characters fill exactly 22 columns, the widest text that stays on one line
    // once outer blanks are removed.
    QTest::newRow("width 22 stays") << " 一二三四五六七八九十甲 "
                                    << "一二三四五六七八九十甲";
    QTest::newRow("15 characters") << "一二三四五六七八九十甲乙丙丁戊"
                                   << "一二三四五六七八九十甲\n乙丙丁戊";
    QTest::newRow("width 23") << "一二三四五六七八九十甲1"
                              << "一二三四五六七八九十甲\n1";
    // The decision goes by columns but the cut by characters: at 23 columns the text is broken
    // after its first 11 characters, even though 11 Latin letters fill only half the width.
    QTest::newRow("latin 23") << "abcdefghijklmnopqrstuvw"
                              << "abcdefghijk\nlmnopqrstuvw";
    QTest::newRow("latin 22") << "abcdefghijklmnopqrstuv"
                              << "abcdefghijklmnopqrstuv";
    // The break is put after every occurrence of the first 11 characters, not just after the first
    // one. The remainder is not wrapped again by width: the second line here has 23 columns and
    // stays whole.
    QTest::newRow("head again later") << "一二三四五六七八九十甲X一二三四五六七八九十甲Y"
                                      << "一二三四五六七八九十甲\nX一二三四五六七八九十甲\nY";
    QTest::newRow("blank") << "   "
                           << "";
}

void TestTicket::changLine()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    const QString before = address;
    QCOMPARE(TicketComposer::changLine(address), expected);
    // Unlike CheckStringLength(), this method leaves the caller's string alone and returns the
    // trimmed, wrapped text.
    QCOMPARE(address, before);
}

void TestTicket::itemLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("expected");
    // The name is filled up to 23 columns and the quantity to 5, then the price follows. Here 8
    // columns of name need 15 blanks, and the quantity 2 gets four.
    QTest::newRow("four characters") << "宫保鸡丁"
                                     << ""
                                     << "2"
                                     << "宫保鸡丁" + QString(15, ' ') + "2    12\n";
    // The trimmed request counts towards the name's width: 8 columns plus 6 for "(少辣)" make 14, so
    // 9 blanks remain.
    QTest::newRow("with request") << "宫保鸡丁"
                                  << " 少辣 "
                                  << "2"
                                  << "宫保鸡丁(少辣)" + QString(9, ' ') + "2    12\n";
    QTest::newRow("blank request") << "宫保鸡丁"
                                   << "  "
                                   << "10"
                                   << "宫保鸡丁" + QString(15, ' ') + "10   12\n";
    QTest::newRow("width 23") << "一二三四五六七八九十甲乙1"
                              << ""
                              << "1"
                              << "一二三四五六七八九十甲乙11    12\n";
    // Name and request take 24 plus 6 columns, more than 23. Nothing is cut off and no blank is
    // added, so the quantity follows directly.
    QTest::newRow("wider than 23") << "一二三四五六七八九十甲乙"
                                   << "加辣"
                                   << "1"
                                   << "一二三四五六七八九十甲乙(加辣)1    12\n";
    // Five digits fill the quantity's field, so the price 12 follows with no blank between; six
    // digits overrun the field and are printed whole.
    QTest::newRow("quantity of 5") << "可乐"
                                   << ""
                                   << "12345"
                                   << "可乐" + QString(19, ' ') + "1234512\n";
    QTest::newRow("quantity of 6") << "可乐"
                                   << ""
                                   << "123456"
                                   << "可乐" + QString(19, ' ') + "12345612\n";
}

void TestTicket::itemLine()
{
    QFETCH(QString, name);
    QFETCH(QString, request);
    QFETCH(QString, quantity);
    QFETCH(QString, expected);
    QCOMPARE(TicketComposer::itemLine(line(name, QStringLiteral("12"), quantity, request)), expected);
}

void TestTicket::formsMatchGoldenTexts_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<TicketOrder>("order");
    QTest::addColumn<TicketSettings>("settings");
    QTest::addColumn<QString>("goldenName");

    QTest::newRow("delivery") << int(TicketForm::Delivery) << deliveryOrder() << shopSettings()
                              << "delivery_ticket.txt";

    // The second line has a price and a quantity but no name, and the quantity 12345 fills its
    // five columns completely, so the golden text covers both cases.
    TicketOrder dineIn;
    dineIn.tableNumber = QStringLiteral("5号桌");
    dineIn.orderNumber = QStringLiteral("261214-00008");
    dineIn.lines
        = { line(QStringLiteral("宫保鸡丁"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("少辣")),
              line({}, QStringLiteral("9"), QStringLiteral("1")),
              line(QStringLiteral("可乐"), QStringLiteral("3"), QStringLiteral("12345")) };
    dineIn.total = QStringLiteral("47.25");
    dineIn.received = QStringLiteral("50");
    dineIn.remark = QStringLiteral("    ");
    dineIn.printTime = kTime;
    dineIn.customer = zhangSan(); // ignored by this form
    TicketSettings dineInSettings = shopSettings();
    dineInSettings.des2 = QStringLiteral("  谢谢  ");
    QTest::newRow("dine-in") << int(TicketForm::DineIn) << dineIn << dineInSettings << "dinein_ticket.txt";

    // The customer's address has 18 characters, 36 columns, well beyond the 22 that changLine()
    // leaves on one line.
    TicketOrder edit;
    edit.deliveryPerson = QStringLiteral("李四");
    edit.orderNumber = QStringLiteral("261214-00007");
    edit.customer = zhangSan(QStringLiteral("江苏省连云港市海州区东风路一号院三栋"));
    edit.deliveryAddress = QStringLiteral("窗口里的地址不打印");
    edit.lines = { line(QStringLiteral("宫保鸡丁"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("少辣")),
        line({}, {}, {}), line(QStringLiteral("可乐"), QStringLiteral("3"), QStringLiteral("3")) };
    edit.total = QStringLiteral("30.00");
    edit.printTime = kTime;
    TicketSettings plain = shopSettings();
    plain.des1.clear();
    QTest::newRow("edit") << int(TicketForm::Edit) << edit << plain << "edit_ticket.txt";

    // Built from the edit order: an empty row is put in front and then index 2, the old empty row
    // between the dishes, is removed. What remains is an empty row followed by the two dishes, so
    // a leading gap is tested instead of a middle one.
    TicketOrder dispatch = edit;
    dispatch.deliveryPerson.clear();
    dispatch.lines.prepend(line({}, {}, {}));
    dispatch.lines.removeAt(2);
    // A tie again: 12.75 lies between 12.7 and 12.8 and goes to the even 8.
    dispatch.total = QStringLiteral("12.75");
    dispatch.remark = QStringLiteral("  多放米饭  ");
    QTest::newRow("dispatch") << int(TicketForm::Dispatch) << dispatch << plain << "dispatch_ticket.txt";
}

void TestTicket::formsMatchGoldenTexts()
{
    QFETCH(int, form);
    QFETCH(TicketOrder, order);
    QFETCH(TicketSettings, settings);
    QFETCH(QString, goldenName);
    const QString text = TicketComposer::compose(TicketForm(form), order, settings);
    // Tickets use bare line feeds. Checking this first gives a clearer failure than a mismatch
    // with the golden text.
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QCOMPARE(text, golden(goldenName));
}

void TestTicket::totalLine_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("expected"); // empty: no total line
    const int delivery = int(TicketForm::Delivery);
    const int dineIn = int(TicketForm::DineIn);
    // Amounts are rounded to one decimal with ties to the even digit, 12.25 to 12.2 and 12.75 to
    // 12.8, and a zero decimal is dropped.
    QTest::newRow("12.25 to even below") << delivery << "12.25"
                                         << ""
                                         << "总计:12.2元     收款:    ";
    QTest::newRow("12.75 to even above") << delivery << "12.75"
                                         << ""
                                         << "总计:12.8元     收款:    ";
    QTest::newRow("whole") << delivery << "30"
                           << ""
                           << "总计:30元     收款:    ";
    QTest::newRow("blanks around") << delivery << " 35.50 "
                                   << ""
                                   << "总计:35.5元     收款:    ";
    QTest::newRow("negative") << delivery << "-5"
                              << ""
                              << "总计:-5元     收款:    ";
    // A total that is not a number, or is empty, drops the whole line instead of printing a zero
    // amount.
    QTest::newRow("not a number") << delivery << "12元"
                                  << ""
                                  << "";
    QTest::newRow("empty") << delivery << ""
                           << ""
                           << "";
    // 8.05 is treated as a decimal tie: it goes to the even 8.0 and prints as 8.
    QTest::newRow("edit") << int(TicketForm::Edit) << "8.05"
                          << ""
                          << "总计:8元     收款:    ";
    // The forms differ in the blanks before "收款": five for delivery and edit, four for dispatch,
    // three for dine-in. The expected texts depend on them exactly.
    QTest::newRow("dispatch") << int(TicketForm::Dispatch) << "8.15"
                              << ""
                              << "总计:8.2元    收款:    ";
    QTest::newRow("dine-in") << dineIn << "37.5"
                             << "50"
                             << "总计:37.5元   收款:50  找零:12.5";
    // Total and change agree on paper: 47.25 is printed as 47.2, and 50 less 47.2 gives 2.8.
    QTest::newRow("dine-in rounded total") << dineIn << "47.25"
                                           << "50"
                                           << "总计:47.2元   收款:50  找零:2.8";
    // Too little money gives a negative change, 30 less 35.5, and it is printed rather than left
    // out.
    QTest::newRow("dine-in short") << dineIn << "35.5"
                                   << "30"
                                   << "总计:35.5元   收款:30  找零:-5.5";
    // The received amount is printed exactly as typed, blanks and zeros included, while the change
    // is computed from its value: 20.5 less 20 is 0.5.
    QTest::newRow("dine-in received as typed") << dineIn << "20"
                                               << " 20.50 "
                                               << "总计:20元   收款: 20.50   找零:0.5";
    // For dine-in both amounts must be readable, because the change needs them; one unreadable
    // amount removes the whole line.
    QTest::newRow("dine-in received unreadable") << dineIn << "20"
                                                 << "二十"
                                                 << "";
    QTest::newRow("dine-in total unreadable") << dineIn << "x"
                                              << "20"
                                              << "";
}

void TestTicket::totalLine()
{
    QFETCH(int, form);
    QFETCH(QString, total);
    QFETCH(QString, received);
    QFETCH(QString, expected);
    TicketOrder o = deliveryOrder();
    o.total = total;
    o.received = received;
    // Empty settings leave out the footer lines, so the ticket holds nothing but the order's own
    // text.
    const QStringList lines = TicketComposer::compose(TicketForm(form), o, {}).split(QLatin1Char('\n'));
    const QStringList totals = lines.filter(QStringLiteral("总计:"));
    if (expected.isEmpty()) {
        QVERIFY(totals.isEmpty());
    } else {
        QCOMPARE(totals, QStringList { expected });
    }
    // The print time still follows the rule for the forms that have it there.
    if (TicketForm(form) != TicketForm::DineIn) {
        // Two dashed rules frame the dishes, 30 dashes wide on the delivery form and 32 on the
        // edit and dispatch forms, so the search runs from the end. The print time stands two
        // lines below the lower rule, or one line when the total is left out.
        const qsizetype rule = lines.lastIndexOf(QString(TicketForm(form) == TicketForm::Delivery ? 30 : 32, '-'));
        QCOMPARE(lines.at(rule + (expected.isEmpty() ? 1 : 2)), "打印时间:" + kTime);
    }
}

void TestTicket::missingCustomerLeavesOutItsLines()
{
    TicketOrder o = deliveryOrder();
    o.customer.reset();
    // The dispatch form takes its address from the customer record. Without one, the label stays
    // with nothing behind it, even though the order has a delivery address, and the customer lines
    // disappear.
    const QStringList dispatch = TicketComposer::compose(TicketForm::Dispatch, o, {}).split(QLatin1Char('\n'));
    QCOMPARE(dispatch.mid(0, 5), (QStringList { "", "配送员:李四", "订单号:261214-00007", "送餐地址:", "" }));
    QVERIFY(dispatch.filter(QStringLiteral("客户")).isEmpty());

    // The delivery form prints the address box, blank or not.
    const QStringList delivery = TicketComposer::compose(TicketForm::Delivery, o, {}).split(QLatin1Char('\n'));
    // The delivery form prints the order's own delivery address, trimmed, so it does not depend on
    // the customer record.
    QCOMPARE(delivery.at(3), "送餐地址:东风路1号");
    o.deliveryAddress = QStringLiteral("   ");
    QCOMPARE(TicketComposer::compose(TicketForm::Delivery, o, {}).split(QLatin1Char('\n')).at(3), "送餐地址:");
}

void TestTicket::blankRemarkAndFooterLeftOut()
{
    TicketOrder o = deliveryOrder();
    o.remark = QStringLiteral("第一行\r\n第二行");
    TicketSettings s;
    s.des1 = QStringLiteral("   ");
    s.des2 = QStringLiteral(" 满50免配送费 ");
    const QString text = TicketComposer::compose(TicketForm::Delivery, o, s);
    // After the print time come the remark and then the footer lines. The CRLF in the remark
    // becomes a plain line feed, the blank first footer line is skipped, and the second keeps its
    // outer blanks.
    QVERIFY(text.endsWith("打印时间:" + kTime + "\n注:第一行\n第二行\n 满50免配送费 \n"));

    o.remark = QStringLiteral("  ");
    s.des2.clear();
    // With remark and footer lines all blank, the print time is the last line and no empty lines
    // follow.
    QVERIFY(TicketComposer::compose(TicketForm::Delivery, o, s).endsWith("打印时间:" + kTime + "\n"));
}

void TestTicket::deliveryTwoPrintersTwoCopies()
{
    TestHome home;
    home.printers->names = { QStringLiteral("厨房"), QStringLiteral("前台") };
    const TicketSettings settings = shopSettings();
    const QString ticket = TicketComposer::compose(TicketForm::Delivery, deliveryOrder(), settings);

    // The ticket text is composed once and handed over complete; the printer stage adds only the
    // shop header, taken from the same settings.
    const TicketPrintRun run = TicketPrinter().print(TicketForm::Delivery, ticket, settings);
    QCOMPARE(run.sent, 4);
    QCOMPARE(run.problem(), QString());

    const QList<PrintedJob> &jobs = home.printers->jobs;
    QCOMPARE(jobs.size(), 4);
    const QStringList expectedPrinters { "厨房", "厨房", "前台", "前台" };
    const QString firstCopy = golden(QStringLiteral("delivery_first_copy.txt"));
    const QString laterCopy = golden(QStringLiteral("delivery_ticket.txt"));
    // All copies for one printer come before the next printer's. With two copies each, the even
    // indexes are the first copies, and only those have the header.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(jobs.at(i).printerName, expectedPrinters.at(i));
        QCOMPARE(jobs.at(i).documentName, QStringLiteral("订单小票"));
        QCOMPARE(jobs.at(i).text, i % 2 == 0 ? firstCopy : laterCopy);
    }
}

void TestTicket::shopHeaderVariants_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("header"); // the job text before the ticket
    const int delivery = int(TicketForm::Delivery);
    QTest::newRow("everything") << delivery << "店"
                                << "1234"
                                << "路1号"
                                << "\n 店\n电话:1234\n餐厅地址:路1号\n顾客签收:\n";
    // A blank name drops the name line and the line break before it, but keeps the rest of the
    // header.
    QTest::newRow("no name") << delivery << " "
                             << "1234"
                             << "路1号"
                             << "电话:1234\n餐厅地址:路1号\n顾客签收:\n";
    // The telephone decides about more than its own line: when it is blank, the address and the
    // signature line go too. For the same reason an address alone prints no header at all.
    QTest::newRow("no telephone") << delivery << "店"
                                  << "  "
                                  << "路1号"
                                  << "\n 店\n";
    QTest::newRow("nothing") << delivery << ""
                             << ""
                             << "路1号"
                             << "";
    // The dine-in form ends its header with an empty line where the others ask for a signature.
    // The name keeps its blanks, and the address label is printed even with no address.
    QTest::newRow("dine-in") << int(TicketForm::DineIn) << " 店 "
                             << "1234"
                             << ""
                             << "\n  店 \n电话:1234\n餐厅地址:\n\n";
    QTest::newRow("dispatch") << int(TicketForm::Dispatch) << "店"
                              << "1234"
                              << "路1号"
                              << "\n 店\n电话:1234\n餐厅地址:路1号\n顾客签收:\n";
}

void TestTicket::shopHeaderVariants()
{
    QFETCH(int, form);
    QFETCH(QString, name);
    QFETCH(QString, tel);
    QFETCH(QString, address);
    QFETCH(QString, header);
    TicketSettings s;
    s.kh_name = name;
    s.kh_tel = tel;
    s.kh_add = address;
    s.Serno = QStringLiteral("2");
    // plan() is given the list of printers and sends nothing, so one made-up printer name is
    // enough here.
    const QList<TicketCopy> jobs = TicketPrinter::plan(TicketForm(form), QStringLiteral("\nBODY\n"), s, { "P" });
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs.at(0).text(), header + "\nBODY\n");
    QCOMPARE(jobs.at(1).text(), QStringLiteral("\nBODY\n"));
}

void TestTicket::copiesAndPrinters_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("serno");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("expected"); // printer of each job, "" for the default printer
    const int delivery = int(TicketForm::Delivery);
    const QStringList two { "A", "B" };
    QTest::newRow("one copy each") << delivery << "1" << two << QStringList { "A", "B" };
    QTest::newRow("three copies") << delivery << " 3 " << QStringList { "A" } << QStringList { "A", "A", "A" };
    QTest::newRow("zero") << delivery << "0" << two << QStringList {};
    QTest::newRow("negative") << delivery << "-2" << two << QStringList {};
    // The fraction is cut off, so 2.5 gives two copies. Zero or a negative number gives none,
    // while an empty or unreadable setting falls back to one.
    QTest::newRow("fraction keeps whole part") << delivery << "2.5" << QStringList { "A" } << QStringList { "A", "A" };
    QTest::newRow("empty setting prints once") << delivery << "" << two << QStringList { "A", "B" };
    QTest::newRow("unreadable prints once") << delivery << "两份" << QStringList { "A" } << QStringList { "A" };
    QTest::newRow("no printer installed") << delivery << "2" << QStringList {} << QStringList {};
    QTest::newRow("dine-in") << int(TicketForm::DineIn) << "2" << two << QStringList { "A", "A", "B", "B" };
    // The edit form ignores both the copy setting and the list of printers: it goes once to the
    // default printer, even when the setting is 0. The dispatch form also uses the default printer
    // but does follow the setting.
    QTest::newRow("edit prints once on default") << int(TicketForm::Edit) << "3" << two << QStringList { "" };
    QTest::newRow("edit with zero") << int(TicketForm::Edit) << "0" << two << QStringList { "" };
    QTest::newRow("dispatch on default") << int(TicketForm::Dispatch) << "2" << two << QStringList { "", "" };
    QTest::newRow("dispatch with zero") << int(TicketForm::Dispatch) << "0" << two << QStringList {};
}

void TestTicket::copiesAndPrinters()
{
    QFETCH(int, form);
    QFETCH(QString, serno);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, expected);
    TestHome home;
    home.printers->names = installed;
    TicketSettings s;
    s.kh_name = QStringLiteral("店");
    s.Serno = serno;
    // The printer service is passed in explicitly here; the other tests rely on the one that a
    // default-constructed TicketPrinter picks up.
    TicketPrinter(*home.printers).print(TicketForm(form), QStringLiteral("\nBODY\n"), s);
    QStringList printed;
    int headers = 0;
    for (const PrintedJob &job : std::as_const(home.printers->jobs)) {
        printed.append(job.printerName);
        headers += job.text.startsWith(QStringLiteral("\n 店\n")) ? 1 : 0;
    }
    QCOMPARE(printed, expected);
    // One header is expected per distinct printer, whatever the number of copies: the jobs A, A,
    // B, B must show two. Where no job is expected, the set is empty and the count is 0.
    QCOMPARE(headers, int(QSet<QString>(expected.begin(), expected.end()).size()));
}

void TestTicket::fontsOfHeaderAndBody()
{
    // Every form, header and body alike, in the fixed-pitch ticket font at Prtfontsize.
    TicketSettings s = shopSettings();
    s.Prtfontsize = QStringLiteral("12");
    for (TicketForm form : { TicketForm::Delivery, TicketForm::DineIn, TicketForm::Edit, TicketForm::Dispatch }) {
        const QList<TicketCopy> jobs = TicketPrinter::plan(form, QStringLiteral("\n正文\n"), s, { "P" });
        QTextDocument doc;
        TicketPrinter::fillDocument(doc, jobs.first());
        QCOMPARE(doc.toPlainText(), jobs.first().text());
        // The header begins with a line break, so block 0 is empty and the shop name is block 1.
        QTextBlock header = doc.findBlockByNumber(1); // " 澜柏快餐"
        QCOMPARE(header.text(), QStringLiteral(" 澜柏快餐"));
        // The text ends with a line break, which leaves an empty last block; the body line is
        // therefore the one before it.
        QTextBlock body = doc.findBlockByNumber(doc.blockCount() - 2);
        QCOMPARE(body.text(), QStringLiteral("正文"));
        for (const QTextBlock &block : { header, body }) {
            const QTextCharFormat f = block.begin().fragment().charFormat();
            QCOMPARE(f.fontPointSize(), 12.0);
            QCOMPARE(f.fontFamilies().toStringList(), TicketPrinter::fontFamilies());
        }
    }

    // A size that is no number leaves the ticket font's default size.
    s.Prtfontsize = QStringLiteral("大");
    QTextDocument doc;
    TicketPrinter::fillDocument(doc, TicketPrinter::plan(TicketForm::Delivery, "\nX\n", s, { "P" }).first());
    // The size must be absent from the character format, not set to zero, so that the document's
    // default font decides it.
    QVERIFY(!doc.lastBlock().previous().begin().fragment().charFormat().hasProperty(QTextFormat::FontPointSize));
    QCOMPARE(doc.defaultFont().families(), TicketPrinter::fontFamilies());
}

namespace
{
// The bands of rows of `page` that hold ink, top to bottom.
QList<QPair<int, int>> textBands(const QImage &page)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    // The loop runs one row past the bottom, where no pixel is read and ink stays false. This
    // closes a band that reaches the last row. A pixel counts as ink when its grey value is below
    // 128, and both ends of a band are included in it.
    for (int y = 0; y <= page.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < page.height() && x < page.width() && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({ start, y - 1 });
            start = -1;
        }
    }
    return bands;
}

// The left edges of the runs of ink in a band, runs parted by at least `gap` blank pixels.
QList<int> runStarts(const QImage &page, QPair<int, int> band, int gap)
{
    QList<int> starts;
    // Starting with a full gap lets ink in the very first pixel column open a run. Narrower gaps,
    // such as those between letters, stay inside the run.
    int blank = gap;
    for (int x = 0; x < page.width(); ++x) {
        bool ink = false;
        for (int y = band.first; y <= band.second && !ink; ++y)
            ink = qGray(page.pixel(x, y)) < 128;
        if (ink && blank >= gap)
            starts.append(x);
        blank = ink ? 0 : blank + 1;
    }
    return starts;
}
}

void TestTicket::quantitiesLineUpOnPaper_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("delivery") << int(TicketForm::Delivery);
    QTest::newRow("dine-in") << int(TicketForm::DineIn);
    QTest::newRow("edit") << int(TicketForm::Edit);
    QTest::newRow("dispatch") << int(TicketForm::Dispatch);
}

void TestTicket::quantitiesLineUpOnPaper()
{
    // Names of Chinese characters, Latin letters and a request in parentheses, quantities of
    // one and two digits: printed, every quantity starts at the same x.
    QFETCH(int, form);
    TestHome home;
    home.printers->names = { QStringLiteral("前台") };
    // Each document painted the way the real printers paint it, on a receipt-printer page
    // (203 dpi, 80 mm wide).
    QList<QImage> pages;
    // The callback fills the page list by reference, so the list has to outlive the print call.
    home.printers->onDocument = [&pages](QTextDocument &document) {
        constexpr int dotsPerMetre = 8000; // 8 dots a millimetre
        // 80 mm at 8 dots each make a page 640 dots wide and, at three times that, 1920 high.
        const int width = 80 * dotsPerMetre / 1000;
        QImage page(width, 3 * width, QImage::Format_RGB32);
        // The resolution has to be set before painting, since it turns point sizes into dots: 8000
        // dots a metre are about 203 dpi.
        page.setDotsPerMeterX(dotsPerMetre);
        page.setDotsPerMeterY(dotsPerMetre);
        page.fill(Qt::white);
        // One long page: a roll has no page breaks.
        DocumentPrint::paint(document, page, QRectF(page.rect()), [] { return false; });
        pages.append(page);
    };
    TicketSettings s = shopSettings();
    s.Prtfontsize = QStringLiteral("12");
    s.Serno = QStringLiteral("1");
    // Table number and received amount are filled in as well, so one order serves all four forms.
    TicketOrder o = deliveryOrder();
    o.tableNumber = QStringLiteral("5号桌");
    o.received = QStringLiteral("50");
    o.lines = { line(QStringLiteral("宫保鸡丁"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("少辣")),
        line(QStringLiteral("可乐"), QStringLiteral("3"), QStringLiteral("10")),
        line(QStringLiteral("Hamburger"), QStringLiteral("25.5"), QStringLiteral("1")),
        line(QStringLiteral("鱼香肉丝盖浇饭"), QStringLiteral("15"), QStringLiteral("3")),
        line(QStringLiteral("iced tea"), QStringLiteral("6"), QStringLiteral("12")) };
    const QString ticket = TicketComposer::compose(TicketForm(form), o, s);
    QCOMPARE(TicketPrinter().print(TicketForm(form), ticket, s).sent, 1);
    QCOMPARE(pages.size(), 1);
    const QImage page = pages.first();

    // Columns of the font as printed: a half-width sign one column, a Chinese character two.
    const QFontMetricsF metrics(TicketPrinter::font(12.0), &page);
    const double column = metrics.horizontalAdvance(QLatin1Char(' '));
    // A 12 pt character is about 34 dots high at this resolution and a half-width sign about 17
    // wide. At a usual screen resolution of 96 dpi it would be about 8, so the limit of 10 catches
    // a wrong resolution.
    QVERIFY(column > 10); // 12 pt at 203 dpi
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("宫")), 2 * column);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("8")), column);

    // The item lines stand between the two dashed lines: thin bands.
    const QList<QPair<int, int>> bands = textBands(page);
    // A row of dashes is much lower than a row of letters: bands under a quarter of the line
    // height are taken as the rules.
    QList<int> dashes;
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].second - bands[i].first < metrics.height() / 4)
            dashes.append(i);
    QVERIFY2(dashes.size() >= 2, qPrintable(QString::number(dashes.size())));
    QList<int> quantityAt;
    // The gap of 1.6 columns lies between one blank and two. The single blank in "iced tea"
    // therefore does not split the name, while the fill before and after the quantity does. Run 0
    // is then the name, run 1 the quantity and run 2 the price.
    for (int i = dashes[0] + 1; i < dashes[1]; ++i) {
        // Name, quantity and price are parted by two or more blank columns.
        const QList<int> runs = runStarts(page, bands[i], int(1.6 * column));
        QVERIFY2(runs.size() == 3, qPrintable(QStringLiteral("line %1: %2 runs").arg(i).arg(runs.size())));
        quantityAt.append(runs[1]);
    }
    // One band for each order line also shows that no line was wrapped on the narrow page.
    QCOMPARE(quantityAt.size(), o.lines.size());
    QStringList starts;
    for (int x : quantityAt)
        starts.append(QString::number(x));
    const auto [least, most] = std::minmax_element(quantityAt.cbegin(), quantityAt.cend());
    // Half a column of play is allowed, because digits such as 1 and 2 do not start at the same
    // distance from the left edge of their cells. A quantity shifted by a whole column would still
    // fail.
    QVERIFY2(*most - *least < column / 2, qPrintable(QStringLiteral("quantities start at ") + starts.join(", ")));
}

void TestTicket::noPrinterIsReported()
{
    // Every form, the default-printer ones too, prints nothing and says why.
    TestHome home;
    home.printers->names.clear();
    for (TicketForm form : { TicketForm::Delivery, TicketForm::DineIn, TicketForm::Edit, TicketForm::Dispatch }) {
        const TicketPrintRun run = TicketPrinter().print(form, QStringLiteral("\nX\n"), shopSettings());
        QVERIFY(run.noPrinter);
        QCOMPARE(run.problem(), QStringLiteral("没有可用的打印机，小票未打印"));
    }
    QVERIFY(home.printers->jobs.isEmpty());
    // No copies wanted is not a problem.
    home.printers->names = { QStringLiteral("A") };
    TicketSettings none = shopSettings();
    none.Serno = QStringLiteral("0");
    // A printer exists but no copies are wanted: the run has nothing to send, and that must not be
    // reported as a fault.
    QCOMPARE(TicketPrinter().print(TicketForm::Delivery, QStringLiteral("\nX\n"), none).problem(), QString());
}

void TestTicket::failingPrinterIsSkipped()
{
    TestHome home;
    home.printers->names = { QStringLiteral("A"), QStringLiteral("B") };
    home.printers->fail = true;
    // The run does not stop at the first failure: all four copies stay counted as planned while
    // none counts as sent. The message differs from the one for no printer, since here printers do
    // exist.
    const TicketPrintRun run = TicketPrinter().print(TicketForm::Delivery, QStringLiteral("\nX\n"), shopSettings());
    QCOMPARE(run.sent, 0);
    QCOMPARE(run.planned, 4); // two printers, two copies each
    QCOMPARE(run.problem(), QString("小票未能全部打印，请检查打印机"));
    QVERIFY(home.printers->jobs.isEmpty());
}

void TestTicket::settingsAndCustomerLoad()
{
    TestHome home;
    home.exec(QStringLiteral("update DriveInfo set kh_name=?, kh_add=?, kh_tel=?, des1=?, des2=?, Prtfontsize=?, "
                             "Serno=?"),
        { " 澜柏快餐 ", "海连路8号", "0518-1234567", "欢迎", "", "10.5", "2" });
    const TicketSettings s = TicketSettings::load(home.db()).value();
    // The shop name keeps its blanks when it is loaded; the settings are not trimmed on the way
    // in.
    QCOMPARE(s.kh_name, QStringLiteral(" 澜柏快餐 "));
    QCOMPARE(s.kh_tel, QStringLiteral("0518-1234567"));
    QCOMPARE(s.fontSize(), std::optional<double>(10.5));
    QCOMPARE(s.copies(), 2);

    home.exec(QStringLiteral("delete from DriveInfo"));
    // An empty table is a success with empty texts, and the empty copy setting then means one
    // copy.
    const TicketSettings none = TicketSettings::load(home.db()).value();
    QVERIFY(none.kh_name.isEmpty() && none.des1.isEmpty());
    QCOMPARE(none.copies(), 1);
    // A row that cannot be read is no empty row: the reason comes back instead.
    home.exec(QStringLiteral("alter table DriveInfo rename to DriveInfo_away"));
    const Result<TicketSettings> unread = TicketSettings::load(home.db());
    QVERIFY(!unread);
    QVERIFY2(unread.error().contains(QStringLiteral("DriveInfo")), qPrintable(unread.error()));
    home.exec(QStringLiteral("alter table DriveInfo_away rename to DriveInfo"));

    home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K1" }, { "company_tel", "12345678" }, { "company_mobil", "13900000000" },
            { "company_address", "东风路1号" } });
    // This customer's name begins with the other's name and has no telephone. The lookup goes by
    // key, and the column left unset must come back as an empty string.
    home.addCustomer(QStringLiteral("张三二"), { { "company_key", "K2" } });
    const std::optional<TicketCustomer> c = TicketCustomer::load(home.db(), QStringLiteral("K1")).value();
    QVERIFY(c);
    QCOMPARE(c->name, QStringLiteral("张三"));
    QCOMPARE(c->mobil, QStringLiteral("13900000000"));
    QCOMPARE(c->address, QStringLiteral("东风路1号"));
    QCOMPARE(TicketCustomer::load(home.db(), QStringLiteral("K2")).value()->tel, QString());
    // The answer has two layers: the outer result reports whether the read worked, the inner
    // optional whether such a customer exists. An unknown key is a successful read with an empty
    // optional.
    QVERIFY(!TicketCustomer::load(home.db(), QStringLiteral("无此人")).value());
}

QTEST_MAIN(TestTicket)
#include "tst_ticket.moc"
