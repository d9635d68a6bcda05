/*
 * Window for entering a new service record. It opens with the current customer taken over and the
 * begin time set to now, and saving hands the form to ServiceRecords. After a successful save it
 * refreshes the main window's list and closes.
 */
#include "ServiceAdd.h"

#include "FollowUpDates.h"
#include "core/MainLink.h"
#include "customers/frmSelectKH.h"

ServiceAdd::ServiceAdd(QWidget *parent)
    : ServiceWindow(false, parent)
{
    setObjectName(QStringLiteral("ServiceAdd"));
    setWindowTitle(QStringLiteral("增加服务反馈"));
    setFixedDialog(6075, 4935);
    CustName->setToolTip(QStringLiteral("双击调出客户资料"));

    RecordWindowParts::takeOpenCustomer(KH_ID, CustName);
    fillLists();
    service_Begintime->setText(FollowUpDates::nowShown());

    // Ticking the box replaces the end time with the current moment; unticking empties it.
    connect(service_end, &QCheckBox::toggled, this,
        [this](bool on) { service_endtime->setText(on ? FollowUpDates::nowShown() : QString()); });
    connect(command2, &QPushButton::clicked, this, [this] { frmSelectKH::openFor(this); });
}

void ServiceAdd::save()
{
    const FollowUpOutcome outcome = ServiceRecords::addNew(form());
    outcome.show();
    // A refused save leaves the window open with its input, so it can be corrected.
    if (!outcome.saved)
        return;
    MainLink &main = mainLink();
    if (main.setSelectFun)
        main.setSelectFun(ListKind::Service);
    const ListQuery list = ServiceRecords::listQuery();
    if (list.allowed && main.ServiceList)
        main.ServiceList(list.sql, list.values);
    close();
}
