/*
 * Prepares an empty interaction record, taking over the open customer and the present time, and
 * stores it on save(). After a successful save the main window's action list is run again and the
 * window closes; after a failed one it stays open with its entries.
 */
#include "ActionAdd.h"

#include "FollowUpDates.h"
#include "core/MainLink.h"
#include "core/SharedHelpers.h"
#include "customers/frmSelectKH.h"

ActionAdd::ActionAdd(QWidget *parent)
    : InteractionWindow(false, parent)
{
    setObjectName(QStringLiteral("ActionAdd"));
    setWindowTitle(QStringLiteral("增加交往记录"));
    setFixedDialog(6075, 4905);
    CustName->setToolTip(QStringLiteral("双击客户名称调出客户资料"));

    RecordWindowParts::takeOpenCustomer(KH_ID, CustName);
    FillListFromTable(QStringLiteral("regarding"), ActionType);
    ActionType->setCurrentIndex(-1);
    BeginTime->setText(FollowUpDates::nowShown());
    // Copied, not read from the clock again, so both times start out identical to the second.
    EndTime->setText(BeginTime->text());
    BeginTime->setCursorPosition(0);
    EndTime->setCursorPosition(0);

    connect(Tixin, &QCheckBox::toggled, this, [this](bool on) {
        alerttime->setVisible(on);
        // Unticking also empties the field, so no reminder time remains in it while hidden.
        alerttime->setText(on ? FollowUpDates::nowShown() : QString());
        alerttime->setCursorPosition(0);
    });
    connect(command2, &QPushButton::clicked, this, [this] { frmSelectKH::openFor(this); });
}

void ActionAdd::save()
{
    const FollowUpOutcome outcome = InteractionRecords::addNew(form());
    outcome.show();
    if (!outcome.saved)
        return;
    MainLink &main = mainLink();
    // Both main window callbacks may be unset, so each is tested before its call.
    if (main.setSelectFun)
        main.setSelectFun(ListKind::Action);
    const ListQuery list = InteractionRecords::listQuery();
    if (list.allowed && main.ActionList)
        main.ActionList(list.sql, list.values);
    close();
}
