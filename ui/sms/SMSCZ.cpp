#include "SMSCZ.h"

#include "sms/SmsAccount.h"
#include "ui/core/BusyCursor.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SMSCZ::SMSCZ(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("SMSCZ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("短讯帐户充值"));
    setFixedDialog(5100, 3000);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FormSkin::songTi(12));
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));
    // The balance as the gateway gives it, never read as markup; a gateway that cannot be
    // reached is explained on the lines below it.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(20, 72, width() - 40, height() - 72 - 44);

    // No top-up exists, so its frame is built (its controls keep their names) but not shown.
    Frame1 = new QGroupBox(QStringLiteral("帐户充值"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(16, 104, width() - 32, 100);
    auto *cardLabel = new QLabel(QStringLiteral("充值卡号："), Frame1);
    cardLabel->setGeometry(10, 24, 80, 24);
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(94, 24, Frame1->width() - 108, 24);
    auto *passLabel = new QLabel(QStringLiteral("充值密码："), Frame1);
    passLabel->setGeometry(10, 54, 80, 24);
    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(94, 54, Frame1->width() - 108, 24);
    command1 = new QPushButton(QStringLiteral("保存"), Frame1);
    command1->setObjectName(QStringLiteral("command1"));
    Frame1->hide();

    command2 = new QPushButton(QStringLiteral("关闭"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(width() - 20 - 72, height() - 10 - 27, 72, 27);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    TextURL = new QLineEdit(SmsGatewayClient::configuredAddress(), this);
    TextURL->setObjectName(QStringLiteral("TextURL"));
    TextURL->hide();

    // Read once, before the window shows.
    const BusyCursor busy;
    Label1->setText(SmsAccount::balanceText(m_gateway, TextURL->text(), SmsAccount::homeSmsDatabase()));
}
