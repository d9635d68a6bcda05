#include "ServiceDetal.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "ui/core/UnreadRow.h"

ServiceDetal::ServiceDetal(QWidget *parent)
    : ServiceWindow(true, parent)
{
    setObjectName(QStringLiteral("ServiceDetal"));
    setWindowTitle(QStringLiteral("修改服务反馈"));
    setFixedDialog(6390, 5010); // widened for the two columns of time boxes
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    CustName->setReadOnly(true);
    CustName->setToolTip(QStringLiteral("双击弹出客户资料"));

    const qint64 id = app().CurrentRecordId;
    const Status lists = fillLists();
    // A row that cannot be read is named as such, never shown as an empty record, and its
    // empty boxes are never saved over it. The type and the dish are written back with the
    // row: without their lists the boxes would stay empty and empty the stored ones.
    const Result<std::optional<ServiceForm>> loaded = ServiceRecords::load(Db::main(), id);
    m_row = lists ? OpenedRow::after(id, loaded) : OpenedRow::after(id, Result<bool>::failure(lists.error()));
    if (!loaded || !lists)
        offerNoSaveOverUnreadRow(m_row, windowTitle(), { Command1 });
    if (const ServiceForm *f = loaded && *loaded ? &**loaded : nullptr) {
        CustName->setText(f->customerName);
        KH_ID->setText(f->customerKey);
        pick(service_type, f->kind);
        pick(service_product, f->product);
        service_title->setText(f->title);
        service_Begintime->setText(f->beginTime);
        service_connect->setText(f->contact);
        description->setPlainText(f->details);
        field1->setText(f->field1);
        field2->setText(f->field2);
        field3->setText(f->field3);
        service_end->setChecked(f->finished);
        service_endtime->setText(f->endTime);
        GK->setChecked(f->isPublic);
        field4->setText(f->field4);
    }
}

void ServiceDetal::save()
{
    const FollowUpOutcome outcome = ServiceRecords::saveEdit(Db::main(), Operator::current(), m_row, form());
    RecordWindowParts::tell(outcome);
    if (!outcome.saved)
        return;
    close();
}
