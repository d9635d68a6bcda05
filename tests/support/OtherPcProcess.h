#pragma once
// Another PC in the middle of its save on a shared file, as a real second process: it
// holds the file's exclusive lock from the constructor until release(), so no connection
// of this program reads the file meanwhile. A shared file keeps a rollback journal (under
// WAL readers are never locked out): the test sets Db::setJournal(Db::Journal::Rollback)
// before it makes its home. While the lock is held this program's window connection gives
// up at once instead of after its busy timeout.

#include "TestHome.h"

#include <QProcess>
#include <QString>

class OtherPcProcess
{
public:
    explicit OtherPcProcess(const TestHome &home);
    ~OtherPcProcess();
    OtherPcProcess(const OtherPcProcess &) = delete;
    OtherPcProcess &operator=(const OtherPcProcess &) = delete;

    // The other process holds the lock ("" when it does, else what went wrong).
    QString held() const { return m_failure; }
    // The other PC's save is done and its process has ended: the file can be read and
    // written again. "" when it ended well.
    QString release();

private:
    QProcess m_process;
    QString m_failure;
};
