#pragma once
// Access to the SQLite files. Each thread keeps one named connection per file;
// every value from outside goes in as a bound parameter.

#include "DbErrorText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>

// Thrown by the statements below and by the helpers that run inside another rule's
// transaction; the header of each such helper says so. The rules a window calls catch it
// and hand back the message in their Result, Status or outcome: a function whose header
// does not say it throws DbError throws none, and a window needs no catch around it.
class DbError : public std::runtime_error
{
public:
    // A failure in the program's own words.
    explicit DbError(const QString &message, DbErrorText::Kind kind = DbErrorText::Kind::Other)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_kind(kind)
    {
    }
    // A failure the driver reported: its operator text comes from DbErrorText.
    explicit DbError(const QSqlError &error);
    // What the operator reads: in Chinese, with the driver's text as detail.
    QString message() const { return m_message; }
    // The driver's own text ("" for the program's own failures).
    QString detail() const { return m_detail; }
    DbErrorText::Kind kind() const { return m_kind; }

private:
    QString m_message;
    QString m_detail;
    DbErrorText::Kind m_kind = DbErrorText::Kind::Other;
};

struct sqlite3;
struct sqlite3_stmt;

namespace Db
{
// The database in use (data source of app().ConnectionString, else the local file).
// Once at the start, before the first connection: SQLite keeps no statistics of its memory,
// which it would count under one lock that every allocation of every thread takes (a
// report reading beside the window slowed the telephone's intake by half). And SQLite's
// sleeps between its tries for a lock go through the program: they keep the wait of the
// statement's connection (the window's short one, a brief one, a save's busy timeout), a
// job's stop ends them, and so does NoWaits.
void configureLibrary();

// While one lives (the end of the program's work), SQLite's sleeps between its tries for a
// lock end at once, on every thread: a busy wait for another PC's lock, and the retries of
// a read while another process holds the index of the write-ahead log, which neither an
// interrupt nor a busy handler reaches (a stopped reading waited there up to ten seconds).
// A statement that waits so fails with SQLite's own reason. Needs configureLibrary().
class NoWaits
{
public:
    NoWaits();
    ~NoWaits();
    NoWaits(const NoWaits &) = delete;
    NoWaits &operator=(const NoWaits &) = delete;
    // Whether one lives now.
    static bool active();
};

// A save on the window's thread, from its click to its end (a save button's action holds
// one). While one lives, every statement the save runs waits for another connection's lock
// as the save's transaction does, its reads before the transaction too (a check, the
// reading behind a question, a next number, an account), and all of their waits together
// (counted at each sleep, one run on a query of its own too) last at most the busy timeout
// (kBusyMs). What runs from an
// event loop inside the save (a message box's: the telephone's intake, a window opened
// meanwhile) keeps its own wait, unless it is a save of its own there. Nested ones in the
// same event loop count as the outermost; off the window's thread one changes nothing.
class SaveWait
{
public:
    SaveWait();
    ~SaveWait();
    SaveWait(const SaveWait &) = delete;
    SaveWait &operator=(const SaveWait &) = delete;
    // Whether the statements run here now are a save's.
    static bool active();

private:
    bool m_counted = false;
    // A save begun from an event loop inside another save: the other's account, given back
    // at the end.
    bool m_replaced = false;
    int m_outerDepth = 0;
    int m_outerLoopLevel = 0;
    double m_outerSpentMs = 0;
};

// How long this thread's waits for a lock may last now, for work beside the window (a job's
// stop ends them): called before each of SQLite's sleeps between its tries for the
// write-ahead log's read lock, with the sleep asked for in microseconds, and gives the
// statement's whole wait in milliseconds (0 none, -1 as long as SQLite waits). The window's
// thread keeps the waits of its connections whatever is set here. An empty one ends that.
void setSleepLimit(std::function<int(int)> limitMs);

// The SQLite connection under `db` (null when it is not one), for what Qt's driver does
// not offer: functions of our own, busy handlers, interrupts.
sqlite3 *handleOf(const QSqlDatabase &db);

QString mainPath();
QString smsPath(); // SMS.mdb beside the database in use
QString mobilPath(); // MobilDB.mdb in the program folder

// How long a statement waits for another connection's lock before it fails. SQLite waits in
// two ways, its busy handler and its sleeps between tries for the write-ahead log's read
// lock; both keep one wait, that of the statement's connection, but only for a statement
// run through the helpers below (run, Statement, readRows, exec, scalar, Transaction), which
// mark it as the one under way:
// - a Brief connection: a few milliseconds (kBriefBusyMs);
// - a Normal connection on the window's thread: the busy timeout to write (inside a
//   transaction, a write, begin or commit) and for every statement of a save (SaveWait);
//   otherwise a read shares the short wait of the event loop's present turn;
// - a connection of work beside the window: the busy timeout, or its job's wait
//   (setSleepLimit), which the job's stop ends.
// A statement run on a QSqlQuery of its own (or on the raw handle) is not known to them.
// Its busy handler still goes by the connection: on the window's thread a Normal
// connection's write (or any statement inside a transaction) waits the busy timeout, a
// read the short wait of the turn, and in a save either shares the save's wait. SQLite's
// sleeps for the log's read lock cannot tell which statement sleeps: on the window's
// thread such a statement gets the save's wait in a save and the short read wait
// otherwise, elsewhere SQLite's own (or its job's). So nothing that another connection may
// lock is run that way. A save's waits are counted where they sleep, whatever ran the
// statement, so that together they never last longer than the busy timeout.
enum class Wait {
    Normal, // the busy timeout: a save waits for another PC to finish its own
    Brief, // a few milliseconds: for work that must not stall the telephone poll
};
constexpr int kBusyMs = 5000;
constexpr int kBriefBusyMs = 20;
// Each connection's page cache: the pages of a day's callers and their customers stay
// read from one load of a list to the next (SQLite's default of 2 MB reads them from
// the file again each time at a large shop). It grows only as pages are read.
constexpr const char *kPageCachePragma = "pragma cache_size=-65536";

// An open connection to an existing file; throws DbError when it cannot be opened.
// A missing file is never created here. Each kind of wait has its own connection.
QSqlDatabase open(const QString &path, Wait wait = Wait::Normal);
// The name of a connection that a piece of work opens for itself (a check, a build, a
// source to import): `kind` and a number never given twice in a run, from the counter that
// also names each thread's connections. A name rebuilt from a reusable value (a thread id)
// would hand a later piece of work a connection that is not its own.
QString privateConnectionName(const QString &kind);
// The name of the connection this thread keeps for `owner` (a reading whose pages any
// thread may read): one per thread, never met by a later thread of the same id.
QString threadConnectionName(const QString &owner);
// The connection open() gives, without throwing: a file that cannot be opened gives a
// closed connection on which every statement (and transaction) fails with the reason
// open() gave, so the rule that uses it returns that message. The next call tries again.
QSqlDatabase connection(const QString &path, Wait wait = Wait::Normal);
// Why a connection that connection() gave is closed; "" for one that opened.
QString openFailure(const QSqlDatabase &db);
// Called with each connection that this thread opens from now on, once it is open and
// before its first statement: a job's control takes it, so that a stop also ends a wait for
// another PC's lock in the open itself. An empty one ends that. `givenUp` is called with
// such a connection that the open then gives up and closes (its file locked, not a
// database): the control lets go of it before it is freed.
void setOpenHook(std::function<void(sqlite3 *)> hook, std::function<void(sqlite3 *)> givenUp = {});
// The files in use, as connection() gives them.
QSqlDatabase main();
QSqlDatabase sms();
QSqlDatabase mobil();

// Closes and forgets every connection of this thread (a test's home goes away). On the
// window's thread it also lets go of the connections that threads kept for the program's
// run hold open: they close them at their next use and open the file again (a home gone,
// the journal of another work mode, the end).
void closeAll();
// How many times the window's thread has closed its connections: a thread that keeps a
// connection open from one piece of work to the next opens it again once this changes.
quint64 windowClosings();

// A file found damaged while the program runs: nothing more is written to it. Every
// connection to it, of any thread, turns read-only at its next use through open(), and
// a transaction or statement that would write fails with `message` instead of writing.
void stopWrites(const QString &path, const QString &message);
// The message of a file whose writes are stopped; "" for a file that may be written.
QString writesStopped(const QString &path);
// The program's end: the committed changes still in a write-ahead log go into the
// database file itself (so a copy of that file alone holds them), then every connection
// of this thread closes.
void checkpointAndCloseAll();

// How files opened from now on keep their journal. WAL needs shared memory, which a
// file on a network share does not give, so a file that other PCs open (server and
// workstation modes) keeps a rollback journal; only a PC that runs alone uses WAL.
// Unchanged leaves the file as it is (the start-up read of the work mode itself).
enum class Journal { Unchanged, Wal, Rollback };
void setJournal(Journal journal);
Journal journal();
// The journal for a PC whose local settings row holds `workModel` ("1" workstation,
// "2" server, "3" standalone; anything else runs alone on the local file).
Journal journalForWorkMode(const QString &workModel);

// Runs one statement with bound values; throws DbError on failure.
[[nodiscard]] QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// One statement prepared once and run again and again with new values, as run() runs it
// (throws DbError on failure). A statement that fires triggers compiles them at its
// prepare, which can cost far more than a run: a long writer keeps its statements.
class Statement
{
public:
    Statement(const QSqlDatabase &db, const QString &sql);
    // The query, run with `values`; a read loop over it is checked with checkRead() and
    // ended with finish() before the next run.
    QSqlQuery &exec(const QVariantList &values);
    // The first column of the first row, when there is a row.
    std::optional<QVariant> first(const QVariantList &values);

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
};
// One row of a statement read by readRows: its values as run() gives them (a whole number
// as qint64, a real as double, a text as QString, a blob as QByteArray, NULL as a null
// QString).
class RawRow
{
public:
    explicit RawRow(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }
    bool isNull(int column) const;
    QVariant value(int column) const;

private:
    sqlite3_stmt *m_statement;
};
// Runs one statement with bound values as run() does, straight on the connection's SQLite
// handle, and hands each row to `row` until it returns false. What it spares is the
// driver's description of every column of the result, which run() pays for before the
// first row: a statement of many columns that the telephone's intake runs with every call
// (the settings row) paid more for it than for reading the row. Throws DbError on failure.
void readRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
    const std::function<bool(const RawRow &)> &row);
// The same for a statement whose rows are not read (a write, a pragma, begin/commit).
void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// Throws DbError when a read loop over `query` ended on an error rather than at its last
// row (a file that went away, a damaged page): call after the loop, so a part is never
// taken for the whole.
void checkRead(const QSqlQuery &query);
// First column of the first row, or `fallback` when there is no row.
[[nodiscard]] QVariant scalar(
    const QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, const QVariant &fallback = {});
// LIKE pattern that matches `text` literally somewhere inside; use with ESCAPE '\'.
QString likeContains(const QString &text);
QString likeEscape(const QString &text);

// All of it or nothing: BEGIN IMMEDIATE at construction, ROLLBACK unless commit() ran.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
}
