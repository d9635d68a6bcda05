#pragma once
// The writes of an import, in transactions short enough that the other PCs and the
// calls go on meanwhile, and still all of it or nothing as the operator sees it: each
// transaction records the ids it added to each table beside its rows, and the last one
// marks the run finished. A run that never finishes (a failure, a cancel, its program
// killed) has its rows removed, by itself or at the next start.

#include "Result.h"
#include "UrgentWrite.h"
#include "WriterRest.h"

#include <QElapsedTimer>
#include <QList>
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

class ImportRuns
{
public:
    using Limits = ImportLimits;

    // The tables a run adds rows to, in the order their rows are removed again.
    static const QStringList &tables();

    // Begins no transaction yet: the first write() does. Throws DbError.
    ImportRuns(const QSqlDatabase &db, Limits limits);
    ~ImportRuns();
    ImportRuns(const ImportRuns &) = delete;
    ImportRuns &operator=(const ImportRuns &) = delete;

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
    // Rolls the open transaction back and removes what earlier ones committed. A failure
    // here leaves the run unfinished, for the next start.
    void undo();

    // Whether row `id` of `table` was added by this run (a row of the shop otherwise).
    bool added(const QString &table, qint64 id) const;
    qint64 id() const { return m_run; }
    // Called after each commit, with the number of transactions committed so far.
    std::function<void(int)> committed;
    // Called in the open transaction before each commit: rows the caller gathered to
    // write together. Its time is counted with the commit's, which each transaction
    // leaves room for.
    std::function<void()> beforeCommit;

    // The rows of every run that never finished and whose program is gone (this PC's
    // process no longer runs, or another PC has not written for ten minutes). Run at
    // the start, before anything reads the lists. Returns the number of runs removed.
    [[nodiscard]] static Result<int> undoUnfinished(const QSqlDatabase &db, Limits limits = {});
    // Removes the rows of run `run`, in short transactions, then the run itself.
    static void remove(const QSqlDatabase &db, qint64 run, Limits limits);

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
    qint64 m_rowSince = 0; // nanoseconds into the transaction
    Db::WriterRest m_rest;
    // Per table (as tables()): the last id before the open transaction.
    QList<qint64> m_before;
    // Per table: the committed ranges of ids.
    QList<QList<std::pair<qint64, qint64>>> m_ranges;
};
