/*
 * Builds the operator window and ties it to one rule: the boxes on the right follow the grid's
 * current row. A change of row or a click reads that operator from the database, fills the boxes
 * and keeps the result of the read in m_shown, which change() hands on with the new rights. Adding
 * and changing collect the ticks and the scope, leave the decision to OperatorAdmin, tell its
 * outcome and rebind the grid on success. Deleting goes through the shared grid helper, with a
 * refusal check of its own.
 */
#include "frmUserManage.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "settings/OperatorAdmin.h"
#include "ui/core/ListGrid.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/UnreadRow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using FormSkin::px;

// Every control is made before DataGridFresh() and showCurrentRow() run at the end, because those
// write into the grid and the boxes.
frmUserManage::frmUserManage(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmUserManage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户管理"));
    setFixedDialog(8250, 5520);
    const QString skin = QStringLiteral("background-color: #EFF7FF;");

    DataGrid1 = new ListGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setGeometry(px(240), px(960), px(2280), px(3480));

    auto label = [this](const QString &text, int x, int y) { Twips::label(this, text, x, y, 900, 300); };
    label(QStringLiteral("用户名："), 2760, 1000);
    User_name = new QLineEdit(this);
    User_name->setObjectName(QStringLiteral("User_name"));
    User_name->setGeometry(px(3600), px(960), px(1560), px(330));
    label(QStringLiteral("密码："), 5400, 1000);
    User_pwd = new QLineEdit(this);
    User_pwd->setObjectName(QStringLiteral("User_pwd"));
    User_pwd->setEchoMode(QLineEdit::Password);
    User_pwd->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    User_pwd->setGeometry(px(6120), px(960), px(1800), px(330));

    Frame2 = new QGroupBox(QStringLiteral("操作权限"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setStyleSheet(QStringLiteral("QGroupBox, QCheckBox { %1 }").arg(skin));
    Frame2->setGeometry(px(2760), px(1440), px(5160), px(2100));
    // Each entry pairs the address of a member pointer with its object name and caption, so the
    // loop below can both create the box and set the member. The list order is also the layout
    // order.
    const QList<QPair<QCheckBox **, QPair<const char *, const char *>>> boxes {
        { &e_cust, { "e_cust", "修改客户" } },
        { &d_cust, { "d_cust", "删除客户" } },
        { &e_acti, { "e_acti", "修改活动" } },
        { &d_acti, { "d_acti", "删除活动" } },
        { &e_chan, { "e_chan", "修改报价" } },
        { &d_chan, { "d_chan", "删除报价" } },
        { &e_sals, { "e_sals", "修改销售" } },
        { &d_sals, { "d_sals", "删除销售" } },
        { &e_serv, { "e_serv", "修改服务" } },
        { &d_serv, { "d_serv", "删除服务" } },
        { &b_rept, { "b_rept", "浏览报表" } },
        { &b_work, { "b_work", "播放/删除录音" } },
    };
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(boxes.at(i).second.second), Frame2);
        // The object name is the key by which flagBox() finds the box again. Each key in
        // OperatorAdmin::flagKeys() must have a box of exactly that name here, since the callers
        // use the found pointer without a test.
        box->setObjectName(QString::fromLatin1(boxes.at(i).second.first));
        // Even entries go to the left column, odd ones to the right, and each pair shares a row.
        // Entry 3 (d_acti) gets x 2760 and y 300 + 1 * 300 = 600; entry 11 (b_work) gets y 1800,
        // the last row that fits the frame's height of 2100.
        box->setGeometry(px(i % 2 == 0 ? 360 : 2760), px(300 + (i / 2) * 300), px(2160), px(285));
        *boxes.at(i).first = box;
    }

    Frame1 = new QGroupBox(QStringLiteral("记录权限"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox, QRadioButton { %1 }").arg(skin));
    Frame1->setGeometry(px(2760), px(3600), px(5160), px(660));
    // The order matters: a scope is stored as its position plus one, so moving a caption would
    // change the meaning of the stored values.
    const QStringList scopes { QStringLiteral("全部"), QStringLiteral("本人及公开"), QStringLiteral("本人") };
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(scopes.at(i), Frame1);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setGeometry(px(360 + i * 1600), px(300), px(1500), px(285));
    }
    // Radio buttons with the same parent exclude each other, so one is checked from here on, and a
    // new operator gets "全部" unless another is chosen.
    Option1[0]->setChecked(true);

    auto button = [this](const QString &name, const QString &caption, int x, int y) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(px(x), px(y), px(735), px(330));
        return b;
    };
    command4 = button(QStringLiteral("command4"), QStringLiteral("删除"), 1020, 4560);
    command1 = button(QStringLiteral("command1"), QStringLiteral("新建"), 4560, 4560);
    command3 = button(QStringLiteral("command3"), QStringLiteral("修改"), 5520, 4560);
    command2 = button(QStringLiteral("command2"), QStringLiteral("关闭"), 6480, 4560);
    OnceAction::connect(command1, [this] { add(); });
    OnceAction::connect(command3, [this] { change(); });
    OnceAction::connect(command4, [this] { remove(); });
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
    // A click on a row fills the boxes, also on the row that is current already (the first
    // row is current from the start, so a change of row alone never fills them for it).
    connect(DataGrid1, &ListGrid::clicked, this, &frmUserManage::showCurrentRow);

    // Bind first: bindError() below tells how this binding went.
    DataGridFresh();
    if (const QString why = DataGrid1->bindError(); !why.isEmpty()) {
        // An empty list is no list without operators, and the boxes' defaults are no
        // operator's rights.
        notRead(OpenedRow::after(0, Result<bool>::failure(why)), { command1, command3, command4 });
        // Going on would replace the failed mark in m_shown with a good one.
        return;
    }
    // Set before the call below, which returns early when the grid has no current id; with an
    // empty list this value is the one that stays.
    m_shown = OpenedRow::after(0, Result<bool>(true)); // the list is read; its first row fills the boxes
    // The row highlighted at opening shows its values, as a row chosen later does.
    showCurrentRow();
}

// The caller names the buttons that depend on what failed. A failed list takes add, change and
// delete; a failed single operator takes change alone.
void frmUserManage::notRead(const OpenedRow &failed, const QList<QWidget *> &saveControls)
{
    m_shown = failed;
    offerNoSaveOverUnreadRow(m_shown, OperatorAdmin::title(), saveControls);
}

// Runs at opening and after each successful add, change or delete. Binding may leave the grid with
// another selection model, which has to be connected anew; the unique connection keeps a model
// that is already connected from calling showCurrentRow() twice for one change.
void frmUserManage::DataGridFresh()
{
    BindListGrid(DataGrid1, OperatorAdmin::listSql(), {}, OperatorAdmin::listColumns());
    // Connected after binding: the rebind's own choice of row does not refill the boxes.
    if (QItemSelectionModel *s = DataGrid1->selectionModel())
        connect(s, &QItemSelectionModel::currentRowChanged, this, &frmUserManage::showCurrentRow, Qt::UniqueConnection);
}

// The search goes through nested children, so it finds the boxes although they belong to Frame2
// and not to the window itself. An unknown key gives null.
QCheckBox *frmUserManage::flagBox(const QString &key) const
{
    return findChild<QCheckBox *>(key);
}

// Gives the scope in its stored form, "1" to "3": with the middle button checked, index 1 becomes
// "2". showCurrentRow() does the reverse.
QString frmUserManage::chosenScope() const
{
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            return QString::number(i + 1);
    return QStringLiteral("1");
}

void frmUserManage::showCurrentRow()
{
    bool isNumber = false;
    // A grid without a current row gives no number here; the boxes and m_shown then stay as they
    // are.
    const qint64 id = DataGrid1->currentId().toString().toLongLong(&isNumber);
    if (!isNumber)
        return;
    const Result<std::optional<OperatorAdmin::Shown>> read = OperatorAdmin::fetch(Db::main(), id);
    if (!read) {
        notRead(OpenedRow::after(id, read), { command3 });
        return;
    }
    // Kept before the test for a missing operator, so that change() gets the result of this read
    // also when no such operator was found.
    m_shown = OpenedRow::after(id, read);
    // Offers the change again after an earlier row that could not be read had taken it away.
    command3->setEnabled(true);
    command3->setToolTip(QString());
    const std::optional<OperatorAdmin::Shown> &shown = *read;
    if (!shown)
        return;
    User_name->setText(shown->name);
    // A stored password is never shown; the box only takes a new operator's password.
    User_pwd->clear();
    for (const QString &key : OperatorAdmin::flagKeys()) {
        const std::optional<bool> flag = shown->flags.value(key);
        if (flag)
            flagBox(key)->setChecked(*flag);
    }
    // The comparison keeps the index inside the array: "3" checks Option1[2], and any other text
    // is passed over.
    if (shown->uright == QLatin1String("1") || shown->uright == QLatin1String("2")
        || shown->uright == QLatin1String("3"))
        Option1[shown->uright.toInt() - 1]->setChecked(true);
}

namespace
{
// Picks the kind of prompt by o.critical alone; whether the list needs a rebind is a separate
// question that the callers answer from o.ok.
void showOutcome(const OperatorAdmin::Outcome &o)
{
    if (o.critical)
        prompts().critical(o.text, OperatorAdmin::title());
    else
        prompts().message(o.text);
}
}

// Takes name, password, ticks and scope straight from the boxes. After a refusal nothing is
// rebound or cleared, so the typing can be corrected and sent again.
void frmUserManage::add()
{
    OperatorAdmin::Rights rights;
    for (const QString &key : OperatorAdmin::flagKeys())
        rights.flags.insert(key, flagBox(key)->isChecked());
    rights.uright = chosenScope();
    const OperatorAdmin::Outcome o
        = OperatorAdmin::add(Db::main(), Operator::current(), User_name->text(), User_pwd->text(), rights);
    showOutcome(o);
    if (o.ok)
        DataGridFresh();
}

// m_shown goes along so that the change is tied to the read that filled the boxes, not to wherever
// the grid stands. The password box is not passed on.
void frmUserManage::change()
{
    OperatorAdmin::Rights rights;
    for (const QString &key : OperatorAdmin::flagKeys())
        rights.flags.insert(key, flagBox(key)->isChecked());
    rights.uright = chosenScope();
    const OperatorAdmin::Outcome o
        = OperatorAdmin::change(Db::main(), Operator::current(), m_shown, User_name->text(), rights);
    showOutcome(o);
    if (o.ok)
        DataGridFresh();
}

void frmUserManage::remove()
{
    GridDeleteOptions options;
    options.idColumn = QStringLiteral("User_id");
    // Returning true stops the deletion. The reason is told here first, since the helper gets just
    // the yes or no.
    options.refuse = [](const QSqlRecord &row) {
        const QString why = OperatorAdmin::deleteRefusal(Operator::current(), row);
        if (!why.isEmpty())
            prompts().critical(why, OperatorAdmin::title());
        return !why.isEmpty();
    };
    DeleteGridRow(
        DataGrid1, QStringLiteral("sys_user"), [this] { DataGridFresh(); }, options);
    // The rebind made a new selection model; keep following the current row.
    if (QItemSelectionModel *s = DataGrid1->selectionModel())
        connect(s, &QItemSelectionModel::currentRowChanged, this, &frmUserManage::showCurrentRow, Qt::UniqueConnection);
}
