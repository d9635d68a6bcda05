#pragma once
// The new delivery order window "新建订餐记录": who orders and where it goes, the
// delivery person, the remark, the order lines with the dish menu, and the save
// (DeliveryOrderSave), after which the ticket is printed, the courier's notice queued,
// the pending orders shown in the main window and the ticket left on the clipboard.
//
// The load takes the customer handed over in CurrentCustomerKey (and empties it), or,
// without one, the last caller's number. The ordinary window exists once; the caller-ID
// intake opens a further instance for each call (openForCall).

#include "core/FormSkin.h"

class DishMenu;
class OrderLineEditor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;

class SalesAdd : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SalesAdd(QWidget *parent = nullptr);

    // The ordinary window: loaded when none is open, else the open one comes to the front.
    static SalesAdd *openOrdinary();
    // A new instance, whatever is open (the caller-ID intake, one per call).
    static SalesAdd *openForCall();
    bool isCallInstance() const { return m_callInstance; }

    // The ticket's text routines, as every order window has them.
    static int CheckStringLength(QString &txt);
    static QString changLine(const QString &txt);

    void saveClicked(); // command1
    void invoiceClicked(); // invoicetype
    void deliveryTimePicked(int index); // Combo2
    void presetAddressPicked(int index); // setadd
    void customerIconClicked(); // Image7

    // Customer and delivery block
    QLineEdit *companyname;
    QToolButton *Image7;
    QLineEdit *mobil;
    QLineEdit *salesdate;
    QLineEdit *tel;
    QComboBox *Custadd;
    QToolButton *Image6;
    QComboBox *industry;
    QLineEdit *totalMx;
    QLineEdit *receivemoney;
    QLineEdit *orderno;
    QComboBox *setadd;
    QCheckBox *SMStz;
    QPlainTextEdit *HtContent;
    QComboBox *Combo2;

    // Order lines and the bottom row
    QTableWidget *MSFlexGrid1;
    QComboBox *combo1;
    QLineEdit *Text1;
    QPushButton *Image4;
    QPushButton *Image5;
    QTreeWidget *ListView1;
    QCheckBox *invoicetype;
    QLineEdit *Text2;
    QLineEdit *Allzk;
    QCheckBox *ckflag;
    QPushButton *command1;

    // Dish menu
    QLineEdit *productNO;
    QLineEdit *product;
    QLineEdit *productPrice;
    QToolButton *Image3;
    QTableWidget *datagrid3;

    // Hidden state
    QLineEdit *KH_ID; // the order's customer key
    QLineEdit *khid; // row id of the customer found at load, "0" when none
    QLineEdit *SelIndex;

    OrderLineEditor *lines() const { return m_lines; }
    DishMenu *menu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();

    OrderLineEditor *m_lines;
    DishMenu *m_menu;
    bool m_callInstance = false;
};
