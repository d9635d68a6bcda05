/*
 * Fills a grid with dishes read from the database and hands the dish the user picks to the order's
 * line editor. Showing all dishes, the three search boxes and a click on a category each build a
 * DishQuery and end in LoadMenuGrid, which replaces the whole grid, shades past dishes in a new
 * delivery order and drops the sort arrow. Sorting works on the grid's own texts, without a new
 * read. The window kind decides which controls exist, so optional ones are null in the Detail
 * kind. The customer key source has to be set before a load for the shading to appear.
 */
#include "DishMenu.h"

#include "OrderButton.h"
#include "orders/Money.h"
#include "ui/core/Twips.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

using FormSkin::px;
using Twips::place;
using Twips::placeLabel;

namespace
{

// Captions and widths are both indexed by the Column enum, so a new column needs an entry in each
// at the same position. Widths are in twips and go through px before use.
const char *const kHeaders[DishMenu::kColumns] = { "", "编号", "品名", "单价", "库存", "单位" };
const int kWidths[DishMenu::kColumns] = { 160, 960, 1440, 640, 640, 640 };
// The arrow at the front of a caption is the only record of the sort state. It must stay one
// character long, because sortByColumn strips it with mid(1).
const QString kAscending = QStringLiteral("↓");
const QString kDescending = QStringLiteral("↑");

QLineEdit *makeBox(QWidget *parent, const QString &name, const QString &tip)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

// Numbers compare as numbers and come before other texts, which compare as texts.
bool cellLess(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const double da = a.trimmed().toDouble(&okA);
    const double db = b.trimmed().toDouble(&okB);
    // With both numeric, 9 comes before 10; compared as texts, 10 would come first.
    if (okA && okB)
        return da < db;
    // Exactly one is a number here, and a is less when it is that one: "7" against "A1" gives
    // true, the other way round false.
    if (okA != okB)
        return okA;
    return a < b;
}

}

// Builds the controls as children of the window, so Qt deletes them with it. Controls that depend
// on the kind are made before placeDefault runs, since that places them by kind.
DishMenu::DishMenu(QWidget *window, OrderWindowKind kind, OrderLineEditor *lines)
    : QObject(window)
    , m_kind(kind)
    , m_lines(lines)
{
    setObjectName(QStringLiteral("DishMenu"));

    datagrid3 = new QTableWidget(window);
    datagrid3->setObjectName(QStringLiteral("datagrid3"));
    datagrid3->setColumnCount(kColumns);
    datagrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    datagrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    datagrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    datagrid3->verticalHeader()->hide();
    datagrid3->verticalHeader()->setDefaultSectionSize(px(330));
    datagrid3->horizontalHeader()->setFixedHeight(px(330));
    // Fixed sections cannot be dragged by the user, so the widths worked out by fitNumberColumns
    // stay as set.
    datagrid3->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    datagrid3->horizontalHeader()->setHighlightSections(false);
    // Comes before the widths are set: the header would otherwise hold the narrow first column to
    // the style's larger minimum.
    datagrid3->horizontalHeader()->setMinimumSectionSize(1);
    datagrid3->horizontalHeader()->setSectionsClickable(true);
    QStringList headers;
    for (int c = 0; c < kColumns; ++c) {
        headers.append(QString::fromUtf8(kHeaders[c]));
        datagrid3->setColumnWidth(c, px(kWidths[c]));
    }
    datagrid3->setHorizontalHeaderLabels(headers);
    // A header press sorts; it does not select a column (which would make a dish "selected").
    QObject::disconnect(datagrid3->horizontalHeader(), &QHeaderView::sectionPressed, datagrid3, nullptr);
    QObject::disconnect(datagrid3->horizontalHeader(), &QHeaderView::sectionEntered, datagrid3, nullptr);

    productNO = makeBox(window, QStringLiteral("productNO"), QStringLiteral("输入编号回车"));
    product = makeBox(window, QStringLiteral("product"), QStringLiteral("输入菜名回车"));
    productPrice = makeBox(window, QStringLiteral("productPrice"), QStringLiteral("输入单价回车"));
    productNOLabel = Twips::label(window, QStringLiteral("编号"));
    productLabel = Twips::label(window, QStringLiteral("菜 名"));
    productPriceLabel = Twips::label(window, QStringLiteral("单价"));

    Image3 = new QToolButton(window);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setToolTip(QStringLiteral("显示全部菜单"));
    Image3->setAutoRaise(true);
    // Without focus on click, an editor open in the order lines is not left when the menu is
    // reloaded.
    Image3->setFocusPolicy(Qt::NoFocus);
    Image3->setIcon(window->style()->standardIcon(QStyle::SP_BrowserReload));

    Image4 = new OrderButton(QStringLiteral("Image4"), QStringLiteral("选 择"), window);

    // The class gives these pointers no initial value, so they are cleared before the kind is
    // looked at. fillCategoryList and quickEntry test them for null.
    ListView1 = nullptr;
    Text2 = nullptr;
    Label11 = nullptr;
    Label1 = nullptr;
    if (kind != OrderWindowKind::Detail) {
        ListView1 = new QTreeWidget(window);
        ListView1->setObjectName(QStringLiteral("ListView1"));
        ListView1->setColumnCount(1);
        ListView1->setHeaderLabels({ QStringLiteral("点分类选菜") });
        ListView1->setColumnWidth(0, px(1150));
        ListView1->setRootIsDecorated(false);
        ListView1->setIndentation(0);
        connect(ListView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { filterByCategory(item->text(0)); });

        Text2 = makeBox(window, QStringLiteral("Text2"), QString());
        Label11 = Twips::label(window, QStringLiteral("编号录单"), QStringLiteral("Label11"));
        connect(Text2, &QLineEdit::returnPressed, this, &DishMenu::quickEntry);

        // Any mouse button pressed on a header sorts, the right and middle ones too.
        datagrid3->horizontalHeader()->viewport()->installEventFilter(this);
    }
    if (kind == OrderWindowKind::NewDelivery) {
        Label1 = Twips::label(window, QStringLiteral("注：有底色的表示此客户曾订过的菜单"), QStringLiteral("Label1"));
        Label1->setStyleSheet(
            QStringLiteral("background: transparent; ") + FormSkin::textColourRule(FormSkin::noteColour()));
    }

    connect(Image3, &QToolButton::clicked, this, &DishMenu::showAll);
    // A double click on it is one portion, as on the menu's own rows.
    OnceAction::connect(Image4, [this] { addSelectedDish(); });
    connect(datagrid3, &QTableWidget::cellDoubleClicked, this, [this](int, int) { addSelectedDish(); });
    connect(product, &QLineEdit::returnPressed, this, &DishMenu::searchByName);
    connect(productNO, &QLineEdit::returnPressed, this, &DishMenu::searchByCode);
    connect(productPrice, &QLineEdit::returnPressed, this, &DishMenu::searchByPrice);

    placeDefault();
}

// Coordinates are in twips. The grid, the search boxes and Image3 stand at the same place in all
// kinds; only the controls named in the switch move or are absent. Detail places just Image4
// there, its other optional controls being null.
void DishMenu::placeDefault()
{
    place(datagrid3, 8400, 960, 4695, 7095);
    place(productNO, 8760, 600, 1095, 285);
    place(product, 10440, 600, 1215, 285);
    place(productPrice, 12120, 600, 375, 285);
    placeLabel(productNOLabel, 8400, 600);
    placeLabel(productLabel, 9960, 600);
    placeLabel(productPriceLabel, 11760, 600);
    place(Image3, 12600, 480, 360, 360);
    switch (m_kind) {
    case OrderWindowKind::NewDelivery:
        place(Image4, 7440, 2160, 735, 330);
        place(ListView1, 7200, 2760, 1215, 3615);
        place(Text2, 3120, 6480, 735, 285);
        placeLabel(Label11, 2280, 6480);
        // Below the dish grid and inside the window (the design's place runs past its bottom edge).
        place(Label1, 8400, 8100, 4695, 300);
        break;
    case OrderWindowKind::Detail:
        place(Image4, 7440, 3240, 735, 330);
        break;
    case OrderWindowKind::DineIn:
        place(Image4, 7440, 2640, 735, 330);
        place(ListView1, 7200, 3240, 1215, 3615);
        place(Text2, 2400, 7680, 735, 285);
        placeLabel(Label11, 1560, 7680);
        break;
    }
}

// Names of the dishes this customer ordered before, for the shading. Another window kind, no key
// source or a blank key gives an empty list that counts as success, so LoadMenuGrid shows no
// message for it.
Result<QStringList> DishMenu::historyNames() const
{
    // The source is tested before the call, as calling an empty std::function throws.
    if (m_kind != OrderWindowKind::NewDelivery || !m_customerKey)
        return QStringList();
    const QString key = m_customerKey();
    if (key.trimmed().isEmpty())
        return QStringList();
    return DishQuery::orderedBy(Db::main(), key);
}

void DishMenu::LoadMenuGrid(const DishQuery &query)
{
    QList<QStringList> rows;
    // Unreadable: the menu shows its header and no dishes, and says why.
    const Result<QList<QVariantList>> read = query.rows(Db::main(),
        { QStringLiteral("Product_no"), QStringLiteral("product"), QStringLiteral("price"), QStringLiteral("kcl"),
            QStringLiteral("dw") });
    if (read)
        for (const QVariantList &r : *read)
            rows.append({ cellText(r[0]), cellText(r[1]), cellText(r[2]), cellText(r[3]), cellText(r[4]) });
    // The customer's dishes that cannot be read are not taken for none ordered before.
    const Result<QStringList> names = read ? historyNames() : Result<QStringList>(QStringList());
    const QSet<QString> history = names ? QSet<QString>(names->begin(), names->end()) : QSet<QString>();

    datagrid3->setUpdatesEnabled(false);
    datagrid3->clearContents();
    // clearContents leaves the header items alone, so the captions are written again to remove an
    // arrow left by sortByColumn.
    for (int c = 0; c < kColumns; ++c)
        setHeader(c, QString::fromUtf8(kHeaders[c]));
    datagrid3->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Index 1 is the dish name. History is matched by the exact name, not by the code.
        const bool shaded = history.contains(rows[r][1]);
        for (int c = ColCode; c <= ColUnit; ++c) {
            // Column c takes field c - 1, because column 0 holds no data: ColCode (1) reads field
            // 0, ColUnit (5) reads field 4.
            auto *item = new QTableWidgetItem(rows[r][c - 1]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (shaded)
                item->setBackground(shadeColour());
            datagrid3->setItem(r, c, item);
        }
    }
    // No row is current after a load, so addSelectedDish adds nothing until the user picks a dish
    // from the new rows.
    datagrid3->setCurrentItem(nullptr);
    datagrid3->clearSelection();
    fitNumberColumns();
    datagrid3->setUpdatesEnabled(true);
    // The messages wait until the grid is filled and repainting is on again, so it is not left
    // frozen behind them.
    if (!read)
        prompts().critical(menuNotReadMessage(read.error()));
    else if (!names)
        prompts().critical(historyNotReadMessage(names.error()));
}

// A price or stock is never cut: its column grows to its longest number (a stock to
// seven digits at least), and the name column gives up the room so the grid still shows
// every column without scrolling.
void DishMenu::fitNumberColumns()
{
    // Sums how far price and stock together outgrow their design widths; the name column is then
    // narrowed by that amount.
    int grown = 0;
    for (const int c : { int(ColPrice), int(ColStock) }) {
        const int design = px(kWidths[c]);
        int wanted = c == ColStock
            ? std::max(design, FormSkin::columnWidthFor(datagrid3, FormSkin::usualText(FormSkin::Usual::Stock)))
            : design;
        for (int r = 0; r < datagrid3->rowCount(); ++r) {
            if (const QTableWidgetItem *cell = datagrid3->item(r, c))
                wanted = std::max(wanted, FormSkin::columnWidthFor(datagrid3, cell->text()));
        }
        grown += wanted - design;
        datagrid3->setColumnWidth(c, wanted);
    }
    const int headerOnly = datagrid3->horizontalHeader()->sectionSizeHint(ColName);
    // The name column never goes below its header's width, or its design width if that is smaller.
    // With a design of 90 pixels and a header of 40, growth of 20 leaves 70, while growth of 60
    // leaves 40 and not 30.
    datagrid3->setColumnWidth(ColName, qMax(px(kWidths[ColName]) - grown, qMin(headerOnly, px(kWidths[ColName]))));
}

void DishMenu::showAll()
{
    LoadMenuGrid(DishQuery::all());
}

// The three searches do not combine: each one loads afresh from its own box and ignores the other
// two. A blank box leaves the grid as it stands.
void DishMenu::searchByName()
{
    const QString text = product->text().trimmed();
    if (!text.isEmpty())
        LoadMenuGrid(DishQuery::nameContains(text));
}

void DishMenu::searchByCode()
{
    const QString text = productNO->text().trimmed();
    if (!text.isEmpty())
        LoadMenuGrid(DishQuery::codeContains(text));
}

void DishMenu::searchByPrice()
{
    const QString text = productPrice->text().trimmed();
    if (!text.isEmpty())
        LoadMenuGrid(DishQuery::priceIs(text));
}

void DishMenu::filterByCategory(const QString &category)
{
    LoadMenuGrid(DishQuery::categoryContains(category));
}

// Returns success without doing anything for the Detail kind, which has no category list.
// Otherwise it can be called again at any time to refresh the list.
Status DishMenu::fillCategoryList()
{
    if (!ListView1)
        return {};
    // Categories added or renamed in their editor show at once.
    if (!m_followsCategories) {
        // The connection is made once only. The slot calls this method again, and without the flag
        // each refresh would add another connection. It is made before the read, so a later notice
        // can fill a list whose first read failed.
        m_followsCategories = true;
        connect(&notices(), &ChangeNotices::lookupListChanged, this, [this](const QString &table) {
            if (table.compare(QStringLiteral("department"), Qt::CaseInsensitive) == 0)
                TellListFailures({ fillCategoryList() });
        });
    }
    // The names are read before the old list is cleared, so a failed read leaves the categories on
    // screen.
    const Result<QStringList> names = ListFromTable(QStringLiteral("department"));
    if (!names)
        return Status::failure(listNotReadMessage(names.error()));
    ListView1->clear();
    for (const QString &name : *names)
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList { name }));
    return {};
}

// Reuses the header item where there is one and creates it otherwise; the table takes ownership of
// a new item.
void DishMenu::setHeader(int column, const QString &text)
{
    QTableWidgetItem *item = datagrid3->horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem;
        datagrid3->setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
}

QString DishMenu::headerText(int column) const
{
    const QTableWidgetItem *item = datagrid3->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// Sorts the rows in the grid by one column and marks its caption. A first press turns "单价" into
// "↓单价", ascending; the next gives "↑单价", descending; a third is ascending again. Pressing another
// column starts that one ascending, as its caption has no arrow.
void DishMenu::sortByColumn(int column)
{
    if (!sorts() || column < 0 || column >= kColumns)
        return;
    // Has to be read before the loop below strips the arrows.
    const bool descending = headerText(column).startsWith(kAscending);
    for (int c = 0; c < kColumns; ++c) {
        const QString h = headerText(c);
        if (h.startsWith(kAscending) || h.startsWith(kDescending))
            setHeader(c, h.mid(1));
    }
    // Rows move whole, their shading with them.
    struct Row {
        QStringList texts;
        bool shaded;
    };
    QList<Row> rows;
    for (int r = 1; r <= dishCount(); ++r) {
        Row row { {}, isShaded(r) };
        for (int c = 0; c < kColumns; ++c)
            row.texts.append(dishText(r, c));
        rows.append(row);
    }
    // Stable, and descending swaps the arguments rather than reversing the result, so rows with
    // equal cells keep their present order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return descending ? cellLess(b.texts[column], a.texts[column]) : cellLess(a.texts[column], b.texts[column]);
    });
    datagrid3->setUpdatesEnabled(false);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = ColCode; c <= ColUnit; ++c) {
            QTableWidgetItem *item = datagrid3->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                datagrid3->setItem(r, c, item);
            }
            item->setText(rows[r].texts[c]);
            // An empty brush clears the shade left by the row that stood here before.
            item->setBackground(rows[r].shaded ? QBrush(shadeColour()) : QBrush());
        }
    }
    datagrid3->setUpdatesEnabled(true);
    setHeader(column, (descending ? kDescending : kAscending) + headerText(column));
}

// Watches the header's viewport, where the constructor installs it for the kinds that sort. The
// second press of a double click arrives as a different event type, so it does not sort again.
bool DishMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    QHeaderView *header = datagrid3->horizontalHeader();
    if (watched == header->viewport()) {
        // Beyond the last column nothing sorts.
        const int column = header->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (column >= 0)
            sortByColumn(column);
        // The press is consumed, so the header does not act on it as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

int DishMenu::dishCount() const
{
    return datagrid3->rowCount();
}

// Rows count from 1 here, while the table counts from 0: row 1 is item row 0. A missing cell reads
// as empty text.
QString DishMenu::dishText(int row, int column) const
{
    const QTableWidgetItem *item = datagrid3->item(row - 1, column);
    return item ? item->text() : QString();
}

bool DishMenu::isShaded(int row) const
{
    // One cell is enough to tell, because LoadMenuGrid and sortByColumn shade a row's cells
    // together.
    const QTableWidgetItem *item = datagrid3->item(row - 1, ColCode);
    return item && item->background().style() != Qt::NoBrush && item->background().color() == shadeColour();
}

void DishMenu::selectDish(int row)
{
    datagrid3->setCurrentCell(row - 1, ColName);
}

bool DishMenu::addSelectedDish()
{
    const int row = datagrid3->currentRow();
    if (row < 0 || row >= dishCount() || !m_lines)
        return false; // no dish row picked: nothing is added
    // currentRow counts from 0 and dishText from 1, hence the added 1.
    const PickedDish dish { dishText(row + 1, ColCode), dishText(row + 1, ColName), dishText(row + 1, ColPrice),
        dishText(row + 1, ColUnit) };
    // Only a new delivery order forbids merging: there, picking the same dish twice gives two
    // lines.
    return m_lines->pickDish(dish, m_kind != OrderWindowKind::NewDelivery);
}

bool DishMenu::quickEntry()
{
    if (!Text2 || !m_lines)
        return false;
    const QString code = Text2->text().trimmed();
    if (code.isEmpty())
        return false;
    const Result<QList<QVariantList>> found = DishQuery::codeIs(code).rows(Db::main(),
        { QStringLiteral("Product_no"), QStringLiteral("product"), QStringLiteral("price"), QStringLiteral("dw") });
    if (!found || found->isEmpty())
        return false; // no such code: the text stays in the box
    // If several dishes share the code, the first one read is taken. This query leaves out the
    // stock, so the unit is field 3 here and not field 4 as in LoadMenuGrid.
    const QVariantList &r = found->first();
    const PickedDish dish { cellText(r[0]), cellText(r[1]), cellText(r[2]), cellText(r[3]) };
    const bool added = m_lines->pickDish(dish, false);
    // Emptied even when pickDish wrote no line; only a code that was not found stays in the box.
    Text2->clear();
    return added;
}
