#pragma once
// Another PC in the middle of its save on a shared file, in a process of its own: it holds
// the file's lock as another program would, so this process's connections meet it as they
// meet another PC's (OtherPcLock holds it from this process). A shared file keeps a
// rollback journal (under WAL readers are never locked out): the test sets
// Db::setJournal(Db::Journal::Rollback) before it makes its home. Hold::LogIndex is the
// lock that keeps readers out of a file in WAL mode.

#include <QProcess>
#include <QString>

class OtherPcProcess
{
public:
    enum class Hold {
        Exclusive, // no connection of this PC reads the file
        Write, // this PC still reads, and waits to write
        // Another program on this PC holds the locks of the write-ahead log's index (as one
        // that stopped in the middle of a recovery or a checkpoint does): no connection
        // reads or writes, and SQLite retries the log's read lock rather than calling its
        // busy handler. The file must be in WAL mode, its index made (a connection open).
        LogIndex,
    };
    // Returns once the lock is held (or could not be taken: held() says).
    // `releaseAfterMs` >= 0: the other PC lets go by itself that long after it took the lock.
    explicit OtherPcProcess(const QString &databaseFile, Hold hold = Hold::Exclusive, int releaseAfterMs = -1);
    ~OtherPcProcess();
    OtherPcProcess(const OtherPcProcess &) = delete;
    OtherPcProcess &operator=(const OtherPcProcess &) = delete;

    bool held() const { return m_held; }
    // What the other process said when it could not take the lock.
    QString failure() const { return m_failure; }
    // The other PC's save is done; returns once it has let go.
    void release();
    // For a lock let go by itself: true once it has been.
    bool waitReleased(int waitMs);

private:
    bool readLine(const QByteArray &line, int waitMs);

    QProcess m_process;
    bool m_held = false;
    QString m_failure;
};
