/*
 * Shows the dish catalogue as a grid over rows held in memory and passes each change to
 * ProductCatalogue, whose refusals and results come back as messages. A DishQuery, from the load
 * or from one of the searches, goes through bind, which reloads the model, fits the columns and
 * makes the first row current. A cell edit runs through setData, which stores the text, reads back
 * what was kept and emits dataChanged, and that fits the columns again. The window owns the
 * catalogue and the model only borrows a pointer to it, so the constructor hands it over and the
 * destructor takes it back.
 */
#include "productmgr.h"

#include "OrderButton.h"
#include "OrderLineEditor.h"
#include "orders/DishQuery.h"
#include "orders/Money.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/NumberEdit.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

using FormSkin::px;

namespace
{

// The caption is UTF-8 and is decoded in headerData; the width is in twips and must pass through
// px before it reaches the grid.
struct GridColumnSpec {
    const char *caption;
    int widthTwips;
};
// The order must match ProductCatalogue::gridFields(), because setData uses one column index for
// both. The count of seven is also written out in the model's bounds and the column loops, so a
// new column means changing those too.
const GridColumnSpec kGridColumns[7] = { { "id", 0 }, { "编号", 1000 }, { "菜名", 1500 }, { "单价", 800 },
    { "所属分类", 1000 }, { "单位", 500 }, { "库存量", 700 } };

// Takes its position and size in twips. The parent owns the box, so the window's fields are plain
// pointers that nobody deletes.
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(width), px(height));
    return b;
}

}

// ---- ProductGridModel ----

ProductGridModel::ProductGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// A failed read still goes through the model reset with an empty list, so the view never keeps
// rows of an earlier query.
bool ProductGridModel::load(const DishQuery &query)
{
    Result<QList<QVariantList>> read = query.rows(Db::main(), ProductCatalogue::gridFields());
    const bool ok = bool(read);
    QList<QVariantList> rows = ok ? std::move(read.value()) : QList<QVariantList>();
    // The reset makes attached views drop their current cell and selection, which is why bind sets
    // a current cell afterwards.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    return ok;
}

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}
int ProductGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

// Out-of-range positions give an invalid QVariant. The column is checked against the fixed seven
// and not against the row's own length, so a query must deliver seven values per row.
QVariant ProductGridModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= 7)
        return {};
    return m_rows[row][column];
}

// Gives 0 for a row that does not exist, since an invalid QVariant converts to 0.
qint64 ProductGridModel::idAt(int row) const
{
    return value(row, 0).toLongLong();
}

// Display and edit roles share one text, so a cell editor opens with exactly what the cell showed
// and setData can compare against the same form.
QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(value(index.row(), index.column()));
    return {};
}

// Row headers fall through to the base class, which numbers them from 1.
QVariant ProductGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
        return QString::fromUtf8(kGridColumns[section].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Editing needs a catalogue, an administrator and a column other than the id in column 0. Once the
// destructor has cleared the catalogue, no cell is editable.
Qt::ItemFlags ProductGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() > 0 && m_catalogue && m_catalogue->isAdministrator())
        f |= Qt::ItemIsEditable;
    return f;
}

// Stores one cell through the catalogue and returns true only when the row in memory has changed
// too. A refusal leaves the old value in place and sends the reason out through editRefused.
bool ProductGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0 || !m_catalogue)
        return false;
    const int row = index.row();
    const QString text = value.toString();
    // Compares texts, not numbers: if the cell shows 12.5, typing 12.5 ends here, while typing
    // 12.50 goes on to the store.
    if (text == cellText(m_rows[row][index.column()]))
        return false; // nothing changed
    const QString field = ProductCatalogue::gridFields().at(index.column());
    const Status stored = m_catalogue->update(idAt(row), field, text, m_rows[row][index.column()]);
    if (!stored) {
        emit editRefused(stored.error());
        return false;
    }
    // Show the value as stored (a price typed "12.50" is kept as 12.5).
    const std::optional<QVariant> now = m_catalogue->storedValue(idAt(row), field);
    // When the stored value cannot be read back, the typed text stands in for it until the next
    // load.
    m_rows[row][index.column()] = now ? *now : QVariant(text);
    emit dataChanged(index, index);
    return true;
}

// ---- productmgr ----

productmgr::productmgr(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("productmgr"));
    setWindowTitle(QStringLiteral("产品管理"));
    setFixedDialog(6015, 8880);
    setWindowFlag(Qt::Tool, true); // no task-bar button

    Twips::labelAt(this, QStringLiteral("编号"), 360, 240);
    productNO = box(this, QStringLiteral("productNO"), 960, 240, 1695, 285);
    Twips::labelAt(this, QStringLiteral("菜 名"), 3120, 240);
    product = box(this, QStringLiteral("product"), 3720, 240, 1815, 285);
    Twips::labelAt(this, QStringLiteral("单价"), 360, 600);
    // Kept in a local as well, because fitLargest is called on the NumberEdit while the field is
    // declared as a plain QLineEdit.
    auto *price = new NumberEdit(this);
    price->setObjectName(QStringLiteral("productPrice"));
    price->setGeometry(px(960), px(600), px(495), px(285));
    productPrice = price;
    QLabel *unitCaption = Twips::labelAt(this, QStringLiteral("单位"), 1680, 600);
    ProductDw = box(this, QStringLiteral("ProductDw"), 2160, 600, 495, 285);
    QLabel *categoryCaption = Twips::labelAt(this, QStringLiteral("分 类"), 3120, 600);
    department = new QComboBox(this);
    department->setObjectName(QStringLiteral("department"));
    department->setEditable(false);
    department->setGeometry(px(3720), px(600), px(1095), px(300));

    command3 = new OrderButton(QStringLiteral("command3"), QStringLiteral("新建"), this);
    command3->setGeometry(px(4920), px(600), px(735), px(330));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setToolTip(QStringLiteral("双击直接修改"));
    DataGrid1->setGeometry(px(0), px(960), px(5895), px(7455));

    // The price box holds the largest price a dish may have: the rest of its line moves
    // right by what it grew, and the window, the grid and the name box above grow with it.
    if (const int grown = price->fitLargest(); grown > 0) {
        // With a growth of 30 pixels the name box, the window and the grid each become 30 wider,
        // and the five widgets to the right of the price box move 30 to the right, keeping their
        // gaps.
        product->resize(product->width() + grown, product->height());
        for (QWidget *after :
            std::initializer_list<QWidget *> { unitCaption, ProductDw, categoryCaption, department, command3 })
            after->move(after->x() + grown, after->y());
        setFixedSize(width() + grown, height());
        DataGrid1->resize(DataGrid1->width() + grown, DataGrid1->height());
        centreOnScreen();
    }
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setDefaultSectionSize(px(270));
    // Qt never makes a section narrower than this minimum, so zero lets the narrow columns take
    // the widths they are given.
    DataGrid1->horizontalHeader()->setMinimumSectionSize(0);

    command2 = new OrderButton(QStringLiteral("command2"), QStringLiteral("选择"), this);
    command2->setGeometry(px(1200), px(8520), px(735), px(330));
    command1 = new OrderButton(QStringLiteral("command1"), QStringLiteral("删除"), this);
    command1->setGeometry(px(2160), px(8520), px(735), px(330));
    command4 = new OrderButton(QStringLiteral("command4"), QStringLiteral("关闭"), this);
    command4->setGeometry(px(3120), px(8520), px(735), px(330));

    // Load: the rights hold until the window closes.
    // Not opened: the catalogue then fails each change with its message; the grid stays empty.
    const QSqlDatabase db = Db::main();
    // The right is looked up once here; the model's flags, the edit triggers and the delete button
    // all ask the catalogue for that one answer.
    m_catalogue = std::make_unique<ProductCatalogue>(db, HasRight(QStringLiteral("per")));
    m_model = new ProductGridModel(this);
    m_model->setCatalogue(m_catalogue.get());
    DataGrid1->setModel(m_model);
    DataGridFresh();
    DataGrid1->setEditTriggers(isAdministrator()
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
    command1->setVisible(isAdministrator());
    TellListFailures({ FillListFromTable(QStringLiteral("department"), department) });
    // No category is preselected; addClicked turns the index -1 into a null string.
    department->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("department"), department);

    OnceAction::connect(command3, [this] { addClicked(); });
    OnceAction::connect(command1, [this] { deleteClicked(); });
    connect(command2, &QPushButton::clicked, this, &productmgr::pickClicked);
    connect(command4, &QPushButton::clicked, this, &QWidget::close);
    // The boxes for a new dish double as search boxes: Return in the name, code or price box
    // searches, while command3 adds.
    connect(product, &QLineEdit::returnPressed, this, &productmgr::searchByName);
    connect(productNO, &QLineEdit::returnPressed, this, &productmgr::searchByCode);
    connect(productPrice, &QLineEdit::returnPressed, this, &productmgr::searchByPrice);
    connect(m_model, &ProductGridModel::editRefused, this, [](const QString &message) { prompts().message(message); });
    // A price or stock changed in place may be longer than the column holds.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &productmgr::fitNumberColumns);
    // Closing destroys the window, so a pointer obtained from openFor must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
}

// Members are destroyed before the QWidget base deletes its children, so m_catalogue is gone while
// the model and the grid still exist for a moment.
productmgr::~productmgr()
{
    // The grid goes after the rules it edits through; leave it none to call.
    m_model->setCatalogue(nullptr);
}

// Every change of rows comes through here. Widths are worked out anew for each query, so a long
// price in an earlier result does not keep its column wide.
void productmgr::bind(const DishQuery &query)
{
    // The result is not used: a query that cannot run shows as an empty grid with no current cell.
    m_model->load(query);
    for (int c = 0; c < 7; ++c)
        DataGrid1->setColumnWidth(c, px(kGridColumns[c].widthTwips));
    // The id stays in the model for idAt although it is not shown; the current cell is therefore
    // set in column 1, the first visible one.
    DataGrid1->setColumnHidden(0, true);
    fitNumberColumns();
    // Right after a bind the first row is the current one, as the grid always has one.
    if (m_model->rowCount() > 0)
        DataGrid1->setCurrentIndex(m_model->index(0, 1));
}

// A price or stock is never cut (a stock runs to seven digits, which the design's column
// does not hold): its column grows to its longest number, every column holds its caption,
// and the name column gives up what the columns then need beyond the grid's room, down to
// a usual name, so the grid shows every column without scrolling sideways, also beside the
// scroll bar of a long catalogue.
void productmgr::fitNumberColumns()
{
    constexpr int kPrice = 3;
    constexpr int kStock = 6;
    constexpr int kName = 2;
    QHeaderView *header = DataGrid1->horizontalHeader();
    // Starts at 1 to pass over the hidden id. Each width begins as the larger of the design width
    // and what the caption needs, and only price and stock are then measured row by row.
    for (int c = 1; c < 7; ++c) {
        int wanted = std::max(px(kGridColumns[c].widthTwips), header->sectionSizeHint(c));
        if (c == kStock)
            wanted = std::max(wanted, FormSkin::columnWidthFor(DataGrid1, FormSkin::usualText(FormSkin::Usual::Stock)));
        if (c == kPrice || c == kStock)
            for (int r = 0; r < m_model->rowCount(); ++r)
                wanted = std::max(wanted, FormSkin::columnWidthFor(DataGrid1, m_model->index(r, c).data().toString()));
        DataGrid1->setColumnWidth(c, wanted);
    }
    int total = 0;
    for (int c = 1; c < 7; ++c)
        total += DataGrid1->columnWidth(c);
    const int name = DataGrid1->columnWidth(kName);
    // Capped at the present width, so that name - least below cannot be negative and the name
    // column is never widened here.
    const int least = std::min(name,
        std::max(header->sectionSizeHint(kName),
            FormSkin::columnWidthFor(DataGrid1, FormSkin::usualText(FormSkin::Usual::Name))));
    // For example, with columns of 620 in a room of 580, over is 40, and a name column of 150
    // shrinks to 110. If least is 90, it can give up 60 at most, however large over is.
    const int over = total - columnsRoom();
    if (over > 0)
        DataGrid1->setColumnWidth(kName, name - std::min(over, name - least));
}

// The width the grid gives its columns: its inside less the row numbers and, when the rows
// run past its foot, less the vertical scroll bar (it narrows the grid by its width).
int productmgr::columnsRoom() const
{
    // This also runs from the constructor, before the window is shown, so the style must be
    // applied first for the frame width and size hints to be the final ones.
    DataGrid1->ensurePolished();
    const int frame = 2 * DataGrid1->frameWidth();
    const QHeaderView *rowNumbers = DataGrid1->verticalHeader();
    const int numbers = rowNumbers->isHidden() ? 0 : rowNumbers->sizeHint().width();
    const int height = DataGrid1->height() - frame - DataGrid1->horizontalHeader()->sizeHint().height();
    const int rows = m_model->rowCount() * rowNumbers->defaultSectionSize();
    // Worked out from the row count, so it does not depend on the scroll bar having been laid out.
    // With rows of 18 in a height of 470, 26 rows (468) need no bar and 27 (486) do. The rows must
    // already be loaded.
    const int scrollBar = rows > height
        ? DataGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DataGrid1->verticalScrollBar())
        : 0;
    return DataGrid1->width() - frame - numbers - scrollBar;
}

// Also ends a search: after an add or a delete the grid shows the whole catalogue again.
void productmgr::DataGridFresh()
{
    bind(DishQuery::all());
}

void productmgr::addClicked()
{
    // The values are matched by position: name, code, price, unit, category. They go on as typed,
    // and judging them is left to the catalogue.
    const NewDish dish { product->text(), productNO->text(), productPrice->text(), ProductDw->text(),
        department->currentIndex() >= 0 ? department->currentText() : QString() };
    const ProductCatalogue::AddResult result = m_catalogue->add(dish);
    switch (result.outcome) {
    case ProductCatalogue::AddOutcome::Refused:
        prompts().message(result.message);
        return;
    // The boxes keep what was typed, as they do after a refusal, but the grid is reloaded.
    case ProductCatalogue::AddOutcome::Duplicate:
        prompts().message(result.message);
        DataGridFresh();
        return;
    case ProductCatalogue::AddOutcome::Added:
        product->clear();
        productNO->clear();
        productPrice->clear();
        ProductDw->clear();
        department->setCurrentIndex(-1);
        prompts().message(result.message);
        DataGridFresh();
        return;
    }
}

void productmgr::deleteClicked()
{
    if (!prompts().confirm(CatalogueText::confirmDelete))
        return;
    // Read after the question is answered, so the row is the one current at that moment; an empty
    // grid has none and ends with a message.
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid()) {
        prompts().message(CatalogueText::rowGone);
        return;
    }
    const Status removed = m_catalogue->remove(m_model->idAt(current.row()));
    if (!removed) {
        prompts().message(removed.error());
        return;
    }
    DataGridFresh();
}

// Points the catalogue's picks at one order window. A null `lines` leaves dishPicked without a
// receiver, and pickClicked then does nothing.
productmgr *productmgr::openFor(OrderLineEditor *lines)
{
    productmgr *catalogue = WindowRegistry::instance().open<productmgr>();
    // A later order window takes over the open catalogue.
    disconnect(catalogue, &productmgr::dishPicked, nullptr, nullptr);
    // `lines` is also the connection's context object, so Qt drops the connection when it is
    // destroyed and the captured pointer is not used afterwards.
    if (lines)
        connect(catalogue, &productmgr::dishPicked, lines,
            [lines](const PickedDish &dish) { lines->pickDish(dish, false); });
    return catalogue;
}

void productmgr::pickClicked()
{
    // Only an order window that opened the catalogue for a dish receives it; none of this
    // system's windows asks.
    const QModelIndex current = DataGrid1->currentIndex();
    if (!isSignalConnected(QMetaMethod::fromSignal(&productmgr::dishPicked)) || !current.isValid())
        return;
    const int row = current.row();
    // A stock that is zero, negative or not readable as an amount stops the pick, and the window
    // stays open for another choice.
    const auto stock = Money::fromVariant(m_model->value(row, 6));
    if (!stock || stock->units() <= 0) {
        prompts().critical(QStringLiteral("库存不足，不能开单"), QStringLiteral("库存警告"));
        return;
    }
    // Sends code, name, price and unit as the texts shown in the grid, passing over the category
    // in column 4. The receiver runs within the emit, so it has the dish before the window closes.
    emit dishPicked({ cellText(m_model->value(row, 1)), cellText(m_model->value(row, 2)),
        cellText(m_model->value(row, 3)), cellText(m_model->value(row, 5)) });
    close();
}

// A blank box leaves the present rows alone; it does not bring back the whole catalogue.
void productmgr::searchByName()
{
    const QString text = product->text().trimmed();
    if (!text.isEmpty())
        bind(DishQuery::nameContains(text));
}

void productmgr::searchByCode()
{
    const QString text = productNO->text().trimmed();
    if (!text.isEmpty())
        bind(DishQuery::codeContains(text));
}

// The price is handed on as trimmed text; no number is parsed here.
void productmgr::searchByPrice()
{
    const QString text = productPrice->text().trimmed();
    if (!text.isEmpty())
        bind(DishQuery::priceIs(text));
}
