/*
 * Builds the form that adding and editing an interaction share, and turns its controls into an
 * InteractionForm. The editing flag decides between the customer picker of a new record and the
 * locked operator field of an existing one. Subclasses fill the kind list and the starting values
 * after this constructor, and wire the reminder box themselves. The save button calls their
 * save(), which reads everything back through form().
 */
#include "InteractionWindow.h"

#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"

using namespace RecordWindowParts;

InteractionWindow::InteractionWindow(bool editing, QWidget *parent)
    : SkinnedWindow(parent)
{
    // Two columns of boxes wide enough for a moment "2026/12/28 16:15:47" in the design font.
    const int lx = 8, cx = 84, rx = 218, rcx = 292, cw = 126, rw = 126, step = 26;
    // Top of the current row. Each row adds step, so with boxes 22 high the rows start at 36, 62,
    // 88 and so on, 4 pixels apart.
    int y = 36;
    label(QStringLiteral("交往主题:"), this, lx, y);
    ActionTitle = named(new QLineEdit(this), "ActionTitle");
    ActionTitle->setGeometry(cx, y, 256, 22);
    GK = named(new QCheckBox(QStringLiteral("公开"), this), "GK");
    GK->setGeometry(rcx + 65, y, 60, 22);

    y += step;
    label(QStringLiteral("相关客户:"), this, lx, y);
    CustName = named(new CustomerBox(this), "CustName");
    CustName->setGeometry(cx, y, 238, 22);
    // When editing, command2 stays null, so only the new window may connect to it.
    if (!editing) {
        command2 = pickerButton(QStringLiteral("command2"), this);
        command2->setGeometry(cx + 242, y - 1, 24, 24);
    }

    y += step;
    label(QStringLiteral("联系人:"), this, lx, y);
    Action_Connect = named(new QLineEdit(this), "Action_Connect");
    Action_Connect->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("交往类型:"), this, rx, y);
    ActionType = named(new QComboBox(this), "ActionType");
    ActionType->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("开始时间:"), this, lx, y);
    BeginTime = named(new QLineEdit(this), "BeginTime");
    BeginTime->setGeometry(cx, y, cw, 22);
    label(QStringLiteral("结束时间:"), this, rx, y);
    EndTime = named(new QLineEdit(this), "EndTime");
    EndTime->setGeometry(rcx, y, rw, 22);

    y += step;
    label(QStringLiteral("优先级:"), this, lx, y);
    action_Class = named(new QComboBox(this), "action_Class");
    action_Class->addItems({ QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低") });
    // Adding items to an empty combo box selects the first, which would give a new record the
    // priority 高 unasked.
    action_Class->setCurrentIndex(-1);
    action_Class->setGeometry(cx, y, cw, 22);
    Tixin = named(new QCheckBox(QStringLiteral("提醒"), this), "Tixin");
    Tixin->setGeometry(rx, y, 55, 22);
    alerttime = named(new QLineEdit(this), "alerttime");
    alerttime->setGeometry(rcx, y, rw, 22);
    // Hidden until a subclass shows it: ActionAdd also fills and clears it with the tick, while
    // ActionDetal only switches its visibility and keeps the text.
    alerttime->hide();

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
    // In an existing record the fourth field is captioned as the operator and disabled below.
    // form() still reads its text, so the loaded value goes back with the save.
    field4Label = label(editing ? QStringLiteral("操作者") : QStringLiteral("自定义字段4:"), this, rx, y);
    field4 = named(new QLineEdit(this), "field4");
    field4->setGeometry(rcx, y, rw, 22);
    field4->setEnabled(!editing);

    y += step;
    label(QStringLiteral("交往细节:"), this, lx, y);
    Action_Discription = named(new QPlainTextEdit(this), "Action_Discription");
    // The width is 292 + 126 - 84 = 334, which ends the box at 418, level with the right column.
    Action_Discription->setGeometry(cx, y, rcx + rw - cx, 56);

    Command1 = pictureButton(QStringLiteral("Command1"), QStringLiteral("保存"), this);
    // The details box is 56 high, so 66 leaves 10 pixels between it and the buttons.
    Command1->setGeometry(120, y + 66, 60, 22);
    Command3 = pictureButton(QStringLiteral("Command3"), QStringLiteral("关闭"), this);
    Command3->setGeometry(236, y + 66, 60, 22);

    KH_ID = named(new QLineEdit(this), "KH_ID");
    KH_ID->hide();

    // Pick-only lists: the kind list is filled by the window's load.
    ActionType->setEditable(false);
    action_Class->setEditable(false);

    connect(
        CustName, &CustomerBox::doubleClicked, this, [this] { OpenCustomerDetail(CustName->text(), KH_ID->text()); });
    // save() is pure virtual here. Calling it from the click, not from this constructor, makes
    // sure the subclass is complete and its own version runs.
    OnceAction::connect(Command1, [this] { save(); });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
}

// Takes the texts as they stand, times included, without checking them. The customer key comes
// from the hidden box, so whoever sets CustName in code must set KH_ID with it.
InteractionForm InteractionWindow::form() const
{
    InteractionForm f;
    f.customerKey = KH_ID->text();
    f.customerName = CustName->text();
    f.title = ActionTitle->text();
    f.contact = Action_Connect->text();
    f.kind = ChosenOrStored(ActionType);
    f.beginTime = BeginTime->text();
    f.endTime = EndTime->text();
    f.priority = ChosenOrStored(action_Class);
    f.remind = Tixin->isChecked();
    f.alertTime = alerttime->text();
    f.field1 = field1->text();
    f.field2 = field2->text();
    f.field3 = field3->text();
    f.field4 = field4->text();
    f.details = Action_Discription->toPlainText();
    f.isPublic = GK->isChecked();
    return f;
}

void InteractionWindow::pick(QComboBox *list, const QString &text)
{
    ChooseStored(list, text);
}
