/*
 * Starts a new feedback record: the constructor fills the customer boxes, the lists and the begin
 * time, and save() hands what form() gathers to ServiceRecords::addNew.
 */
#include "ServiceAdd.h"

#include "core/Database.h"
#include "followups/FollowUpDates.h"
#include "ui/core/ListHelpers.h"

ServiceAdd::ServiceAdd(QWidget *parent)
    : ServiceWindow(false, parent)
{
    setObjectName(QStringLiteral("ServiceAdd"));
    setWindowTitle(QStringLiteral("增加服务反馈"));
    setFixedDialog(6390, 4935); // widened for the two columns of time boxes
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    CustName->setToolTip(QStringLiteral("双击调出客户资料"));

    RecordWindowParts::takeOpenCustomer(KH_ID, CustName);
    TellListFailures({ fillLists() });
    service_Begintime->setText(FollowUpDates::nowShown());

    // Unticking empties the end time, also one typed by hand; ticking again puts the moment of
    // that tick there.
    connect(service_end, &QCheckBox::toggled, this,
        [this](bool on) { service_endtime->setText(on ? FollowUpDates::nowShown() : QString()); });
    connect(command2, &QPushButton::clicked, this, [this] { RecordWindowParts::pickCustomer(this, KH_ID, CustName); });
}

void ServiceAdd::save()
{
    const FollowUpOutcome outcome = ServiceRecords::addNew(Db::main(), Operator::current(), form());
    RecordWindowParts::tell(outcome);
    // A refused save leaves the window open with everything typed.
    if (!outcome.saved)
        return;
    close();
}
