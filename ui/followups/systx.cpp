/*
 * Shows the reminder settings and stores them again. The constructor reads them through
 * Reminders::loadSettings, keeps in m_row how that reading went and fills the two boxes. save()
 * passes the same m_row back with what the boxes hold now, so saveSettings knows which reading the
 * values rest on.
 */
#include "systx.h"

#include "RecordWindowParts.h"
#include "followups/Reminders.h"

#include "core/Database.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

systx::systx(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("systx"));
    setWindowTitle(Reminders::settingsTitle());
    setFixedDialog(3660, 2580);
    // No close box: only the two buttons close it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    using FormSkin::px;

    Sys_alert = new QCheckBox(QStringLiteral("系统提醒"), this);
    Sys_alert->setObjectName(QStringLiteral("Sys_alert"));
    Sys_alert->setGeometry(px(720), px(480), px(1815), px(255));
    alertpl = new QLineEdit(this);
    alertpl->setObjectName(QStringLiteral("alertpl"));
    alertpl->setGeometry(px(720), px(960), px(495), px(285));
    Label1 = new QLabel(QStringLiteral("分钟提醒一次"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(1320), px(960), px(1095), px(375));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    command1 = RecordWindowParts::pictureButton(QStringLiteral("command1"), QStringLiteral("保存"), this);
    command1->setGeometry(px(840), px(1440), px(735), px(330));
    command2 = RecordWindowParts::pictureButton(QStringLiteral("command2"), QStringLiteral("关闭"), this);
    command2->setGeometry(px(1920), px(1440), px(735), px(330));

    OnceAction::connect(command1, [this] { save(); });
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    const Result<std::optional<Reminders::Settings>> read = Reminders::loadSettings(Db::main());
    // The settings are loaded without a record id, so 0 is passed in its place.
    m_row = OpenedRow::after(0, read);
    // Unreadable: the box unticked would be stored as the checks switched off.
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command1 });
    // A reading can succeed and still hold no settings; the box then stays unticked and the
    // minutes empty.
    if (read && *read) {
        Sys_alert->setChecked((*read)->on);
        alertpl->setText((*read)->minutes);
    }
}

// The minutes go on as typed text; nothing here turns them into a number or checks their range.
void systx::save()
{
    const FollowUpOutcome o = Reminders::saveSettings(Db::main(), m_row, Sys_alert->isChecked(), alertpl->text());
    // The reminder timer, armed again by the save's notice, follows before the message.
    RecordWindowParts::tell(o);
    // After a refused save the window stays open with the entries, ready for another try.
    if (o.saved)
        close();
}
