#pragma once
// The outgoing mail settings window: sender address, account, password (masked) and server.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QLabel;
class QLineEdit;
class QPushButton;

class SetMoneyType : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SetMoneyType(QWidget *parent = nullptr);

    QLineEdit *frommail;
    QLineEdit *username;
    QLineEdit *password; // echoes "*" for each character
    QLineEdit *smtp;
    QPushButton *command1; // 保存
    QPushButton *command2; // 关闭

private:
    void load();
    void save();

    OpenedRow m_row; // the account as read at load
};
