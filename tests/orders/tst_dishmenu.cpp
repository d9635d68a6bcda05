// The dish menu driven through its controls: searches, show all, categories, sort,
// the shading of a customer's earlier dishes, picks and the quick entry by code.
#include "OrderDetailFixture.h"
#include "Shots.h"
#include "TestHome.h"

#include "ui/core/WindowOpeners.h"
#include "ui/orders/DishMenu.h"
#include "ui/orders/OrderLineEditor.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// Lets the enum be a column type in the data tables and be fetched with QFETCH. The macro has to
// stand at global scope, before the first use.
Q_DECLARE_METATYPE(OrderWindowKind)

namespace
{

// Puts a line editor and a dish menu into a plain window, without the rest of an order window. The
// tests act on the controls by object name and read the result through the menu and the lines. The
// key source keeps a pointer to this host, so a host must not be copied or moved.
struct MenuHost {
    QWidget window;
    OrderLineEditor *lines;
    DishMenu *menu;
    QString customerKey;
    explicit MenuHost(OrderWindowKind kind)
    {
        window.resize(885, 576);
        lines = new OrderLineEditor(&window, kind);
        menu = new DishMenu(&window, kind, lines);
        // The key is fetched through a function, so a test can change customerKey at any time and
        // see the effect with the next load.
        menu->setCustomerKeySource([this] { return customerKey; });
        // QVERIFY returns from the constructor when it fails, so the menu then stays unloaded and
        // the window unshown.
        QVERIFY(menu->fillCategoryList());
        menu->showAll();
        window.show();
    }
    QTableWidget *grid() const { return window.findChild<QTableWidget *>("datagrid3"); }
    // Gives null when the window has no such box, which menuShape uses to show that the detail
    // kind lacks one.
    QLineEdit *box(const char *name) const { return window.findChild<QLineEdit *>(name); }
    QStringList names() const
    {
        QStringList out;
        // Menu rows count from 1 and column 2 holds the dish name, while the grid underneath
        // counts its rows from 0.
        for (int r = 1; r <= menu->dishCount(); ++r)
            out.append(menu->dishText(r, 2));
        return out;
    }
    void search(const char *boxName, const QString &text) const
    {
        QLineEdit *b = box(boxName);
        b->setText(text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // Aims at the middle of the column: where the section begins in the viewport plus half its
    // width, 5 pixels from the top. The events go to the viewport, as that is the widget that gets
    // the mouse input of a header.
    void pressHeader(int column, Qt::MouseButton button = Qt::LeftButton) const
    {
        QHeaderView *h = grid()->horizontalHeader();
        QTest::mousePress(
            h->viewport(), button, {}, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 5));
        QTest::mouseRelease(
            h->viewport(), button, {}, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 5));
    }
    // A name that is not in the menu gives indexOf -1 and so row 0, which is no dish row.
    int rowOf(const QString &name) const { return int(names().indexOf(name)) + 1; }
    void doubleClickDish(const QString &name) const
    {
        const int row = rowOf(name);
        const QRect r = grid()->visualRect(grid()->model()->index(row - 1, 2));
        // A real double click begins with a single one, so a plain click on the row is sent first.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Five dishes that tell exact from loose matching. The prices 12, 120 and 12.5 share their first
// digits, the name with % and the code with _ hold the wildcards of SQL's like, and the category
// 热菜 is contained in 热菜类. The last two dishes have no category.
void addMenu(TestHome &home)
{
    home.addProduct("宫保鸡丁", 12, { { "Product_no", "A01" }, { "kcl", 5 }, { "dw", "份" }, { "category", "热菜" } });
    home.addProduct("鸡腿饭", 120, { { "Product_no", "A02" }, { "kcl", 3 }, { "dw", "份" }, { "category", "热菜类" } });
    home.addProduct("可乐", 3.5, { { "Product_no", "B01" }, { "kcl", 40 }, { "dw", "瓶" }, { "category", "饮料" } });
    home.addProduct("米饭", 2, { { "Product_no", "C01" }, { "kcl", 100 }, { "dw", "碗" } });
    home.addProduct("50%折扣套餐", 12.5, { { "Product_no", "D_1" }, { "dw", "份" } });
    home.insert("department", { { "department", "热菜" } });
    home.insert("department", { { "department", "饮料" } });
}

}

// Each test builds its own TestHome and works through a MenuHost, apart from one that opens the
// real order windows. Where addMenu fills the menu, the expected lists follow the order of its
// dishes until a header press sorts them.
class TestDishMenu : public QObject
{
    Q_OBJECT
private slots:
    void menuShape();
    void numbersAndCategoryHeaderShowWhole_data();
    void numbersAndCategoryHeaderShowWhole();
    void numbersWholeInTheOrderWindows_data();
    void numbersWholeInTheOrderWindows();
    void searches_data();
    void searches();
    void blankSearchChangesNothing();
    void categories();
    void shadingOfEarlierDishes();
    void readsThatFailAreToldNotShownAsNone();
    void sortByHeader();
    void everyMouseButtonSorts_data();
    void everyMouseButtonSorts();
    void addPicksIntoLines();
    void dishWithoutNumericPrice_data();
    void dishWithoutNumericPrice();
    void addWithoutSelectedDishDoesNothing();
    void quickEntry();
};

void TestDishMenu::numbersAndCategoryHeaderShowWhole_data()
{
    QTest::addColumn<OrderWindowKind>("kind");
    QTest::newRow("new delivery") << OrderWindowKind::NewDelivery;
    QTest::newRow("dine-in") << OrderWindowKind::DineIn;
    QTest::newRow("detail") << OrderWindowKind::Detail;
}

// A price or stock of any length shows whole in its cell, and the category list's header
// "点分类选菜" whole and uncovered.
void TestDishMenu::numbersAndCategoryHeaderShowWhole()
{
    QFETCH(OrderWindowKind, kind);
    TestHome home;
    // The lengths are mixed: 12.25 and 1234.5678 as prices, 1000.25 and 12345678 as stock. A
    // column fitted to its caption or to the first row would cut some of them.
    home.addProduct("宫保鸡丁", 12.25, { { "Product_no", "A01" }, { "kcl", 1000 }, { "dw", "份" } });
    home.addProduct("可乐", 1234.5678, { { "Product_no", "B01" }, { "kcl", 1000.25 }, { "dw", "瓶" } });
    home.addProduct("米饭", 2, { { "Product_no", "C01" }, { "kcl", 12345678 }, { "dw", "碗" } });
    home.insert("department", { { "department", "热菜" } });
    MenuHost host(kind);
    // Widths and positions can be relied on once the window is laid out and shown, so the
    // measuring waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QTableWidget *g = host.grid();
    QCOMPARE(g->rowCount(), 3);
    for (const int c : { int(DishMenu::ColPrice), int(DishMenu::ColStock) }) {
        for (int r = 0; r < g->rowCount(); ++r) {
            // What the cell needs to draw its text without an ellipsis, and the room it has
            // (the column less its grid line).
            const QModelIndex at = g->model()->index(r, c);
            const int needed = g->sizeHintForIndex(at).width();
            QVERIFY2(g->visualRect(at).width() >= needed,
                qPrintable(QStringLiteral("%1: %2 < %3")
                               .arg(g->item(r, c)->text())
                               .arg(g->visualRect(at).width())
                               .arg(needed)));
        }
    }
    // The grid shows every column inside its frame, with no sideways scrolling.
    QCOMPARE(g->horizontalScrollBar()->maximum(), 0);

    auto *cats = host.window.findChild<QTreeWidget *>("ListView1");
    // The detail kind has no category list, so the checks end here for it; going on would use a
    // null pointer.
    if (kind == OrderWindowKind::Detail) {
        QVERIFY(!cats);
        return;
    }
    QHeaderView *h = cats->header();
    // The text and the style's margins on either side.
    const int needed = h->fontMetrics().horizontalAdvance(cats->headerItem()->text(0))
        + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    QVERIFY2(h->sectionSize(0) >= needed, qPrintable(QStringLiteral("%1 < %2").arg(h->sectionSize(0)).arg(needed)));
    QVERIFY(cats->viewport()->width() >= h->sectionSize(0));
    // Nothing of the window lies over the header.
    const QRect header(h->mapTo(&host.window, QPoint(0, 0)), QSize(needed, h->height()));
    // Asks at each point of the header which child lies on top. A widget that is not part of the
    // category list covers the caption, even if by a single pixel.
    for (int y = header.top(); y <= header.bottom(); ++y)
        for (int x = header.left(); x <= header.right(); ++x)
            QVERIFY2(cats->isAncestorOf(host.window.childAt(x, y)),
                qPrintable(
                    QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(host.window.childAt(x, y)->objectName())));
}

void TestDishMenu::numbersWholeInTheOrderWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("new delivery order") << "SalesAdd";
    QTest::newRow("dine-in order") << "Tangchi";
    QTest::newRow("order detail") << "SalesDetail";
}

// In the order windows as they open (their own fonts and places), a seven-digit stock, a
// four-digit price and a line of a seven-digit amount show whole in the dish grid and in
// the order's lines.
void TestDishMenu::numbersWholeInTheOrderWindows()
{
    QFETCH(QString, window);
    TestHome home;
    const DetailOrder order = seedDetailOrder(home);
    home.exec("update product set kcl = 1000000 where Product_no = 'A01'");
    home.exec("update product set price = 1234.5, kcl = 9999999 where Product_no = 'B01'");
    // 1000 portions at 1234.5 make 1234500, the seven-digit amount. The stored line is changed
    // directly, so price, quantity and amount have to be kept consistent by hand.
    home.exec("update SalesMX set price = 1234.5, num = 1000, unitprice = 1234500 where productname = '可乐'");
    // The detail window needs the order's id in CurrentRecordId before it opens, which openDetail
    // sets; the other two are opened by name alone.
    QWidget *w = window == "SalesDetail" ? openDetail(order.id) : WindowOpeners::open(window);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList numberCaptions { "单价", "库存", "数量", "折扣", "小计" };
    int cells = 0;
    for (const char *name : { "datagrid3", "MSFlexGrid1" }) {
        auto *g = w->findChild<QTableWidget *>(name);
        QVERIFY(g);
        for (int c = 0; c < g->columnCount(); ++c) {
            // The number columns are found by caption, so one loop serves both grids without
            // knowing their column positions.
            if (!g->horizontalHeaderItem(c) || !numberCaptions.contains(g->horizontalHeaderItem(c)->text()))
                continue;
            for (int r = 0; r < g->rowCount(); ++r) {
                const QTableWidgetItem *cell = g->item(r, c);
                if (!cell || cell->text().isEmpty())
                    continue;
                ++cells;
                // What the cell needs to draw its text without an ellipsis, and the room
                // it has (the column less its grid line).
                const QModelIndex at = g->model()->index(r, c);
                const int needed = g->sizeHintForIndex(at).width();
                QVERIFY2(g->visualRect(at).width() >= needed,
                    qPrintable(QStringLiteral("%1 %2 \"%3\": %4 < %5")
                                   .arg(QString::fromLatin1(name), g->horizontalHeaderItem(c)->text(), cell->text())
                                   .arg(g->visualRect(at).width())
                                   .arg(needed)));
            }
        }
        // Every column inside the grid's frame, with no sideways scrolling.
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
    }
    // Keeps the loops from passing without having measured anything, for example after a caption
    // is renamed. The three dishes have a price and a stock each, which makes 6 cells in the dish
    // grid alone.
    QVERIFY(cells >= 6);
    saveShot(w, "numbers-" + window);
}

void TestDishMenu::menuShape()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::NewDelivery);
    QTableWidget *g = host.grid();
    // The first column has no caption, so column 1 is the code and column 2 the name. The numbers
    // passed to dishText and pressHeader count the same way.
    QCOMPARE(g->columnCount(), 6);
    QCOMPARE(g->rowCount(), 5);
    const QStringList headers { "", "编号", "品名", "单价", "库存", "单位" };
    for (int c = 0; c < 6; ++c)
        QCOMPARE(g->horizontalHeaderItem(c)->text(), headers[c]);
    QCOMPARE(host.names().first(), QString("宫保鸡丁"));
    QCOMPARE(host.menu->dishText(3, 3), QString("3.5"));
    QCOMPARE(host.menu->dishText(2, 3), QString("120"));
    QCOMPARE(host.menu->dishText(3, 4), QString("40"));
    QCOMPARE(host.menu->dishText(3, 5), QString("瓶"));
    QCOMPARE(host.box("productNO")->toolTip(), QString("输入编号回车"));
    QCOMPARE(host.box("product")->toolTip(), QString("输入菜名回车"));
    QCOMPARE(host.box("productPrice")->toolTip(), QString("输入单价回车"));
    QCOMPARE(host.window.findChild<QToolButton *>("Image3")->toolTip(), QString("显示全部菜单"));
    QCOMPARE(host.window.findChild<QLabel *>("Label1")->text(), QString("注：有底色的表示此客户曾订过的菜单"));
    QCOMPARE(host.window.findChild<QLabel *>("Label11")->text(), QString("编号录单"));
    QTreeWidget *cats = host.window.findChild<QTreeWidget *>("ListView1");
    QCOMPARE(cats->headerItem()->text(0), QString("点分类选菜"));

    if (!shotsFolder().isEmpty()) {
        host.doubleClickDish("宫保鸡丁");
        host.doubleClickDish("可乐");
        saveShot(&host.window, "ordermenu");
    }

    // The detail kind gets the menu without the category list, the quick entry box and the note on
    // shaded dishes.
    MenuHost detail(OrderWindowKind::Detail);
    QVERIFY(!detail.window.findChild<QTreeWidget *>("ListView1"));
    QVERIFY(!detail.box("Text2"));
    QVERIFY(!detail.window.findChild<QLabel *>("Label1"));
}

void TestDishMenu::searches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name contains 鸡") << "product"
                                      << "鸡" << QStringList { "宫保鸡丁", "鸡腿饭" };
    QTest::newRow("name trimmed") << "product"
                                  << " 可乐 " << QStringList { "可乐" };
    // As a wildcard, % would find all five dishes; taken as a character it is found in one name.
    QTest::newRow("name: % is a character") << "product"
                                            << "%" << QStringList { "50%折扣套餐" };
    QTest::newRow("code contains A0") << "productNO"
                                      << "A0" << QStringList { "宫保鸡丁", "鸡腿饭" };
    // As a wildcard, _ would match any one character and so all five codes; as a character it
    // occurs in D_1 alone.
    QTest::newRow("code: _ is a character") << "productNO"
                                            << "_" << QStringList { "50%折扣套餐" };
    // The price is compared whole, unlike name and code, so the shared first digits of 120 and
    // 12.5 are not enough.
    QTest::newRow("price 12 not 120 or 12.5") << "productPrice"
                                              << "12" << QStringList { "宫保鸡丁" };
    QTest::newRow("price 3.5") << "productPrice"
                               << "3.5" << QStringList { "可乐" };
    // As a pattern this would find the dish at 2; as a whole text it equals no price.
    QTest::newRow("price as a whole text") << "productPrice"
                                           << "2%" << QStringList {};
    QTest::newRow("nothing found") << "product"
                                   << "鱼" << QStringList {};
}

void TestDishMenu::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::NewDelivery);
    host.search(qPrintable(box), text);
    QCOMPARE(host.names(), expected);
    QCOMPARE(host.grid()->columnCount(), 6);
    QCOMPARE(host.box(qPrintable(box))->text(), text); // the text stays
    // Show all brings every dish back.
    host.window.findChild<QToolButton *>("Image3")->click();
    QCOMPARE(host.menu->dishCount(), 5);
}

// The first search leaves two dishes. A blank search in another box must neither clear that result
// nor bring back the whole menu, and the first box keeps its text.
void TestDishMenu::blankSearchChangesNothing()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::DineIn);
    host.search("product", "鸡");
    host.search("productNO", "   ");
    host.search("productPrice", "");
    QCOMPARE(host.names(), QStringList({ "宫保鸡丁", "鸡腿饭" }));
    QCOMPARE(host.box("product")->text(), QString("鸡"));
}

void TestDishMenu::categories()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::DineIn);
    QTreeWidget *cats = host.window.findChild<QTreeWidget *>("ListView1");
    QCOMPARE(cats->topLevelItemCount(), 2);
    QCOMPARE(cats->topLevelItem(0)->text(0), QString("热菜"));
    // A category contained in another's name lists both; dishes without a category never appear.
    QTest::mouseClick(cats->viewport(), Qt::LeftButton, {}, cats->visualItemRect(cats->topLevelItem(0)).center());
    QCOMPARE(host.names(), QStringList({ "宫保鸡丁", "鸡腿饭" }));
    QTest::mouseClick(cats->viewport(), Qt::LeftButton, {}, cats->visualItemRect(cats->topLevelItem(1)).center());
    QCOMPARE(host.names(), QStringList({ "可乐" }));
}

void TestDishMenu::shadingOfEarlierDishes()
{
    TestHome home;
    addMenu(home);
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "可乐" } });
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "可乐" } });
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "宫保鸡丁" } });
    home.insert("SalesMX", { { "company_key", "K2" }, { "productname", "米饭" } });
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "鸡腿饭 " } }); // not the same text

    MenuHost host(OrderWindowKind::NewDelivery);
    for (int r = 1; r <= host.menu->dishCount(); ++r)
        QVERIFY(!host.menu->isShaded(r)); // no customer yet

    host.customerKey = "K1";
    // The shading is worked out when the menu loads, so the new key needs a new load.
    host.menu->showAll();
    QVERIFY(host.menu->isShaded(host.rowOf("可乐")));
    QVERIFY(host.menu->isShaded(host.rowOf("宫保鸡丁")));
    QVERIFY(!host.menu->isShaded(host.rowOf("米饭")));
    QVERIFY(!host.menu->isShaded(host.rowOf("鸡腿饭")));
    const int cola = host.rowOf("可乐");
    // The five captioned columns carry the colour. Grid rows count from 0, hence cola - 1.
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(host.grid()->item(cola - 1, c)->background().color(), QColor(255, 224, 192));
    // Whatever query selected it.
    host.search("product", "可");
    QVERIFY(host.menu->isShaded(1));

    // The other windows never shade.
    MenuHost dineIn(OrderWindowKind::DineIn);
    dineIn.customerKey = "K1";
    dineIn.menu->showAll();
    QVERIFY(!dineIn.menu->isShaded(dineIn.rowOf("可乐")));

    // The letter case of the name counts.
    home.addProduct("Coke", 3);
    // The two names differ in case alone. K1 ordered the lower-case one, so just that row may be
    // shaded.
    home.addProduct("coke", 3);
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "coke" } });
    host.menu->showAll();
    QVERIFY(host.menu->isShaded(host.rowOf("coke")));
    QVERIFY(!host.menu->isShaded(host.rowOf("Coke")));
}

// Renames a table away to make a read fail, then checks what is told and what is still shown. The
// reads are treated differently: history and menu raise a message and recover with the next load
// once the table is back, while the category list hands its error to the caller.
void TestDishMenu::readsThatFailAreToldNotShownAsNone()
{
    TestHome home;
    addMenu(home);
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "可乐" } });
    MenuHost host(OrderWindowKind::NewDelivery);
    host.customerKey = "K1";
    QTreeWidget *cats = host.window.findChild<QTreeWidget *>("ListView1");
    const auto shaded = [&host] {
        QStringList out;
        for (int r = 1; r <= host.menu->dishCount(); ++r)
            if (host.menu->isShaded(r))
                out << host.menu->dishText(r, 2);
        return out;
    };
    // Looks at the latest message: it must be critical, begin with the given opening and carry the
    // database's reason with the table's name.
    const auto said = [&home](const QString &opening, const QString &table) {
        const QString text = home.prompts->lastText();
        return home.prompts->asked.last().icon == PromptIcon::Critical && text.startsWith(opening)
            && text.contains("no such table: " + table);
    };

    // The customer's earlier dishes cannot be read: the menu is shown, and the missing
    // shading is told.
    home.exec("alter table SalesMX rename to SalesMX_gone");
    host.menu->showAll();
    QCOMPARE(host.menu->dishCount(), 5);
    QCOMPARE(shaded(), QStringList());
    // One message in total, which also shows that building the host and its first load asked
    // nothing.
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY2(said(DishMenu::historyNotReadMessage(QString()), "SalesMX"), qPrintable(home.prompts->lastText()));
    home.exec("alter table SalesMX_gone rename to SalesMX");
    host.menu->showAll();
    QCOMPARE(shaded(), QStringList { "可乐" });

    // The menu itself: no dishes, and why.
    home.exec("alter table product rename to product_gone");
    host.search("product", "鸡");
    QCOMPARE(host.menu->dishCount(), 0);
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY2(said(DishMenu::menuNotReadMessage(QString()), "product"), qPrintable(home.prompts->lastText()));
    home.exec("alter table product_gone rename to product");
    host.search("product", "鸡");
    QCOMPARE(host.names(), QStringList({ "宫保鸡丁", "鸡腿饭" }));

    // The categories keep what they offered.
    home.exec("alter table department rename to department_gone");
    // This failure comes back as a Status and is not shown, so the count of messages stays at 2.
    // The list keeps its two entries, which means it may not be emptied before the read has
    // succeeded.
    const Status categories = host.menu->fillCategoryList();
    QVERIFY(!categories);
    QVERIFY2(categories.error().contains("no such table: department"), qPrintable(categories.error()));
    QCOMPARE(cats->topLevelItemCount(), 2);
    QCOMPARE(home.prompts->asked.size(), 2);
}

void TestDishMenu::sortByHeader()
{
    TestHome home;
    addMenu(home);
    // The one shaded dish serves as a marker: 米饭 is the cheapest, so it goes to row 1 and then to
    // row 5 as the order turns.
    home.insert("SalesMX", { { "company_key", "K1" }, { "productname", "米饭" } });
    MenuHost host(OrderWindowKind::NewDelivery);
    host.customerKey = "K1";
    host.menu->showAll();

    host.pressHeader(3);
    // The first press sorts upwards and puts ↓ before the caption; the second turns the order and
    // puts ↑.
    QCOMPARE(host.menu->headerText(3), QString("↓单价"));
    // The prices are compared as numbers. As texts, 12, 12.5 and 120 would come before 2 and 3.5.
    QCOMPARE(
        host.names(), QStringList({ "米饭", "可乐", "宫保鸡丁", "50%折扣套餐", "鸡腿饭" })); // 2, 3.5, 12, 12.5, 120
    QVERIFY(host.menu->isShaded(1)); // the shading moves with its row
    host.pressHeader(3);
    QCOMPARE(host.menu->headerText(3), QString("↑单价"));
    QCOMPARE(host.names().first(), QString("鸡腿饭"));
    QVERIFY(host.menu->isShaded(5));
    // Another column starts upwards again, and the mark leaves the column that had it.
    host.pressHeader(1);
    QCOMPARE(host.menu->headerText(1), QString("↓编号"));
    QCOMPARE(host.menu->headerText(3), QString("单价"));
    QCOMPARE(host.names().first(), QString("宫保鸡丁"));
    QVERIFY(!host.menu->addSelectedDish()); // a header press selects no dish
    // A new load removes the mark.
    host.menu->showAll();
    QCOMPARE(host.menu->headerText(1), QString("编号"));

    // The order detail window does not sort.
    MenuHost detail(OrderWindowKind::Detail);
    detail.pressHeader(3);
    QCOMPARE(detail.menu->headerText(3), QString("单价"));
}

void TestDishMenu::everyMouseButtonSorts_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestDishMenu::everyMouseButtonSorts()
{
    QFETCH(Qt::MouseButton, button);
    TestHome home;
    addMenu(home);
    for (OrderWindowKind kind : { OrderWindowKind::NewDelivery, OrderWindowKind::DineIn }) {
        MenuHost host(kind);
        host.pressHeader(3, button);
        QCOMPARE(host.menu->headerText(3), QString("↓单价"));
        QCOMPARE(host.names().first(), QString("米饭"));
        host.pressHeader(3, button);
        QCOMPARE(host.menu->headerText(3), QString("↑单价"));
        QCOMPARE(host.names().first(), QString("鸡腿饭"));
        // Beyond the last column nothing sorts.
        QHeaderView *h = host.grid()->horizontalHeader();
        const int right = h->sectionViewportPosition(DishMenu::kColumns - 1) + h->sectionSize(DishMenu::kColumns - 1);
        // The point 5 pixels past the last column must still lie in the header, or the press below
        // would prove nothing.
        QVERIFY(right + 5 < h->viewport()->width());
        QTest::mousePress(h->viewport(), button, {}, QPoint(right + 5, 5));
        QCOMPARE(host.menu->headerText(3), QString("↑单价"));
        QCOMPARE(host.names().first(), QString("鸡腿饭"));
    }
}

void TestDishMenu::dishWithoutNumericPrice_data()
{
    QTest::addColumn<OrderWindowKind>("kind");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<bool>("appended");
    // A dish without a usable price is taken into the lines of the detail window but not into a
    // new order. A missing price and a word are tried for both.
    QTest::newRow("order detail, no price") << OrderWindowKind::Detail << QVariant() << true;
    QTest::newRow("order detail, a word") << OrderWindowKind::Detail << QVariant("时价") << true;
    QTest::newRow("new order, no price") << OrderWindowKind::NewDelivery << QVariant() << false;
    QTest::newRow("dine-in, a word") << OrderWindowKind::DineIn << QVariant("时价") << false;
}

void TestDishMenu::dishWithoutNumericPrice()
{
    QFETCH(OrderWindowKind, kind);
    QFETCH(QVariant, price);
    QFETCH(bool, appended);
    TestHome home;
    addMenu(home);
    home.insert("product", { { "product", "海鲜" }, { "Product_no", "S01" }, { "price", price }, { "dw", "份" } });
    MenuHost host(kind);
    // Fills row 1 first, so that a line for 海鲜 has to be a new row and cannot go unnoticed into
    // the empty first one.
    host.doubleClickDish("宫保鸡丁");
    host.doubleClickDish("海鲜"); // row 1 is taken: a new line, or none
    QCOMPARE(host.lines->lineCount(), appended ? 2 : 1);
    QCOMPARE(host.box("totalMx")->text(), QString("12")); // an amount that is no number adds nothing
    if (!appended)
        return;
    const QString priceText = price.toString();
    // lines() counts from 0 while cellText counts from 1, so at(1) and row 2 are the same line.
    QCOMPARE(host.lines->lines().at(1).column(1), QString("S01"));
    // Columns 2 to 7 are name, price, unit, quantity, discount and amount. Without a numeric price
    // the amount repeats the price text, be it empty or 时价.
    for (int c = 2; c <= 7; ++c)
        QCOMPARE(
            host.lines->cellText(2, c), (QStringList { "海鲜", priceText, "份", "1", "100", priceText }).at(c - 2));
}

void TestDishMenu::addPicksIntoLines()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::NewDelivery);
    // The discount in this box goes into the lines added from now on: 12 at 90 percent gives 10.8.
    host.box("Allzk")->setText("90");
    host.doubleClickDish("宫保鸡丁");
    QCOMPARE(host.lines->cellText(1, 1), QString("A01"));
    QCOMPARE(host.lines->cellText(1, 2), QString("宫保鸡丁"));
    QCOMPARE(host.lines->cellText(1, 3), QString("12"));
    QCOMPARE(host.lines->cellText(1, 4), QString("份"));
    QCOMPARE(host.lines->cellText(1, 5), QString("1"));
    QCOMPARE(host.lines->cellText(1, 6), QString("90"));
    QCOMPARE(host.lines->cellText(1, 7), QString("10.8"));
    QCOMPARE(host.box("totalMx")->text(), QString("10.8"));
    // The add button takes the selected dish; in SalesAdd the same dish gives a second line.
    host.menu->selectDish(host.rowOf("宫保鸡丁"));
    // selectDish just selects, and the button then adds. The second line brings the total to 2 x
    // 10.8.
    host.window.findChild<QPushButton *>("Image4")->click();
    QCOMPARE(host.lines->lineCount(), 2);
    QCOMPARE(host.lines->cellText(2, 5), QString("1"));
    QCOMPARE(host.box("totalMx")->text(), QString("21.6"));

    MenuHost detail(OrderWindowKind::Detail);
    detail.doubleClickDish("可乐");
    // In the detail kind the same dish raises the quantity of its line instead of adding one: 2 at
    // 3.5 make 7. The new host has its own discount, so the 90 from above does not apply.
    detail.doubleClickDish("可乐");
    QCOMPARE(detail.lines->lineCount(), 1);
    QCOMPARE(detail.lines->cellText(1, 5), QString("2"));
    QCOMPARE(detail.lines->cellText(1, 6), QString("100"));
    QCOMPARE(detail.box("totalMx")->text(), QString("7"));
}

void TestDishMenu::addWithoutSelectedDishDoesNothing()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::NewDelivery);
    host.window.findChild<QPushButton *>("Image4")->click();
    QCOMPARE(host.lines->cellText(1, 2), QString());
    // The editor starts with one empty row, which lineCount includes, so 1 here means that nothing
    // was added.
    QCOMPARE(host.lines->lineCount(), 1);
    // A press on the header row is no dish either.
    QTest::mouseDClick(host.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    QCOMPARE(host.lines->cellText(1, 2), QString());
    for (const char *caption : { "编号", "品名", "单价" })
        QVERIFY(host.lines->cellText(1, 2) != QString::fromUtf8(caption));
    // After a new load the selection is gone again.
    host.menu->selectDish(1);
    host.menu->showAll();
    QVERIFY(!host.menu->addSelectedDish());
}

// The code box adds a dish without a selection in the grid: Return looks up the code, appends a
// line and empties the box.
void TestDishMenu::quickEntry()
{
    TestHome home;
    addMenu(home);
    MenuHost host(OrderWindowKind::DineIn);
    QLineEdit *code = host.box("Text2");
    code->setText("B01");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(host.lines->cellText(1, 2), QString("可乐"));
    QCOMPARE(code->text(), QString());
    // Never merged, in Tangchi too.
    code->setText(" B01 ");
    QTest::keyClick(code, Qt::Key_Return);
    // Blanks around the code are dropped, and the same dish gets a line of its own with quantity 1
    // instead of raising the first line to 2.
    QCOMPARE(host.lines->lineCount(), 2);
    QCOMPARE(host.lines->cellText(2, 5), QString("1"));
    QCOMPARE(host.box("totalMx")->text(), QString("7"));
    // An unknown code changes nothing and stays in the box; blanks do nothing.
    code->setText("ZZ9");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(host.lines->lineCount(), 2);
    QCOMPARE(code->text(), QString("ZZ9"));
    code->setText("  ");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(host.lines->lineCount(), 2);
}

// With the widgets module in use, QTEST_MAIN creates a QApplication, which has to exist before the
// first window is built.
QTEST_MAIN(TestDishMenu)
#include "tst_dishmenu.moc"
