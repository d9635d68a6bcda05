// The order-line grid driven as an operator drives it: picks, clicks on cells, typing
// into the cell editors, the whole-order discount and the delete button.
#include "TestHome.h"

#include "ui/orders/DishMenu.h"
#include "ui/orders/OrderLineEditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace
{

// A stand-in order window: the line editor and the dish menu on one skin-sized widget.
struct OrderHost {
    // Both helpers are built on this window, and grid() and box() find the controls by object name
    // among its descendants, so those names are part of what the tests rely on.
    QWidget window;
    OrderLineEditor *lines;
    DishMenu *menu;
    explicit OrderHost(OrderWindowKind kind)
    {
        window.resize(885, 576);
        lines = new OrderLineEditor(&window, kind);
        menu = new DishMenu(&window, kind, lines);
        window.show();
        window.activateWindow();
        // The window must really be shown, because isVisible() on a child is true only when its
        // ancestors are visible too, and hasFocus() needs an active window. A failed QVERIFY by
        // default only returns from this constructor, and the test function then goes on with the
        // host.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QTableWidget *grid() const { return window.findChild<QTableWidget *>("MSFlexGrid1"); }
    QLineEdit *box(const char *name) const { return window.findChild<QLineEdit *>(name); }
    // Rows count from 1 here and in setCellText, while the table's own model counts from 0.
    // Columns are the same in both, with the narrow uncaptioned one as 0.
    QString cell(int row, int col) const { return lines->cellText(row, col); }

    // Row 1 becomes model row 0. visualRect answers in viewport coordinates, so the click has to
    // go to the viewport and not to the table widget itself.
    void clickCell(int row, int col) const
    {
        QTableWidget *g = grid();
        const QRect r = g->visualRect(g->model()->index(row - 1, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Click a cell, replace its text by typing, as the operator does.
    void typeInto(int row, int col, const QString &text) const
    {
        clickCell(row, col);
        QLineEdit *t1 = box("Text1");
        QVERIFY(t1->isVisible());
        t1->selectAll();
        QTest::keyClick(t1, Qt::Key_Backspace);
        QTest::keyClicks(t1, text);
    }
    // Fails the test when pickDish returns false. Tests that expect a refusal therefore call
    // pickDish directly.
    void pick(const QString &name, const QString &price, const QString &code = "01")
    {
        QVERIFY(lines->pickDish({ code, name, price, "份" }, kindMerges()));
    }
    // Passed to pickDish as its merge flag: a new delivery gets a separate line for each pick, the
    // other kinds raise the quantity of the line already there.
    bool kindMerges() const { return lines->kind() != OrderWindowKind::NewDelivery; }
};

}

// Each test makes its own TestHome before its OrderHost, so no data carries over between tests and
// the window is destroyed before the home it was used with.
class TestOrderLineGrid : public QObject
{
    Q_OBJECT
private slots:
    void gridShape();
    void typingPriceQuantityDiscount();
    void wholeOrderDiscount();
    void deleteLines();
    void keystrokesRecalculateAndEscapeKeeps();
    void unreadableQuantityKeepsAmount();
    void typedAmountLastsUntilNextRecalc();
    void editorsOnlyOnEditableCells();
    void requestEditor();
    void pickRules_data();
    void pickRules();
    void unreadablePickDiscount();
};

void TestOrderLineGrid::gridShape()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    QTableWidget *g = host.grid();
    QCOMPARE(g->columnCount(), 9);
    // A new grid already has one empty row. The first pick fills it instead of adding a second.
    QCOMPARE(g->rowCount(), 1);
    // These positions are the column numbers used by all the tests below: 3 price, 5 quantity, 6
    // discount, 7 amount, 8 the request text.
    const QStringList captions { "", "编号", "品名", "单价", "单位", "数量", "折扣", "小计", "其它" };
    const QList<int> widths { 11, 64, 96, 43, 43, 43, 43, 43, 75 };
    for (int c = 0; c < 9; ++c) {
        QCOMPARE(g->horizontalHeaderItem(c)->text(), captions[c]);
        QCOMPARE(g->columnWidth(c), widths[c]);
    }
    QCOMPARE(g->rowHeight(0), 22);
    QCOMPARE(host.box("Allzk")->text(), QString("100"));
    QCOMPARE(host.box("Allzk")->toolTip(), QString("输入折扣回车"));
    // Both editors exist from the start and are only hidden, so findChild returns them before any
    // cell is clicked.
    QVERIFY(!host.box("Text1")->isVisible());
    QVERIFY(!host.window.findChild<QComboBox *>("combo1")->isVisible());
    QVERIFY(host.window.findChild<QPushButton *>("Image5"));
    QVERIFY(host.box("totalMx")->alignment() & Qt::AlignRight);

    OrderHost detail(OrderWindowKind::Detail);
    // The detail window has no whole-order discount box, so box("Allzk") is null for that kind.
    // Its picked lines still start at a discount of 100, as pickRules checks.
    QVERIFY(!detail.box("Allzk"));
    QCOMPARE(detail.grid()->geometry(), QRect(8, 144, 473, 393));
}

void TestOrderLineGrid::typingPriceQuantityDiscount()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("宫保鸡丁", "12.5");
    // A picked line starts with quantity 1 and discount 100, so the amount equals the price.
    QCOMPARE(host.cell(1, 7), QString("12.5"));
    host.typeInto(1, 5, "3");
    QCOMPARE(host.cell(1, 5), QString("3"));
    QCOMPARE(host.cell(1, 7), QString("37.5"));
    host.typeInto(1, 6, "88");
    QCOMPARE(host.cell(1, 6), QString("88"));
    // 12.5 x 3 = 37.5, and 88 percent of that is 33. The discount is a percentage to be paid, not
    // one taken off.
    QCOMPARE(host.cell(1, 7), QString("33"));
    QCOMPARE(host.box("totalMx")->text(), QString("33"));
    QCOMPARE(host.box("receivemoney")->text(), QString("33"));
    // Enter closes the editor and gives the grid the focus back.
    QTest::keyClick(host.box("Text1"), Qt::Key_Return);
    QVERIFY(!host.box("Text1")->isVisible());
    QVERIFY(host.grid()->hasFocus());
    // Enter in the grid opens the editor of the current cell again.
    QTest::keyClick(host.grid(), Qt::Key_Return);
    QVERIFY(host.box("Text1")->isVisible());
    // The reopened editor starts from the text of the current cell, still the discount column.
    QCOMPARE(host.box("Text1")->text(), QString("88"));
}

void TestOrderLineGrid::wholeOrderDiscount()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("米饭", "10", "01");
    host.pick("可乐", "15", "02");
    host.typeInto(2, 5, "2");
    // Escape closes the editor but keeps the 2 already typed; the 26.4 below depends on it.
    QTest::keyClick(host.box("Text1"), Qt::Key_Escape);
    host.lines->setLines([&] {
        QList<OrderLine> l = host.lines->lines();
        l.append(OrderLine {}); // an empty row takes the discount but adds nothing
        return l;
    }());
    QLineEdit *allzk = host.box("Allzk");
    // Without the clear, the typed 88 would be added to the 100 already in the box.
    allzk->clear();
    QTest::keyClicks(allzk, "88");
    QTest::keyClick(allzk, Qt::Key_Return);
    QCOMPARE(host.cell(1, 7), QString("8.8"));
    // 15 x 2 x 0.88 = 26.4, and with 8.8 from row 1 the total is 35.2.
    QCOMPARE(host.cell(2, 7), QString("26.4"));
    QCOMPARE(host.cell(3, 6), QString("88"));
    QCOMPARE(host.cell(3, 7), QString());
    QCOMPARE(host.box("totalMx")->text(), QString("35.2"));
    QCOMPARE(host.box("receivemoney")->text(), QString("35.2"));
    // Lines picked afterwards take the box's text.
    host.pick("汤", "5", "03");
    // The new line goes below the empty row 3 and does not fill it, unlike an empty row 1, which
    // deleteLines shows being reused. 5 x 0.88 = 4.4 brings the total to 39.6.
    QCOMPARE(host.cell(4, 6), QString("88"));
    QCOMPARE(host.cell(4, 7), QString("4.4"));
    // A text that is no number: shown, amounts as they were.
    allzk->setText("九折");
    QTest::keyClick(allzk, Qt::Key_Return);
    QCOMPARE(host.cell(1, 6), QString("九折"));
    QCOMPARE(host.cell(1, 7), QString("8.8"));
    QCOMPARE(host.box("totalMx")->text(), QString("39.6"));
}

void TestOrderLineGrid::deleteLines()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    QPushButton *del = host.window.findChild<QPushButton *>("Image5");
    host.pick("米饭", "10");
    // The delete button works on the current row, so a click on a cell has to come first. Column 2
    // opens no editor.
    host.clickCell(1, 2);
    del->click();
    // Row 1 is blanked and not removed, so the grid never drops to zero rows here, and the totals
    // read 0 instead of empty.
    QCOMPARE(host.grid()->rowCount(), 1);
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(host.cell(1, c), QString());
    QCOMPARE(host.box("totalMx")->text(), QString("0"));
    QCOMPARE(host.box("receivemoney")->text(), QString("0"));

    // Row 1 of three: it stays, empty, above the others; the next pick fills it again.
    host.pick("米饭", "10", "01");
    host.pick("可乐", "15", "02");
    host.pick("汤", "5", "03");
    QCOMPARE(host.box("totalMx")->text(), QString("30"));
    host.clickCell(1, 1);
    del->click();
    QCOMPARE(host.grid()->rowCount(), 3);
    QCOMPARE(host.cell(1, 2), QString());
    QCOMPARE(host.cell(2, 2), QString("可乐"));
    QCOMPARE(host.box("totalMx")->text(), QString("20"));
    host.pick("鸡腿", "8", "04");
    // The refilled row 1 makes the order 8 + 15 + 5 = 28. Removing 可乐 below then leaves 13.
    QCOMPARE(host.cell(1, 2), QString("鸡腿"));
    QCOMPARE(host.grid()->rowCount(), 3);

    // Any other row is removed; the rows below move up.
    host.clickCell(2, 2);
    del->click();
    QCOMPARE(host.grid()->rowCount(), 2);
    QCOMPARE(host.cell(2, 2), QString("汤"));
    QCOMPARE(host.box("totalMx")->text(), QString("13"));
}

void TestOrderLineGrid::keystrokesRecalculateAndEscapeKeeps()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("米饭", "10");
    QStringList totals;
    // Connected after the pick, so only the recalculations caused by typing are recorded.
    QObject::connect(host.lines, &OrderLineEditor::totalsRecalculated, [&](const QString &t) { totals.append(t); });
    host.typeInto(1, 6, "88"); // emptied first (one recalculation), then 8 and 88
    // 10 x 0.08 = 0.8 after the first key, then 10 x 0.88 = 8.8. Only the last two entries are
    // compared, so the total sent while the box was empty is left open.
    QCOMPARE(totals.mid(totals.size() - 2), QStringList({ "0.8", "8.8" }));
    QTest::keyClick(host.box("Text1"), Qt::Key_Escape);
    QVERIFY(!host.box("Text1")->isVisible());
    // Escape does not bring back the 100 that stood here before: each key has already written to
    // the cell.
    QCOMPARE(host.cell(1, 6), QString("88"));
    QCOMPARE(host.box("totalMx")->text(), QString("8.8"));
}

void TestOrderLineGrid::unreadableQuantityKeepsAmount()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("米饭", "10");
    host.typeInto(1, 5, "2");
    QCOMPARE(host.cell(1, 7), QString("20"));
    host.typeInto(1, 5, "ab");
    QCOMPARE(host.cell(1, 5), QString("ab"));
    // The amount keeps its last computed value, 10 x 2, while the quantity cannot be read, and the
    // total still counts it.
    QCOMPARE(host.cell(1, 7), QString("20"));
    QCOMPARE(host.box("totalMx")->text(), QString("20"));
}

void TestOrderLineGrid::typedAmountLastsUntilNextRecalc()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("米饭", "10");
    host.typeInto(1, 7, "5");
    QCOMPARE(host.cell(1, 7), QString("10")); // each keystroke recalculates over it
    QTest::keyClick(host.box("Text1"), Qt::Key_Return);
    // Return writes the editor's text into the cell without recalculating, so the 5 survives until
    // the pick below recalculates every row: 10 + 3 = 13.
    QCOMPARE(host.cell(1, 7), QString("5"));
    host.pick("可乐", "3", "02");
    QCOMPARE(host.cell(1, 7), QString("10"));
    QCOMPARE(host.box("totalMx")->text(), QString("13"));
}

void TestOrderLineGrid::editorsOnlyOnEditableCells()
{
    TestHome home;
    OrderHost host(OrderWindowKind::NewDelivery);
    host.pick("米饭", "10");
    QComboBox *combo = host.window.findChild<QComboBox *>("combo1");
    for (int c : { 0, 1, 2, 4 }) {
        host.clickCell(1, c);
        QVERIFY2(!host.box("Text1")->isVisible() && !combo->isVisible(), qPrintable(QString::number(c)));
    }
    // The click lands on the header above the quantity column, whose cells are editable, so only
    // the header itself can be what keeps the editor shut.
    QTest::mouseClick(host.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(host.grid()->columnViewportPosition(5) + 5, 5));
    QVERIFY(!host.box("Text1")->isVisible());
    for (int c : { 3, 5, 6, 7 }) {
        host.clickCell(1, c);
        QVERIFY(host.box("Text1")->isVisible());
        QCOMPARE(host.box("Text1")->width(), 43);
        // Closed each time, so the next visibility check can only pass through its own click.
        QTest::keyClick(host.box("Text1"), Qt::Key_Escape);
    }
    // The editor lies over its cell.
    host.clickCell(1, 5);
    const QRect cell = host.grid()->visualRect(host.grid()->model()->index(0, 5));
    // pos() is relative to the parent, so the cell's corner is mapped from the viewport into the
    // window before the two are compared.
    QCOMPARE(host.box("Text1")->pos(), host.grid()->viewport()->mapTo(&host.window, cell.topLeft()));
}

void TestOrderLineGrid::requestEditor()
{
    TestHome home;
    home.insert("Prestige", { { "Prestige", "少辣" } });
    home.insert("Prestige", { { "Prestige", "不要葱" } });
    OrderHost host(OrderWindowKind::NewDelivery);
    QVERIFY(host.lines->fillRequestList());
    QComboBox *combo = host.window.findChild<QComboBox *>("combo1");
    QCOMPARE(combo->count(), 2);
    host.pick("米饭", "10");
    host.clickCell(1, 8);
    QVERIFY(combo->isVisible());
    QVERIFY(!host.box("Text1")->isVisible());
    QCOMPARE(combo->width(), 75);
    // Picking from the list writes at once; Escape keeps the pick.
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it by hand.
    emit combo->activated(1);
    QCOMPARE(host.cell(1, 8), QString("不要葱"));
    QTest::keyClick(combo, Qt::Key_Escape);
    QVERIFY(!combo->isVisible());
    QCOMPARE(host.cell(1, 8), QString("不要葱"));
    // Typed text, then Enter.
    host.clickCell(1, 8);
    combo->lineEdit()->selectAll();
    combo->lineEdit()->insert("多饭");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(host.cell(1, 8), QString("多饭"));
    QCOMPARE(combo->count(), 2); // typed text does not join the list

    OrderHost detail(OrderWindowKind::Detail);
    QVERIFY(detail.lines->fillRequestList());
    QComboBox *detailCombo = detail.window.findChild<QComboBox *>("combo1");
    QCOMPARE(detailCombo->count(), 3);
    // The detail window's list has an empty entry ahead of the two stored ones.
    QCOMPARE(detailCombo->itemText(0), QString());
}

void TestOrderLineGrid::pickRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("secondQuantity");
    QTest::newRow("SalesAdd: a new line each time") << int(OrderWindowKind::NewDelivery) << 2 << "1";
    QTest::newRow("SalesDetail: quantity plus one") << int(OrderWindowKind::Detail) << 1 << "2";
    QTest::newRow("Tangchi: quantity plus one") << int(OrderWindowKind::DineIn) << 1 << "2";
}

void TestOrderLineGrid::pickRules()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(QString, secondQuantity);
    TestHome home;
    // Braces are needed: with parentheses this would declare a function named host that takes a
    // parameter named kind.
    OrderHost host { OrderWindowKind(kind) };
    host.pick("鸡腿饭", "12");
    host.pick("鸡腿饭", "12");
    QCOMPARE(host.grid()->rowCount(), rows);
    QCOMPARE(host.cell(rows, 5), secondQuantity);
    QCOMPARE(host.cell(1, 6), QString("100"));
    // The total is the same either way: two lines of 12, or one line of 2 x 12.
    QCOMPARE(host.box("totalMx")->text(), QString("24"));

    // A fractional quantity grows by one; an unreadable one blocks the merge entirely.
    if (host.kindMerges()) {
        host.lines->setCellText(1, 5, "1.5");
        host.pick("鸡腿饭", "12");
        QCOMPARE(host.cell(1, 5), QString("2.5"));
        host.lines->setCellText(1, 5, "两");
        // The merge is refused and no separate line is added in its place, so the pick returns
        // false and the grid keeps its one row.
        QVERIFY(!host.lines->pickDish({ "01", "鸡腿饭", "12", "份" }, true));
        QCOMPARE(host.grid()->rowCount(), 1);
    }
}

void TestOrderLineGrid::unreadablePickDiscount()
{
    TestHome home;
    OrderHost host(OrderWindowKind::DineIn);
    // Set before the pick, because a new line copies its discount from this box. The first pick
    // still succeeds and writes the dish, but leaves the amount empty.
    host.box("Allzk")->setText("abc");
    host.pick("米饭", "10");
    QCOMPARE(host.cell(1, 2), QString("米饭"));
    QCOMPARE(host.cell(1, 7), QString());
    // A second dish would need an amount to be appended: nothing is appended.
    QVERIFY(!host.lines->pickDish({ "02", "可乐", "3", "瓶" }, true));
    QCOMPARE(host.grid()->rowCount(), 1);
    // A dish without a code keeps row 1 (the next pick goes below it).
    host.box("Allzk")->setText("100");
    // Starts again from one empty row, so the unreadable discount of the old line cannot block the
    // picks below.
    host.lines->buildEmptyGrid();
    host.pick("散装米饭", "2", "");
    host.pick("可乐", "3", "02");
    QCOMPARE(host.cell(1, 2), QString("散装米饭"));
    QCOMPARE(host.cell(2, 2), QString("可乐"));
}

// QTEST_MAIN supplies a main() with the QApplication that widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestOrderLineGrid)
#include "tst_orderlinegrid.moc"
