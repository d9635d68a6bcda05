/*
 * Edits one lookup list in a window whose entry boxes, query, columns and messages are taken from
 * a ReferenceList. Opening brings forward a window already showing that list or, after a rights
 * check, builds and registers a new one. Adding, deleting and changing a cell go through
 * ReferenceLists with the current operator, and a failure ends in a message. After an add or a
 * delete DataGridFresh binds the grid again and gives its model the writer that cell edits need.
 */
#include "ReferenceListEditor.h"

#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "ui/core/ListGrid.h"
#include "ui/core/OnceAction.h"
#include "ui/core/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// The window size is in twips, for setFixedDialog; the constants after it are pixels and go
// straight into setGeometry.
constexpr int kWidthTwips = 6000;
constexpr int kHeightTwips = 6900;
constexpr int kMargin = 12;
constexpr int kEntryTop = 72;
constexpr int kRowHeight = 24;
}

ReferenceListEditor::ReferenceListEditor(const ReferenceList &list, QWidget *parent)
    : SkinnedWindow(parent)
    , m_list(list)
{
    setObjectName(list.window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(list.caption);
    setFixedDialog(kWidthTwips, kHeightTwips);
    const int w = width();

    // The entry row: each box after its label, the in-between texts, then 新建.
    const int boxWidth = list.discountPeriod ? 52 : (list.boxes.size() > 1 ? 96 : 190);
    // x is the left edge of the next widget. With a first label 40 wide and a box of 96, the box
    // starts at 52 and the next widget at 152.
    int x = kMargin;
    for (int i = 0; i < list.boxes.size(); ++i) {
        const EntryBox &b = list.boxes.at(i);
        if (!b.label.isEmpty()) {
            auto *label = new QLabel(b.label, this);
            label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
            const int lw = label->fontMetrics().horizontalAdvance(b.label) + 6;
            label->setGeometry(x, kEntryTop, lw, kRowHeight);
            x += lw;
        }
        auto *edit = new QLineEdit(b.initial, this);
        edit->setObjectName(b.name);
        edit->setGeometry(x, kEntryTop, boxWidth, kRowHeight);
        // Kept in the order of the list's boxes: the check, the add and the reset to starting
        // texts match them by index.
        entryBoxes.append(edit);
        x += boxWidth + 4;
        for (const EntryText &t : list.texts) {
            if (t.afterBox != i)
                continue;
            auto *label = new QLabel(t.text, this);
            const int lw = label->fontMetrics().horizontalAdvance(t.text) + 6;
            label->setGeometry(x, kEntryTop, lw, kRowHeight);
            x += lw + 2;
        }
    }
    command3 = new QPushButton(QStringLiteral("新建"), this);
    command3->setObjectName(QStringLiteral("command3"));
    // Sits at the right margin unless the entry row reaches further. In a window 400 wide it goes
    // to 316 when x is 200, but to 334 when x is 330.
    command3->setGeometry(qMax(x + 4, w - kMargin - 72), kEntryTop - 1, 72, kRowHeight + 2);

    DataGrid1 = new ListGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setToolTip(QStringLiteral("双击直接修改"));
    DataGrid1->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    const int gridTop = kEntryTop + kRowHeight + 12;
    DataGrid1->setGeometry(kMargin, gridTop, w - 2 * kMargin, 236);

    const int buttonsTop = gridTop + 236 + 10;
    command4 = new QPushButton(QStringLiteral("关闭"), this);
    command4->setObjectName(QStringLiteral("command4"));
    command4->setGeometry(w - kMargin - 72, buttonsTop, 72, 27);
    command1 = new QPushButton(QStringLiteral("删除"), this);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(w - kMargin - 72 - 8 - 72, buttonsTop, 72, 27);

    OnceAction::connect(command3, [this] { addClicked(); });
    OnceAction::connect(command1, [this] { deleteClicked(); });
    connect(command4, &QPushButton::clicked, this, &QWidget::close);

    DataGridFresh();
}

// Every list uses this same class, so the window is recognised by its object name, which the
// constructor sets to the list's window name.
ReferenceListEditor *ReferenceListEditor::findOpen(const QString &window)
{
    for (QWidget *w : WindowRegistry::instance().windows())
        if (auto *editor = qobject_cast<ReferenceListEditor *>(w); editor && editor->objectName() == window)
            return editor;
    return nullptr;
}

// Returns null for an unknown name, silently, and for an operator without the right, after a
// message; callers must allow for both.
ReferenceListEditor *ReferenceListEditor::open(const QString &window)
{
    if (ReferenceListEditor *existing = findOpen(window)) {
        WindowRegistry::bringToFront(existing);
        return existing;
    }
    const ReferenceList *list = ReferenceLists::find(window);
    if (!list)
        return nullptr;
    if (!ReferenceLists::mayChange(Operator::current(), *list)) {
        prompts().critical(ReferenceLists::noRightMessage(), QStringLiteral("资料"));
        return nullptr;
    }
    // Created without a parent; WA_DeleteOnClose frees it when it closes.
    auto *editor = new ReferenceListEditor(*list);
    WindowRegistry::instance().add(editor);
    WindowRegistry::instance().present(editor);
    return editor;
}

// Null when the list has no box of that name.
QLineEdit *ReferenceListEditor::box(const QString &name) const
{
    for (QLineEdit *b : entryBoxes)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void ReferenceListEditor::DataGridFresh()
{
    if (!BindListGrid(DataGrid1, m_list.query, {}, m_list.columns))
        return;
    // The writer goes to the model the grid holds after this bind; a failed bind returns before
    // this point.
    if (ListGridModel *rows = DataGrid1->rows())
        rows->setCellWriter([this](const QVariant &rowId, const QString &field, const QVariant &value) {
            return writeCell(rowId, field, value);
        });
}

// The result tells the grid's model whether the value was stored.
bool ReferenceListEditor::writeCell(const QVariant &rowId, const QString &field, const QVariant &value)
{
    const Status stored
        = ReferenceLists::updateCell(Db::main(), Operator::current(), m_list, rowId, field, value.toString());
    // The queued call runs after this function has returned, so it carries its own copy of the
    // reason. With the window as its context, Qt discards the call if the window is destroyed
    // first.
    if (!stored) {
        // Shown once the grid has closed its cell editor, so the box does not pull the
        // focus from an editor that is still committing.
        QMetaObject::invokeMethod(
            this, [why = stored.error()] { prompts().message(why); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

// Checks the right, then the texts, then stores; the first step that fails shows its message and
// leaves the boxes and the grid as they were.
void ReferenceListEditor::addClicked()
{
    if (!ReferenceLists::mayChange(Operator::current(), m_list)) {
        prompts().message(ReferenceLists::noRightMessage());
        return;
    }
    QStringList texts;
    for (QLineEdit *b : entryBoxes)
        texts << b->text();
    // An empty string from the check means the texts are acceptable.
    if (const QString why = ReferenceLists::check(m_list, texts); !why.isEmpty()) {
        prompts().message(why);
        return;
    }
    const Status added = ReferenceLists::add(Db::main(), Operator::current(), m_list, texts);
    if (!added) {
        prompts().message(added.error());
        return; // the boxes keep what was typed, for another try
    }
    // The discount period's boxes go back to their starting texts, the others empty.
    for (int i = 0; i < entryBoxes.size(); ++i)
        entryBoxes.at(i)->setText(m_list.boxes.at(i).initial);
    prompts().message(m_list.addedMessage);
    DataGridFresh();
}

void ReferenceListEditor::deleteClicked()
{
    if (!ReferenceLists::mayChange(Operator::current(), m_list)) {
        prompts().message(ReferenceLists::noRightMessage());
        return;
    }
    GridDeleteOptions options;
    // Reduces the outcome to true or false, so the reason for a failure is not carried further.
    options.remove = [this](const QVariant &id) {
        return bool(ReferenceLists::remove(Db::main(), Operator::current(), m_list, id));
    };
    const GridDelete done = DeleteGridRow(
        DataGrid1, m_list.table, [this] { DataGridFresh(); }, options);
    // Only a failed delete is reported here, with one fixed message; other outcomes add none.
    if (done == GridDelete::Failed)
        prompts().message(ReferenceLists::deleteFailedMessage());
}
