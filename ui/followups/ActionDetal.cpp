#include "ActionDetal.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/UnreadRow.h"

ActionDetal::ActionDetal(QWidget *parent)
    : InteractionWindow(true, parent)
{
    setObjectName(QStringLiteral("ActionDetal"));
    setWindowTitle(QStringLiteral("修改交往"));
    setFixedDialog(6390, 4860); // widened for the two columns of time boxes
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    CustName->setReadOnly(true);
    CustName->setToolTip(QStringLiteral("双击调出客户资料"));

    const qint64 id = app().CurrentRecordId;
    const Status kinds = FillListFromTable(QStringLiteral("regarding"), ActionType);
    ActionType->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("regarding"), ActionType);
    // A row that cannot be read is named as such, never shown as an empty record, and its
    // empty boxes are never saved over it. The kind is written back with the row: without
    // its list the box would stay empty and empty the stored kind.
    const Result<std::optional<InteractionForm>> loaded = InteractionRecords::load(Db::main(), id);
    m_row = kinds ? OpenedRow::after(id, loaded) : OpenedRow::after(id, Result<bool>::failure(kinds.error()));
    if (!loaded || !kinds)
        offerNoSaveOverUnreadRow(m_row, windowTitle(), { Command1 });
    if (const InteractionForm *f = loaded && *loaded ? &**loaded : nullptr) {
        CustName->setText(f->customerName);
        KH_ID->setText(f->customerKey);
        pick(ActionType, f->kind);
        ActionTitle->setText(f->title);
        Action_Connect->setText(f->contact);
        BeginTime->setText(f->beginTime);
        EndTime->setText(f->endTime);
        pick(action_Class, f->priority);
        Tixin->setChecked(f->remind);
        alerttime->setVisible(f->remind);
        alerttime->setText(f->alertTime);
        field1->setText(f->field1);
        field2->setText(f->field2);
        field3->setText(f->field3);
        field4->setText(f->field4);
        Action_Discription->setPlainText(f->details);
        GK->setChecked(f->isPublic);
    }
    // Switching the reminder on or off here keeps the time typed.
    connect(Tixin, &QCheckBox::toggled, alerttime, &QWidget::setVisible);
}

void ActionDetal::save()
{
    const FollowUpOutcome outcome = InteractionRecords::saveEdit(Db::main(), Operator::current(), m_row, form());
    RecordWindowParts::tell(outcome);
    if (!outcome.saved)
        return;
    close();
}
