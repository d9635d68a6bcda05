/*
 * Builds the boxes that the new and edit feedback windows share and gathers them into a
 * ServiceForm. The constructor only lays out and wires the controls; a derived constructor calls
 * fillLists() next and sets its own values after that, because fillLists() leaves both lists with
 * nothing selected. A click on 保存 runs the derived window's save(), which takes the boxes through
 * form(). The hidden KH_ID carries the customer's key beside the name shown in CustName.
 */
#include "ServiceWindow.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"

using namespace RecordWindowParts;

// With editing true no picker is made, so command2 stays null and must not be used there, and
// field4 is labelled as the operator instead of a fourth free field.
ServiceWindow::ServiceWindow(bool editing, QWidget *parent)
    : SkinnedWindow(parent)
{
    // Two columns of boxes wide enough for a moment "2026/12/28 16:15:47" in the design font.
    const int lx = 8, cx = 84, rx = 218, rcx = 292, cw = 126, rw = 126, step = 26;
    // The top of the current row, moved on by step: 36, 62, 88 and so on down to 218 for the
    // details box. The buttons sit 66 below that, at 284, which is 10 under the box's lower edge.
    int y = 36;
    label(QStringLiteral("服务主题:"), this, lx, y);
    service_title = named(new QLineEdit(this), "service_title");
    // Spans both columns: 292 + 126 - 84 = 334 wide, ending level with the right-hand boxes.
    service_title->setGeometry(cx, y, rcx + rw - cx, 22);

    y += step;
    label(QStringLiteral("相关客户:"), this, lx, y);
    CustName = named(new CustomerBox(this), "CustName");
    CustName->setGeometry(cx, y, 226, 22);
    if (!editing) {
        command2 = pickerButton(QStringLiteral("command2"), this);
        command2->setGeometry(cx + 230, y - 1, 24, 24);
    }
    GK = named(new QCheckBox(QStringLiteral("公开"), this), "GK");
    GK->setGeometry(rcx + 65, y, 60, 22);

    y += step;
    label(QStringLiteral("联系人:"), this, lx, y);
    service_connect = named(new QLineEdit(this), "service_connect");
    service_connect->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("服务类型:"), this, rx, y);
    service_type = named(new QComboBox(this), "service_type");
    service_type->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("相关产品:"), this, lx, y);
    service_product = named(new QComboBox(this), "service_product");
    service_product->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("反馈时间:"), this, rx, y);
    service_Begintime = named(new QLineEdit(this), "service_Begintime");
    service_Begintime->setGeometry(rcx, y, rw, 22);

    y += step;
    service_end = named(new QCheckBox(QStringLiteral("服务结束"), this), "service_end");
    service_end->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("结束时间:"), this, rx, y);
    service_endtime = named(new QLineEdit(this), "service_endtime");
    service_endtime->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("自定义字段1:"), this, lx, y);
    field1 = named(new QLineEdit(this), "field1");
    field1->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("自定义字段2:"), this, rx, y);
    field2 = named(new QLineEdit(this), "field2");
    field2->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("自定义字段3:"), this, lx, y);
    field3 = named(new QLineEdit(this), "field3");
    field3->setGeometry(cx, y, cw, 22);
    field4Label = label(editing ? QStringLiteral("操作者") : QStringLiteral("自定义字段4:"), this, rx, y);
    field4 = named(new QLineEdit(this), "field4");
    field4->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("相关细节:"), this, lx, y);
    description = named(new QPlainTextEdit(this), "description");
    description->setGeometry(cx, y, rcx + rw - cx, 56);

    Command1 = pictureButton(QStringLiteral("Command1"), QStringLiteral("保存"), this);
    Command1->setGeometry(120, y + 66, 60, 22);
    Command3 = pictureButton(QStringLiteral("Command3"), QStringLiteral("关闭"), this);
    Command3->setGeometry(236, y + 66, 60, 22);

    KH_ID = named(new QLineEdit(this), "KH_ID");
    KH_ID->hide();

    // The name and key are read at the double-click, so a customer picked after the window opened
    // is the one shown.
    connect(
        CustName, &CustomerBox::doubleClicked, this, [this] { OpenCustomerDetail(CustName->text(), KH_ID->text()); });
    // save() is pure virtual here; it is reached only from a click, when the derived window is
    // fully built.
    OnceAction::connect(Command1, [this] { save(); });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
}

Status ServiceWindow::fillLists()
{
    const Status types = FillListFromTable(QStringLiteral("servertype"), service_type);
    service_type->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("servertype"), service_type);
    const Result<QStringList> dishes = ServiceRecords::dishNames(Db::main());
    if (dishes)
        service_product->addItems(*dishes);
    // Qt selects the first entry added to an empty box; without this a dish nobody chose would
    // show as chosen.
    service_product->setCurrentIndex(-1);
    // Both lists are tried before either failure is returned, so unread types do not keep the
    // dishes from being filled.
    return FirstListFailure({ types, dishes ? Status() : Status::failure(listNotReadMessage(dishes.error())) });
}

// Takes the boxes as they stand, with no trimming or checking; both times travel as the text
// shown, not as parsed dates.
ServiceForm ServiceWindow::form() const
{
    ServiceForm f;
    f.customerKey = KH_ID->text();
    f.customerName = CustName->text();
    f.title = service_title->text();
    f.contact = service_connect->text();
    f.kind = ChosenOrStored(service_type);
    f.product = ChosenOrStored(service_product);
    f.beginTime = service_Begintime->text();
    f.endTime = service_endtime->text();
    f.finished = service_end->isChecked();
    f.details = description->toPlainText();
    f.field1 = field1->text();
    f.field2 = field2->text();
    f.field3 = field3->text();
    f.field4 = field4->text();
    f.isPublic = GK->isChecked();
    return f;
}

void ServiceWindow::pick(QComboBox *list, const QString &text)
{
    ChooseStored(list, text);
}
