#pragma once
// The customer picker: the customers the operator may see, narrowed by one field; the
// chosen customer goes, through customerPicked, to the window that opened the picker
// and to no other.

#include "ui/core/FormSkin.h"
#include "ui/core/ListGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

struct PickedCustomer {
    QString key; // company_key
    QString address; // the first delivery address
    QString industry; // the usual delivery person
};
Q_DECLARE_METATYPE(PickedCustomer)

class frmSelectKH : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmSelectKH(QWidget *parent = nullptr);

    using Receiver = std::function<void(const PickedCustomer &customer)>;
    // Opens the picker (or brings the open one forward); its picks go to `take`, in the
    // life of `opener`, and to no one else: a later opener takes over the open picker.
    static frmSelectKH *openFor(QObject *opener, Receiver take);

    QComboBox *strField;
    QLineEdit *strKey;
    QPushButton *command5; // search
    ListGrid *DataGrid1;
    QPushButton *command1; // 选 择
    QPushButton *command2; // 关闭

    // Shows the rows of a query yielding the eleven list columns.
    void DataGrid1Fresh(const QString &sql, const QVariantList &values = {});
    void search();
    // Hands the current row (the first one when none is current) to the opener and closes.
    void pick();

signals:
    void customerPicked(const PickedCustomer &customer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
