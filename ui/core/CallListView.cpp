#include "CallListView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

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
        }
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, m_picture);
    }

private:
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

private:
    CallListView *m_view;
};

CallListView::CallListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setItemDelegate(new CallListDelegate(this));
    // The rows by log row: a new top-level row is added to the index; anything else that
    // changes the rows (a removal, a reset, a sort, changed data) has it read again.
    QAbstractItemModel *rows = model();
    auto forget = [this] { m_byRowKept = false; };
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!m_byRowKept || parent.isValid())
            return;
        for (int i = first; i <= last; ++i)
            if (QTreeWidgetItem *row = topLevelItem(i))
                m_byRow.insert(row->data(0, Qt::UserRole).toLongLong(), row);
    });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(rows, &QAbstractItemModel::rowsMoved, this, forget);
    connect(rows, &QAbstractItemModel::modelReset, this, forget);
    connect(rows, &QAbstractItemModel::layoutChanged, this, forget);
    connect(rows, &QAbstractItemModel::dataChanged, this, forget);
    setVerticalScrollBar(new CallListScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new CallListScrollBar(Qt::Horizontal, this));
}

CallListView::~CallListView()
{
    // The tree clears its rows as it goes, after this part of it has gone: the index of
    // rows no longer listens.
    disconnect(model(), nullptr, this, nullptr);
}

QTreeWidgetItem *CallListView::itemOfRow(qint64 rowId) const
{
    if (!m_byRowKept) {
        m_byRow.clear();
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = topLevelItem(i);
            m_byRow.insert(row->data(0, Qt::UserRole).toLongLong(), row);
        }
        m_byRowKept = true;
    }
    return m_byRow.value(rowId);
}

void CallListView::insertCall(int index, QTreeWidgetItem *item)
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
    QTreeWidgetItem *first = topLevelItem(0);
    const QRect before = visualItemRect(first);
    const QSize portBefore = port->size();
    const int xBefore = horizontalScrollBar()->value();

    insertTopLevelItem(0, item);
    // Lay the rows out now, without the full repaint a layout asks for.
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
    port->update(QRect(0, added.top(), port->width(), step));
    // A list shorter than the screen gains a place at its end.
    const QRect last = visualItemRect(topLevelItem(topLevelItemCount() - 1));
    if (last.top() < port->height())
        port->update(QRegion(0, last.top(), port->width(), last.height()) - moving);
    // The current row's frame and a selection are painted over their neighbours' edges:
    // they, and the rows beside them, are painted where they now stand (a row that has
    // just moved off the screen leaves its look in a place column above).
    auto paintAround = [&](QTreeWidgetItem *row) {
        const QRect r = visualItemRect(row);
        if (r.isValid())
            port->update(QRect(0, r.top() - r.height(), port->width(), 3 * r.height()) & port->rect());
    };
    if (QTreeWidgetItem *current = currentItem())
        paintAround(current);
    const QList<QTreeWidgetItem *> picked = selectedItems();
    if (picked.size() <= 8)
        for (QTreeWidgetItem *row : picked)
            paintAround(row);
    else
        port->update();
}

void CallListView::doItemsLayout()
{
    if (!m_quietLayout) {
        QTreeWidget::doItemsLayout();
        return;
    }
    // The rows' places change, their looks do not: insertCall paints what moved. The
    // header's columns stay as they were.
    QWidget *port = viewport();
    QWidget *headerPort = header()->viewport();
    const bool headerQuiet = headerPort->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    headerPort->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeWidget::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    headerPort->setAttribute(Qt::WA_UpdatesDisabled, headerQuiet);
}

void CallListView::paintEvent(QPaintEvent *event)
{
    m_paintRegion = event->region();
    QTreeWidget::paintEvent(event);
    m_paintRegion = QRegion();
}
