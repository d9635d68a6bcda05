#pragma once
// The order detail window "修改<number>-<customer>": one saved order with its customer,
// delivery fields, lines and the dish menu. Its save button (command1) stores the
// changes through OrderEditSave, its dispatch button (Image6) hands the order to a
// delivery person through OrderDispatch. It is opened for the sales row in
// CurrentRecordId and works on that row until it closes.

#include "OrderWindow.h"
#include "orders/OrderEditSave.h"

#include <optional>

class SalesDetail : public OrderWindow
{
    Q_OBJECT
public:
    // Loads the order of CurrentRecordId.
    explicit SalesDetail(QWidget *parent = nullptr);

    // The opener of the main list and the customer window: shows the order of
    // CurrentRecordId. An open window showing another order takes the newly chosen one;
    // one showing this order only comes to the front. No window when the row is gone or
    // cannot be read (the open one then keeps its order), with the reason told.
    static SalesDetail *openCurrent();

    // Shows the order of this sales.id; false (window left empty) when there is none, and
    // false with the window as it was when the order cannot be read.
    bool load(qint64 orderId);
    bool isLoaded() const { return m_orderId != 0; }
    qint64 orderId() const { return m_orderId; }

    void saveClicked(); // command1
    void dispatchClicked(); // Image6
    void remarkPicked(int index); // Combo2

    QLineEdit *companyname;
    QLineEdit *mobil;
    QLineEdit *tel;
    QLineEdit *salesdate;
    QComboBox *Custadd;
    QComboBox *industry;
    QCheckBox *SMStz;
    QLineEdit *orderno;
    QCheckBox *invoicetype;
    QPlainTextEdit *HtContent;
    QComboBox *Combo2;
    QCheckBox *ckflag;
    QLineEdit *KH_ID;
    QLineEdit *SelIndex;
    QPushButton *command1;
    QPushButton *Image6;

private:
    std::optional<QString> chosenDeliveryPerson() const;

    qint64 m_orderId = 0;
    QString m_readFailure; // why the last order asked for could not be read
};
