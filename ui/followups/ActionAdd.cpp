/*
 * Opens blank for a new interaction, prefilled with the customer of an open customer window and
 * the current time. The base class builds the controls and reads them with form(); save() hands
 * that form to InteractionRecords::addNew and closes only on success.
 */
#include "ActionAdd.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "followups/FollowUpDates.h"
#include "ui/core/ListHelpers.h"

ActionAdd::ActionAdd(QWidget *parent)
    : InteractionWindow(false, parent)
{
    setObjectName(QStringLiteral("ActionAdd"));
    setWindowTitle(QStringLiteral("增加交往记录"));
    setFixedDialog(6390, 4905); // widened for the two columns of time boxes
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    CustName->setToolTip(QStringLiteral("双击客户名称调出客户资料"));

    RecordWindowParts::takeOpenCustomer(KH_ID, CustName);
    TellListFailures({ FillListFromTable(QStringLiteral("regarding"), ActionType) });
    // Leaves no kind selected, so the user has to pick one rather than keep the first by default.
    ActionType->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("regarding"), ActionType);
    BeginTime->setText(FollowUpDates::nowShown());
    // Copied from the begin box, not asked for again, so the two cannot differ by a second.
    EndTime->setText(BeginTime->text());
    BeginTime->setCursorPosition(0);
    EndTime->setCursorPosition(0);

    // Each tick puts in the current moment, over a time typed before; unticking empties the box,
    // so form() carries no alert time.
    connect(Tixin, &QCheckBox::toggled, this, [this](bool on) {
        alerttime->setVisible(on);
        alerttime->setText(on ? FollowUpDates::nowShown() : QString());
        alerttime->setCursorPosition(0);
    });
    connect(command2, &QPushButton::clicked, this, [this] { RecordWindowParts::pickCustomer(this, KH_ID, CustName); });
}

void ActionAdd::save()
{
    const FollowUpOutcome outcome = InteractionRecords::addNew(Db::main(), Operator::current(), form());
    RecordWindowParts::tell(outcome);
    if (!outcome.saved)
        return;
    close();
}
