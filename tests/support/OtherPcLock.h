#pragma once
// Another PC in the middle of its save on a shared file: it holds the file's exclusive
// lock, so no connection of this PC reads it until release(). A shared file keeps a
// rollback journal (under WAL readers are never locked out): the test sets
// Db::setJournal(Db::Journal::Rollback) before it makes its home. While the lock is held
// this PC's window connection gives up at once instead of after its busy timeout.
// With Hold::Write the other PC holds only the write lock: this PC still reads, and
// waits to write.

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
        home.exec(QStringLiteral("pragma busy_timeout = 20"));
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
        QSqlQuery(Db::main()).exec(QStringLiteral("pragma busy_timeout = %1").arg(Db::kBusyMs));
    }

private:
    static inline const QString kName = QStringLiteral("other-pc-lock");
};
