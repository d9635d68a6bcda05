// The number boxes of the dish, customer, order and settings windows: full-width digits,
// point and minus (as a Chinese input method types them) read as the digits they are; a
// value that still cannot be read, or that its column cannot keep exactly, is refused
// with a message that names the box, and nothing is stored.
#include "../orders/OrderDetailFixture.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/NumberText.h"
#include "ui/core/WindowOpeners.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/OrderWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace
{
// How each window is brought to the point of its save, with everything but the number box
// filled as a save needs it.
struct Window {
    // Matches the "window" column of the data rows and is passed unchanged to WindowOpeners::open,
    // so it must be a registered name.
    QString name;
    // Object name of the button, which the test looks up as a QAbstractButton; a name that finds
    // none fails the row before anything is clicked.
    QString saveButton;
    // May be empty, so the test checks it before calling. It runs after the baseline values are
    // written to DriveInfo and JSQ.
    std::function<void(TestHome &)> prepare; // before the window opens
    // Pairs of object name and text, filled in list order. For a check box the text "1" ticks it
    // and anything else clears it.
    QList<QPair<QString, QString>> boxes; // filled before the number box
};

// Built once, on the first call, and kept until the program ends, so the pointers windowNamed
// hands out into this list stay valid across rows.
const QList<Window> &windows()
{
    // Each entry is name, save button, preparation, boxes. SalesAdd lists no boxes because its
    // order line is typed by the test itself once the window is open.
    static const QList<Window> all {
        { "productmgr", "command3", {}, { { "product", "新菜" }, { "ProductDw", "份" } } },
        { "frmCustAdd", "command1", {}, { { "companyname", "李四" }, { "company_address", "西湖路3号" } } },
        { "frmCustDetail", "command1",
            [](TestHome &home) {
                // The detail window edits an existing customer, so one has to be stored first. Its
                // key K5 is what the "detail" query looks for afterwards.
                home.addCustomer("王五", { { "company_key", "K5" }, { "company_address", "南京路5号" } });
                // The id is given by the database on insert, so it is read back by key. It must be
                // set before the window opens, which is why this is done in prepare.
                app().CurrentRecordId = qint32(home.value("select id from company where company_key = 'K5'").toInt());
            },
            {} },
        { "SalesAdd", "command1",
            [](TestHome &home) {
                seedDetailOrder(home);
                app().CurrentCustomerKey = QStringLiteral("K1");
            },
            {} },
        { "systx", "command1", {}, { { "Sys_alert", "1" } } },
        { "sysOther", "command1", {}, { { "Text4", "/rec" } } },
        { "CompanySet", "command2", {}, {} },
        { "SetJiFen", "command1", {}, { { "Check1", "1" } } },
        { "setprogramstate", "command3", {}, {} },
    };
    return all;
}

// Returns null for a name not in the list; the test checks this before it uses the entry.
const Window *windowNamed(const QString &name)
{
    for (const Window &w : windows())
        if (w.name == name)
            return &w;
    return nullptr;
}

// A line edit is looked for first, then a check box. For an unknown name QFAIL marks the test as
// failed but leaves only this function, so the caller still runs on to its next step. setText puts
// the text in without key events, so full-width characters arrive just as the row gives them.
void fill(QWidget *w, const QString &box, const QString &text)
{
    if (auto *line = w->findChild<QLineEdit *>(box))
        line->setText(text);
    else if (auto *check = w->findChild<QCheckBox *>(box))
        check->setChecked(text == QLatin1String("1"));
    else
        QFAIL(qPrintable(QStringLiteral("no box %1").arg(box)));
}

// A cell of the order's first line, as the grid's editor writes it: "grid:<column>".
bool fillCell(QWidget *w, const QString &box, const QString &text)
{
    // False means "not a grid cell", and the caller then takes the name for an ordinary box and
    // uses fill.
    if (!box.startsWith(QLatin1String("grid:")))
        return false;
    auto *order = qobject_cast<OrderWindow *>(w);
    // A grid cell asked of any other window also returns false; fill then fails the row, as no box
    // has a name like "grid:3".
    if (!order)
        return false;
    OrderLineEditor *lines = order->lines();
    lines->setCellText(1, box.mid(5).toInt(), text);
    // The totals have to follow the new cell before the save: quantity 2 at price 12 must give 24,
    // the figure the row expects in the order and in the amount received.
    lines->RecalcOrderTotals();
    return true;
}
}

class TestNumberBoxes : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test by its _data suffix and runs the test once for each row
    // added here.
    void readAsTypedOrRefusedNamingTheBox_data();
    void readAsTypedOrRefusedNamingTheBox();
};

void TestNumberBoxes::readAsTypedOrRefusedNamingTheBox_data()
{
    // The values streamed into each newRow must follow the order in which these columns are added.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored, with the window's own word of it
    QTest::addColumn<QString>("look"); // what is stored afterwards
    // Compared as text with the single value that "look" selects. For a refused entry it is the
    // state before the save.
    QTest::addColumn<QString>("stored");

    // The expected wording comes from the program's own message functions, so a row states only
    // which box must be named and which kind of refusal is due.
    auto large = [](const QString &box) { return NumberBox::tooLargeMessage(box); };
    auto notNumber = [](const QString &box) { return NumberBox::notNumberMessage(box); };

    // Amounts are stored as numbers (SQLite spells a REAL with its point).

    // The dish catalogue's new dish: its price.
    const QString dish = "select count(*) || '/' || coalesce(max(price), '-') from product where product = '新菜'";
    // The query gives one row even when no dish matches: "0/-" means nothing stored, "1/-" a dish
    // stored without a price, "1/12.0" a dish stored at 12.
    QTest::newRow("dish price, full-width") << "productmgr"
                                            << "productPrice"
                                            << "１２"
                                            << "" << dish << "1/12.0";
    QTest::newRow("dish price, full-width point") << "productmgr"
                                                  << "productPrice"
                                                  << "１２．５"
                                                  << "" << dish << "1/12.5";
    // An empty price is no error: the dish is stored and its price stays null, which coalesce
    // shows as "-".
    QTest::newRow("dish price, empty: none") << "productmgr"
                                             << "productPrice"
                                             << ""
                                             << "" << dish << "1/-";
    QTest::newRow("dish price, beyond the column") << "productmgr"
                                                   << "productPrice"
                                                   << "99999999999999999" << large("单价") << dish << "0/-";
    QTest::newRow("dish price, an exponent") << "productmgr"
                                             << "productPrice"
                                             << "1e3" << notNumber("单价") << dish << "0/-";

    // The new customer's and the customer window's figures.
    const QString added = "select count(*) || '/' || coalesce(max(company_income), '-') || '/' || "
                          "coalesce(max(company_field1), '-') from company where company_name = '李四'";
    // The figures are the count, company_income and company_field1. The balance was left alone,
    // hence 0.0 in the last place.
    QTest::newRow("new customer's points, full-width") << "frmCustAdd"
                                                       << "income"
                                                       << "１２"
                                                       << "" << added << "1/12/0.0";
    // A negative balance is accepted, and the untouched points are stored as 0, not null.
    QTest::newRow("new customer's balance, full-width minus and point") << "frmCustAdd"
                                                                        << "ZHYE"
                                                                        << "－１２．５"
                                                                        << "" << added << "1/0/-12.5";
    // Points are kept whole: 12.5 is rounded to 13 and told as a success, unlike the ticket copies
    // below, where a fraction is refused.
    QTest::newRow("new customer's points, a fraction rounded") << "frmCustAdd"
                                                               << "income"
                                                               << "12.5"
                                                               << "" << added << "1/13/0.0";
    // One unreadable figure stops the whole save: the count stays 0 although name and address were
    // filled in correctly.
    QTest::newRow("new customer's spending, words") << "frmCustAdd"
                                                    << "XYD"
                                                    << "一百" << notNumber("累计消费") << added << "0/-/-";
    QTest::newRow("new customer's points, beyond the column")
        << "frmCustAdd"
        << "ZGRS"
        << "123456789012345" << large("累计积分") << added << "0/-/-";
    const QString detail = "select company_income || '/' || company_field1 from company where company_key = 'K5'";
    QTest::newRow("customer's points, full-width") << "frmCustDetail"
                                                   << "income"
                                                   << "３０"
                                                   << "" << detail << "30/0.0";
    // K5 exists before the window opens, so a refusal shows its old figures, 0 and 0.0, where the
    // new customer's rows show "0/-/-".
    QTest::newRow("customer's balance, beyond the column") << "frmCustDetail"
                                                           << "ZHYE"
                                                           << "1000000000000" << large("帐户余额") << detail << "0/0.0";

    // The new delivery order: the first line (宫保鸡丁 at 12) and the boxes under the grid.
    const QString order = "select count(*) || '/' || coalesce(max(m.price), '-') || '/' || coalesce(max(m.num), '-') "
                          "|| '/' || coalesce(max(s.totlemoney), '-') || '/' || coalesce(max(s.receivemoney), '-') "
                          "from sales s join SalesMX m on m.indexflag = s.indexflag where s.company_key = 'K1' "
                          "and s.orderno <> '261214-00003'";
    // The figures are the count, price, quantity, order total and amount received: 12 × 2 = 24.
    // The received box is not touched here and still ends at 24, so it follows the total. The
    // query leaves out order 261214-00003, so that only an order saved by this test is counted.
    QTest::newRow("quantity, full-width") << "SalesAdd"
                                          << "grid:5"
                                          << "２"
                                          << "" << order << "1/12.0/2/24.0/24.0";
    QTest::newRow("price, full-width point") << "SalesAdd"
                                             << "grid:3"
                                             << "１２．５"
                                             << "" << order << "1/12.5/1/12.5/12.5";
    // In the grid the message has to name the line, its dish and the column, since the column
    // alone would not tell which line is meant.
    QTest::newRow("price, words") << "SalesAdd"
                                  << "grid:3"
                                  << "十二" << notNumber("第1行（宫保鸡丁）的单价") << order << "0/-/-/-/-";
    QTest::newRow("discount, beyond the column")
        << "SalesAdd"
        << "grid:6"
        << "99999999999999999" << large("第1行（宫保鸡丁）的折扣") << order << "0/-/-/-/-";
    // An amount received above the total is stored as typed: 20 against an order of 12, which
    // itself stays unchanged.
    QTest::newRow("received, full-width") << "SalesAdd"
                                          << "receivemoney"
                                          << "２０"
                                          << "" << order << "1/12.0/1/12.0/20.0";
    QTest::newRow("received, words") << "SalesAdd"
                                     << "receivemoney"
                                     << "二十" << notNumber("收款金额") << order << "0/-/-/-/-";
    // The total is typed straight into its box after the line was added, so it replaces the
    // calculated 12 and is checked in its own right.
    QTest::newRow("total, beyond the column") << "SalesAdd"
                                              << "totalMx"
                                              << "123456789012" << large("订餐金额") << order << "0/-/-/-/-";

    // The settings windows. The reminder period and the ticket's copies are stored as typed,
    // and read as the digits they are where they are used.
    const QString minutes = "select Sys_alert || '/' || alertpl from DriveInfo";
    QTest::newRow("reminder minutes, full-width") << "systx"
                                                  << "alertpl"
                                                  << "１５"
                                                  << "" << minutes << "1/１５";
    // Sys_alert is ticked before the save, yet "0/" is expected: the refusal must keep back the
    // tick along with the period.
    QTest::newRow("reminder minutes, words") << "systx"
                                             << "alertpl"
                                             << "十五"
                                             << "提醒时间间隔不是一个数值" << minutes << "0/";
    // Unlike the reminder period, this value is turned into plain digits when stored: 60 replaces
    // the 30 set at the start.
    QTest::newRow("recording days, full-width") << "sysOther"
                                                << "Text3"
                                                << "６０"
                                                << ""
                                                << "select DelRecDay from DriveInfo"
                                                << "60";
    QTest::newRow("ticket copies, full-width") << "CompanySet"
                                               << "Serno"
                                               << "２"
                                               << ""
                                               << "select Serno from DriveInfo"
                                               << "２";
    // 1.5 is a readable number but not a count of copies, so it gets a message of its own, and
    // Serno keeps the 0 set at the start.
    QTest::newRow("ticket copies, a fraction")
        << "CompanySet"
        << "Serno"
        << "1.5" << NumberBox::notWholeMessage("打印联数") << "select Serno from DriveInfo"
        << "0";
    QTest::newRow("ticket font size, words") << "CompanySet"
                                             << "Prtfontsize"
                                             << "小四" << notNumber("打印字号") << "select Prtfontsize from DriveInfo"
                                             << "";
    QTest::newRow("points rule, full-width") << "SetJiFen"
                                             << "Text1"
                                             << "２０"
                                             << ""
                                             << "select JFDW from JSQ"
                                             << "20";
    QTest::newRow("points rule, beyond the column") << "SetJiFen"
                                                    << "Text1"
                                                    << "1234567890123456" << large("积分金额") << "select JFDW from JSQ"
                                                    << "10";
    // A saved period adds a row to programstate, so the count tells stored from refused: "1/88"
    // against "0/-".
    const QString periods = "select count(*) || '/' || coalesce(max(ZK), '-') from programstate";
    QTest::newRow("discount period, full-width") << "setprogramstate"
                                                 << "ZK"
                                                 << "８８"
                                                 << "" << periods << "1/88";
    QTest::newRow("discount period, beyond the column") << "setprogramstate"
                                                        << "ZK"
                                                        << "99999999999999999" << large("折扣") << periods << "0/-";
}

// The order of steps matters: baseline values, preparation, opening, the dish line, the other
// boxes, the value under test, then the save. Each row has its own TestHome, so nothing stored by
// one row reaches the next.
void TestNumberBoxes::readAsTypedOrRefusedNamingTheBox()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, look);
    QFETCH(QString, stored);
    TestHome home;
    // Known starting values, different from those typed, so that a refused row can show that its
    // setting was left as it was: "0/" for the reminder, 0 for the copies, empty for the font
    // size.
    home.exec("update DriveInfo set Sys_alert = '0', alertpl = '', DelRecDay = '30', Serno = '0', Prtfontsize = ''");
    // JFDW starts at 10, which the refused points rule must still show and the accepted one must
    // turn into 20.
    home.exec("update JSQ set isJiFen = '0', JFDW = '10', Today = '2026-12-14', LSH = 3");
    const Window *spec = windowNamed(window);
    QVERIFY(spec);
    if (spec->prepare)
        spec->prepare(home);
    QWidget *w = WindowOpeners::open(window);
    QVERIFY(w);
    // A prompt raised on opening would later be taken for the answer to the save, because the
    // message is compared with the first prompt recorded.
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->lastText()));
    // Only the order window needs this: the dish code is typed and confirmed with Return, as an
    // operator does it. The single line it adds is the one fillCell writes into.
    if (auto *order = qobject_cast<OrderWindow *>(w)) {
        QTest::keyClicks(order->Text2, QStringLiteral("A01"));
        QTest::keyClick(order->Text2, Qt::Key_Return);
        QCOMPARE(order->lines()->lineCount(), 1);
    }
    for (const auto &[name, text] : spec->boxes)
        fill(w, name, text);
    // Filled last, so that neither the dish line nor the other boxes can overwrite the value under
    // test.
    if (!fillCell(w, box, typed))
        fill(w, box, typed);
    auto *save = w->findChild<QAbstractButton *>(spec->saveButton);
    QVERIFY(save);
    // click() returns once the connected slots have run, and the checks below do not wait, so they
    // rely on the save being finished by then.
    save->click();
    if (message.isEmpty()) {
        // Stored: told as the window tells it (the new customer's window closes without a word).
        for (const PromptRequest &r : home.prompts->asked)
            QVERIFY2(r.icon != PromptIcon::Critical, qPrintable(r.text));
    } else {
        // Guards the next line, since first() on an empty list is not allowed, and gives a silent
        // refusal a clear failure text.
        QVERIFY2(!home.prompts->asked.isEmpty(), "nothing told");
        QCOMPARE(home.prompts->asked.first().text, message);
    }
    // Checked for accepted and refused values alike: a correct message is not enough if part of
    // the entry was stored anyway.
    QCOMPARE(home.value(look).toString(), stored);
}

// Creates the QApplication the windows need before any row runs.
QTEST_MAIN(TestNumberBoxes)
#include "tst_numberboxes.moc"
