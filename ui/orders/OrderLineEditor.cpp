/*
 * Holds the lines of an order in a grid and keeps the totals in step with them. The grid is the
 * store itself: setLines fills it and lines() reads it back, with a stored line's id and edit
 * marks kept as hidden data in column 0. One text box and one combo box float over the current
 * cell as editors, and DishMenu adds dishes through pickDish. Cell texts are written through
 * writeCell, and number changes are followed by RecalcOrderTotals. Methods that take a row count
 * from 1, the table from 0, except where a parameter is called tableRow.
 */
#include "OrderLineEditor.h"

#include "OrderButton.h"
#include "orders/Money.h"
#include "ui/core/Twips.h"

#include "core/SharedHelpers.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

using FormSkin::px;
using Twips::place;
using Twips::placeLabel;

namespace
{

constexpr int kRowHeightTwips = 330;

// One grid column: its caption in UTF-8 and its design width in twips.
struct ColumnSpec {
    const char *caption;
    int widthTwips;
};
// The position in this table is the column number, so the entries must stay in the order of the
// column constants.
const ColumnSpec kColumnSpecs[OrderLineEditor::kColumns] = {
    { "", 160 },
    { "编号", 960 },
    { "品名", 1440 },
    { "单价", 640 },
    { "单位", 640 },
    { "数量", 640 },
    { "折扣", 640 },
    { "小计", 640 },
    { "其它", 1120 },
};

QLineEdit *makeBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Data roles on the column 0 item of a row: the id of the stored line it shows, and a bit mask of
// the columns changed since it was loaded.
constexpr int kStoredIdRole = Qt::UserRole;
constexpr int kTypedRole = Qt::UserRole + 1;

}

OrderLineEditor::OrderLineEditor(QWidget *window, OrderWindowKind kind)
    : QObject(window)
    , m_window(window)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("OrderLineEditor"));

    MSFlexGrid1 = new QTableWidget(window);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setColumnCount(kColumns);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MSFlexGrid1->horizontalHeader()->setHighlightSections(false);
    MSFlexGrid1->horizontalHeader()->setMinimumSectionSize(1);
    MSFlexGrid1->horizontalHeader()->setFixedHeight(px(kRowHeightTwips));
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(px(kRowHeightTwips));
    // Lets rows be as low as the fixed row height even where the style's minimum is larger.
    MSFlexGrid1->verticalHeader()->setMinimumSectionSize(1);
    QStringList captions;
    for (int c = 0; c < kColumns; ++c) {
        captions.append(QString::fromUtf8(kColumnSpecs[c].caption));
        MSFlexGrid1->setColumnWidth(c, px(kColumnSpecs[c].widthTwips));
    }
    MSFlexGrid1->setHorizontalHeaderLabels(captions);
    // The caption row is no cell: a press on it selects nothing.
    QObject::disconnect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionPressed, MSFlexGrid1, nullptr);
    QObject::disconnect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionEntered, MSFlexGrid1, nullptr);
    // The filter on the grid lets Enter open an editor on the current cell.
    MSFlexGrid1->installEventFilter(this);

    // A single box serves the price, quantity, discount and amount columns; openEditor moves it
    // over the cell and shows it.
    Text1 = makeBox(window, QStringLiteral("Text1"));
    Text1->hide();
    Text1->installEventFilter(this);

    combo1 = new QComboBox(window);
    combo1->setObjectName(QStringLiteral("combo1"));
    combo1->setEditable(true);
    // Text typed by hand goes into the cell but is not added to the list of choices.
    combo1->setInsertPolicy(QComboBox::NoInsert);
    combo1->hide();
    combo1->installEventFilter(this);
    // In an editable combo box the keys are typed into its inner line edit, so that needs the
    // filter too.
    if (combo1->lineEdit())
        combo1->lineEdit()->installEventFilter(this);

    Image5 = new OrderButton(QStringLiteral("Image5"), QStringLiteral("删 除"), window);

    totalMx = makeBox(window, QStringLiteral("totalMx"));
    totalMx->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    receivemoney = makeBox(window, QStringLiteral("receivemoney"));
    receivemoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalLabel = Twips::label(window, QStringLiteral("订餐金额"));
    receivedLabel = Twips::label(window, QStringLiteral("收款金额"));

    Allzk = nullptr;
    discountLabel = nullptr;
    if (kind != OrderWindowKind::Detail) {
        Allzk = makeBox(window, QStringLiteral("Allzk"));
        // Also the discount that pickDish gives a new line, through newLineDiscount.
        Allzk->setText(QStringLiteral("100"));
        Allzk->setToolTip(QStringLiteral("输入折扣回车"));
        discountLabel = Twips::label(window, QStringLiteral("时段折扣"));
        connect(Allzk, &QLineEdit::returnPressed, this, &OrderLineEditor::applyWholeOrderDiscount);
    }

    connect(
        MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { openEditor(row + 1, column); });
    // textChanged fires for setText as well as for typing, so openEditor must have the right cell
    // current before it fills the box.
    connect(Text1, &QLineEdit::textChanged, this, &OrderLineEditor::onText1Changed);
    // activated comes only from a choice by the user, so filling the combo box in openEditor
    // writes nothing back.
    connect(combo1, &QComboBox::activated, this, [this](int) { writeEditorText(combo1); });
    // The next line moves up under the selection: a second delete from one activation would
    // take it too.
    OnceAction::connect(Image5, [this] { deleteSelectedLine(); });

    buildEmptyGrid();
    placeDefault();
}

void OrderLineEditor::placeDefault()
{
    switch (m_kind) {
    case OrderWindowKind::NewDelivery:
        place(MSFlexGrid1, 120, 2160, 7095, 4215);
        place(Image5, 7440, 6600, 735, 330);
        place(totalMx, 960, 1320, 615, 285);
        place(receivemoney, 2640, 1320, 615, 285);
        placeLabel(totalLabel, 120, 1320);
        placeLabel(receivedLabel, 1800, 1320);
        place(Allzk, 5160, 6480, 375, 285);
        placeLabel(discountLabel, 4320, 6480);
        break;
    case OrderWindowKind::Detail:
        place(MSFlexGrid1, 120, 2160, 7095, 5895);
        place(Image5, 7440, 3720, 735, 330);
        place(totalMx, 960, 1320, 615, 285);
        place(receivemoney, 2640, 1320, 615, 285);
        placeLabel(totalLabel, 120, 1320);
        placeLabel(receivedLabel, 1800, 1320);
        break;
    case OrderWindowKind::DineIn:
        place(MSFlexGrid1, 120, 1560, 7095, 5895);
        place(Image5, 7440, 7080, 735, 330);
        place(totalMx, 960, 720, 615, 285);
        place(receivemoney, 2640, 720, 615, 285);
        placeLabel(totalLabel, 120, 720);
        placeLabel(receivedLabel, 1800, 720);
        place(Allzk, 4680, 7680, 375, 285);
        placeLabel(discountLabel, 3840, 7680);
        break;
    }
    // An order's total and the amount received, and the discount percent, whole in the font.
    FormSkin::fitBox(totalMx, FormSkin::Usual::Total);
    FormSkin::fitBox(receivemoney, FormSkin::Usual::Total);
    FormSkin::fitBox(Allzk, QStringList { QStringLiteral("100") });
}

void OrderLineEditor::buildEmptyGrid()
{
    setLines({});
}

// Replaces everything in the grid. clearContents deletes the column 0 items too, so no id or edit
// mark of the former lines survives.
void OrderLineEditor::setLines(const QList<OrderLine> &lines)
{
    MSFlexGrid1->clearContents();
    // At least one row always remains, blank if there are no lines; pickDish and
    // deleteSelectedLine count on row 1 being there.
    MSFlexGrid1->setRowCount(std::max<qsizetype>(1, lines.size()));
    // While this is set, written cells are not marked as the operator's changes and the columns
    // are not refitted for each cell; one refit follows at the end.
    m_settingLines = true;
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = ColCode; c <= ColRequest; ++c)
            setCellText(r + 1, c, lines[r].column(c));
        // An id of 0 means a line not stored yet, which needs no tag.
        if (lines[r].storedId != 0) {
            QTableWidgetItem *tag = rowTag(r + 1, true);
            tag->setData(kStoredIdRole, lines[r].storedId);
            tag->setData(kTypedRole, lines[r].typedColumns);
        }
    }
    m_settingLines = false;
    fitNumberColumns();
    setRowHeights();
    // With no current cell, a change in Text1 has nowhere to go and is ignored.
    MSFlexGrid1->setCurrentItem(nullptr);
}

// A price, quantity, discount or amount is never cut: its column grows to its longest
// number, and the request column, then the name, give up the room, so the grid still
// shows every column without scrolling sideways.
void OrderLineEditor::fitNumberColumns()
{
    int grown = 0;
    for (const int c : { int(ColPrice), int(ColQuantity), int(ColDiscount), int(ColAmount) }) {
        const int design = px(kColumnSpecs[c].widthTwips);
        int wanted = design;
        for (int r = 0; r < MSFlexGrid1->rowCount(); ++r) {
            if (const QTableWidgetItem *cell = MSFlexGrid1->item(r, c))
                wanted = std::max(wanted, FormSkin::columnWidthFor(MSFlexGrid1, cell->text()));
        }
        grown += wanted - design;
        MSFlexGrid1->setColumnWidth(c, wanted);
    }
    for (const int c : { int(ColRequest), int(ColName) }) {
        const int design = px(kColumnSpecs[c].widthTwips);
        const int least = std::min(MSFlexGrid1->horizontalHeader()->sectionSizeHint(c), design);
        // Each column gives up no more than it has above its header width. With 15 pixels to find,
        // a request column of 70 and a header of 60 gives 10, and the name column is asked for the
        // other 5.
        const int given = std::min(grown, design - least);
        MSFlexGrid1->setColumnWidth(c, design - given);
        grown -= given;
    }
}

int OrderLineEditor::lineCount() const
{
    return MSFlexGrid1->rowCount();
}

QString OrderLineEditor::cellText(int row, int column) const
{
    const QTableWidgetItem *item = MSFlexGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

// Outside setLines, a change made here counts as the operator's, also when a pick or the
// whole-order discount makes it. RecalcOrderTotals calls writeCell directly to avoid that.
void OrderLineEditor::setCellText(int row, int column, const QString &text)
{
    writeCell(row, column, text, !m_settingLines);
}

// The column 0 item that carries a row's hidden data. Without create it returns null for a row
// that never had one, which callers must test.
QTableWidgetItem *OrderLineEditor::rowTag(int row, bool create) const
{
    QTableWidgetItem *tag = MSFlexGrid1->item(row - 1, ColNone);
    if (!tag && create) {
        tag = new QTableWidgetItem;
        tag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        MSFlexGrid1->setItem(row - 1, ColNone, tag);
    }
    return tag;
}

void OrderLineEditor::writeCell(int row, int column, const QString &text, bool byOperator)
{
    if (row < 1 || row > lineCount() || column < 0 || column >= kColumns)
        return;
    QTableWidgetItem *item = MSFlexGrid1->item(row - 1, column);
    // Writing the same text, or empty text where no cell exists, does nothing. A stored line is
    // therefore not marked as changed just because an editor was opened on it.
    if (item ? item->text() == text : text.isEmpty())
        return;
    if (byOperator && column != ColNone) {
        // Each column has its own bit, and only stored lines are marked: a change in column 3 adds
        // 8 and one in column 5 adds 32, giving 40 for both.
        if (QTableWidgetItem *tag = rowTag(row, false); tag && tag->data(kStoredIdRole).toLongLong() != 0)
            tag->setData(kTypedRole, tag->data(kTypedRole).toUInt() | (1u << column));
    }
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        MSFlexGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
    // Refits at once when a number may have become longer or shorter; setLines does it once for
    // all cells.
    if (!m_settingLines
        && (column == ColPrice || column == ColQuantity || column == ColDiscount || column == ColAmount))
        fitNumberColumns();
}

// Returns every row, blank ones included, so that the index in the list matches the grid row.
// RecalcOrderTotals depends on this to write amounts back; filledLines drops the blanks.
QList<OrderLine> OrderLineEditor::lines() const
{
    QList<OrderLine> out;
    out.reserve(lineCount());
    for (int r = 1; r <= lineCount(); ++r) {
        OrderLine line;
        for (int c = ColCode; c <= ColRequest; ++c)
            line.setColumn(c, cellText(r, c));
        if (const QTableWidgetItem *tag = rowTag(r, false)) {
            line.storedId = tag->data(kStoredIdRole).toLongLong();
            line.typedColumns = tag->data(kTypedRole).toUInt();
        }
        out.append(line);
    }
    return out;
}

QList<OrderLine> OrderLineEditor::filledLines() const
{
    QList<OrderLine> out = lines();
    out.removeIf([](const OrderLine &l) { return l.isEmpty(); });
    return out;
}

int OrderLineEditor::selectedRow() const
{
    const int r = MSFlexGrid1->currentRow();
    // Falls back on row 1 when no cell is current.
    return r >= 0 ? r + 1 : 1;
}

void OrderLineEditor::selectCell(int row, int column)
{
    MSFlexGrid1->setCurrentCell(row - 1, column);
}

// Works on a copy of the lines: OrderTotals::recalc fills in their amounts and returns the total,
// and the amounts are then written back row by row.
void OrderLineEditor::RecalcOrderTotals()
{
    QList<OrderLine> all = lines();
    const QString total = OrderTotals::recalc(all);
    // The amounts it works out are not the operator's: a stored line they change is still
    // one the operator left alone.
    for (int r = 0; r < all.size(); ++r)
        writeCell(r + 1, ColAmount, all[r].amount, false);
    totalMx->setText(total);
    // The received amount follows the total at each recalculation, replacing what the box held.
    receivemoney->setText(totalMx->text());
    emit totalsRecalculated(total);
}

// Row 1 is emptied instead of removed, so that the grid keeps its one row; any other row is taken
// out together with its hidden data.
void OrderLineEditor::deleteSelectedLine()
{
    const int row = selectedRow();
    if (row == 1) {
        for (int c = ColCode; c <= ColRequest; ++c)
            setCellText(1, c, QString());
        // The row stays, no longer the stored line it showed.
        if (QTableWidgetItem *tag = rowTag(1, false))
            tag->setData(kStoredIdRole, QVariant());
    } else if (row <= lineCount()) {
        MSFlexGrid1->removeRow(row - 1);
    }
    RecalcOrderTotals();
}

// Copies the text of Allzk as it is into the discount of every row, then recalculates once at the
// end.
void OrderLineEditor::applyWholeOrderDiscount()
{
    if (!Allzk)
        return;
    const QString discount = Allzk->text();
    for (int r = 1; r <= lineCount(); ++r)
        setCellText(r, ColDiscount, discount);
    RecalcOrderTotals();
}

// Detail has no Allzk box, so its new lines get a discount of 100.
QString OrderLineEditor::newLineDiscount() const
{
    return Allzk ? Allzk->text() : QStringLiteral("100");
}

// Opens the editor that suits the column: the combo box for the request, Text1 for the four number
// columns. Code, name and unit have no editor and are left alone. With no current cell, the Enter
// key asks for row 0, which the range check turns away.
void OrderLineEditor::openEditor(int row, int column)
{
    if (row < 1 || row > lineCount())
        return;
    QWidget *editor = nullptr;
    if (column == ColRequest)
        editor = combo1;
    else if (column == ColPrice || column == ColQuantity || column == ColDiscount || column == ColAmount)
        editor = Text1;
    if (!editor)
        return;
    QWidget *other = editor == Text1 ? static_cast<QWidget *>(combo1) : Text1;
    // Only one editor is open at a time. The grid does not get the focus here, as the new editor
    // takes it below.
    if (other->isVisible())
        closeEditor(other, false);
    // Must come before the text is set: onText1Changed writes into the current cell, and would
    // otherwise put this text into the cell edited before.
    MSFlexGrid1->setCurrentCell(row - 1, column);
    placeEditor(editor, row - 1, column);
    const QString text = cellText(row, column);
    if (editor == Text1)
        Text1->setText(text); // a different text counts as a change: written back, recalculated
    else
        combo1->setCurrentText(text);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

// The cell's rectangle is relative to the grid's viewport, but the editors are children of the
// window, so the corner is mapped to the window first. The combo box keeps its natural height,
// which may differ from the row's.
void OrderLineEditor::placeEditor(QWidget *editor, int tableRow, int column)
{
    const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(tableRow, column));
    const QPoint topLeft = MSFlexGrid1->viewport()->mapTo(m_window, cell.topLeft());
    const int height = editor == Text1 ? px(kRowHeightTwips) : combo1->sizeHint().height();
    editor->setGeometry(topLeft.x(), topLeft.y(), MSFlexGrid1->columnWidth(column), height);
}

// Runs on each keystroke, so cell and totals follow the typing without waiting for Enter.
void OrderLineEditor::onText1Changed(const QString &text)
{
    if (MSFlexGrid1->currentRow() < 0 || MSFlexGrid1->currentColumn() < 0)
        return;
    setCellText(MSFlexGrid1->currentRow() + 1, MSFlexGrid1->currentColumn(), text);
    RecalcOrderTotals();
}

// Writes the editor's text into the current cell. For Text1 the cell already has it and writeCell
// returns early; for the combo box this is where typed text gets stored.
void OrderLineEditor::writeEditorText(QWidget *editor)
{
    const int row = MSFlexGrid1->currentRow();
    const int column = MSFlexGrid1->currentColumn();
    if (row < 0 || column < 0)
        return;
    setCellText(row + 1, column, editor == Text1 ? Text1->text() : combo1->currentText());
}

void OrderLineEditor::closeEditor(QWidget *editor, bool focusGrid)
{
    // Hiding the editor and moving the focus can set off further events, so a call made during a
    // close returns at once.
    if (m_closing)
        return;
    m_closing = true;
    const bool wasOpen = editor->isVisible();
    editor->hide();
    // Focus goes back to the grid only if the editor was really open, so a late second close does
    // not pull it there.
    if (focusGrid && wasOpen)
        MSFlexGrid1->setFocus(Qt::OtherFocusReason);
    m_closing = false;
}

// Handles the keys of the grid and both editors, and closes an editor that loses the focus. A
// handled key returns true, so it goes no further.
bool OrderLineEditor::eventFilter(QObject *watched, QEvent *event)
{
    const bool inCombo = watched == combo1 || (combo1->lineEdit() && watched == combo1->lineEdit());
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == MSFlexGrid1) {
            if (isEnter(key)) {
                openEditor(MSFlexGrid1->currentRow() + 1, MSFlexGrid1->currentColumn());
                return true;
            }
        } else if (watched == Text1 || inCombo) {
            QWidget *editor = watched == Text1 ? static_cast<QWidget *>(Text1) : combo1;
            if (isEnter(key)) {
                writeEditorText(editor);
                closeEditor(editor, true);
                return true;
            }
            // Escape closes without writing. That drops text typed into the combo box, but Text1
            // has already written each change to the cell.
            if (key->key() == Qt::Key_Escape) {
                closeEditor(editor, true);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && (watched == Text1 || inCombo)) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *editor = watched == Text1 ? static_cast<QWidget *>(Text1) : combo1;
        // The combo box's own list takes the focus while it is open: not a leave.
        if (reason != Qt::PopupFocusReason && editor->isVisible()) {
            // Waits for the event loop, because the new focus widget is not settled while FocusOut
            // is being delivered. Having this object as context cancels the call if it is
            // destroyed first.
            QTimer::singleShot(0, this, [this, editor] {
                QWidget *focus = QApplication::focusWidget();
                if (focus && (focus == editor || editor->isAncestorOf(focus)))
                    return; // the focus moved inside the editor (combo box and its text part)
                closeEditor(editor, true);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void OrderLineEditor::prepareRow(int tableRow)
{
    MSFlexGrid1->setRowHeight(tableRow, px(kRowHeightTwips));
}

void OrderLineEditor::setRowHeights()
{
    for (int r = 0; r < MSFlexGrid1->rowCount(); ++r)
        prepareRow(r);
}

// Tries three places in turn: a free row 1, then, if merging is allowed, a line of the same name,
// then a new row at the end. Returns true only if a line was written or its quantity raised.
bool OrderLineEditor::pickDish(const PickedDish &dish, bool mayMerge)
{
    const QString discount = newLineDiscount();
    // The order detail window writes the price as the amount; the others price x discount / 100.
    const QString amount
        = m_kind == OrderWindowKind::Detail ? dish.price : OrderTotals::pickAmount(dish.price, discount);
    bool written = false;
    auto writeRow = [&](int row) {
        setCellText(row, ColCode, dish.code);
        setCellText(row, ColName, dish.name);
        setCellText(row, ColPrice, dish.price);
        setCellText(row, ColUnit, dish.unit);
        setCellText(row, ColQuantity, QStringLiteral("1"));
        setCellText(row, ColDiscount, discount);
        setCellText(row, ColAmount, amount);
        written = true;
    };

    bool handled = false;
    // Row 1 is free when it holds no dish; a dish without a code keeps its row.
    if (cellText(1, ColCode).isEmpty() && cellText(1, ColName).isEmpty()) {
        writeRow(1);
        handled = true;
    }
    if (!handled && mayMerge) {
        for (int r = 1; r <= lineCount(); ++r) {
            // Lines are matched by name alone, and only the first match counts; its price and
            // discount stay as they are.
            if (cellText(r, ColName) != dish.name)
                continue;
            handled = true;
            // A quantity of 2 becomes 3. One that is not a number is left alone, and since the
            // line counts as handled, no new row is added either.
            if (const auto q = Money::parse(cellText(r, ColQuantity))) {
                if (const auto more = q->plus(Money::fromWhole(1))) {
                    setCellText(r, ColQuantity, more->toText());
                    written = true;
                }
            }
            break;
        }
    }
    // In the new-order and dine-in windows a line without an amount (price or discount not
    // a number) is not appended; the order detail window appends it with the price as it is.
    if (!handled && (m_kind == OrderWindowKind::Detail || !amount.isEmpty())) {
        MSFlexGrid1->insertRow(lineCount());
        // lineCount has grown by now: with 3 rows, insertRow(3) adds a fourth and the dish goes
        // into row 4.
        writeRow(lineCount());
    }
    // Gives an inserted row the fixed height too.
    setRowHeights();
    RecalcOrderTotals();
    return written;
}

Status OrderLineEditor::fillRequestList()
{
    // Cleared first, so that filling the list again does not repeat its entries.
    combo1->clear();
    if (m_kind == OrderWindowKind::Detail)
        combo1->addItem(QString());
    return FillListFromTable(QStringLiteral("Prestige"), combo1);
}
