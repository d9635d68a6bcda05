#pragma once
// The new delivery order window "新建订餐记录": who orders and where it goes, the
// delivery person, the remark, the order lines with the dish menu, and the save
// (DeliveryOrderSave), after which the ticket is printed, the courier's notice queued,
// the pending orders shown in the main window and the ticket left on the clipboard.
//
// The load takes the customer handed over in CurrentCustomerKey (and empties it), or,
// without one, the last caller's number. The ordinary window exists once; the caller-ID
// intake opens a further instance for each call (openForCall).

#include "OrderWindow.h"

class SalesAdd : public OrderWindow
{
    Q_OBJECT
public:
    explicit SalesAdd(QWidget *parent = nullptr);

    // The ordinary window: loaded when none is open, else the open one comes to the front.
    static SalesAdd *openOrdinary();
    // A new instance, whatever is open (the caller-ID intake, one per call).
    static SalesAdd *openForCall();
    bool isCallInstance() const { return m_callInstance; }

    void saveClicked(); // command1
    void invoiceClicked(); // invoicetype
    void deliveryTimePicked(int index); // Combo2
    void presetAddressPicked(int index); // setadd
    void customerIconClicked(); // Image7
    // A customer picked for this order: its key, and its usual delivery person when the
    // delivery-staff list holds that name.
    void takeCustomer(const QString &key, const QString &deliveryPerson);

    // Customer and delivery block
    QLineEdit *companyname;
    QToolButton *Image7;
    QLineEdit *mobil;
    QLineEdit *salesdate;
    QLineEdit *tel;
    QComboBox *Custadd;
    QToolButton *Image6;
    QComboBox *industry;
    QLineEdit *orderno;
    QComboBox *setadd;
    QCheckBox *SMStz;
    QPlainTextEdit *HtContent;
    QComboBox *Combo2;

    // The bottom row (the order lines and the dish menu are OrderWindow's)
    QCheckBox *invoicetype;
    QCheckBox *ckflag;
    QPushButton *command1;

    // Hidden state
    QLineEdit *KH_ID; // the order's customer key
    QLineEdit *khid; // row id of the customer found at load, "0" when none
    QLineEdit *SelIndex;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();

    bool m_callInstance = false;
};
