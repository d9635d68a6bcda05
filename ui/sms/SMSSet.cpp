/*
 * Lets the user enter the gateway account, its password and the start flag of the sender. load()
 * reads the account and the flag from two different databases and folds both results into
 * m_opened, which save() passes to SmsAccount::setUp() with the contents of the boxes. The
 * gateway's address travels through the hidden TextURL. The window closes once setUp() reports
 * that it is done.
 */
#include "SMSSet.h"

#include "sms/SmsAccount.h"
#include "ui/core/BusyCursor.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include "core/Seams.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Position and size count from the given parent's corner, so a caption placed on the window over
// the frame must add the frame's own offset.
QLabel *caption(const QString &text, QWidget *parent, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setFont(FormSkin::songTi(10.5));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    l->setGeometry(at);
    return l;
}

void maskPassword(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
}
}

SMSSet::SMSSet(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("SMSSet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("短讯网关设置"));
    // Fixes the size first, since the frame and the note below take their widths from width().
    setFixedDialog(5700, 5100);

    Frame1 = new QGroupBox(QStringLiteral("短讯网送参数设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(FormSkin::songTi(10.5));
    Frame1->setGeometry(16, 66, width() - 32, 158);
    caption(QStringLiteral("注册号:"), Frame1, QRect(14, 28, 66, 24));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(84, 28, Frame1->width() - 98, 24);

    // The password box lies over the frame without belonging to it.
    caption(QStringLiteral("密  码:"), this, QRect(Frame1->x() + 14, Frame1->y() + 60, 66, 24))->raise();
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    // As a child of the window the box needs the frame's offset added: with the frame at 16, 66 it
    // lands at 100, 126, in line with Text1 above it.
    Text2->setGeometry(Frame1->x() + 84, Frame1->y() + 60, Frame1->width() - 98, 24);
    maskPassword(Text2);
    Text2->raise();

    StarSMS = new QCheckBox(QStringLiteral("启动主程序时自动启动短讯发送程序"), Frame1);
    StarSMS->setObjectName(QStringLiteral("StarSMS"));
    StarSMS->setFont(FormSkin::songTi(10.5));
    StarSMS->setGeometry(14, 92, Frame1->width() - 28, 22);
    command1 = new QPushButton(QStringLiteral("保存"), Frame1);
    command1->setObjectName(QStringLiteral("command1"));
    // Counted from the right edge: margin 14, the close button's 72, a gap of 8, then this
    // button's own 72.
    command1->setGeometry(Frame1->width() - 14 - 72 - 8 - 72, 122, 72, 27);
    command3 = new QPushButton(QStringLiteral("关闭"), Frame1);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setGeometry(Frame1->width() - 14 - 72, 122, 72, 27);

    Label3 = caption(
        QStringLiteral("注：第一次使用时向我公司申请网关帐户，得到网关帐户后这些设置，设置成功后请不要变动。"), this,
        QRect(16, 230, width() - 32, 44));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(FormSkin::songTi(9));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TextURL = new QLineEdit(SmsGatewayClient::configuredAddress(), this);
    TextURL->setObjectName(QStringLiteral("TextURL"));
    TextURL->hide();

    OnceAction::connect(command1, [this] { save(); });
    connect(command3, &QPushButton::clicked, this, &QWidget::close);

    load();
    Text1->setFocus();
}

void SMSSet::load()
{
    const Result<std::optional<SmsAccount::Account>> account = SmsAccount::read(SmsAccount::homeSmsDatabase());
    const Result<bool> start = SmsAccount::startFlag(SmsAccount::homeMainDatabase());
    // Either read failing leaves a box that is no stored value: nothing is saved over them.
    m_opened = account ? OpenedRow::after(0, start) : OpenedRow::after(0, account);
    offerNoSaveOverUnreadRow(m_opened, windowTitle(), { command1 });
    // Needs both a good read and a stored account; otherwise the two boxes stay empty.
    if (account && *account) {
        Text1->setText((*account)->RegNO);
        Text2->setText((*account)->RegPass);
    }
    // A flag that could not be read shows as unticked, the same as a stored "no"; m_opened is what
    // tells them apart.
    StarSMS->setChecked(start && *start);
}

void SMSSet::save()
{
    // The lambda limits the busy cursor to the gateway and database work, so it is gone before the
    // prompt waits for the user.
    const SmsAccount::Outcome outcome = [&] {
        const BusyCursor busy;
        return SmsAccount::setUp(m_gateway, TextURL->text(), SmsAccount::homeSmsDatabase(),
            SmsAccount::homeMainDatabase(), m_opened, Text1->text(), Text2->text(), StarSMS->isChecked());
    }();
    if (outcome.critical)
        prompts().critical(outcome.message, SmsAccount::settingsTitle());
    else
        prompts().message(outcome.message);
    // Otherwise the window stays open with the typed values, ready for another try.
    if (outcome.done)
        close();
}
