// What the three order windows check before an order is written: the order date (开单日期)
// must name a day and is stored as ISO, and every line's quantity must be a number above 0
// that its column keeps, the amount it makes too.
// Each case runs through the new delivery order, the dine-in and the order detail window,
// driven by their controls.
#include "OrderDetailFixture.h"

#include "core/AppState.h"
#include "core/NumberText.h"
#include "core/SharedHelpers.h"
#include "orders/OrderRecords.h"
#include "ui/core/DesktopSetup.h"
#include "ui/core/WindowOpeners.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/SalesAdd.h"
#include "ui/orders/SalesDetail.h"
#include "ui/orders/Tangchi.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// One order window with one line of 宫保鸡丁 (12, stock 10 before), ready to save.
struct OpenOrder {
    QPointer<OrderWindow> window;
    QLineEdit *salesdate = nullptr;
    QPushButton *save = nullptr;
    QString title; // of the refusal's message box
};

OpenOrder openWithOneLine(const QString &kind, const DetailOrder &stored)
{
    OpenOrder o;
    if (kind == QLatin1String("SalesDetail")) {
        SalesDetail *w = openDetail(stored.id);
        // The stored order's two lines become one, so each window saves a single line.
        w->lines()->setLines({ w->lines()->lines().first() });
        o.window = w;
        o.salesdate = w->salesdate;
        o.save = w->command1;
        o.title = QStringLiteral("修改资料");
        return o;
    }
    if (kind == QLatin1String("SalesAdd")) {
        app().CurrentCustomerKey = QStringLiteral("K1");
        auto *w = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
        o.window = w;
        o.salesdate = w->salesdate;
        o.save = w->command1;
    } else {
        auto *w = qobject_cast<Tangchi *>(WindowOpeners::open(QStringLiteral("Tangchi")));
        o.window = w;
        o.salesdate = w->salesdate;
        o.save = w->command1;
    }
    o.title = QStringLiteral("订餐");
    QTest::keyClicks(o.window->Text2, QStringLiteral("A01"));
    QTest::keyClick(o.window->Text2, Qt::Key_Return);
    return o;
}

// What a refused save must leave as it was.
QString stateOf(const TestHome &home)
{
    return home
        .value("select (select count(*) from sales) || '/' || (select count(*) from SalesMX) || '/' || "
               "(select group_concat(salesdate, '|') from sales) || '/' || (select LSH from JSQ) || '/' || "
               "(select group_concat(kcl, '|') from product) || '/' || "
               "(select company_field1 || '|' || company_income from company where company_key = 'K1')")
        .toString();
}

const QStringList kWindows { QStringLiteral("SalesAdd"), QStringLiteral("Tangchi"), QStringLiteral("SalesDetail") };

}

class TestOrderChecks : public QObject
{
    Q_OBJECT
private slots:
    // The program's locale before any test data is made: the rows spell dates as it does.
    void initTestCase() { DesktopSetup::install(); }
    void orderDateIsStoredAsIsoOrRefused_data();
    void orderDateIsStoredAsIsoOrRefused();
    void quantityMustBeANumberAboveZero_data();
    void quantityMustBeANumberAboveZero();
};

void TestOrderChecks::orderDateIsStoredAsIsoOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with "请填入正确的日期格式"
    QTest::newRow("as the window shows it") << "2026-12-14 12:30:00"
                                            << "2026-12-14 12:30:00";
    QTest::newRow("slashes, no seconds") << "2026/1/5 12:30"
                                         << "2026-01-05 12:30:00";
    QTest::newRow("ISO date alone") << "2026-01-05"
                                    << "2026-01-05 00:00:00";
    QTest::newRow("the short date shown") << FormatShortDate(QDate(2026, 1, 5)) + " 9:05"
                                          << "2026-01-05 09:05:00";
    QTest::newRow("blanks around") << "  2026/1/5  "
                                   << "2026-01-05 00:00:00";
    QTest::newRow("month first") << "1/5/2026 12:30"
                                 << "";
    QTest::newRow("words") << "not a date"
                           << "";
    QTest::newRow("no such day") << "2026/2/30"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOrderChecks::orderDateIsStoredAsIsoOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    for (const QString &kind : kWindows) {
        TestHome home;
        const DetailOrder order = seedDetailOrder(home);
        home.exec("update JSQ set Today = '2026-12-14', LSH = 3");
        OpenOrder o = openWithOneLine(kind, order);
        QVERIFY2(o.window, qPrintable(kind));
        const QString before = stateOf(home);
        o.salesdate->setText(typed);
        o.save->click();
        if (stored.isEmpty()) {
            QCOMPARE(home.prompts->texts(), QStringList { OrderRecords::kBadDate });
            QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
            QCOMPARE(home.prompts->asked.first().title, o.title);
            QVERIFY2(o.window && o.window->isVisible(), qPrintable(kind));
            QCOMPARE(stateOf(home), before);
            continue;
        }
        QVERIFY2(home.prompts->asked.size() == 1 && home.prompts->asked.first().icon != PromptIcon::Critical,
            qPrintable(kind + ": " + home.prompts->lastText()));
        const qint64 id
            = kind == QLatin1String("SalesDetail") ? order.id : home.value("select max(id) from sales").toLongLong();
        QCOMPARE(home.value("select salesdate from sales where id = ?", { id }).toString(), stored);
        const QString key = home.value("select indexflag from sales where id = ?", { id }).toString();
        QCOMPARE(home.count("SalesMX", "indexflag = ?", { key }), 1);
        QCOMPARE(home.count("SalesMX", "indexflag = ? and salesdate = ?", { key, stored }), 1);
    }
}

void TestOrderChecks::quantityMustBeANumberAboveZero_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString aboveZero = QStringLiteral("第2行（米饭）的数量必须是大于0的数字");
    const QString tooLarge = NumberBox::tooLargeMessage(QStringLiteral("第2行（米饭）的数量"));
    QTest::newRow("whole") << "3"
                           << "";
    QTest::newRow("a half portion") << "0.5"
                                    << "";
    QTest::newRow("blanks around") << " 2 "
                                   << "";
    QTest::newRow("full-width, as an input method types it") << "２"
                                                             << "";
    QTest::newRow("full-width point") << "０．５"
                                      << "";
    // The total the grid works out is below 0 here: the quantity is still the reason told.
    QTest::newRow("negative") << "-50" << aboveZero;
    QTest::newRow("full-width minus") << "－３" << aboveZero;
    QTest::newRow("zero") << "0" << aboveZero;
    QTest::newRow("zero with decimals") << "0.00" << aboveZero;
    QTest::newRow("empty") << "" << aboveZero;
    QTest::newRow("words") << "两份" << aboveZero;
    // Beyond what the quantity column keeps, or making an amount that the amount and total
    // columns cannot keep: refused before anything is stored.
    QTest::newRow("beyond the column") << "123456789012345678" << tooLarge;
    QTest::newRow("an amount beyond its column")
        << "99999999999" << NumberBox::tooLargeMessage(QStringLiteral("第2行（米饭）的小计"));
}

void TestOrderChecks::quantityMustBeANumberAboveZero()
{
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    for (const QString &kind : kWindows) {
        TestHome home;
        const DetailOrder order = seedDetailOrder(home);
        home.exec("update JSQ set Today = '2026-12-14', LSH = 3");
        OpenOrder o = openWithOneLine(kind, order);
        QVERIFY2(o.window, qPrintable(kind));
        OrderLineEditor *lines = o.window->lines();
        // A second line below the first, its quantity as typed; the total is the grid's own.
        lines->pickDish({ "C01", "米饭", "2", "碗" }, false);
        QCOMPARE(lines->lineCount(), 2);
        lines->setCellText(2, OrderLineEditor::ColQuantity, quantity);
        lines->RecalcOrderTotals();
        const QString before = stateOf(home);
        o.save->click();
        if (!message.isEmpty()) {
            QCOMPARE(home.prompts->texts(), QStringList { message });
            QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
            QCOMPARE(home.prompts->asked.first().title, o.title);
            QVERIFY2(o.window && o.window->isVisible(), qPrintable(kind));
            QCOMPARE(stateOf(home), before);
            continue;
        }
        QVERIFY2(home.prompts->asked.size() == 1 && home.prompts->asked.first().icon != PromptIcon::Critical,
            qPrintable(kind + ": " + home.prompts->lastText()));
        // 米饭's stock went down by the quantity, never up, and the line keeps it as a number.
        const double taken = *ReadNumber(quantity);
        QCOMPARE(home.value("select kcl from product where product = '米饭'").toDouble(), 30 - taken);
        QCOMPARE(home.value("select num from SalesMX where productname = '米饭'").toDouble(), taken);
    }
}

QTEST_MAIN(TestOrderChecks)
#include "tst_orderchecks.moc"
