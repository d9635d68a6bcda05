// The dish catalogue window driven through its controls: add with its checks, search,
// changes in place and delete for administrators, and what other operators may do.
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "ui/core/FormSkin.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/productmgr.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

const QString kClerkRights = QStringLiteral(
    "per=0;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=1;e_serv=1;d_cust=1;d_conn=1;d_acti=1;d_chan=1;"
    "d_sals=1;d_serv=1;b_rept=1;b_work=1;");

productmgr *openCatalogue()
{
    auto *w = qobject_cast<productmgr *>(WindowOpeners::open(QStringLiteral("productmgr")));
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

QStringList shownNames(productmgr *w)
{
    QStringList out;
    for (int r = 0; r < w->rows()->rowCount(); ++r)
        out.append(w->rows()->data(w->rows()->index(r, 2)).toString());
    return out;
}

void fill(productmgr *w, const QString &name, const QString &unit, const QString &code = {}, const QString &price = {})
{
    w->product->setText(name);
    w->ProductDw->setText(unit);
    w->productNO->setText(code);
    w->productPrice->setText(price);
}

void addMenu(TestHome &home)
{
    home.addProduct("宫保鸡丁", 12, { { "Product_no", "A01" }, { "kcl", 5 }, { "dw", "份" }, { "category", "热菜" } });
    home.addProduct("鸡腿饭", 120, { { "Product_no", "A02" }, { "kcl", 3 }, { "dw", "份" } });
    home.addProduct("coke", 3.5, { { "Product_no", "B01" }, { "kcl", 0 }, { "dw", "瓶" } });
}

}

class TestProductMgr : public QObject
{
    Q_OBJECT
private slots:
    void windowShape();
    void addChecks();
    void addStoresDish();
    void searches_data();
    void searches();
    void administratorEditsInPlace();
    void changeMadeElsewhereIsNotOverwritten();
    void withoutPerReadOnlyAndNoDelete();
    void deleteDish();
    void openingAgainBringsToFront();
    void pickIntoAskingOrderWindow();
};

void TestProductMgr::windowShape()
{
    TestHome home;
    addMenu(home);
    home.insert("department", { { "department", "热菜" } });
    home.insert("department", { { "department", "饮料" } });
    productmgr *w = openCatalogue();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("产品管理"));
    // The price box holds the largest price: the window grows by what the box grew.
    QCOMPARE(w->size(), QSize(401 + w->productPrice->width() - 33, 592));
    QVERIFY(w->windowFlags() & Qt::Tool);
    QCOMPARE(w->DataGrid1->toolTip(), QString("双击直接修改"));
    const QStringList captions { "id", "编号", "菜名", "单价", "所属分类", "单位", "库存量" };
    const QList<int> widths { 0, 67, 100, 53, 67, 33, 47 };
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(w->rows()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        if (c > 0 && c != 2 && c != 6)
            QCOMPARE(w->DataGrid1->columnWidth(c), widths[c]);
    }
    // The stock holds seven digits, which the design's width cut ("1000…"); the name keeps
    // its width while the grid has the room (beside a long catalogue's scroll bar it gives
    // up what the others need: tst_desktoplook).
    QVERIFY(w->DataGrid1->columnWidth(6)
        >= FormSkin::columnWidthFor(w->DataGrid1, FormSkin::usualText(FormSkin::Usual::Stock)));
    QCOMPARE(w->DataGrid1->columnWidth(2), widths[2]);
    QVERIFY(w->DataGrid1->isColumnHidden(0));
    QCOMPARE(shownNames(w), QStringList({ "宫保鸡丁", "鸡腿饭", "coke" }));
    QCOMPARE(w->rows()->data(w->rows()->index(0, 3)).toString(), QString("12"));
    QCOMPARE(w->rows()->data(w->rows()->index(2, 3)).toString(), QString("3.5"));
    QCOMPARE(w->department->count(), 2);
    QCOMPARE(w->department->currentIndex(), -1);
    QVERIFY(!w->department->isEditable());
    QVERIFY(w->command1->isVisible());

    saveShot(w, "productmgr");
}

void TestProductMgr::addChecks()
{
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    // A search result is showing; a refused add leaves it, a duplicate shows the whole catalogue again.
    w->product->setText("鸡");
    QTest::keyClick(w->product, Qt::Key_Return);
    QCOMPARE(w->rows()->rowCount(), 2);

    fill(w, "", "");
    w->command3->click();
    QCOMPARE(home.prompts->texts(), QStringList({ "菜名名不能为空" }));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::None);
    QCOMPARE(home.prompts->asked.last().title, QString()); // the program's title
    QCOMPARE(w->rows()->rowCount(), 2);

    fill(w, "宫保虾球", "");
    w->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("菜名单位不能为空"));

    // The name check ignores letter case, as names are compared throughout the catalogue.
    fill(w, "Coke", "瓶", "B09", "4");
    w->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("该菜名已存在，不能重复添加!"));
    QCOMPARE(w->product->text(), QString("Coke"));
    QCOMPARE(w->productNO->text(), QString("B09"));
    QCOMPARE(w->rows()->rowCount(), 3);
    QCOMPARE(home.count("product"), 3);
    QCOMPARE(home.prompts->asked.size(), 3);
}

void TestProductMgr::addStoresDish()
{
    TestHome home;
    addMenu(home);
    home.insert("department", { { "department", "热菜" } });
    productmgr *w = openCatalogue();
    fill(w, "鱼香肉丝", "份", "A03", "18.50");
    w->department->setCurrentIndex(0);
    w->command3->click();
    QCOMPARE(home.prompts->texts(), QStringList({ "菜名添加成功" }));
    QCOMPARE(home.value("select Product_no || '/' || price || '/' || dw || '/' || category || '/' || kcl from product "
                        "where product='鱼香肉丝'")
                 .toString(),
        QString("A03/18.5/份/热菜/0"));
    for (QLineEdit *b : { w->product, w->productNO, w->productPrice, w->ProductDw })
        QVERIFY(b->text().isEmpty());
    QCOMPARE(w->department->currentIndex(), -1);
    QCOMPARE(shownNames(w).last(), QString("鱼香肉丝"));

    // A price that is no number is refused, the boxes kept for another try.
    fill(w, "   ", "份", "", "abc");
    w->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("单价必须是数字"));
    QCOMPARE(home.count("product", "product = '   '"), 0);
    QCOMPARE(w->productPrice->text(), QString("abc"));
    // Blanks are a name; no category is the empty text; no price is none.
    w->productPrice->clear();
    w->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("菜名添加成功"));
    QCOMPARE(home.value("select category from product where product='   '").toString(), QString());
    QVERIFY(home.value("select price from product where product='   '").isNull());
}

void TestProductMgr::searches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name 鸡") << "product"
                             << "鸡" << QStringList { "宫保鸡丁", "鸡腿饭" };
    QTest::newRow("price 12 not 120") << "productPrice"
                                      << "12" << QStringList { "宫保鸡丁" };
    QTest::newRow("code contains") << "productNO"
                                   << "B" << QStringList { "coke" };
    QTest::newRow("blank keeps the grid") << "product"
                                          << "  " << QStringList { "宫保鸡丁", "鸡腿饭", "coke" };
}

void TestProductMgr::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    auto *b = w->findChild<QLineEdit *>(box);
    b->setText(text);
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(shownNames(w), expected);
    QCOMPARE(b->text(), text);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestProductMgr::administratorEditsInPlace()
{
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    QVERIFY(w->isAdministrator());
    // Double click the stock cell of 宫保鸡丁 and type a new stock.
    const QModelIndex stock = w->rows()->index(0, 6);
    const QRect r = w->DataGrid1->visualRect(stock);
    QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, r.center());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "8");
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid hands the typed text over once the key has been handled.
    QTRY_COMPARE(home.value("select kcl from product where product='宫保鸡丁'").toInt(), 8);

    // A name changed in place is stored without the add's duplicate check; a price is stored as a number.
    QVERIFY(w->rows()->setData(w->rows()->index(1, 2), "宫保鸡丁"));
    QCOMPARE(home.count("product", "product='宫保鸡丁'"), 2);
    QVERIFY(w->rows()->setData(w->rows()->index(1, 3), "99.50"));
    QCOMPARE(home.value("select price from product where id=2").toDouble(), 99.5);
    QCOMPARE(w->rows()->data(w->rows()->index(1, 3)).toString(), QString("99.5"));
    // A category need not be one of the list.
    QVERIFY(w->rows()->setData(w->rows()->index(1, 4), "特价"));
    QCOMPARE(home.value("select category from product where id=2").toString(), QString("特价"));
    // A stock that is no number is refused with a message.
    QVERIFY(!w->rows()->setData(w->rows()->index(1, 6), "很多"));
    QCOMPARE(home.prompts->lastText(), QString("库存量必须是数字"));
    QCOMPARE(home.value("select kcl from product where id=2").toInt(), 3);
}

void TestProductMgr::changeMadeElsewhereIsNotOverwritten()
{
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    home.exec("update product set price=13 where product='宫保鸡丁'"); // another PC
    QVERIFY(!w->rows()->setData(w->rows()->index(0, 3), "15"));
    QCOMPARE(home.prompts->lastText(), QString("该记录已被其他用户修改，请重新查询后再修改"));
    QCOMPARE(home.value("select price from product where product='宫保鸡丁'").toInt(), 13);
    home.exec("delete from product where product='鸡腿饭'");
    QVERIFY(!w->rows()->setData(w->rows()->index(1, 3), "15"));
    QCOMPARE(home.prompts->lastText(), QString("记录不存在，可能已经被删除"));
}

void TestProductMgr::withoutPerReadOnlyAndNoDelete()
{
    TestHome home;
    addMenu(home);
    home.loginAs("clerk", kClerkRights);
    productmgr *w = openCatalogue();
    QVERIFY(!w->isAdministrator());
    QVERIFY(w->command1->isHidden());
    QCOMPARE(w->DataGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (int c = 1; c < 7; ++c)
        QVERIFY(!(w->rows()->flags(w->rows()->index(0, c)) & Qt::ItemIsEditable));
    // The rule refuses too, whatever reaches it.
    QVERIFY(!w->rows()->setData(w->rows()->index(0, 6), "99"));
    QCOMPARE(home.value("select kcl from product where product='宫保鸡丁'").toInt(), 5);
    w->deleteClicked();
    QCOMPARE(home.count("product"), 3);
    // Adding and searching are open to every operator.
    fill(w, "米饭", "碗");
    w->command3->click();
    QCOMPARE(home.prompts->lastText(), QString("菜名添加成功"));
    w->product->setText("米");
    QTest::keyClick(w->product, Qt::Key_Return);
    QCOMPARE(shownNames(w), QStringList({ "米饭" }));
    w->command4->click();
    QTRY_VERIFY(!WindowRegistry::instance().find<productmgr>());
}

void TestProductMgr::deleteDish()
{
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    // No: nothing changes. Right after opening the current row is the first.
    home.prompts->answers.enqueue(PromptAnswer::No);
    w->command1->click();
    QCOMPARE(home.prompts->lastText(), QString("真要删除当前记录吗？"));
    QCOMPARE(home.prompts->asked.last().buttons, PromptButtons::YesNo);
    QCOMPARE(home.count("product"), 3);
    w->command1->click();
    QCOMPARE(home.count("product", "product='宫保鸡丁'"), 0);
    QCOMPARE(shownNames(w), QStringList({ "鸡腿饭", "coke" }));

    // A dish another PC removed meanwhile: the message, and the grid keeps showing it.
    w->DataGrid1->setCurrentIndex(w->rows()->index(1, 2));
    home.exec("delete from product where product='coke'");
    home.prompts->clear();
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "记录不存在，可能已经被删除" }));
    QCOMPARE(shownNames(w), QStringList({ "鸡腿饭", "coke" }));
}

void TestProductMgr::openingAgainBringsToFront()
{
    TestHome home;
    addMenu(home);
    productmgr *w = openCatalogue();
    w->product->setText("鸡");
    QTest::keyClick(w->product, Qt::Key_Return);
    QCOMPARE(openCatalogue(), w);
    QCOMPARE(w->rows()->rowCount(), 2);
}

void TestProductMgr::pickIntoAskingOrderWindow()
{
    TestHome home;
    addMenu(home);
    QWidget orderWindow;
    auto *lines = new OrderLineEditor(&orderWindow, OrderWindowKind::DineIn);
    // Opened by name from the menu the catalogue hands its dish to no one.
    productmgr *w = openCatalogue();
    w->DataGrid1->setCurrentIndex(w->rows()->index(0, 2));
    w->command2->click();
    QVERIFY(w->isVisible());
    QVERIFY(home.prompts->asked.isEmpty());
    // Opened for an order window, its pick goes there.
    QCOMPARE(productmgr::openFor(lines), w);
    w->DataGrid1->setCurrentIndex(w->rows()->index(2, 2)); // coke, no stock
    w->command2->click();
    QCOMPARE(home.prompts->lastText(), QString("库存不足，不能开单"));
    QCOMPARE(home.prompts->asked.last().title, QString("库存警告"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(lines->cellText(1, 2), QString());
    w->DataGrid1->setCurrentIndex(w->rows()->index(0, 2));
    w->command2->click();
    QCOMPARE(lines->cellText(1, 2), QString("宫保鸡丁"));
    QCOMPARE(lines->cellText(1, 5), QString("1"));
    QTRY_VERIFY(!WindowRegistry::instance().find<productmgr>());
}

QTEST_MAIN(TestProductMgr)
#include "tst_productmgr.moc"
