#include "ListGridModel.h"

#include "Database.h"
#include "JobControl.h"
#include "ListCountThread.h"
#include "RecordLists.h"
#include "SharedHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <sqlite3.h>

namespace
{
std::atomic<int> g_countBudgetMs { 20 };
// A list counted at once that is longer than this has its keys read beside the window.
constexpr qint64 kKeyedFrom = 20 * ListGridModel::kPageSize;

struct Deadline {
    QElapsedTimer clock;
    qint64 ms = 0;
    bool passed = false;
};

int stopAtDeadline(void *data)
{
    auto *d = static_cast<Deadline *>(data);
    if (d->clock.elapsed() >= d->ms)
        d->passed = true;
    return d->passed ? 1 : 0;
}

// The count, or nothing when it did not end within `ms` (SQLite stops it there).
std::optional<qint64> countWithin(const QSqlDatabase &db, const ListPaging::Statement &count, int ms)
{
    sqlite3 *h = Db::handleOf(db);
    if (!h)
        return Db::scalar(db, count.sql, count.values, 0).toLongLong();
    if (ms <= 0)
        return std::nullopt;
    Deadline d;
    d.ms = ms;
    d.clock.start();
    sqlite3_progress_handler(h, 1000, stopAtDeadline, &d);
    try {
        const qint64 n = Db::scalar(db, count.sql, count.values, 0).toLongLong();
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        return n;
    } catch (const DbError &) {
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        if (d.passed)
            return std::nullopt;
        throw;
    }
}

// Only a file in WAL lets a reader run beside the writers; under a rollback journal (a
// file shared with other PCs) a long read in the background would hold off this PC's own
// saves, so the count there stays the window's own work.
bool readersBesideWriters(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("pragma journal_mode"))
               .toString()
               .compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0;
}
QString bareQuery(const QString &sql)
{
    QString q = sql.trimmed();
    while (q.endsWith(QLatin1Char(';')))
        q = q.chopped(1).trimmed();
    return q;
}
}

Result<ListGridModel *> ListGridModel::create(
    const QString &sql, const QVariantList &values, const QStringList &captions, QObject *parent)
{
    try {
        return new ListGridModel(sql, values, captions, parent);
    } catch (const DbError &e) {
        return Result<ListGridModel *>::failure(e.message());
    }
}

ListGridModel::ListGridModel(
    const QString &sql, const QVariantList &values, const QStringList &captions, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sql(bareQuery(sql))
    , m_values(values)
    , m_captions(captions)
    , m_paging(m_sql, values)
{
    QSqlDatabase db = Db::main();
    if (!m_paging.pageable()) {
        // A query that cannot be read by key is read whole, and its statement ends here.
        QSqlQuery q = Db::run(db, m_sql, m_values);
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields.append(rec.fieldName(i));
        Page all;
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.append(q.value(i));
            all.append(row);
        }
        Db::checkRead(q);
        m_rows = int(all.size());
        for (int p = 0; p * kPageSize < all.size(); ++p)
            m_pages.insert(p, all.mid(p * kPageSize, kPageSize));
        return;
    }
    // The first page comes first: a list shorter than a page needs no count query.
    QList<QVariantList> keys;
    const Page first = readRows({}, false, kPageSize, keys, &m_fields);
    m_rows = int(first.size());
    m_pages.insert(0, first);
    remember(0, keys);
    if (first.size() < kPageSize)
        return;
    const ListPaging::Statement count = RecordLists::leastCount(db, m_paging.count());
    if (!readersBesideWriters(db)) {
        m_rows = Db::scalar(db, count.sql, count.values, 0).toInt();
        return;
    }
    if (const std::optional<qint64> n = countWithin(db, count, g_countBudgetMs.load())) {
        m_rows = int(*n);
        // Counted at once, but long: its keys are still read beside the window, so that
        // a jump into its middle stays one read by key.
        if (*n > kKeyedFrom)
            countInThread(count, *n);
    } else {
        countInThread(count);
    }
}

struct ListGridModel::CountJob {
    // Stopped when the list no longer wants its count or keys: a statement running for
    // them, or a wait for the lock, stops at once.
    JobControl control;
    bool isStopped() const { return control.stopped(); }
};

void ListGridModel::countInThread(const ListPaging::Statement &count, qint64 known)
{
    m_counting = known < 0;
    m_job = std::make_shared<CountJob>();
    if (known >= 0) {
        readKeys();
        return;
    }
    // On the thread kept for the counts, whose connection still holds the pages of the
    // last count; the total comes back on the window's thread, to this list if it is
    // still there.
    const QPointer<ListGridModel> self(this);
    const std::shared_ptr<CountJob> job = m_job;
    ListCountThread::post({ Db::mainPath(), count, job->control, [self, job](std::optional<qint64> total) {
                               if (QCoreApplication *app = QCoreApplication::instance())
                                   QMetaObject::invokeMethod(
                                       app,
                                       [self, job, total] {
                                           if (self && self->m_job == job)
                                               self->counted(total.value_or(-1));
                                       },
                                       Qt::QueuedConnection);
                           } });
}

void ListGridModel::readKeys()
{
    const std::shared_ptr<CountJob> job = m_job;
    const QString path = Db::mainPath();
    const ListPaging::Statement keys = m_paging.keys();
    const int keyCount = m_paging.keyCount();
    ListGridModel *self = this;
    m_counter = QThread::create([job, path, keys, keyCount, self] {
        qint64 keyRows = -1;
        QMap<int, QVariantList> ladder; // the key of each page's last row, by its row
        JobControl control = job->control;
        Db::setOpenHook([&control](sqlite3 *h) { control.attach(h); }, [&control](sqlite3 *h) { control.detach(h); });
        try {
            const QSqlDatabase db = Db::open(path);
            if (!job->isStopped()) {
                QSqlQuery q = Db::run(db, keys.sql, keys.values);
                qint64 rows = 0;
                while (q.next()) {
                    if (++rows % kPageSize == 0) {
                        QVariantList key;
                        key.reserve(keyCount);
                        for (int i = 0; i < keyCount; ++i)
                            key.append(q.value(i));
                        ladder.insert(int(rows - 1), key);
                    }
                }
                // A statement stopped half-way leaves an error behind.
                if (!q.lastError().isValid())
                    keyRows = rows;
                q.finish();
            }
        } catch (const DbError &e) {
            // Keys stopped because the list went away are no failure.
            if (!job->isStopped())
                qWarning("list keys not read: %s", qPrintable(e.message()));
        }
        Db::setOpenHook({});
        control.detachAll();
        Db::closeAll(); // (a read left open ends with its connection)
        // The model waits for this thread before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(
            self, [self, keyRows, ladder] { self->keyed(int(keyRows), ladder); }, Qt::QueuedConnection);
    });
    m_counterKnown.emplace([job]() mutable { job->control.abandon(); }, [this] { stopCount(); });
    m_counter->start();
}

bool ListGridModel::readingKeys() const
{
    return m_counter != nullptr || (m_counting && m_job && !m_job->isStopped());
}

void ListGridModel::stopCount()
{
    if (m_job)
        m_job->control.stop();
    if (!m_counter)
        return;
    m_counter->wait();
    delete m_counter;
    m_counter = nullptr;
    m_counterKnown.reset();
}

ListGridModel::~ListGridModel()
{
    stopCount();
}

void ListGridModel::counted(qint64 total)
{
    // A count stopped with its list (rebound, closed) is not finished here.
    if (!m_counting || !m_job || m_job->isStopped())
        return;
    const bool inThread = total >= 0;
    if (total < 0) {
        // The count failed in its thread: counted in the window, so that the label never
        // stays at counting; a failure here too leaves the rows coming a page at a time.
        try {
            const ListPaging::Statement count = RecordLists::leastCount(Db::main(), m_paging.count());
            total = Db::scalar(Db::main(), count.sql, count.values, 0).toLongLong();
        } catch (const DbError &) {
            m_job.reset();
            return;
        }
    }
    m_counting = false;
    // Then the keys of every page, beside the window as the count was.
    if (inThread)
        readKeys();
    else
        m_job.reset();
    // Rows deleted since the first page leave the rows read as they are; the window reads
    // its list again on the change.
    if (total > m_rows) {
        beginInsertRows({}, m_rows, int(total) - 1);
        m_rows = int(total);
        endInsertRows();
    }
    emit rowTotalChanged(m_rows, false);
}

void ListGridModel::keyed(int rows, const QMap<int, QVariantList> &keys)
{
    stopCount(); // the thread is ending
    m_job.reset();
    // Only keys of the list as counted: a list whose rows were read to their end while
    // the count ran, or that changed since, keeps finding its pages as before.
    if (rows < 0 || rows != m_rows || m_counting)
        return;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        m_keys.insert(it.key(), it.value());
    m_everyPageKeyed = true;
}

bool ListGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_counting && m_rows > 0 && m_rows % kPageSize == 0;
}

void ListGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || !m_keys.contains(m_rows - 1))
        return;
    QList<QVariantList> keys;
    Page rows;
    try {
        rows = readRows(m_keys.value(m_rows - 1), false, kPageSize, keys);
    } catch (const DbError &e) {
        // Not the end of the list: the grid is told, and the next scroll to the end reads
        // the page again. A count that came in meanwhile has added the rows, each page
        // read (and a failure told) as it is shown: this failure is no longer the list's.
        QMetaObject::invokeMethod(
            this,
            [this, message = e.message()] {
                if (m_counting)
                    emit readFailed(message);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!rows.isEmpty()) {
        beginInsertRows({}, m_rows, m_rows + int(rows.size()) - 1);
        m_pages.insert(m_rows / kPageSize, rows);
        remember(m_rows, keys);
        m_rows += int(rows.size());
        endInsertRows();
    }
    if (rows.size() < kPageSize) {
        // The end of the list: its length is known without the count.
        stopCount();
        m_counting = false;
    }
    emit rowTotalChanged(m_rows, m_counting);
}

void ListGridModel::setCountBudget(int milliseconds)
{
    g_countBudgetMs.store(qMax(0, milliseconds));
}

ListGridModel::Page ListGridModel::readRows(
    const QVariantList &key, bool backward, int limit, QList<QVariantList> &keys, QStringList *fields) const
{
    Page out;
    const int keyCount = m_paging.keyCount();
    for (const ListPaging::Statement &st : m_paging.pageAfter(key, backward)) {
        if (out.size() >= limit)
            break;
        QSqlQuery q = Db::run(
            Db::main(), st.sql + QStringLiteral(" limit ?"), st.values + QVariantList { qint64(limit - out.size()) });
        const QSqlRecord rec = q.record();
        const int shown = rec.count() - keyCount;
        // The field list comes with the first read, also when the list is empty.
        if (fields && fields->isEmpty())
            for (int i = 0; i < shown; ++i)
                fields->append(rec.fieldName(i));
        while (q.next()) {
            QVariantList row, k;
            row.reserve(shown);
            for (int i = 0; i < shown; ++i)
                row.append(q.value(i));
            for (int i = shown; i < rec.count(); ++i)
                k.append(q.value(i));
            out.append(row);
            keys.append(k);
        }
        Db::checkRead(q);
    }
    return out;
}

void ListGridModel::remember(int firstRow, const QList<QVariantList> &keys) const
{
    if (keys.isEmpty())
        return;
    m_keys.insert(firstRow, keys.first());
    m_keys.insert(firstRow + int(keys.size()) - 1, keys.last());
}

int ListGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}
int ListGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

ListGridModel::Page ListGridModel::readPage(int number) const
{
    const int first = number * kPageSize;
    const int size = qMin(kPageSize, m_rows - first);
    if (size <= 0 || !m_paging.pageable())
        return {};
    Page rows;
    QList<QVariantList> keys;
    try {
        const int end = first + size; // the row after the page
        if (number == 0) {
            rows = readRows({}, false, size, keys);
        } else if (m_keys.contains(first - 1)) {
            rows = readRows(m_keys.value(first - 1), false, size, keys);
        } else if (m_keys.contains(end) || (end == m_rows && !m_counting)) {
            // From the row after the page (or from the end of the list), backward.
            rows = readRows(end == m_rows ? QVariantList() : m_keys.value(end), true, size, keys);
            std::reverse(rows.begin(), rows.end());
            std::reverse(keys.begin(), keys.end());
        } else {
            // A jump far from every row read: the key of the row before the page, found by
            // counting over the keys alone from the nearer end of the list.
            // (While the count runs, the end of the list is not yet known.)
            const bool fromEnd = !m_counting && m_rows - end < first - 1;
            const ListPaging::Statement seek
                = m_paging.keyAt(fromEnd ? qint64(m_rows - 1 - end) : qint64(first - 1), fromEnd);
            QSqlQuery q = Db::run(Db::main(), seek.sql, seek.values);
            QVariantList key;
            if (q.next())
                for (int i = 0; i < m_paging.keyCount(); ++i)
                    key.append(q.value(i));
            q.finish();
            if (key.isEmpty())
                return {};
            if (fromEnd) {
                m_keys.insert(end, key);
                rows = readRows(key, true, size, keys);
                std::reverse(rows.begin(), rows.end());
                std::reverse(keys.begin(), keys.end());
            } else {
                m_keys.insert(first - 1, key);
                rows = readRows(key, false, size, keys);
            }
        }
    } catch (const DbError &e) {
        // Rows that cannot be read show empty, and the grid is told why; the next bind
        // reads the list again.
        auto *self = const_cast<ListGridModel *>(this);
        QMetaObject::invokeMethod(
            self, [self, message = e.message()] { emit self->readFailed(message); }, Qt::QueuedConnection);
        return {};
    }
    if (rows.size() == size)
        remember(first, keys);
    return rows;
}

const ListGridModel::Page *ListGridModel::page(int number) const
{
    auto it = m_pages.constFind(number);
    if (it != m_pages.constEnd())
        return &*it;
    // Keep memory bounded on long scrolls: drop what was read before, except the first page.
    if (m_pages.size() > 50 && m_paging.pageable()) {
        const Page first = m_pages.value(0);
        m_pages.clear();
        m_pages.insert(0, first);
    }
    return &*m_pages.insert(number, readPage(number));
}

QVariant ListGridModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_fields.size())
        return {};
    const Page *p = page(row / kPageSize);
    const int at = row % kPageSize;
    if (at >= p->size())
        return {};
    return p->at(at).value(column);
}

QVariant ListGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const QVariant v = value(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return v.isNull() ? QVariant() : QVariant(v.toString());
    // Stored dates read as the program's short date; what is edited stays as stored.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return shownDateText(v.toString());
    return v;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return m_fields.value(section);
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_writer && index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ListGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_writer || role != Qt::EditRole || !index.isValid() || index.column() <= 0 || index.row() >= m_rows
        || index.column() >= m_fields.size())
        return false;
    if (value == this->value(index.row(), index.column()))
        return false;
    if (!m_writer(this->value(index.row(), 0), m_fields.at(index.column()), value))
        return false;
    auto it = m_pages.find(index.row() / kPageSize);
    const int at = index.row() % kPageSize;
    if (it != m_pages.end() && at < it->size())
        (*it)[at][index.column()] = value;
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}
