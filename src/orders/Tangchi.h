#pragma once
// The dine-in window "堂吃开单": a table number, the order lines, the dish menu with its
// categories and quick entry, and the save (DineInSave) that stores the order under the
// reserved customer "堂吃" and prints its ticket.

#include "DineInSave.h"

#include "core/FormSkin.h"

class DishMenu;
class OrderLineEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;

class Tangchi : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit Tangchi(QWidget *parent = nullptr);

    // The ticket's text routines, as every order window has them.
    static int CheckStringLength(QString &txt);
    static QString changLine(const QString &txt);

    void saveClicked(); // command1
    void invoiceClicked(); // invoicetype

    QLineEdit *salesdate;
    QLineEdit *Text3;
    QLineEdit *totalMx;
    QLineEdit *receivemoney;
    QLineEdit *orderno;
    QCheckBox *invoicetype;
    QPlainTextEdit *HtContent;
    QTableWidget *MSFlexGrid1;
    QPushButton *Image4;
    QTreeWidget *ListView1;
    QPushButton *Image5;
    QCheckBox *ckflag;
    QLineEdit *Text2;
    QLineEdit *Allzk;
    QPushButton *command1;
    QLineEdit *productNO;
    QLineEdit *product;
    QLineEdit *productPrice;
    QToolButton *Image3;
    QTableWidget *datagrid3;
    QLineEdit *KH_ID;
    QComboBox *combo1;
    QLineEdit *Text1;

    OrderLineEditor *lines() const { return m_lines; }
    DishMenu *menu() const { return m_menu; }

private:
    void load();

    OrderLineEditor *m_lines;
    DishMenu *m_menu;
};
