#pragma once
// The writes of an import, in transactions short enough that the other PCs and the
// calls go on meanwhile, and still all of it or nothing as the operator sees it: each
// transaction records the ids it added to each table beside its rows, and the last one
// marks the run finished. A run that never finishes (a failure, a cancel, its program
// killed) has its rows removed, by itself or at the next start: all but the rows that
// others built on meanwhile (an edited customer, a customer with another's order, an
// order dispatched), which stay, and the operator is told how many.

#include "Result.h"
#include "UrgentWrite.h"
#include "WriterRest.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// When an import's transaction is committed and the next one begun.
struct ImportLimits {
    // The write lock held by one transaction, its commit included.
    int milliseconds = 100;
    int rows = 5000;
    // Between two transactions: the other PCs' writers, asleep in their busy wait, get
    // the file before the next one begins (Db::WriterRest).
    bool rest = true;
};

// What taking back a run did, per table of ImportRuns::tables().
struct [[nodiscard]] ImportUndone {
    int runs = 0; // the runs taken back
    QMap<QString, qint64> removed; // rows removed
    QMap<QString, qint64> kept; // rows left because others built on them
    qint64 keptRows() const;
    void add(const ImportUndone &other);
};

class ImportRuns
{
public:
    using Limits = ImportLimits;
    using Undone = ImportUndone;
    // Rows looked at so far of the run's rows in all.
    using UndoProgress = std::function<void(qint64 done, qint64 total)>;

    // The tables a run adds rows to, in the order their rows are removed again.
    static const QStringList &tables();

    // Begins no transaction yet: the first write() does. Throws DbError.
    ImportRuns(const QSqlDatabase &db, Limits limits);
    ~ImportRuns();
    ImportRuns(const ImportRuns &) = delete;
    ImportRuns &operator=(const ImportRuns &) = delete;

    // write, written, pause and finish run inside the import and throw DbError, which the
    // import turns into its failure (the run is then taken back).
    // Before each row written: a transaction is open (begun when there was none).
    void write();
    // After each row written: commits when the transaction has run its time (with the
    // time the next row and the commit are expected to take) or rows.
    void written();
    // Commits the open transaction, if any: before work that needs no lock (the next
    // source table opened and counted).
    void pause();
    // Marks the run finished, in the transaction of its last rows.
    void finish();
    // Rolls the open transaction back and removes what earlier ones committed, but what
    // others built on. Throws DbError: a failure here leaves the run unfinished, for the
    // next start.
    Undone undo(const UndoProgress &progress = {});

    // Whether row `id` of `table` was added by this run (a row of the shop otherwise).
    bool added(const QString &table, qint64 id) const;
    // The longest any transaction of this run held the write lock, its commit included; and
    // the same of the run made last in this process (the benchmark sets it beside what
    // another connection saw of the lock).
    double longestMs() const { return m_longestMs; }
    static double lastRunLongestMs();
    qint64 id() const { return m_run; }
    // Called after each commit, with the number of transactions committed so far.
    std::function<void(int)> committed;
    // Called in the open transaction before each commit: rows the caller gathered to
    // write together. Its time is counted with the commit's, which each transaction
    // leaves room for.
    std::function<void()> beforeCommit;

    // The rows of every run that never finished and whose program is gone (this PC's
    // process no longer runs, or another PC has not written for ten minutes). Run at
    // the start, before anything reads the lists.
    [[nodiscard]] static Result<Undone> undoUnfinished(const QSqlDatabase &db, Limits limits = {});
    // Removes the rows of run `run` that nobody built on, in short transactions, then the
    // run itself. Whether a row goes is decided in the transaction that deletes it, so a
    // row another PC builds on while this goes on stays too. Throws DbError.
    static Undone remove(const QSqlDatabase &db, qint64 run, Limits limits, const UndoProgress &progress = {});

    // How a table's rows are named to the operator ("客户资料", "订单", ...).
    static QString caption(const QString &table);
    // "" when nothing was kept; else the lines that name what stayed and why.
    static QString keptText(const Undone &undone);
    // What the start says of the runs it took back.
    static QString undoneAtStartText(const Undone &undone);

private:
    void begin();
    void commit(bool last = false);

    QSqlDatabase m_db;
    Limits m_limits;
    qint64 m_run = 0;
    bool m_open = false;
    std::optional<Db::LongWriteBatch> m_batch; // while m_open
    int m_rows = 0;
    int m_commits = 0;
    QElapsedTimer m_since;
    // The time a commit and a row are expected to take: the recent ones' longest, fading.
    double m_commitMs = 0;
    double m_rowMs = 0;
    double m_longestMs = 0;
    qint64 m_rowSince = 0; // nanoseconds into the transaction
    Db::WriterRest m_rest;
    // Per table (as tables()): the last id before the open transaction.
    QList<qint64> m_before;
    // Per table: the committed ranges of ids.
    QList<QList<std::pair<qint64, qint64>>> m_ranges;
};
