/*
 * Asks for the old gateway password and twice for the new one, and hands all three to
 * SmsAccount::changePassword() together with the gateway's address. The comparison of the boxes is
 * left to that call; this window just gathers the texts and shows the message that comes back.
 */
#include "SMSeditpas.h"

#include "sms/SmsAccount.h"
#include "ui/core/BusyCursor.h"
#include "ui/core/OnceAction.h"

#include "core/Seams.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SMSeditpas::SMSeditpas(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("SMSeditpas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("修改短讯网关密码"));
    setFixedDialog(5100, 4500);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar

    Frame1 = new QGroupBox(QStringLiteral("修改网关密码"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(FormSkin::songTi(10.5));
    Frame1->setGeometry(16, 66, width() - 32, 156);

    // The rows run old, new, confirmation, while the members are numbered differently: the old
    // password is Text3. The address of each member lets the loop create the box and set the
    // pointer.
    const struct {
        QLineEdit **box;
        const char *name;
        const char *label;
    } rows[] = { { &Text3, "Text3", "旧密码：" }, { &Text1, "Text1", "新密码：" }, { &Text2, "Text2", "确认密码：" } };
    // The rows land at y 26, 56 and 86, and the loop leaves y at 116. The buttons below use y + 2
    // = 118 and end at 145, inside the frame's height of 156, so a further row would need a taller
    // frame.
    int y = 26;
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.label), Frame1);
        label->setFont(FormSkin::songTi(10.5));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(8, y, 84, 24);
        *r.box = new QLineEdit(Frame1);
        (*r.box)->setObjectName(QString::fromLatin1(r.name));
        (*r.box)->setGeometry(96, y, Frame1->width() - 110, 24);
        (*r.box)->setEchoMode(QLineEdit::Password);
        (*r.box)->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
        y += 30;
    }

    command1 = new QPushButton(QStringLiteral("保存"), Frame1);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(Frame1->width() - 14 - 72 - 8 - 72, y + 2, 72, 27);
    command2 = new QPushButton(QStringLiteral("关闭"), Frame1);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(Frame1->width() - 14 - 72, y + 2, 72, 27);

    TextURL = new QLineEdit(SmsGatewayClient::configuredAddress(), this);
    TextURL->setObjectName(QStringLiteral("TextURL"));
    TextURL->hide();

    // Typing starts with the old password, the top row.
    Text3->setFocus();
    OnceAction::connect(command1, [this] { save(); });
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
}

void SMSeditpas::save()
{
    // The window stays open whatever the outcome, with the boxes as they are.
    const SmsAccount::Outcome outcome = [&] {
        // Lives just as long as the lambda, so the busy cursor ends before the message appears.
        const BusyCursor busy;
        return SmsAccount::changePassword(
            m_gateway, TextURL->text(), SmsAccount::homeSmsDatabase(), Text3->text(), Text1->text(), Text2->text());
    }();
    // Success and failure are told by the same plain message; its text alone makes the difference.
    prompts().message(outcome.message);
}
