#pragma once
// The customer picker: the customers the operator may see, narrowed by one field; the
// chosen customer goes to the window that opened the picker, and to no other.

#include "core/FormSkin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

class QTableView;

struct PickedCustomer {
    QString key; // company_key
    QString address; // the first delivery address
    QString industry; // the usual delivery person
};

class frmSelectKH : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmSelectKH(QWidget *parent = nullptr);

    // Opens the picker (or brings the open one forward) for `opener`, which then
    // receives the pick. A later opener takes over the open picker.
    static frmSelectKH *openFor(QWidget *opener);
    void setOpener(QWidget *opener) { m_opener = opener; }
    QWidget *opener() const { return m_opener; }

    QComboBox *strField;
    QLineEdit *strKey;
    QPushButton *command5; // search
    QTableView *DataGrid1;
    QPushButton *command1; // 选 择
    QPushButton *command2; // 关闭

    // Shows the rows of a query yielding the eleven list columns.
    void DataGrid1Fresh(const QString &sql, const QVariantList &values = {});
    void search();
    // Hands the current row to the opener and closes.
    void pick();

    // Writes a pick into a record window: the order window takes the key and the
    // delivery person, the follow-up windows the key and (in their customer box) the
    // address.
    static void handTo(QWidget *window, const PickedCustomer &customer);

signals:
    void customerPicked(const PickedCustomer &customer);

private:
    QPointer<QWidget> m_opener;
};
