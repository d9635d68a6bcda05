#pragma once
// Another PC in the middle of its save on a shared file: it holds the file's exclusive
// lock, so no connection of this PC reads it until release(). A shared file keeps a
// rollback journal (under WAL readers are never locked out): the test sets
// Db::setJournal(Db::Journal::Rollback) before it makes its home. While the lock is held
// this PC's reads on the window's thread give up as the program's do, within
// Db::kWindowReadWaitMs.
// With Hold::Write the other PC holds only the write lock: this PC still reads, and a save
// gives up after 20 ms rather than the busy timeout it waits in the program, so that a test
// of the refusal does not wait five seconds; release() then gives this PC's connections
// back the program's own waits.

#include "TestHome.h"

#include "core/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class OtherPcLock
{
public:
    enum class Hold { Exclusive, Write };

    explicit OtherPcLock(const TestHome &home, Hold hold = Hold::Exclusive)
    {
        if (hold == Hold::Write)
            home.exec(QStringLiteral("pragma busy_timeout = 20"));
        else
            (void)home.db(); // this PC's connection, opened before the lock
        m_shortened = hold == Hold::Write;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(home.file(QStringLiteral("tavio/tavio.tvd")));
        QVERIFY(db.open());
        QSqlQuery begin(db);
        const QString sql
            = hold == Hold::Exclusive ? QStringLiteral("begin exclusive") : QStringLiteral("begin immediate");
        QVERIFY2(begin.exec(sql), qPrintable(begin.lastError().text()));
    }
    ~OtherPcLock() { release(); }
    OtherPcLock(const OtherPcLock &) = delete;
    OtherPcLock &operator=(const OtherPcLock &) = delete;

    // The other PC's save is done: the file can be read and written again.
    void release()
    {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kName);
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
        // Opened again at their next use, with the waits that Db gives them.
        if (m_shortened)
            Db::closeAll();
    }

private:
    bool m_shortened = false;
    static inline const QString kName = QStringLiteral("other-pc-lock");
};
