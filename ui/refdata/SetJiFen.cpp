/*
 * Shows the one stored points rule, a switch and an amount of money, in a fixed dialog and writes
 * it back on request. The constructor builds the controls and ends in load(), which fills them and
 * keeps in m_row how the read went. save() passes that same m_row back with the values on screen,
 * so load() has to come first. A failed save leaves the dialog open, a good one closes it.
 */
#include "SetJiFen.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "refdata/PointsRule.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SetJiFen::SetJiFen(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("SetJiFen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("积分规则设定"));
    setFixedDialog(4500, 4050);

    Check1 = new QCheckBox(QStringLiteral("启用消费积分"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(FormSkin::songTi());
    Check1->setChecked(true);
    Check1->setGeometry(24, 70, 200, 24);

    Frame1 = new QGroupBox(QStringLiteral("积分规则"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(FormSkin::songTi());
    Frame1->setGeometry(18, 98, width() - 36, 62);
    Text1 = new QLineEdit(QStringLiteral("10"), Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(FormSkin::songTi());
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setGeometry(24, 26, 90, 24);
    Label1 = new QLabel(QStringLiteral("元积1分"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FormSkin::songTi());
    Label1->setGeometry(120, 26, 100, 24);

    command1 = new QPushButton(QStringLiteral("保存"), this);
    command1->setObjectName(QStringLiteral("command1"));
    // Both buttons are placed from the right edge: at a width of 300, 关闭 starts at 210 and 保存 at
    // 130, ending at 202 with a gap of 8.
    command1->setGeometry(width() - 18 - 72 - 8 - 72, 170, 72, 27);
    command4 = new QPushButton(QStringLiteral("关闭"), this);
    command4->setObjectName(QStringLiteral("command4"));
    command4->setGeometry(width() - 18 - 72, 170, 72, 27);

    OnceAction::connect(command1, [this] { save(); });
    connect(command4, &QPushButton::clicked, this, &QWidget::close);

    // Comes last because it writes into Check1 and Text1 and hands over command1, which must all
    // exist by then.
    load();
}

void SetJiFen::load()
{
    const Result<std::optional<PointsRuleValues>> read = PointsRule::load(Db::main());
    // Taken from the raw read, before the fallback below turns a failed read and a missing row
    // into the same defaults.
    m_row = OpenedRow::after(0, read);
    // Unreadable: the defaults show, and are never saved over the stored rule.
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command1 });
    const PointsRuleValues rule = read ? read->value_or(PointsRuleValues()) : PointsRuleValues();
    Check1->setChecked(rule.on);
    Text1->setText(rule.moneyPerPoint);
}

void SetJiFen::save()
{
    // The amount goes over as typed; nothing is checked here, and a refusal comes back as the
    // error shown below.
    const Status saved = PointsRule::save(Db::main(), m_row, { Check1->isChecked(), Text1->text() });
    if (!saved) {
        prompts().message(saved.error());
        return; // open with what was typed, so it can be put right
    }
    prompts().message(PointsRule::savedMessage());
    // WA_DeleteOnClose makes this the end of the object, so it stays the last step.
    close();
}
