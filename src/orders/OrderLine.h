#pragma once
// One order line as the order-line grid holds it: every cell a text. Saved as one
// SalesMX row (productname, price, num, zk, unitprice = the line amount, mxOther).

#include <QList>
#include <QString>

// The grid column of each cell of a line (column 0 holds nothing).
namespace OrderLineColumn
{
enum : int { Code = 1, Name, Price, Unit, Quantity, Discount, Amount, Request };
}

struct OrderLine {
    QString code; // column 1 "编号", shown only
    QString name; // column 2 "品名": the dish name; empty name = empty row
    QString price; // column 3 "单价"
    QString unit; // column 4 "单位", shown only
    QString quantity; // column 5 "数量"
    QString discount; // column 6 "折扣", percent; "100" = none
    QString amount; // column 7 "小计", the line amount
    QString request; // column 8 "其它", special request

    // The SalesMX row of a line the order detail window read from the stored order; 0 for a
    // line made in a window.
    qint64 storedId = 0;
    // The grid columns (bit 1 << column) whose cell the operator changed since the stored
    // line was read.
    quint32 typedColumns = 0;

    bool isEmpty() const { return name.isEmpty(); }
    // Whether the cell of grid column `col` holds what the operator gave in this window
    // (every cell of a line made there): the cells the saves check. A stored line keeps
    // what earlier versions let in, text in a number's place too, until it is changed.
    bool typedHere(int col) const { return storedId == 0 || (typedColumns & (1u << col)) != 0; }
    // Cell text by grid column (1..8); column 0 and others are empty.
    QString column(int col) const;
    void setColumn(int col, const QString &text);
    friend bool operator==(const OrderLine &, const OrderLine &) = default;
};

namespace OrderTotals
{
// Line amount: price x quantity x discount / 100, each product kept to four decimals,
// the result rounded to two decimals halves to even, as shortest text. Empty when any
// of the three does not read as a number.
QString lineAmount(const QString &price, const QString &quantity, const QString &discount);

// The recalculation of the grid: every line whose price, quantity and discount read
// gets its amount; the total is the sum of the readable amounts rounded to two
// decimals ("0" when none). Lines are changed in place; returns the total text.
QString recalc(QList<OrderLine> &lines);

// Amount written at a pick before the recalculation: price x discount / 100.
// Empty when either does not read.
QString pickAmount(const QString &price, const QString &discount);
}
