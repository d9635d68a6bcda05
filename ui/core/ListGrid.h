#pragma once
// The data grid of the list windows: a query's rows with fixed captions and widths, the
// row id in a hidden column 0 that the delete and the double-click read.

#include "FormSkin.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QTableView>
#include <QVariantList>
#include <functional>

class ListGridModel;

class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    // Shows the query's rows; false (and the grid as it was) when the query cannot run.
    bool bind(const QString &sql, const QVariantList &values, const QList<GridColumn> &columns);
    // The database's words for the last bind that failed; empty after one that ran.
    QString bindError() const;
    // Detaches the rows and columns, leaving an empty grid.
    void clearRows();

    ListGridModel *rows() const;
    // The rows of the list; while its count still runs (a long list), the rows read so far.
    int rowTotal() const;
    bool rowsCounting() const;
    // The value in column 0 of the current row; null when there is none.
    QVariant currentId() const;
    // The value of one cell as stored.
    QVariant cell(int row, int column) const;
    QString caption(int column) const;

signals:
    // The shown list's number of rows changed after its bind (a long list's count came).
    void rowTotalChanged(int rows, bool counting);
    // A page of the rows shown could not be read; its rows show empty.
    void readFailed(const QString &message);

private:
    // The model this grid made and no longer shows: its count stopped, then deleted.
    void dropModel(QAbstractItemModel *old);

    QString m_bindError;
};

// Binds `grid` to the query with the column table. Returns false when the query could
// not run; the grid then keeps what it showed.
bool BindListGrid(ListGrid *grid, const QString &sql, const QVariantList &values, const QList<GridColumn> &columns);

enum class GridDelete { Cancelled, NotFound, NotRead, Refused, Deleted, Failed };

struct GridDeleteOptions {
    QString idColumn = QStringLiteral("id"); // the operator list keys by User_id
    // Looks at the found row before it goes; true refuses the delete (the check shows its own message).
    std::function<bool(const QSqlRecord &row)> refuse;
    // The rule that deletes the row (and announces it); true when the row is gone. Without
    // one the row is deleted here.
    std::function<bool(const QVariant &id)> remove;
};

// Deletes the grid's current row from `table` after "真要删除当前记录吗？", then calls
// `refresh` (the window's rebind). Table and id column come from code, never from the user.
GridDelete DeleteGridRow(
    ListGrid *grid, const QString &table, const std::function<void()> &refresh, const GridDeleteOptions &options = {});
