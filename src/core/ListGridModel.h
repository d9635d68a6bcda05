#pragma once
// The rows behind a list grid. The count comes from a count query and the rows are read a
// page at a time as the grid shows them, each page by key after the row before it (or
// before the row after it), so a list of 1,000,000 orders opens at once and its last page
// costs what its first does. Every read is one statement run to its end: nothing stays
// open while the grid idles (a held read would block the writers of a shared file).
//
// A count that does not end within a few milliseconds goes on beside the window, on the
// thread kept for the counts (ListCountThread): the grid shows the first page at once,
// reads on by page as it is scrolled to its end, and takes the whole length when the count
// comes (rowTotalChanged). A count that fails there is told (readFailed) and made again a
// while later. A job of its own (JobRunner) then reads the keys of the whole list in its
// order and keeps the key before each page, so a jump anywhere in the list is one read by
// key.

#include "ListPaging.h"
#include "Result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class JobRunner;

class ListGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Runs the count and the first page: the model, or the database's message when the
    // query cannot run (nothing is made then).
    static Result<ListGridModel *> create(
        const QString &sql, const QVariantList &values, const QStringList &captions, QObject *parent = nullptr);
    // Stops a count still running (its thread ends before the model goes).
    ~ListGridModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // While the count runs, the rows after those read come a page at a time.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // In-place editing for the lists that allow it: with a writer set, every cell but the
    // row id (column 0) is editable, and an edited cell goes to the writer with its row id
    // and field; the grid shows the new value only when the writer stored it.
    using CellWriter = std::function<bool(const QVariant &rowId, const QString &field, const QVariant &value)>;
    void setCellWriter(CellWriter writer) { m_writer = std::move(writer); }

    // The stored value of one cell (a page is read when it is not at hand).
    QVariant value(int row, int column) const;
    QStringList fieldNames() const { return m_fields; }
    QString sql() const { return m_sql; }
    QVariantList values() const { return m_values; }

    // True while the list's length is still being counted: rowCount() gives the rows read.
    bool counting() const { return m_counting; }
    // True once the key before every page is at hand (a long list counted beside the grid).
    bool everyPageKeyed() const { return m_everyPageKeyed; }
    // Stops the count and the reading of keys (a list no longer shown); the rows read stay.
    void stopCount();
    // True while the list is still being counted or its keys read beside the window.
    bool readingKeys() const;
    // How long the count may hold the window before it goes on in its own thread (0: always
    // in its own thread once the list is longer than a page).
    static void setCountBudget(int milliseconds);

    static constexpr int kPageSize = 200;

signals:
    // The number of rows changed after the model was made: the count came, or more rows
    // were read while it ran. `counting` says whether the number is still not the whole.
    void rowTotalChanged(int rows, bool counting);
    // A page could not be read (a damaged file, a lost share): its rows show empty, or the
    // rows after those read are not added yet, and this says why; or the count beside the
    // window failed, and the list stays counting until it is made again. Sent after the
    // read, never during it (it may run inside a paint).
    void readFailed(const QString &message);

private:
    // Throws DbError: create() is the way in.
    ListGridModel(const QString &sql, const QVariantList &values, const QStringList &captions, QObject *parent);

    using Page = QList<QVariantList>;
    const Page *page(int number) const;
    Page readPage(int number) const;
    // Up to `limit` rows after `key` in the list's order (or before it, backward), with
    // their keys; the rows come in the order read.
    Page readRows(const QVariantList &key, bool backward, int limit, QList<QVariantList> &keys,
        QStringList *fields = nullptr) const;
    void remember(int firstRow, const QList<QVariantList> &keys) const;
    // `known`: a count already at hand, so that only the keys are read.
    void countInThread(const ListPaging::Statement &count, qint64 known = -1);
    void postCount();
    void readKeys();
    // The total, or nothing and why when the count failed.
    void counted(std::optional<qint64> total, const QString &why);
    struct KeyLadder;
    void keyed(const KeyLadder &ladder);

    QString m_sql;
    QVariantList m_values;
    QStringList m_captions;
    QStringList m_fields;
    ListPaging m_paging;
    int m_rows = 0;
    mutable QHash<int, Page> m_pages;
    // Keys of rows already read (the first and last of each page): where the next page starts.
    mutable QMap<int, QVariantList> m_keys;
    CellWriter m_writer;
    bool m_counting = false;
    bool m_everyPageKeyed = false;
    struct CountJob;
    std::shared_ptr<CountJob> m_job;
    ListPaging::Statement m_count; // made beside the window
    // After a failed count, the wait before the next: longer each time, up to a minute.
    int m_recountMs = 2000;
    static constexpr int kLongestRecountMs = 60000;
    JobRunner *m_keyReader = nullptr; // reads the keys, once counted
};
