/*
 * Shows the recording and outside-line settings in plain boxes and writes them back on request.
 * The constructor builds the boxes and then calls load(), which fills them and keeps the result of
 * the read in m_row. save() relies on that result: it decides which message comes first and goes
 * along to RecordingSettings::save(). The window closes itself after a successful save and stays
 * open after any failure.
 */
#include "sysOther.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "settings/RecordingSettings.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using FormSkin::px;

// load() comes last because it writes into the boxes and hands command1 on, so they must exist by
// then.
sysOther::sysOther(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("sysOther"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("其它设置"));
    setFixedDialog(4665, 4650);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar

    // The parent is an argument because some labels lie in the window and others in Frame1; x and
    // y count from that parent's corner.
    auto label = [](QWidget *in, const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, in);
        l->setStyleSheet(QStringLiteral("background: transparent;"));
        l->setGeometry(px(x), px(y), px(w), px(300));
        return l;
    };
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSize(12);
    big.setBold(true);

    label(this, QStringLiteral("接到外线号："), 360, 900, 1320);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(big);
    Text1->setGeometry(px(1680), px(840), px(840), px(400));

    label(this, QStringLiteral("系统号码中过滤"), 360, 1440, 1500);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFont(big);
    Text2->setGeometry(px(1920), px(1380), px(840), px(400));
    label(this, QStringLiteral("号后比较"), 2880, 1440, 1200);

    Frame1 = new QGroupBox(QStringLiteral("录音设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox, QCheckBox { background-color: #EFF7FF; }"));
    Frame1->setGeometry(px(240), px(1860), px(4140), px(1800));
    Check1 = new QCheckBox(QStringLiteral("来电自动启动录音"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(px(120), px(300), px(2400), px(300));
    label(Frame1, QStringLiteral("自动删除"), 120, 700, 900);
    // The 30 stays in the box when the settings row is missing or has no value for the days.
    Text3 = new QLineEdit(QStringLiteral("30"), Frame1);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(px(1020), px(660), px(600), px(330));
    label(Frame1, QStringLiteral("天以前的录音文件"), 1700, 700, 1800);
    label(Frame1, QStringLiteral("录音文件存放路径："), 120, 1080, 2400);
    Text4 = new QLineEdit(Frame1);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setGeometry(px(120), px(1400), px(3120), px(330));
    Command3 = new QPushButton(QStringLiteral("浏览"), Frame1);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(px(3300), px(1400), px(720), px(330));

    command1 = new QPushButton(QStringLiteral("保存"), this);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(px(1680), px(3720), px(735), px(330));
    command2 = new QPushButton(QStringLiteral("关闭"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(px(2640), px(3720), px(735), px(330));

    connect(Command3, &QPushButton::clicked, this, &sysOther::browse);
    OnceAction::connect(command1, [this] { save(); });
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    load();
}

void sysOther::load()
{
    const Result<std::optional<RecordingSettings::Stored>> read = RecordingSettings::load(Db::main());
    // Recorded before the early return below, so save() also knows about a read that failed.
    m_row = OpenedRow::after(0, read);
    // Unreadable: the boxes keep their design texts, which are never saved over the row.
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command1 });
    // Two cases end here: the read failed, or it went well and found no row. In both the boxes
    // keep what the constructor gave them.
    if (!read || !*read)
        return;
    const std::optional<RecordingSettings::Stored> &stored = *read;
    // A column with no value leaves the box's design text.
    if (stored->filterChar)
        Text2->setText(*stored->filterChar);
    if (stored->outLine)
        Text1->setText(*stored->outLine);
    if (stored->delRecDay)
        Text3->setText(*stored->delRecDay);
    if (stored->recPath)
        Text4->setText(*stored->recPath);
    Check1->setChecked(stored->recordFlag);
}

// Changes the box alone; nothing is stored until save(). An empty answer from the folder dialog
// keeps the path that was there.
void sysOther::browse()
{
    const QString chosen = fileDialogs().chooseFolder(QStringLiteral("录音文件存放路径"), Text4->text().trimmed());
    if (!chosen.isEmpty())
        Text4->setText(RecordingSettings::folderText(chosen));
}

void sysOther::save()
{
    const RecordingSettings::Values typed { Text1->text(), Text2->text(), Check1->isChecked(), Text3->text(),
        Text4->text() };
    // The checks are plain messages; a row that could not be written (or read) is a failure,
    // told before any check of what was typed over it.
    if (const Status checked = RecordingSettings::check(typed); !checked && m_row.wasRead()) {
        prompts().message(checked.error());
        return;
    }
    if (const Status saved = RecordingSettings::save(Db::main(), m_row, typed); !saved) {
        prompts().critical(saved.error());
        return;
    }
    prompts().message(RecordingSettings::savedMessage());
    // Closing also deletes the window (WA_DeleteOnClose), so this stays the last step.
    close();
}
