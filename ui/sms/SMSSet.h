#pragma once
// "短讯网关设置": the gateway account and its password, validated by the gateway and kept
// in the home's SMS.mdb, and whether the companion sender starts with the program.

#include "sms/SmsGatewayClient.h"

#include "core/OpenedRow.h"

#include "ui/core/FormSkin.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SMSSet : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SMSSet(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    QLineEdit *Text1; // account
    QLineEdit *Text2; // password, masked
    QCheckBox *StarSMS;
    QPushButton *command1; // "保存"
    QPushButton *command3; // "关闭"
    QLabel *Label3;
    QLineEdit *TextURL; // hidden: the gateway's address

private:
    void load();
    void save();

    SmsGatewayClient m_gateway;
    OpenedRow m_opened; // the account and the start flag as read at load
};
