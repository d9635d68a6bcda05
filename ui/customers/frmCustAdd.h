#pragma once
// The new-customer window: opens with the last caller's number preset, checks the
// address and a telephone already on file, and adds the customer.

#include "CustomerFormWindow.h"

class frmCustAdd : public CustomerFormWindow
{
    Q_OBJECT
public:
    explicit frmCustAdd(QWidget *parent = nullptr);

    QComboBox *setadd;
    QPushButton *command1; // 保存
    QPushButton *command2; // 保存并新建
    QPushButton *command3; // 关闭

    // 保存: true when the customer was added (the window is then closed).
    bool save();

private:
    void load();
    // Checks, asks and adds the row; the new customer's key, "" when nothing was stored.
    QString store();
    void saveAndNew();
};
