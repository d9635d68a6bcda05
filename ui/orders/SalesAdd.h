#pragma once
// The new delivery order window "新建订餐记录": who orders and where it goes, the
// delivery person, the remark, the order lines with the dish menu, and the save
// (DeliveryOrderSave), after which the ticket is printed, the courier's notice queued,
// the pending orders shown in the main window and the ticket left on the clipboard.
//
// The load takes the customer handed to the window (openForCustomer) or else the one
// waiting in CurrentCustomerKey (and empties it), or, without one, the last caller's
// number; when the intake could not read that caller's customer, the customer is read by
// the number, and while it still cannot be, the save finds it (no second customer). The ordinary window exists once;
// the caller-ID intake opens a further instance for each call (openForCall), and a customer's deliver-now button one
// for its customer when another customer's order is open.

#include "OrderWindow.h"

#include <optional>

class SalesAdd : public OrderWindow
{
    Q_OBJECT
public:
    // `customerKey`: the customer handed over by the opener; nothing for a window opened
    // without one.
    explicit SalesAdd(QWidget *parent = nullptr, std::optional<QString> customerKey = std::nullopt);

    // The ordinary window: loaded when none is open, else the open one comes to the front.
    static SalesAdd *openOrdinary();
    // A new instance, whatever is open (the caller-ID intake, one per call).
    static SalesAdd *openForCall();
    // An order for this customer (the customer window's deliver-now button): an open order
    // window of that customer comes to the front; otherwise a window loads for it, as the
    // ordinary window when none is open, else beside the open ones, which keep their orders.
    static SalesAdd *openForCustomer(const QString &key);
    bool isCallInstance() const { return m_callInstance; }
    bool isOrdinary() const { return m_ordinary; }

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

    std::optional<QString> m_handedKey;
    // Why the order's customer could not be read at load ("" when it was, or when there is none).
    QString m_customerReadFailure;
    // The last caller's number while its customer could not be read: the save finds it.
    QString m_unreadCaller;
    bool m_callInstance = false;
    bool m_ordinary = false;
};
