// The list of calls that takes a new call at its top by moving the rows on the screen:
// after every kind of insert, what the screen holds is exactly what a full repaint paints,
// and a new first row of a list shown from its top paints only that row and the current
// row.
#include "ui/core/CallListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace
{

// Rows whose first column is their place counted from the top, as the call-record window
// numbers its calls (1 for the newest).
class PlaceItem : public CallRow
{
public:
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DisplayRole && listView())
            return QStringLiteral("%1.").arg(listView()->indexOfTopLevelItem(this) + 1, 2, 10, QLatin1Char('0'));
        return CallRow::data(column, role);
    }
};

// Whether column 0 shows the row's place (the call-record window) or a text of the call's
// own that moves with it (the main window's times).
bool placesShown = true;

CallRow *call(int n)
{
    CallRow *item = placesShown ? new PlaceItem : new CallRow;
    if (!placesShown)
        item->setText(0, QStringLiteral("10:%1").arg(n % 60, 2, 10, QLatin1Char('0')));
    item->setText(1, QStringLiteral("1391234%1").arg(n, 4, 10, QLatin1Char('0')));
    item->setText(2, QStringLiteral("2026-12-14 10:%1").arg(n % 60, 2, 10, QLatin1Char('0')));
    item->setText(3, n % 3 ? QStringLiteral("张三丰快餐店") : QStringLiteral("陌生人"));
    item->setText(4, QStringLiteral("客户"));
    return item;
}

// Counts the area painted in a widget.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *w) { w->installEventFilter(this); }
    qint64 pixels = 0;
    int events = 0;
    void reset() { pixels = 0, events = 0; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++events;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// Counts the scroll bars the style draws.
class ScrollBarPaints : public QProxyStyle
{
public:
    int count = 0;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override
    {
        if (control == CC_ScrollBar)
            ++const_cast<ScrollBarPaints *>(this)->count;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

struct Window {
    QWidget top;
    CallListView *list;
    explicit Window(int rows, bool stripes = false, bool places = true)
    {
        top.resize(420, 460);
        list = new CallListView(&top);
        list->setGeometry(10, 40, 400, 400);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->setColumnCount(5);
        list->setHeaderLabels({ "序号", "来电号码", "来电时间", "相关客户", "联系人" });
        placesShown = places;
        if (places)
            list->setPlaceColumns({ 0 });
        list->setAlternatingRowColors(stripes);
        QList<CallRow *> items;
        for (int i = 0; i < rows; ++i)
            items.append(call(i));
        list->addTopLevelItems(items);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // What the window's backing store holds: the pixels on the screen.
    QImage screen() const { return top.windowHandle()->screen()->grabWindow(top.winId()).toImage(); }
    QImage repainted()
    {
        top.update();
        list->viewport()->update();
        list->verticalScrollBar()->update();
        settle();
        return screen();
    }
};

}

class TestCallListView : public QObject
{
    Q_OBJECT
private slots:
    void screenAsAFullRepaint_data();
    void screenAsAFullRepaint();
    void newFirstRowPaintsOneRow();
    void rowsFoundByLogRowAfterEveryChange();
    void rowsKeptAsATreeWidgetKeepsItsItems();
    void newRowsAsHighAsAFullLayoutMakesThem_data();
    void newRowsAsHighAsAFullLayoutMakesThem();
};

void TestCallListView::screenAsAFullRepaint_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scrollTo"); // the row at the top before the inserts; -1: none
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<int>("at"); // where the inserts go
    QTest::addColumn<bool>("stripes"); // Qt's alternating row colours
    QTest::addColumn<bool>("places"); // column 0 holds the row's place
    QTest::addColumn<int>("burst"); // calls that come in before the screen is painted
    QTest::newRow("a long list from its top") << 3000 << -1 << -1 << 0 << false << true << 1;
    QTest::newRow("a selected row moves down") << 3000 << -1 << 2 << 0 << false << true << 1;
    QTest::newRow("the selected row at the top moves down") << 3000 << -1 << 0 << 0 << false << true << 1;
    QTest::newRow("scrolled down") << 3000 << 1500 << 1502 << 0 << false << true << 1;
    QTest::newRow("inserted below the top") << 3000 << -1 << 1 << 3 << false << true << 1;
    QTest::newRow("a short list") << 5 << -1 << -1 << 0 << false << true << 1;
    QTest::newRow("the list fills up: the scroll bar comes") << 18 << -1 << 0 << 0 << false << true << 1;
    QTest::newRow("an empty list") << 0 << -1 << -1 << 0 << false << true << 1;
    QTest::newRow("alternating colours") << 3000 << -1 << 1 << 0 << true << true << 1;
    QTest::newRow("no place column (the main window's list)") << 3000 << -1 << -1 << 0 << false << false << 1;
    QTest::newRow("a short list without a place column") << 4 << -1 << 0 << 0 << false << false << 1;
    QTest::newRow("three calls before one paint") << 3000 << -1 << 1 << 0 << false << true << 3;
    QTest::newRow("three calls before one paint, no place column") << 3000 << -1 << -1 << 0 << false << false << 3;
    QTest::newRow("six calls before one paint, passing the current row") << 3000 << -1 << 2 << 0 << false << true << 6;
    QTest::newRow("six calls before one paint into a short list") << 4 << -1 << 1 << 0 << false << true << 6;
}

void TestCallListView::screenAsAFullRepaint()
{
    QFETCH(int, rows);
    QFETCH(int, scrollTo);
    QFETCH(int, selected);
    QFETCH(int, at);
    QFETCH(bool, stripes);
    QFETCH(bool, places);
    QFETCH(int, burst);
    Window w(rows, stripes, places);
    if (scrollTo >= 0)
        w.list->scrollTo(w.list->indexFromItem(w.list->topLevelItem(scrollTo)), QAbstractItemView::PositionAtTop);
    if (selected >= 0)
        w.list->setCurrentItem(w.list->topLevelItem(selected));
    Window::settle();
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < burst; ++j)
            w.list->insertCall(qMin(at, w.list->topLevelItemCount()), call(rows + i * burst + j));
        Window::settle();
        const QImage shown = w.screen();
        const QImage full = w.repainted();
        QCOMPARE(full, shown);
    }
}

void TestCallListView::newFirstRowPaintsOneRow()
{
    // The scroll bars are painted from their pictures: the style draws neither again.
    ScrollBarPaints style;
    Window w(3000);
    PaintedArea list(w.list->viewport());
    // The list's frame lies under the scroll bars, which the scroll area lays out (and
    // raises) again as the rows grow: it is not painted again behind them.
    PaintedArea frame(w.list);
    w.list->verticalScrollBar()->setStyle(&style);
    w.list->horizontalScrollBar()->setStyle(&style);
    Window::settle();
    style.count = 0;
    list.reset();
    frame.reset();
    w.list->insertCall(0, call(3000));
    Window::settle();
    const int rowHeight = w.list->visualItemRect(w.list->topLevelItem(0)).height();
    const qint64 port = qint64(w.list->viewport()->width()) * w.list->viewport()->height();
    // The new row and the current row (the first before) with a row either side.
    const qint64 fourRows = qint64(w.list->viewport()->width()) * rowHeight * 4;
    QVERIFY2(list.pixels > 0 && list.pixels <= fourRows,
        qPrintable(QString("%1 of %2 pixels painted").arg(list.pixels).arg(port)));
    QCOMPARE(style.count, 0);
    QCOMPARE(frame.events, 0);
    QCOMPARE(w.list->topLevelItem(0)->text(1), QString("13912343000"));
}

void TestCallListView::rowsFoundByLogRowAfterEveryChange()
{
    CallListView list;
    auto logged = [](qint64 id) {
        CallRow *item = call(int(id));
        item->setData(0, Qt::UserRole, id);
        return item;
    };
    QList<CallRow *> items;
    for (qint64 id = 1; id <= 5; ++id)
        items.append(logged(id));
    list.addTopLevelItems(items);
    QCOMPARE(list.itemOfRow(3), items.at(2));
    QCOMPARE(list.itemOfRow(9), nullptr);
    // A new row is found at once; a removed one is not.
    CallRow *nine = logged(9);
    list.insertCall(0, nine);
    QCOMPARE(list.itemOfRow(9), nine);
    delete list.takeTopLevelItem(list.indexOfTopLevelItem(items.at(2)));
    QCOMPARE(list.itemOfRow(3), nullptr);
    QCOMPARE(list.itemOfRow(4), items.at(3));
    // A row that takes another log row.
    items.at(3)->setData(0, Qt::UserRole, 44);
    QCOMPARE(list.itemOfRow(4), nullptr);
    QCOMPARE(list.itemOfRow(44), items.at(3));
    list.clear();
    QCOMPARE(list.itemOfRow(9), nullptr);
    QCOMPARE(list.itemOfRow(1), nullptr);
    list.insertCall(0, logged(1));
    QVERIFY(list.itemOfRow(1));
}

// The list took the place of a tree widget: its rows sort, change, go and come back as
// that widget's items did, the current row stays with its row through a sort, and a
// deleted row leaves the list.
void TestCallListView::rowsKeptAsATreeWidgetKeepsItsItems()
{
    // Texts with equal ones, empty ones, Chinese ones, and cells never set (column 3 of
    // some rows), sorted one column after another so that equal texts keep an order.
    const QList<QStringList> rows {
        { "1", "13900000001", "2026/12/14 09:00:00", "张三" },
        { "2", "02088886666", "2026/12/14 09:01:00" },
        { "3", "13900000001", "2026/12/14 08:59:00", "" },
        { "4", "9876543", "2026/12/14 09:00:00", "李四" },
        { "5", "13800000000", "2026/12/14 10:00:00", "张三" },
        { "6", "", "2026/12/14 07:00:00" },
    };
    QTreeWidget tree;
    CallListView list;
    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(&tree), static_cast<QAbstractItemView *>(&list) })
        view->resize(400, 300);
    tree.setColumnCount(4);
    list.setColumnCount(4);
    QList<QTreeWidgetItem *> treeItems;
    QList<CallRow *> listRows;
    for (const QStringList &texts : rows) {
        treeItems.append(new QTreeWidgetItem(texts));
        listRows.append(new CallRow(texts));
    }
    tree.addTopLevelItems(treeItems);
    list.addTopLevelItems(listRows);
    auto order = [](auto *view) {
        QStringList ids;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            ids.append(view->topLevelItem(i)->text(0));
        return ids.join(',');
    };
    tree.setCurrentItem(treeItems.at(3));
    list.setCurrentItem(listRows.at(3));
    for (int column = 0; column < 4; ++column)
        for (const Qt::SortOrder sortOrder : { Qt::AscendingOrder, Qt::DescendingOrder }) {
            tree.sortItems(column, sortOrder);
            list.sortItems(column, sortOrder);
            QCOMPARE(order(&list), order(&tree));
            QCOMPARE(list.header()->sortIndicatorSection(), column);
            QCOMPARE(list.header()->sortIndicatorOrder(), sortOrder);
            QCOMPARE(list.currentItem(), listRows.at(3));
            QCOMPARE(list.selectedItems(), QList<CallRow *> { listRows.at(3) });
            QCOMPARE(list.indexOfTopLevelItem(listRows.at(3)), tree.indexOfTopLevelItem(treeItems.at(3)));
        }

    // A changed text is what the list shows, and the list is told of it.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    listRows.at(1)->setText(3, "王五");
    QCOMPARE(changed.size(), 1);
    const QModelIndex cell = changed.first().at(0).toModelIndex();
    QCOMPARE(cell, list.indexFromItem(listRows.at(1), 3));
    QCOMPARE(cell.data().toString(), QString("王五"));
    listRows.at(1)->setText(3, "王五"); // the same text again: no change
    QCOMPARE(changed.size(), 1);
    listRows.at(1)->setData(0, Qt::UserRole, 42);
    QCOMPARE(list.indexFromItem(listRows.at(1)).data(Qt::UserRole).toLongLong(), 42);

    // Taken out and put back; deleted.
    const int at = list.indexOfTopLevelItem(listRows.at(2));
    CallRow *taken = list.takeTopLevelItem(at);
    QCOMPARE(taken, listRows.at(2));
    QCOMPARE(taken->listView(), nullptr);
    QCOMPARE(list.topLevelItemCount(), 5);
    list.insertTopLevelItem(0, taken);
    QCOMPARE(list.topLevelItem(0), taken);
    list.insertTopLevelItem(3, taken); // in the list already: stays where it is
    QCOMPARE(list.topLevelItemCount(), 6);
    delete listRows.at(4);
    QCOMPARE(list.topLevelItemCount(), 5);
    QVERIFY(!order(&list).split(u',').contains("5"));

    // The headers are a row of their own; clear() keeps them and drops the rows.
    list.setHeaderLabels({ "序号", "来电号码" });
    QCOMPARE(list.columnCount(), 4);
    QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QString("来电号码"));
    list.headerItem()->setText(2, "来电时间");
    QCOMPARE(list.model()->headerData(2, Qt::Horizontal).toString(), QString("来电时间"));
    QCOMPARE(list.model()->headerData(3, Qt::Horizontal).toString(), QString("4"));
    list.clear();
    QCOMPARE(list.topLevelItemCount(), 0);
    QCOMPARE(list.headerItem()->text(0), QString("序号"));
}

void TestCallListView::newRowsAsHighAsAFullLayoutMakesThem_data()
{
    // New first rows in turn: each is laid out as a new call, then the list is laid out
    // whole, and every row must stand where it stood.
    QTest::addColumn<QStringList>("firstTexts"); // column 3 of each new row, in turn
    QTest::addColumn<bool>("uniform");
    QTest::addColumn<bool>("bigFont"); // the third new row in a larger font of its own
    QTest::addColumn<bool>("toContents"); // column 1 sized to its contents
    const QStringList mixed { "张三丰快餐店", "13912345678", "第一行\n第二行", "", "Ab 9", "陌生人",
        "第一行\n第二行\n第三行" };
    QTest::newRow("uniform rows") << mixed << true << false << false;
    QTest::newRow("uniform rows, a row in a larger font") << mixed << true << true << false;
    QTest::newRow("rows of their own heights") << mixed << false << false << false;
    QTest::newRow("a column sized to its contents") << mixed << true << true << true;
    QTest::newRow("digits only") << QStringList { "0518 8000 0001", "13999999999", "1" } << true << false << false;
}

void TestCallListView::newRowsAsHighAsAFullLayoutMakesThem()
{
    QFETCH(QStringList, firstTexts);
    QFETCH(bool, uniform);
    QFETCH(bool, bigFont);
    QFETCH(bool, toContents);
    Window w(40);
    w.list->setUniformRowHeights(uniform);
    if (toContents)
        w.list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Window::settle();
    int n = 40;
    for (const QString &text : firstTexts) {
        CallRow *row = call(n);
        row->setText(1, QStringLiteral("1391234%1").arg(n * 7919 % 10000, 4, 10, QLatin1Char('0')));
        row->setText(3, text);
        if (bigFont && n == 42) {
            QFont big = w.list->font();
            big.setPointSize(big.pointSize() * 2);
            row->setData(3, Qt::FontRole, big);
        }
        ++n;
        w.list->insertCall(0, row);
        Window::settle();
        QList<QRect> quick;
        for (int i = 0; i < 12; ++i)
            quick.append(w.list->visualItemRect(w.list->topLevelItem(i)));
        const int width = w.list->columnWidth(1);
        static_cast<QTreeView *>(w.list)->doItemsLayout(); // laid out whole, each row measured
        Window::settle();
        for (int i = 0; i < 12; ++i)
            QCOMPARE(w.list->visualItemRect(w.list->topLevelItem(i)), quick.at(i));
        QCOMPARE(w.list->columnWidth(1), width);
    }
}

QTEST_MAIN(TestCallListView)
#include "tst_calllistview.moc"
