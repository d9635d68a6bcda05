#pragma once
// "短讯帐户充值": shows the gateway account's balance, in messages, read once when the
// window opens. There is no top-up: its frame is kept out of sight.

#include "sms/SmsGatewayClient.h"

#include "ui/core/FormSkin.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SMSCZ : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SMSCZ(QWidget *parent = nullptr);

    QLabel *Label1; // the balance
    QGroupBox *Frame1; // "帐户充值", hidden
    QLineEdit *Text1;
    QLineEdit *Text2;
    QPushButton *command1; // inside the hidden frame; does nothing
    QPushButton *command2; // "关闭"
    QLineEdit *TextURL; // hidden: the gateway's address

private:
    SmsGatewayClient m_gateway;
};
