/*
 * Shows the password form and carries a change out in two stages. save() first calls
 * PasswordChange::begin() on the main connection; if that renamed the operator, a JobRunner job
 * then moves the operator's records to the new name on a connection of its own. Without a rename
 * the outcome is told at once, otherwise only when the job ends. m_runner's busy state is what
 * keeps a second save from starting meanwhile.
 */
#include "changePwd.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Seams.h"
#include "settings/PasswordChange.h"
#include "ui/core/JobProgressBox.h"
#include "ui/core/OnceAction.h"

#include <QLineEdit>
#include <QPushButton>

using FormSkin::px;

changePwd::changePwd(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("changePwd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("更改密码"));
    setFixedDialog(4680, 3990);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    m_runner = new JobRunner(this);

    const QStringList captions { QStringLiteral("用户名："), QStringLiteral("旧密码："), QStringLiteral("新用户名："),
        QStringLiteral("新密码："), QStringLiteral("重输新密码：") };
    // Listed in screen order, which is not numeric order: Text5 is the third row, at 900 + 2 * 420
    // = 1740 twips. The captions, these names and the assignments from boxes[] below must stay in
    // step.
    const QStringList names { QStringLiteral("Text1"), QStringLiteral("Text2"), QStringLiteral("Text5"),
        QStringLiteral("Text3"), QStringLiteral("Text4") };
    QLineEdit *boxes[5];
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(captions.at(i), this);
        l->setFont(FormSkin::songTi());
        l->setStyleSheet(QStringLiteral("background: transparent;"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(px(240), px(900 + i * 420), px(1320), px(330));
        boxes[i] = new QLineEdit(this);
        boxes[i]->setObjectName(names.at(i));
        boxes[i]->setGeometry(px(1680), px(900 + i * 420), px(2520), px(345));
        if (i > 0) {
            QFont f = boxes[i]->font();
            f.setPointSize(12);
            boxes[i]->setFont(f);
        }
    }
    Text1 = boxes[0];
    Text2 = boxes[1];
    Text5 = boxes[2];
    Text3 = boxes[3];
    Text4 = boxes[4];
    // Only the three password boxes are masked; both name boxes stay readable. Character 35 is
    // '#'.
    for (QLineEdit *secret : { Text2, Text3, Text4 }) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    }

    command2 = new QPushButton(QStringLiteral("保存"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(px(1680), px(3000), px(900), px(330));
    command3 = new QPushButton(QStringLiteral("关闭"), this);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setGeometry(px(2880), px(3000), px(900), px(330));
    OnceAction::connect(command2, [this] { save(); });
    connect(command3, &QPushButton::clicked, this, &QWidget::close);
}

bool changePwd::carrying() const
{
    return m_runner->busy();
}

void changePwd::save()
{
    // save() can also be called directly, so the disabled button is not enough. Without this test
    // begin() would run again before the runner could refuse the second job.
    if (m_runner->busy())
        return;
    const PasswordChange::Request request { Text1->text(), Text2->text(), Text5->text(), Text3->text(), Text4->text() };
    const PasswordChange::Outcome o = PasswordChange::begin(Db::main(), app().CurrentUserName, request);
    // Updated before the records have followed, because the next save passes this name to begin()
    // as the current operator.
    if (o.renamedLoggedIn)
        app().CurrentUserName = o.newName;
    if (!o.renamed) {
        tell(o);
        return;
    }
    // The records follow beside this window with their own connection, in short batches,
    // while the telephone and the other windows go on.
    const bool started = m_runner->run<PasswordChange::Outcome>(
        Db::mainPath(),
        [o](const QSqlDatabase &db, JobControl &job) {
            // Uses the job's own connection rather than Db::main(), and a copy of the outcome,
            // since save() returns while the job is still running.
            return Result<PasswordChange::Outcome>(PasswordChange::carryRecords(db, o, {}, job));
        },
        [this, o](JobEnd<PasswordChange::Outcome> end) {
            // The progress box has closed itself, so the message stands alone.
            command2->setEnabled(true);
            if (end.result) {
                tell(*end.result);
                return;
            }
            // No outcome came back: the records follow at the next start.
            PasswordChange::Outcome unfinished = o;
            // The copy keeps the rest of the first stage's outcome and replaces only its text and
            // severity, so the user learns that the rename stands but its records are not
            // finished.
            unfinished.text = PasswordChange::unfinishedMessage();
            unfinished.critical = true;
            tell(unfinished);
        });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
    // Disabled only after the job has started; the end callback is the one place that enables it
    // again, whether or not a result came back.
    command2->setEnabled(false);
    auto *progress = new JobProgressBox(m_runner, PasswordChange::progressText(), QString(), this);
    progress->setWindowTitle(PasswordChange::title());
}

void changePwd::tell(const PasswordChange::Outcome &o)
{
    if (o.critical)
        prompts().critical(o.text, PasswordChange::title());
    else
        prompts().message(o.text);
    // The window stays open with its boxes as typed.
}
