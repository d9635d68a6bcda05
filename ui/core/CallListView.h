#pragma once
// A list of calls, newest first, that takes a new call at its top the way a screen
// scrolls: the rows already painted move down one place and only the new row is painted.
// A day of 3,000 calls thus costs a call one row of painting instead of a screenful.

#include <QHash>
#include <QList>
#include <QRegion>
#include <QTreeWidget>

class CallListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CallListView(QWidget *parent = nullptr);
    ~CallListView() override;

    // Puts `item` at `index` of the top level, as insertTopLevelItem does. A new first row
    // of a list shown from its top moves the rows on the screen; any other insert (or a
    // layout that changes more than the rows' places) paints the list again.
    void insertCall(int index, QTreeWidgetItem *item);

    // The row of the call log `rowId` (the id each row keeps as column 0's user data); null
    // when it is not listed. Kept as rows come in; read again after any other change.
    QTreeWidgetItem *itemOfRow(qint64 rowId) const;

    // Columns whose text is the row's place on the screen ("01." at the top): they stay
    // where they are while the rows move.
    void setPlaceColumns(const QList<int> &columns) { m_placeColumns = columns; }

protected:
    void doItemsLayout() override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class CallListDelegate;
    QRegion m_paintRegion; // what the paint in progress paints, in the viewport
    mutable QHash<qint64, QTreeWidgetItem *> m_byRow;
    mutable bool m_byRowKept = false;
    QList<int> m_placeColumns;
    bool m_quietLayout = false;
};
