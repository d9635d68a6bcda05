#pragma once
// The dine-in window "堂吃开单": a table number, the order lines, the dish menu with its
// categories and quick entry, and the save (DineInSave) that stores the order under the
// reserved customer "堂吃" and prints its ticket.

#include "OrderWindow.h"
#include "orders/DineInSave.h"

class Tangchi : public OrderWindow
{
    Q_OBJECT
public:
    explicit Tangchi(QWidget *parent = nullptr);

    void saveClicked(); // command1
    void invoiceClicked(); // invoicetype

    QLineEdit *salesdate;
    QLineEdit *Text3;
    QLineEdit *orderno;
    QCheckBox *invoicetype;
    QPlainTextEdit *HtContent;
    QCheckBox *ckflag;
    QPushButton *command1;
    QLineEdit *KH_ID;

private:
    void load();
};
