#pragma once
// The dish menu on the right of the three order windows: the menu grid datagrid3 with
// the search boxes productNO, product and productPrice, the show-all picture Image3 and
// the add button Image4; in SalesAdd and Tangchi also the category list ListView1, the
// sort by a header press and the quick entry by code Text2; in SalesAdd the shading of
// the dishes the order's customer has ordered before, with the legend Label1.
//
// At a window's load: setCustomerKeySource([this] { return KH_ID->text(); }) (SalesAdd),
// fillCategoryList() (SalesAdd, Tangchi), then showAll() once the customer key is known.
// A pick goes into the window's OrderLineEditor. Like the line editor, the menu makes
// its controls as children of the window, with their own object names.

#include "OrderLineEditor.h"
#include "orders/DishQuery.h"

#include <QColor>
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class DishMenu : public QObject
{
    Q_OBJECT
public:
    enum Column { ColNone = 0, ColCode, ColName, ColPrice, ColStock, ColUnit };
    static constexpr int kColumns = 6;
    // red 255, green 224, blue 192
    static QColor shadeColour() { return QColor(255, 224, 192); }

    DishMenu(QWidget *window, OrderWindowKind kind, OrderLineEditor *lines);

    QTableWidget *datagrid3;
    QLineEdit *productNO;
    QLineEdit *product;
    QLineEdit *productPrice;
    QLabel *productNOLabel; // "编号"
    QLabel *productLabel; // "菜 名"
    QLabel *productPriceLabel; // "单价"
    QToolButton *Image3; // show all dishes
    QPushButton *Image4; // add the selected dish
    QTreeWidget *ListView1; // categories; nullptr in SalesDetail
    QLineEdit *Text2; // quick entry by code; nullptr in SalesDetail
    QLabel *Label11; // "编号录单"; nullptr in SalesDetail
    QLabel *Label1; // shading legend; SalesAdd only

    void placeDefault();

    // SalesAdd: where the order's customer key (KH_ID) is read at each load.
    void setCustomerKeySource(std::function<QString()> source) { m_customerKey = std::move(source); }

    // Shows the dishes of a query (with the shading in SalesAdd); removes any sort mark.
    // A menu, or a customer's dishes, that cannot be read is told, never shown as none.
    void LoadMenuGrid(const DishQuery &query);
    static QString menuNotReadMessage(const QString &reason)
    {
        return QStringLiteral("菜单没有读出。\n%1").arg(reason);
    }
    static QString historyNotReadMessage(const QString &reason)
    {
        return QStringLiteral("客户以前点过的菜没有读出，菜单上没有标出。\n%1").arg(reason);
    }
    void showAll();
    // Enter in a search box: the box's trimmed text; nothing when it is blank.
    void searchByName();
    void searchByCode();
    void searchByPrice();
    // The dishes whose category contains the text (as clicked, untrimmed).
    void filterByCategory(const QString &category);
    // The department list into ListView1 (window load); a list that cannot be read stays
    // as it was and gives the message to show.
    [[nodiscard]] Status fillCategoryList();
    // A press on a header: sorts by that column, ascending first, then alternating.
    void sortByColumn(int column);
    // Image4 or a double click: the selected dish into the lines. Nothing when no dish row is selected.
    bool addSelectedDish();
    // Enter in Text2: the dish of exactly that code, never merged; Text2 emptied after it.
    bool quickEntry();

    int dishCount() const;
    QString dishText(int row, int column) const; // row 1..dishCount()
    bool isShaded(int row) const;
    QString headerText(int column) const;
    void selectDish(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitNumberColumns();
    bool m_followsCategories = false;
    bool sorts() const { return m_kind != OrderWindowKind::Detail; }
    Result<QStringList> historyNames() const;
    void setHeader(int column, const QString &text);

    OrderWindowKind m_kind;
    OrderLineEditor *m_lines;
    std::function<QString()> m_customerKey;
};
