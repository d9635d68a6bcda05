/*
 * Shows the rows of one SQL query in a table and deletes its current row on request. Each
 * successful bind makes a new model, swaps it in and retires the one before, so counts, cells and
 * the current id are read from whichever model is set now. The row id travels in hidden column 0:
 * the delete takes it from there, looks the row up in the database again, and lets the caller
 * refuse, remove and refresh.
 */
#include "ListGrid.h"

#include "FormSkin.h"
#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/ListRowDelete.h"
#include "core/Seams.h"

#include <QHeaderView>

ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
}

void ListGrid::dropModel(QAbstractItemModel *old)
{
    // A model that is not the grid's child belongs to someone else and is left alone; the first
    // bind passes null.
    if (!old || old->parent() != this)
        return;
    // A count still running speaks of a list no longer shown.
    old->disconnect(this);
    if (auto *rows = qobject_cast<ListGridModel *>(old))
        rows->stopCount();
    // Deleted from the event loop rather than here, so a bind reached from one of the old model's
    // own signals does not destroy it mid-call.
    old->deleteLater();
}

ListGridModel *ListGrid::rows() const
{
    return qobject_cast<ListGridModel *>(model());
}
int ListGrid::rowTotal() const
{
    return rows() ? rows()->rowCount() : 0;
}
bool ListGrid::rowsCounting() const
{
    return rows() && rows()->counting();
}

bool ListGrid::bind(const QString &sql, const QVariantList &values, const QList<GridColumn> &columns)
{
    QStringList captions;
    for (const GridColumn &c : columns)
        captions.append(c.caption);
    const Result<ListGridModel *> made = ListGridModel::create(sql, values, captions, this);
    if (!made) {
        m_bindError = made.error();
        return false;
    }
    ListGridModel *fresh = made.value();
    m_bindError.clear();
    // setModel does not delete the model it replaces, so the old one is kept here and dropped once
    // the view has let go of it.
    QAbstractItemModel *old = model();
    setModel(fresh);
    dropModel(old);
    connect(fresh, &ListGridModel::rowTotalChanged, this, &ListGrid::rowTotalChanged);
    connect(fresh, &ListGridModel::readFailed, this, &ListGrid::readFailed);
    for (int i = 0; i < fresh->columnCount(); ++i) {
        setColumnHidden(i, false);
        if (i < columns.size()) {
            // 1500 twips become (1500 + 7) / 15 = 100 pixels; fitColumn can then only widen that,
            // and a design width of 0 stays 0.
            setColumnWidth(i, FormSkin::px(columns.at(i).widthTwips));
            if (i > 0 && columns.at(i).widthTwips > 0 && columns.at(i).usual != FormSkin::Usual::None)
                FormSkin::fitColumn(this, i, columns.at(i).usual);
        }
    }
    // The id is there for the handlers, never for the eye.
    if (fresh->columnCount() > 0) {
        setColumnWidth(0, 0);
        setColumnHidden(0, true);
    }
    // Column 1 is the first one in view, and a current index there gives currentId a row at once.
    if (fresh->rowCount() > 0)
        setCurrentIndex(fresh->index(0, fresh->columnCount() > 1 ? 1 : 0));
    viewport()->update();
    return true;
}

QString ListGrid::bindError() const
{
    return m_bindError;
}

void ListGrid::clearRows()
{
    QAbstractItemModel *old = model();
    setModel(nullptr);
    dropModel(old);
}

QVariant ListGrid::currentId() const
{
    const QModelIndex at = currentIndex();
    if (!at.isValid() || !rows())
        return {};
    return rows()->value(at.row(), 0);
}

QVariant ListGrid::cell(int row, int column) const
{
    return rows() ? rows()->value(row, column) : QVariant();
}

QString ListGrid::caption(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

bool BindListGrid(ListGrid *grid, const QString &sql, const QVariantList &values, const QList<GridColumn> &columns)
{
    return grid && grid->bind(sql, values, columns);
}

GridDelete DeleteGridRow(
    ListGrid *grid, const QString &table, const std::function<void()> &refresh, const GridDeleteOptions &options)
{
    if (!prompts().confirm(QStringLiteral("真要删除当前记录吗？")))
        return GridDelete::Cancelled;
    const QString notFound = QStringLiteral("记录不存在，可能已经被删除");
    const QVariant id = grid ? grid->currentId() : QVariant();
    if (id.isNull() || id.toString().trimmed().isEmpty()) {
        prompts().message(notFound);
        return GridDelete::NotFound;
    }
    const Result<std::optional<QSqlRecord>> row = ListRowDelete::find(Db::main(), table, options.idColumn, id);
    if (!row) {
        // Not "already deleted": the row is there and could not be read.
        prompts().critical(ListRowDelete::notReadMessage(row.error()));
        return GridDelete::NotRead;
    }
    if (!*row) {
        prompts().message(notFound);
        return GridDelete::NotFound;
    }
    // The check sees the record just read from the database, not the cells the grid has been
    // showing.
    if (options.refuse && options.refuse(**row))
        return GridDelete::Refused;
    // A failed delete leaves the row: the rebound grid still shows it.
    const bool removed
        = options.remove ? options.remove(id) : ListRowDelete::remove(Db::main(), table, options.idColumn, id).ok();
    const GridDelete result = removed ? GridDelete::Deleted : GridDelete::Failed;
    // Runs after a failed delete too, but not after the earlier returns.
    if (refresh)
        refresh();
    return result;
}
