#pragma once
// SQLite's full integrity check of the database files, run beside the program once per
// start: it reads the whole file, which at a large shop takes seconds warm and a minute
// or more from a cold disk, so it must not stand between the operator and the login.
//
// It runs on a thread of its own (a WorkThread) at the lowest priority (nice 19), on a
// read-only connection of its own, and stops within milliseconds when asked (the
// program's end).
// A file in WAL mode (one PC) is checked whole with `pragma quick_check`, its reads in
// the disk's idle class: its readers never block a writer. A file with a rollback
// journal is one that other PCs write, and a reader holds its shared lock, which keeps
// their commits waiting: that file is checked in pieces that hold the lock at most
// pieceMs() each, with a pause as long between, its reads at the lowest level of the
// disk's normal class (in the idle class a starved piece would hold the lock the
// longer). Each table gets `quick_check(table)` (its pages, rows and indexes) when that
// fits one piece; a larger table is read row by row in key ranges instead, which finds
// every damaged page of its rows but leaves its indexes unchecked.
//
// A damaged file is at once closed to writing (Db::stopWrites: every connection of every
// thread turns read-only, and a write fails with a clear message), and damageFound gives
// the operator's message that names it.

#include "WorkThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class IntegrityWatch : public QObject
{
    Q_OBJECT
public:
    // The program's one watch.
    static IntegrityWatch &instance();
    ~IntegrityWatch() override;

    enum class Verdict { Sound, Damaged, Stopped, NotChecked };
    struct Finding {
        QString path;
        Verdict verdict = Verdict::NotChecked;
        QString detail; // SQLite's findings for a damaged file; why a file went unchecked
        bool inPieces = false; // checked in pieces (a rollback-journal file)
    };

    // Checks `paths` one after another beside the program (a run still going is stopped
    // first). Missing files and repeated paths are left out.
    void start(const QStringList &paths);
    // Asks the check to stop and waits for its thread; prompt at any size of file.
    void stop();
    bool running() const { return m_worker.running(); }
    // What the last run found, one entry per file checked so far.
    QList<Finding> findings() const { return m_findings; }

    // The operator's message for a file found damaged, and the message of a write refused
    // on it afterwards.
    static QString damageMessage(const QString &path, const QString &detail);
    static QString refusedWriteMessage(const QString &path);

    // The longest a piece of the check holds the shared lock of a rollback-journal file;
    // a pause as long follows it, in which other PCs commit.
    static constexpr int kPieceMs = 100;
    // Another length of piece (tests: every table too large for one piece).
    static void setPieceMs(int ms);
    static int pieceMs();

signals:
    // The check of a file began.
    void fileStarted(const QString &path);
    // A file was found damaged; its writes are already stopped. `message` is for the
    // operator, at once.
    void damageFound(const QString &path, const QString &message);
    // A file's check ended (sound, damaged, stopped or not checked).
    void fileChecked(const IntegrityWatch::Finding &finding);
    // The run is over: every file checked, or stopped.
    void finished();

private:
    IntegrityWatch() = default;
    void found(const Finding &finding);

    class Recorded;
    std::shared_ptr<Recorded> m_recorded; // of the run going
    QList<Finding> m_findings;
    WorkThread m_worker;
};
