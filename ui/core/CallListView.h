#pragma once
// A list of calls, newest first, that takes a new call at its top the way a screen
// scrolls: the rows already painted move down one place and only the new row is painted.
// A day of 3,000 calls thus costs a call one row of painting instead of a screenful.
//
// The rows live in a flat model of the list's own: the tree's layout, which runs over
// every row on each new call, asks a row nothing but its place (no row is read but the
// first, for its height). The list is driven as a tree widget is, by its rows
// (CallRow), so that the windows read and change their rows by the same names.

#include <QHash>
#include <QList>
#include <QRegion>
#include <QTreeView>
#include <QVariant>

class CallListView;
class CallRowsModel;

// One row of a call list: a text and further values per column, as a tree widget's item
// holds them (Qt::EditRole is Qt::DisplayRole). A row in a list tells the list of its
// changes; deleting it takes it out of its list.
class CallRow
{
public:
    CallRow() = default;
    explicit CallRow(const QStringList &texts);
    virtual ~CallRow();
    CallRow(const CallRow &) = delete;
    CallRow &operator=(const CallRow &) = delete;

    virtual QVariant data(int column, int role) const;
    void setData(int column, int role, const QVariant &value);
    QString text(int column) const { return data(column, Qt::DisplayRole).toString(); }
    void setText(int column, const QString &text) { setData(column, Qt::DisplayRole, text); }
    // The list the row is in; null while it is in none.
    CallListView *listView() const { return m_view; }

private:
    friend class CallListView;
    friend class CallRowsModel;
    // The texts by column, and the few other values a row keeps (its ids): two lists a row,
    // whatever its columns.
    QList<QVariant> m_shown;
    struct Value {
        int column;
        int role;
        QVariant value;
    };
    QList<Value> m_values;
    CallListView *m_view = nullptr;
    bool m_isHeader = false;
};

class CallListView : public QTreeView
{
    Q_OBJECT
public:
    explicit CallListView(QWidget *parent = nullptr);
    ~CallListView() override;

    // The columns and their headers (a header list longer than the columns adds columns).
    void setColumnCount(int columns);
    int columnCount() const;
    void setHeaderLabels(const QStringList &labels);
    // The headers' texts, as a row (setText on it changes a header).
    CallRow *headerItem() const;

    // The rows, top first. A row put in is the list's until taken out again.
    int topLevelItemCount() const;
    CallRow *topLevelItem(int index) const;
    int indexOfTopLevelItem(const CallRow *row) const;
    void insertTopLevelItem(int index, CallRow *row);
    void addTopLevelItems(const QList<CallRow *> &rows);
    CallRow *takeTopLevelItem(int index);
    // Deletes every row; the headers stay.
    void clear();
    // Sorts by the texts of `column` (as the header shows it), keeping the order of equal
    // texts, and shows the order in the header.
    void sortItems(int column, Qt::SortOrder order);

    CallRow *currentItem() const;
    void setCurrentItem(CallRow *row);
    CallRow *itemAt(const QPoint &viewportPoint) const;
    // The row's place in the viewport, across the columns on show.
    QRect visualItemRect(const CallRow *row) const;
    QList<CallRow *> selectedItems() const;
    QModelIndex indexFromItem(const CallRow *row, int column = 0) const;
    CallRow *itemFromIndex(const QModelIndex &index) const;

    // Puts `row` at `index` of the list, as insertTopLevelItem does. A new first row of a
    // list shown from its top moves the rows on the screen; any other insert (or a layout
    // that changes more than the rows' places) paints the list again.
    void insertCall(int index, CallRow *row);

    // The row of the call log `rowId` (the id each row keeps as column 0's user data); null
    // when it is not listed. Kept as rows come in; read again after any other change.
    CallRow *itemOfRow(qint64 rowId) const;

    // Columns whose text is the row's place on the screen ("01." at the top): they stay
    // where they are while the rows move.
    void setPlaceColumns(const QList<int> &columns) { m_placeColumns = columns; }

    // Why the list holds no rows when it could not read them, shown across the list in
    // place of rows (an empty day reads otherwise); "" for a list that was read.
    void setFailureText(const QString &text);
    QString failureText() const { return m_failureText; }

signals:
    void itemClicked(CallRow *row, int column);
    void itemPressed(CallRow *row, int column);

protected:
    void doItemsLayout() override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class CallListDelegate;
    friend class CallRow;
    void rowChanged(const CallRow *row, int column);
    void rowGone(CallRow *row);
    CallRowsModel *m_rows = nullptr;
    QRegion m_paintRegion; // what the paint in progress paints, in the viewport
    mutable QHash<qint64, CallRow *> m_byRow;
    mutable bool m_byRowKept = false;
    QList<int> m_placeColumns;
    QString m_failureText;
    bool m_quietLayout = false;
    bool m_sizedToContents = false; // a column sized to its contents, when the quiet layout began
};
