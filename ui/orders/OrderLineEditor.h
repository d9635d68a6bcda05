#pragma once
// The order-line grid of the three order windows (SalesAdd, SalesDetail, Tangchi) with
// what edits it in place: the grid MSFlexGrid1, the cell editors Text1 (price, quantity,
// discount, amount) and combo1 (special request), the delete button Image5, the total
// boxes totalMx and receivemoney, and the whole-order discount box Allzk.
//
// A window makes one editor, passing itself: every control becomes the window's child
// with its own object name, placed where that window has it (placeDefault()). The
// window keeps the pointers as its members of the same names.
//
// OrderWindow, the windows' common base, makes the editor and the dish menu (DishMenu.h)
// for the window's kind and copies their controls into its members.
// At load: m_lines->fillRequestList(); Allzk->setText(PeriodDiscount::CurrentPeriodDiscount())
// (SalesAdd); SalesDetail calls setLines() with the stored lines and then puts the stored
// totals into totalMx and receivemoney. The save reads filledLines() (or lines(), which
// keeps empty rows) and totalMx / receivemoney.
//
// Grid rows: row 0 is the caption row (the header); line rows are 1..lineCount(). The
// grid always keeps row 1. A row whose name cell is empty is an empty row; readers skip
// such rows as they need (lines() gives them all). A row SalesDetail shows for a stored
// line keeps that line's id and which of its cells the operator changed, so the edit save
// keeps the stored value of each cell that still shows it and checks only the cells typed.

#include "core/Result.h"
#include "orders/OrderLine.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

enum class OrderWindowKind {
    NewDelivery, // SalesAdd
    Detail, // SalesDetail
    DineIn // Tangchi
};

// A dish as the menu or the code entry hands it to the grid.
struct PickedDish {
    QString code; // Product_no
    QString name; // product
    QString price; // price as text
    QString unit; // dw
};

class OrderLineEditor : public QObject
{
    Q_OBJECT
public:
    enum Column { ColNone = 0, ColCode, ColName, ColPrice, ColUnit, ColQuantity, ColDiscount, ColAmount, ColRequest };
    static constexpr int kColumns = 9;

    OrderLineEditor(QWidget *window, OrderWindowKind kind);

    QTableWidget *MSFlexGrid1;
    QLineEdit *Text1;
    QComboBox *combo1;
    QPushButton *Image5;
    QLineEdit *totalMx;
    QLineEdit *receivemoney;
    QLineEdit *Allzk; // nullptr in SalesDetail
    QLabel *totalLabel; // "订餐金额"
    QLabel *receivedLabel; // "收款金额"
    QLabel *discountLabel; // "时段折扣"; nullptr in SalesDetail

    OrderWindowKind kind() const { return m_kind; }

    // The window's places for these controls (left, top, size as the window has them).
    void placeDefault();

    // The caption row and one empty line row (SalesAdd and Tangchi at load).
    void buildEmptyGrid();
    // One row per line (SalesDetail at load); an empty list keeps one empty row.
    void setLines(const QList<OrderLine> &lines);
    // Rows 1 to the last, empty rows included.
    QList<OrderLine> lines() const;
    // Rows whose name cell is filled.
    QList<OrderLine> filledLines() const;
    int lineCount() const;
    QString cellText(int row, int column) const; // row 1..lineCount(), column 0..8
    // Writes a cell as the operator's edit: a cell whose text it changes counts as typed in
    // this window (OrderLine::typedColumns), and the saves check it.
    void setCellText(int row, int column, const QString &text);
    // The row the delete acts on: the grid's current row, row 1 when none is current.
    int selectedRow() const;
    void selectCell(int row, int column);

    // Keeps every line amount, totalMx and receivemoney current.
    void RecalcOrderTotals();
    // Image5: row 1 is emptied (it stays), any other row is removed; then recalculates.
    void deleteSelectedLine();
    // Enter in Allzk: its text, as typed, into every line's discount; then recalculates.
    void applyWholeOrderDiscount();
    // The discount of a newly picked line: Allzk's text, "100" in SalesDetail.
    QString newLineDiscount() const;

    // Opens the editor of a cell (a click or Enter in the grid): combo1 for the request,
    // Text1 for price, quantity, discount and amount; nothing elsewhere.
    void openEditor(int row, int column);

    // Puts a dish into the lines: fills row 1 when it holds no dish; else, when
    // `mayMerge`, adds 1 to the quantity of the first line of that exact name; else
    // appends a line. Then recalculates. False when nothing was written.
    bool pickDish(const PickedDish &dish, bool mayMerge);

    // Fills combo1 from the Prestige list (SalesDetail: an empty item first); the message to
    // show when the list cannot be read.
    [[nodiscard]] Status fillRequestList();

signals:
    void totalsRecalculated(const QString &total);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeCell(int row, int column, const QString &text, bool byOperator);
    // Column 0's cell, which shows nothing, carries the row's stored line id and typed cells.
    QTableWidgetItem *rowTag(int row, bool create) const;
    void writeEditorText(QWidget *editor);
    void closeEditor(QWidget *editor, bool focusGrid);
    void placeEditor(QWidget *editor, int tableRow, int column);
    void prepareRow(int tableRow);
    void setRowHeights();
    void onText1Changed(const QString &text);
    void fitNumberColumns();

    QWidget *m_window;
    OrderWindowKind m_kind;
    bool m_closing = false;
    bool m_settingLines = false; // setLines fits the columns once, at its end
};
