#pragma once
// "修改短讯网关密码": changes the gateway account's password at the gateway and in the
// home's SMS.mdb.

#include "sms/SmsGatewayClient.h"

#include "ui/core/FormSkin.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class SMSeditpas : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SMSeditpas(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    QLineEdit *Text3; // old password
    QLineEdit *Text1; // new password
    QLineEdit *Text2; // the new password again
    QPushButton *command1; // "保存"
    QPushButton *command2; // "关闭"
    QLineEdit *TextURL; // hidden: the gateway's address

private:
    void save();

    SmsGatewayClient m_gateway;
};
