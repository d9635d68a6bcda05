#include "CallListView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <algorithm>

namespace
{

// A scroll bar that paints from a picture of its last paint while it looks the same. A
// list of thousands of rows that grows by one keeps its slider's size and place, yet the
// bar is painted again on each layout of the list (the scroll area raises both its bars,
// which repaints them), and the style's gradients are costly to paint.
class CallListScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (underMouse() || isSliderDown()) {
            // Under the pointer the bar shows which part it is over: painted as usual.
            m_picture = QImage();
            setOpaque(false);
            QScrollBar::paintEvent(event);
            return;
        }
        const Look now = look();
        if (m_picture.isNull() || !(now == m_pictureLook)) {
            // Painted whole into the picture, as the bar paints itself away from the pointer.
            const qreal ratio = devicePixelRatio();
            QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            QStyleOptionSlider opt;
            initStyleOption(&opt);
            opt.subControls = QStyle::SC_All;
            opt.activeSubControls = QStyle::SC_None;
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
            painter.end();
            m_picture = picture;
            m_pictureLook = now;
            setOpaque(whollyOpaque(m_picture));
        }
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, m_picture);
    }

private:
    // A bar whose picture covers every pixel is painted without what lies under it. The
    // scroll area raises both bars each time it lays them out, after every new row, and
    // a bar that lets its parent show through has the list's frame painted again under
    // it each time.
    void setOpaque(bool opaque)
    {
        if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
            setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
    static bool whollyOpaque(const QImage &picture)
    {
        for (int y = 0; y < picture.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
        return true;
    }

    // What the bar's painting reads: its parts' places, its state, where the value stands
    // against the range (the arrows of an end look spent), the palette and the style.
    struct Look {
        QRect rect, slider, groove, addLine, subLine, addPage, subPage;
        int state = 0;
        bool empty = false, atStart = false, atEnd = false;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        qreal ratio = 1;
        bool operator==(const Look &) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        auto part
            = [&](QStyle::SubControl sc) { return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this); };
        Look l;
        l.rect = opt.rect;
        l.slider = part(QStyle::SC_ScrollBarSlider);
        l.groove = part(QStyle::SC_ScrollBarGroove);
        l.addLine = part(QStyle::SC_ScrollBarAddLine);
        l.subLine = part(QStyle::SC_ScrollBarSubLine);
        l.addPage = part(QStyle::SC_ScrollBarAddPage);
        l.subPage = part(QStyle::SC_ScrollBarSubPage);
        l.state = int(opt.state);
        l.empty = opt.minimum == opt.maximum;
        l.atStart = opt.sliderValue == opt.minimum;
        l.atEnd = opt.sliderValue == opt.maximum;
        l.palette = palette().cacheKey();
        l.style = style();
        l.ratio = devicePixelRatio();
        return l;
    }
    QImage m_picture;
    Look m_pictureLook;
};

}

// Paints the cells the paint in progress covers. A row is painted cell by cell; where only
// a strip of the list is painted (a new row) the cells outside it would be laid out and
// then clipped away whole.
class CallListDelegate : public QStyledItemDelegate
{
public:
    explicit CallListDelegate(CallListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_view->m_paintRegion.isEmpty() && !m_view->m_paintRegion.intersects(option.rect))
            return;
        QStyledItemDelegate::paint(painter, option, index);
    }

    // The layout of a new call asks the new first row for its height (the rows are all as
    // high as the first), which is measured by laying its texts out, and a new call's
    // number and time are new texts each time. A line's height comes from its fonts, not
    // from which digits it holds: while the rows are laid out after a new call, a cell of
    // text alone is measured once per font and text with its digits read as 0. Only the
    // height is asked then; the width is measured as before wherever a column is sized to
    // its contents.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_view->m_quietLayout || m_view->m_sizedToContents)
            return QStyledItemDelegate::sizeHint(option, index);
        if (index.data(Qt::SizeHintRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        constexpr auto textAlone = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate;
        if ((opt.features & ~textAlone) != QStyleOptionViewItem::None)
            return QStyledItemDelegate::sizeHint(option, index);
        QString key = opt.text;
        for (QChar &c : key)
            if (c >= u'1' && c <= u'9')
                c = u'0';
        const QStyle *style = opt.widget ? opt.widget->style() : nullptr;
        const int dpi = opt.widget ? opt.widget->logicalDpiY() : 0;
        auto of = std::find_if(m_heights.begin(), m_heights.end(),
            [&](const Heights &h) { return h.style == style && h.dpi == dpi && h.font == opt.font; });
        if (of == m_heights.end()) {
            if (m_heights.size() >= 8)
                m_heights.clear();
            m_heights.append({ opt.font, style, dpi, {} });
            of = m_heights.end() - 1;
        }
        if (const auto known = of->byText.constFind(key); known != of->byText.cend())
            return QSize(0, *known);
        if (of->byText.size() >= 1024)
            of->byText.clear();
        const int height = QStyledItemDelegate::sizeHint(option, index).height();
        of->byText.insert(key, height);
        return QSize(0, height);
    }

private:
    CallListView *m_view;
    // The heights measured, by font, style and screen (a list has one or two fonts).
    struct Heights {
        QFont font;
        const QStyle *style;
        int dpi;
        QHash<QString, int> byText;
    };
    mutable QList<Heights> m_heights;
};

// The rows of a call list: one level, no row read for its place or its flags.
class CallRowsModel : public QAbstractItemModel
{
public:
    explicit CallRowsModel(CallListView *view)
        : QAbstractItemModel(view)
    {
        m_header.m_isHeader = true;
        m_header.m_view = view;
    }
    ~CallRowsModel() override
    {
        for (CallRow *row : std::as_const(m_list)) {
            row->m_view = nullptr;
            delete row;
        }
        m_header.m_view = nullptr;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= m_list.size() || column >= m_columns)
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_list.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        return !parent.isValid() && !m_list.isEmpty() && m_columns > 0;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_list.size())
            return {};
        return m_list.at(index.row())->data(index.column(), role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
            return QAbstractItemModel::headerData(section, orientation, role);
        const QVariant text = m_header.data(section, role);
        if (role == Qt::DisplayRole && !text.isValid())
            return QString::number(section + 1); // a column without a header is numbered
        return text;
    }

    void setColumns(int columns)
    {
        columns = qMax(0, columns);
        if (columns == m_columns)
            return;
        if (columns > m_columns) {
            beginInsertColumns({}, m_columns, columns - 1);
            m_columns = columns;
            endInsertColumns();
        } else {
            beginRemoveColumns({}, columns, m_columns - 1);
            m_columns = columns;
            endRemoveColumns();
        }
    }
    int columns() const { return m_columns; }

    int place(const CallRow *row) const
    {
        // Rows are mostly sought one after another or near the top.
        if (m_hint >= 0 && m_hint < m_list.size() && m_list.at(m_hint) == row)
            return m_hint;
        const qsizetype at = m_list.indexOf(const_cast<CallRow *>(row));
        if (at >= 0)
            m_hint = int(at);
        return int(at);
    }
    void insert(int at, const QList<CallRow *> &rows)
    {
        if (rows.isEmpty())
            return;
        at = qBound(0, at, int(m_list.size()));
        beginInsertRows({}, at, at + int(rows.size()) - 1);
        m_list.insert(at, rows.size(), nullptr);
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_list[at + i] = rows.at(i);
        endInsertRows();
    }
    CallRow *take(int at)
    {
        if (at < 0 || at >= m_list.size())
            return nullptr;
        beginRemoveRows({}, at, at);
        CallRow *row = m_list.takeAt(at);
        row->m_view = nullptr;
        endRemoveRows();
        return row;
    }
    void clear()
    {
        beginResetModel();
        const QList<CallRow *> gone = std::exchange(m_list, {});
        for (CallRow *row : gone) {
            row->m_view = nullptr;
            delete row;
        }
        endResetModel();
    }
    void sort(int column, Qt::SortOrder order) override
    {
        if (column < 0 || column >= m_columns || m_list.size() < 2)
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // By the text each row shows, compared as it is (a cell without a value reads as an
        // empty text), as a tree widget sorts its items; equal texts keep their order.
        struct Keyed {
            QString text;
            int from;
        };
        QList<Keyed> keyed;
        keyed.reserve(m_list.size());
        for (qsizetype i = 0; i < m_list.size(); ++i)
            keyed.append({ m_list.at(i)->text(column), int(i) });
        if (order == Qt::AscendingOrder)
            std::stable_sort(
                keyed.begin(), keyed.end(), [](const Keyed &l, const Keyed &r) { return l.text < r.text; });
        else
            std::stable_sort(
                keyed.begin(), keyed.end(), [](const Keyed &l, const Keyed &r) { return r.text < l.text; });
        QList<int> newPlace(m_list.size());
        QList<CallRow *> sorted;
        sorted.reserve(m_list.size());
        for (qsizetype i = 0; i < keyed.size(); ++i) {
            newPlace[keyed.at(i).from] = int(i);
            sorted.append(m_list.at(keyed.at(i).from));
        }
        m_list = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &i : before)
            after.append(index(newPlace.at(i.row()), i.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    void changed(const CallRow *row, int column)
    {
        if (row == &m_header) {
            emit headerDataChanged(Qt::Horizontal, column, column);
            return;
        }
        const int at = place(row);
        if (at < 0 || column >= m_columns)
            return;
        const QModelIndex cell = index(at, column);
        emit dataChanged(cell, cell);
    }

    const QList<CallRow *> &list() const { return m_list; }
    CallRow m_header;

private:
    QList<CallRow *> m_list;
    int m_columns = 1;
    mutable int m_hint = -1;
};

CallRow::CallRow(const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i)
        setText(int(i), texts.at(i));
}

CallRow::~CallRow()
{
    if (m_view && !m_isHeader)
        m_view->rowGone(this);
}

QVariant CallRow::data(int column, int role) const
{
    if (column < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return column < m_shown.size() ? m_shown.at(column) : QVariant();
    for (const Value &v : m_values)
        if (v.column == column && v.role == role)
            return v.value;
    return {};
}

void CallRow::setData(int column, int role, const QVariant &value)
{
    if (column < 0)
        return;
    QVariant *held = nullptr;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column >= m_shown.size())
            m_shown.resize(column + 1);
        held = &m_shown[column];
    } else {
        for (Value &v : m_values)
            if (v.column == column && v.role == role)
                held = &v.value;
        if (!held)
            held = &m_values.emplaceBack(Value { column, role, QVariant() }).value;
    }
    if (*held == value && held->metaType() == value.metaType())
        return;
    *held = value;
    if (m_view)
        m_view->rowChanged(this, column);
}

CallListView::CallListView(QWidget *parent)
    : QTreeView(parent)
    , m_rows(new CallRowsModel(this))
{
    setModel(m_rows);
    setItemDelegate(new CallListDelegate(this));
    // As a tree widget chooses a row: one at a time.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows by log row: a new top-level row is added to the index; anything else that
    // changes the rows (a removal, a reset, a sort, changed data) has it read again.
    auto forget = [this] { m_byRowKept = false; };
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!m_byRowKept || parent.isValid())
            return;
        for (int i = first; i <= last; ++i)
            if (CallRow *row = topLevelItem(i))
                m_byRow.insert(row->data(0, Qt::UserRole).toLongLong(), row);
    });
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m_rows, &QAbstractItemModel::rowsMoved, this, forget);
    connect(m_rows, &QAbstractItemModel::modelReset, this, forget);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, forget);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (CallRow *row = itemFromIndex(index))
            emit itemClicked(row, index.column());
    });
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        if (CallRow *row = itemFromIndex(index))
            emit itemPressed(row, index.column());
    });
    setVerticalScrollBar(new CallListScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new CallListScrollBar(Qt::Horizontal, this));
}

CallListView::~CallListView()
{
    // The rows go with the model, after this part of the list has gone: the index of rows
    // no longer listens.
    disconnect(m_rows, nullptr, this, nullptr);
}

void CallListView::setColumnCount(int columns)
{
    m_rows->setColumns(columns);
}

int CallListView::columnCount() const
{
    return m_rows->columns();
}

void CallListView::setHeaderLabels(const QStringList &labels)
{
    if (columnCount() < labels.size())
        setColumnCount(int(labels.size()));
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_rows->m_header.setText(int(i), labels.at(i));
}

CallRow *CallListView::headerItem() const
{
    return &m_rows->m_header;
}

int CallListView::topLevelItemCount() const
{
    return int(m_rows->list().size());
}

CallRow *CallListView::topLevelItem(int index) const
{
    const QList<CallRow *> &rows = m_rows->list();
    return index >= 0 && index < rows.size() ? rows.at(index) : nullptr;
}

int CallListView::indexOfTopLevelItem(const CallRow *row) const
{
    return row && row->m_view == this ? m_rows->place(row) : -1;
}

void CallListView::insertTopLevelItem(int index, CallRow *row)
{
    if (!row || row->m_view || row->m_isHeader)
        return; // in a list already
    row->m_view = this;
    m_rows->insert(index, { row });
}

void CallListView::addTopLevelItems(const QList<CallRow *> &rows)
{
    QList<CallRow *> free;
    free.reserve(rows.size());
    for (CallRow *row : rows)
        if (row && !row->m_view && !row->m_isHeader) { // a row given twice goes in at its first place
            row->m_view = this;
            free.append(row);
        }
    m_rows->insert(topLevelItemCount(), free);
}

CallRow *CallListView::takeTopLevelItem(int index)
{
    return m_rows->take(index);
}

void CallListView::clear()
{
    if (selectionModel())
        selectionModel()->clear();
    m_rows->clear();
}

void CallListView::sortItems(int column, Qt::SortOrder order)
{
    header()->setSortIndicator(column, order);
    m_rows->sort(column, order);
}

CallRow *CallListView::currentItem() const
{
    return itemFromIndex(currentIndex());
}

void CallListView::setCurrentItem(CallRow *row)
{
    setCurrentIndex(indexFromItem(row));
}

CallRow *CallListView::itemAt(const QPoint &viewportPoint) const
{
    return itemFromIndex(indexAt(viewportPoint));
}

QRect CallListView::visualItemRect(const CallRow *row) const
{
    const QModelIndex base = indexFromItem(row);
    if (!base.isValid())
        return {};
    const int firstShown = header()->logicalIndexAt(-header()->offset());
    const int lastShown = header()->logicalIndexAt(header()->length() - header()->offset() - 1);
    return visualRect(base.siblingAtColumn(firstShown)) | visualRect(base.siblingAtColumn(lastShown));
}

QList<CallRow *> CallListView::selectedItems() const
{
    QList<CallRow *> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        if (CallRow *row = itemFromIndex(index); row && !rows.contains(row))
            rows.append(row);
    return rows;
}

QModelIndex CallListView::indexFromItem(const CallRow *row, int column) const
{
    const int at = indexOfTopLevelItem(row);
    return at < 0 ? QModelIndex() : m_rows->index(at, column);
}

CallRow *CallListView::itemFromIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_rows)
        return nullptr;
    return topLevelItem(index.row());
}

void CallListView::rowChanged(const CallRow *row, int column)
{
    m_rows->changed(row, column);
}

void CallListView::rowGone(CallRow *row)
{
    const int at = m_rows->place(row);
    if (at >= 0)
        m_rows->take(at);
}

CallRow *CallListView::itemOfRow(qint64 rowId) const
{
    if (!m_byRowKept) {
        m_byRow.clear();
        for (CallRow *row : m_rows->list())
            m_byRow.insert(row->data(0, Qt::UserRole).toLongLong(), row);
        m_byRowKept = true;
    }
    return m_byRow.value(rowId);
}

void CallListView::insertCall(int index, CallRow *item)
{
    QWidget *port = viewport();
    QScrollBar *bar = verticalScrollBar();
    const bool mayShift = index == 0 && topLevelItemCount() > 0 && isVisible() && port->updatesEnabled()
        && !isSortingEnabled() && !alternatingRowColors() && bar->value() == bar->minimum()
        && !isRowHidden(0, QModelIndex());
    if (!mayShift) {
        insertTopLevelItem(index, item);
        return;
    }
    CallRow *first = topLevelItem(0);
    const QRect before = visualItemRect(first);
    const QSize portBefore = port->size();
    const int xBefore = horizontalScrollBar()->value();

    insertTopLevelItem(0, item);
    // Lay the rows out now, without the full repaint a layout asks for.
    m_sizedToContents = false;
    for (int c = 0; c < header()->count(); ++c)
        m_sizedToContents = m_sizedToContents || header()->sectionResizeMode(c) == QHeaderView::ResizeToContents;
    m_quietLayout = true;
    doItemsLayout();
    m_quietLayout = false;

    const QRect added = visualItemRect(item);
    const QRect moved = visualItemRect(first);
    const int step = added.height();
    const bool shifted = step > 0 && added.top() == before.top() && moved.top() == before.top() + step
        && moved.height() == before.height() && port->size() == portBefore && bar->value() == bar->minimum()
        && horizontalScrollBar()->value() == xBefore;
    if (!shifted) {
        port->update();
        return;
    }
    // Everything from the old first row down moves one row; a place column stays, as the
    // places on the screen are the same. Then the new row is painted.
    QRegion moving(QRect(0, before.top(), port->width(), port->height() - before.top()));
    for (int column : std::as_const(m_placeColumns))
        if (column < columnCount() && !isColumnHidden(column))
            moving -= QRect(columnViewportPosition(column), 0, columnWidth(column), port->height());
    for (const QRect &band : moving)
        port->scroll(0, step, band);
    // The new row's place reads as the old first row's did ("01.").
    port->update(QRegion(0, added.top(), port->width(), step) & moving);
    // A list shorter than the screen gains a place at its end. (Rows of one height from
    // the top: the last is below the screen when its place is; the view finds a row's
    // place by searching its rows from the last one it was asked for.)
    const int lastRow = topLevelItemCount() - 1;
    if (!uniformRowHeights() || added.top() + qint64(lastRow) * step < port->height()) {
        const QRect last = visualItemRect(topLevelItem(lastRow));
        if (last.top() < port->height())
            port->update(QRegion(0, last.top(), port->width(), last.height()) - moving);
    }
    // The current row's frame and a selection are painted over their neighbours' edges:
    // they, and the rows beside them, are painted where they now stand (a row that has
    // just moved off the screen leaves its look in a place column above).
    auto paintAround = [&](CallRow *row) {
        const QRect r = visualItemRect(row);
        if (r.isValid())
            port->update(QRect(0, r.top() - r.height(), port->width(), 3 * r.height()) & port->rect());
    };
    if (CallRow *current = currentItem())
        paintAround(current);
    const QList<CallRow *> picked = selectedItems();
    if (picked.size() <= 8)
        for (CallRow *row : picked)
            paintAround(row);
    else
        port->update();
}

void CallListView::doItemsLayout()
{
    if (!m_quietLayout) {
        QTreeView::doItemsLayout();
        return;
    }
    // The rows' places change, their looks do not: insertCall paints what moved. The
    // header's columns stay as they were.
    QWidget *port = viewport();
    QWidget *headerPort = header()->viewport();
    const bool headerQuiet = headerPort->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    headerPort->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    headerPort->setAttribute(Qt::WA_UpdatesDisabled, headerQuiet);
}

void CallListView::paintEvent(QPaintEvent *event)
{
    m_paintRegion = event->region();
    QTreeView::paintEvent(event);
    m_paintRegion = QRegion();
    if (!m_failureText.isEmpty() && topLevelItemCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Text));
        const int margin = fontMetrics().averageCharWidth();
        painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_failureText);
    }
}

void CallListView::setFailureText(const QString &text)
{
    if (text == m_failureText)
        return;
    m_failureText = text;
    viewport()->update();
}
