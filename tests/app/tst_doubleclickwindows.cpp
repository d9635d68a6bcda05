// A double click acts only in the window that its first click went to, its clicks handed to
// Qt as the window system gives a person's (80 or 300 ms apart). 新增客户资料's 保存 closes
// the form at the first click: the second, on the main window's customer list beneath,
// opens no customer. A first click on the toolbar's 新增 opens the form under the pointer:
// the second does not press the form's button there. Within one window a double click
// still acts: a customer of the list opens, the dish menu adds its dish once.
#include "MainWindowSpy.h"
#include "OperatorInput.h"
#include "ShownWindows.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/OrderLineEditor.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

using namespace OperatorInput;

namespace
{

QStringList namesOf(const QSet<QWidget *> &windows)
{
    QStringList out;
    for (const QWidget *w : windows)
        out.append(w->objectName());
    out.sort();
    return out;
}

// Moves `window` so that the centre of its `control` lies at `global`.
void placeOver(QWidget *window, QWidget *control, const QPoint &global)
{
    window->move(window->pos() + global - control->mapToGlobal(control->rect().center()));
    QCoreApplication::processEvents();
}

// The centre of the list's row `row`.
QPoint rowOf(const ListGrid *grid, int row)
{
    return grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(row, 1)).center());
}

void gapRows()
{
    QTest::addColumn<int>("gap");
    QTest::newRow("80 ms") << 80;
    QTest::newRow("300 ms") << 300;
}

void doubleClick(QWindow *window, const QPoint &at, int gap)
{
    systemClick(window, at, QTest::mouseDoubleClickInterval);
    QTest::qWait(gap);
    systemClick(window, at, gap);
}

}

class TestDoubleClickWindows : public QObject
{
    Q_OBJECT
private slots:
    void firstClickClosedItsWindow_data() { gapRows(); }
    void firstClickClosedItsWindow();
    void firstClickOpenedTheWindow_data() { gapRows(); }
    void firstClickOpenedTheWindow();
    void withinOneWindow_data();
    void withinOneWindow();
};

void TestDoubleClickWindows::firstClickClosedItsWindow()
{
    QFETCH(int, gap);
    TestHome home;
    for (const char *name : { "张三", "李四" })
        home.addCustomer(QString::fromUtf8(name), { { "company_address", "东风路1号" } });
    const int customers = home.count(QStringLiteral("company"));
    app().PhoneID = QStringLiteral("02088886666");
    MainWindowSpy main;
    frmMain *w = main.window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(main.rows(), 2);
    ListGrid *list = w->DataGrid1;
    list->setCurrentIndex(list->model()->index(0, 1));

    QPointer<frmCustAdd> add = qobject_cast<frmCustAdd *>(WindowOpeners::open(QStringLiteral("frmCustAdd")));
    QVERIFY(add && QTest::qWaitForWindowExposed(add));
    add->company_address->setText(QStringLiteral("幸福路1号"));
    // 保存 over 李四's row.
    const QPoint at = rowOf(list, 1);
    placeOver(add, add->command1, at);
    QSet<QWidget *> staying = shownWindows();
    staying.remove(add);
    const QStringList expected = namesOf(staying);

    systemClick(add->windowHandle(), at, QTest::mouseDoubleClickInterval);
    QVERIFY(!add || !add->isVisible());
    QTest::qWait(gap);
    systemClick(w->windowHandle(), at, gap);
    QTest::qWait(100);

    QCOMPARE(home.count(QStringLiteral("company")), customers + 1);
    QCOMPARE(namesOf(shownWindows()), expected);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestDoubleClickWindows::firstClickOpenedTheWindow()
{
    QFETCH(int, gap);
    TestHome home;
    MainWindowSpy main;
    frmMain *w = main.window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *newRecord = w->findChild<ClickLabel *>(QStringLiteral("Image5"));
    QVERIFY(newRecord);
    const QPoint at = newRecord->mapToGlobal(newRecord->rect().center());

    systemClick(w->windowHandle(), at, QTest::mouseDoubleClickInterval);
    QPointer<QWidget> add;
    for (QWidget *shown : shownWindows())
        if (shown->objectName() == QLatin1String("frmCustAdd"))
            add = shown;
    QVERIFY(add && QTest::qWaitForWindowExposed(add));
    // Its 关闭 comes up under the pointer.
    placeOver(add, add->findChild<QPushButton *>(QStringLiteral("command3")), at);
    QTest::qWait(gap);
    systemClick(add->windowHandle(), at, gap);
    QTest::qWait(100);

    QVERIFY(add && add->isVisible());
}

void TestDoubleClickWindows::withinOneWindow_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("gap");
    for (const char *where : { "customer list", "dish menu" })
        for (const int gap : { 80, 300 })
            QTest::addRow("%s, %d ms", where, gap) << QString::fromLatin1(where) << gap;
}

void TestDoubleClickWindows::withinOneWindow()
{
    QFETCH(QString, where);
    QFETCH(int, gap);
    TestHome home;
    if (where == QLatin1String("customer list")) {
        home.addCustomer(QStringLiteral("张三"), { { "company_address", "东风路1号" } });
        const qint64 li = home.addCustomer(QStringLiteral("李四"), { { "company_address", "西山路2号" } });
        MainWindowSpy main;
        frmMain *w = main.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int row = int(main.column(1).indexOf(QStringLiteral("李四")));
        QVERIFY(row >= 0);
        doubleClick(w->windowHandle(), rowOf(w->DataGrid1, row), gap);
        QTest::qWait(100);
        QCOMPARE(app().CurrentRecordId, qint32(li));
        QVERIFY(namesOf(shownWindows()).contains(QStringLiteral("frmCustDetail")));
    } else {
        home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 } });
        home.addProduct(QStringLiteral("米饭"), 2, { { "Product_no", "003" }, { "kcl", 30 } });
        QPointer<QWidget> w = WindowOpeners::open(QStringLiteral("Tangchi"));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        auto *menu = w->findChild<QTableWidget *>(QStringLiteral("datagrid3"));
        const QList<QTableWidgetItem *> rice = menu->findItems(QStringLiteral("米饭"), Qt::MatchExactly);
        QCOMPARE(rice.size(), 1);
        const QRect cell = menu->visualItemRect(rice.first());
        doubleClick(w->windowHandle(), menu->viewport()->mapToGlobal(cell.center()), gap);
        QTest::qWait(100);
        auto *lines = w->findChild<QTableWidget *>(QStringLiteral("MSFlexGrid1"));
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->item(0, OrderLineEditor::ColName)->text(), QStringLiteral("米饭"));
        QCOMPARE(lines->item(0, OrderLineEditor::ColQuantity)->text(), QStringLiteral("1"));
    }
}

QTEST_MAIN(TestDoubleClickWindows)
#include "tst_doubleclickwindows.moc"
