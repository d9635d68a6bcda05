/*
 * Lists the customers of the current operator, narrows the list by one field, and hands the chosen
 * row to the window that asked for it. The constructor fills the list and search() replaces its
 * rows through DataGrid1Fresh(). A double-click, caught by the event filter on the list's
 * viewport, or the 选 择 button leads to pick(), which emits customerPicked and closes the window.
 * openFor() ties that signal to the latest opener and drops earlier ones.
 */
#include "frmSelectKH.h"

#include "CustomerFormWindow.h"
#include "customers/CustomerPickerQuery.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "ui/core/ListGrid.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

using Twips::place;

frmSelectKH::frmSelectKH(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmSelectKH"));
    setWindowTitle(QStringLiteral("选取客户"));
    setFixedDialog(8160, 8100);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar

    strField = new QComboBox(this);
    strField->setObjectName(QStringLiteral("strField"));
    strField->setEditable(true);
    strField->addItems(CustomerPickerQuery::fieldItems());
    // An editable combo box selects its first item once items are added; the index is reset so
    // that the picker starts with no field chosen.
    strField->setCurrentIndex(-1);
    strField->setEditText(QString());
    place(strField, 240, 480, 975, 300);
    auto *equals = new QLabel(QStringLiteral("="), this);
    equals->setStyleSheet(QStringLiteral("background: transparent;"));
    equals->setAlignment(Qt::AlignCenter);
    place(equals, 1260, 480, 255, 300);
    strKey = new QLineEdit(this);
    strKey->setObjectName(QStringLiteral("strKey"));
    place(strKey, 1560, 480, 1575, 300);
    command5 = new QPushButton(this);
    command5->setObjectName(QStringLiteral("command5"));
    command5->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    command5->setIconSize(QSize(FormSkin::px(360) - 6, FormSkin::px(360) - 6));
    command5->setToolTip(QStringLiteral("查询"));
    place(command5, 3360, 450, 360, 360);

    DataGrid1 = new ListGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->verticalHeader()->setDefaultSectionSize(FormSkin::px(285));
    place(DataGrid1, 0, 960, 7935, 6615);

    command1 = new QPushButton(QStringLiteral("选 择"), this);
    command1->setObjectName(QStringLiteral("command1"));
    place(command1, 1560, 7680, 735, 330);
    command2 = new QPushButton(QStringLiteral("关闭"), this);
    command2->setObjectName(QStringLiteral("command2"));
    place(command2, 2520, 7680, 735, 330);

    connect(command5, &QPushButton::clicked, this, &frmSelectKH::search);
    connect(strKey, &QLineEdit::returnPressed, this, &frmSelectKH::search);
    connect(command1, &QPushButton::clicked, this, &frmSelectKH::pick);
    // A double-click anywhere in the list picks, beside the rows and on an empty list too.
    DataGrid1->viewport()->installEventFilter(this);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    // In any state other than Ready the list stays empty, without a message, and the window still
    // opens.
    const PickerQuery all = CustomerPickerQuery::all(Operator::current());
    if (all.state == PickerQuery::State::Ready)
        DataGrid1Fresh(all.list.sql(), all.list.values);
}

frmSelectKH *frmSelectKH::openFor(QObject *opener, Receiver take)
{
    frmSelectKH *picker = WindowRegistry::instance().open<frmSelectKH>();
    // The registry may return a picker that an earlier opener is still connected to. Dropping the
    // old receivers first keeps one pick from reaching two windows; with a null opener or an empty
    // receiver the pick then goes nowhere.
    disconnect(picker, &frmSelectKH::customerPicked, nullptr, nullptr);
    if (opener && take)
        connect(picker, &frmSelectKH::customerPicked, opener, std::move(take));
    return picker;
}

void frmSelectKH::DataGrid1Fresh(const QString &sql, const QVariantList &values)
{
    // A page at a time, each read to its end: an open picker holds no lock on the file.
    BindListGrid(DataGrid1, sql, values, CustomerPickerQuery::columns());
}

void frmSelectKH::search()
{
    const PickerQuery q
        = CustomerPickerQuery::search(Db::main(), Operator::current(), strField->currentText(), strKey->text());
    switch (q.state) {
    case PickerQuery::State::NotEnough:
        prompts().message(CustomerPickerQuery::notEnoughText());
        return;
    // In these two states the search ends without a message and the rows already listed stay.
    case PickerQuery::State::UnknownField:
    case PickerQuery::State::NoScope:
        return;
    case PickerQuery::State::Ready:
        DataGrid1Fresh(q.list.sql(), q.list.values);
        return;
    }
}

bool frmSelectKH::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse events of the list arrive at its viewport, so that is what the filter watches.
    // Returning true keeps the double-click from the list once pick() has closed the window.
    if (watched == DataGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        pick();
        return true;
    }
    return SkinnedWindow::eventFilter(watched, event);
}

void frmSelectKH::pick()
{
    const QAbstractItemModel *model = DataGrid1->model();
    // The row is -1 when nothing is current: a list of five rows then yields row 0, while an empty
    // list keeps -1 and the window closes without a pick.
    int row = DataGrid1->currentIndex().row();
    if (row < 0 && model && model->rowCount() > 0)
        row = 0;
    if (model && row >= 0 && row < model->rowCount()) {
        PickedCustomer c;
        // The fields are taken by position, so a changed column order in CustomerPickerQuery must
        // be matched here.
        c.key = model->index(row, 0).data().toString();
        c.address = model->index(row, 2).data().toString();
        c.industry = model->index(row, 3).data().toString();
        emit customerPicked(c);
    }
    close();
}
