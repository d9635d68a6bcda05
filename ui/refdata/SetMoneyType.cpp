/*
 * Edits the one stored mail account in four text boxes. The constructor creates the boxes from a
 * small table and then calls load(), which fills them and keeps in m_row how the read went. save()
 * sends m_row back together with the four texts, so it depends on load() having run. Success and
 * failure both end in a message, and the window stays open.
 */
#include "SetMoneyType.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "refdata/MailSettings.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SetMoneyType::SetMoneyType(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("SetMoneyType"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SMTP服务设置"));
    setFixedDialog(4800, 4500);
    setWindowFlag(Qt::Tool, true); // kept out of the taskbar

    // Each entry holds the address of a member pointer, so the loop below both creates the box and
    // assigns the member. A new box needs its entry here, or its pointer stays unset when load()
    // uses it.
    const struct {
        QLineEdit **box;
        const char *name;
        const char *label;
    } rows[] = { { &frommail, "frommail", "Email:" }, { &username, "username", "用户名" },
        { &password, "password", "密   码" }, { &smtp, "smtp", "Smtp服务器" } };
    // Rows are 30 apart from 70, so after four of them y is 190 and the buttons land at 198;
    // another row moves them down by itself.
    int y = 70;
    int n = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.label), this);
        label->setObjectName(QStringLiteral("Label%1").arg(n++));
        label->setGeometry(20, y, 80, 24);
        *r.box = new QLineEdit(this);
        (*r.box)->setObjectName(QString::fromLatin1(r.name));
        (*r.box)->setGeometry(104, y, width() - 104 - 20, 24);
        y += 30;
    }
    password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*". Only the display is masked: text() still gives save() the
    // real characters.
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // one "*" per character

    command1 = new QPushButton(QStringLiteral("保存"), this);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(width() - 20 - 72 - 8 - 72, y + 8, 72, 27);
    command2 = new QPushButton(QStringLiteral("关闭"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(width() - 20 - 72, y + 8, 72, 27);

    OnceAction::connect(command1, [this] { save(); });
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    // Needs all four boxes and command1 in place.
    load();
}

void SetMoneyType::load()
{
    const Result<std::optional<MailAccount>> read = MailSettings::load(Db::main());
    m_row = OpenedRow::after(0, read);
    // Unreadable: the boxes stay empty, and are never saved over the stored account.
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command1 });
    // A failed read and a missing row both give a default account here; m_row was set first
    // because the difference is lost from this point.
    const MailAccount a = read ? read->value_or(MailAccount()) : MailAccount();
    frommail->setText(a.frommail);
    username->setText(a.username);
    password->setText(a.password);
    smtp->setText(a.smtp);
}

void SetMoneyType::save()
{
    const Status saved
        = MailSettings::save(Db::main(), m_row, { frommail->text(), username->text(), password->text(), smtp->text() });
    // The window stays open either way, with what was typed.
    prompts().message(saved ? MailSettings::savedMessage() : saved.error());
}
