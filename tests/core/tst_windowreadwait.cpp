// How long a statement waits for a lock that another program holds (a process of its own),
// in both shapes such a lock takes: another PC's save on a shared file with a rollback
// journal (its exclusive lock), and a program holding the index of the write-ahead log of
// a file in WAL mode, where SQLite retries the log's read lock with sleeps of its own
// instead of calling its busy handler. On the window's thread a read gives up soon, and
// the reads of one turn of its event loop share that wait; a save waits the busy timeout
// for the other to finish, on the window's thread and beside it, and never longer; the
// call intake's brief connection gives up at once; work beside the window waits on, and a
// stop ends its wait.
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/JobRunner.h"
#include "customers/CustomerRecords.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <thread>

namespace
{
// A read of the customers as a window's open reads them: the failure's kind, or none.
std::optional<DbErrorText::Kind> readCustomers(const QSqlDatabase &db)
{
    try {
        (void)Db::scalar(db, QStringLiteral("select count(*) from company"));
        return std::nullopt;
    } catch (const DbError &e) {
        return e.kind();
    }
}

const QString kInsert = QStringLiteral("insert into company(company_key, company_name) values('W1', '等待')");

// The other program's lock, and the journal of the shop's file it needs (set before the
// home is made): a shared file keeps a rollback journal, under which another PC's save
// keeps readers out; the file of a PC that runs alone is in WAL mode.
OtherPcProcess::Hold holdFor(const QString &shape)
{
    const bool index = shape == QLatin1String("log index");
    Db::setJournal(index ? Db::Journal::Wal : Db::Journal::Rollback);
    return index ? OtherPcProcess::Hold::LogIndex : OtherPcProcess::Hold::Exclusive;
}
}

class TestWindowReadWait : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Db::setJournal(Db::Journal::Wal); }
    void windowReadsOfOneTurnShareAShortWait_data() { shapes(); }
    void windowReadsOfOneTurnShareAShortWait();
    void savesWaitForTheOtherPc_data();
    void savesWaitForTheOtherPc();
    void saveGivesUpAtTheBusyTimeout_data() { shapes(); }
    void saveGivesUpAtTheBusyTimeout();
    void aSavesReadsShareItsBusyTimeout_data() { shapes(); }
    void aSavesReadsShareItsBusyTimeout();
    void aSavesOwnQueryWaitsOnItsAccount_data() { shapes(); }
    void aSavesOwnQueryWaitsOnItsAccount();
    void briefConnectionGivesUpAtOnce_data() { shapes(); }
    void briefConnectionGivesUpAtOnce();
    void workBesideTheWindowWaitsForTheOtherPc_data() { shapes(); }
    void workBesideTheWindowWaitsForTheOtherPc();
    void stopEndsTheWaitOfWorkBesideTheWindow_data() { shapes(); }
    void stopEndsTheWaitOfWorkBesideTheWindow();

private:
    static void shapes()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("another PC's save") << "exclusive";
        QTest::newRow("the log's index held") << "log index";
    }
};

void TestWindowReadWait::windowReadsOfOneTurnShareAShortWait()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase db = home.db();
    QCOMPARE(readCustomers(db), std::nullopt);
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));

    // The reads of a window's open: the first waits a moment, the others none.
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
    const qint64 first = waited.restart();
    QVERIFY2(first >= 300 && first < 1000, qPrintable(QString::number(first)));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
    QVERIFY2(waited.elapsed() < 100, qPrintable(QString::number(waited.elapsed())));

    // The next turn of the event loop waits its moment again.
    QCoreApplication::processEvents();
    waited.restart();
    QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
    QVERIFY2(waited.elapsed() >= 300 && waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));

    // The other program done, the same connection reads, in the same turn too.
    otherPc.release();
    QCOMPARE(readCustomers(db), std::nullopt);
}

void TestWindowReadWait::savesWaitForTheOtherPc_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("how");
    for (const char *shape : { "exclusive", "log index" }) {
        const QString tag = QString::fromLatin1(shape) == QLatin1String("exclusive")
            ? QStringLiteral("another PC's save")
            : QStringLiteral("the log's index held");
        QTest::addRow("%s: a save's transaction", qPrintable(tag)) << shape << "transaction";
        QTest::addRow("%s: a single write", qPrintable(tag)) << shape << "write";
        QTest::addRow("%s: a read inside a save's transaction", qPrintable(tag)) << shape << "read in transaction";
    }
}

// The other program lets go after a second and a half, longer than a window's read waits:
// the save, which waits the busy timeout, goes through.
void TestWindowReadWait::savesWaitForTheOtherPc()
{
    QFETCH(QString, shape);
    QFETCH(QString, how);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase db = home.db();
    const int before = home.count("company");
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold, 1500);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QElapsedTimer waited;
    waited.start();
    try {
        if (how == QLatin1String("write")) {
            Db::exec(db, kInsert);
        } else if (how == QLatin1String("transaction")) {
            Db::Transaction save(db);
            Db::exec(db, kInsert);
            save.commit();
        } else {
            // A transaction begun without a lock: its first read is the one that waits.
            Db::exec(db, QStringLiteral("begin"));
            const QVariant customers = Db::scalar(db, QStringLiteral("select count(*) from company"));
            QCOMPARE(customers.toInt(), before);
            Db::exec(db, kInsert);
            Db::exec(db, QStringLiteral("commit"));
        }
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("after %1 ms: %2").arg(waited.elapsed()).arg(e.message())));
    }
    QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(otherPc.waitReleased(5000));
    QCOMPARE(home.count("company"), before + 1);
}

// A lock held longer than the busy timeout: the save gives up after it, with the lock's
// reason, and changes nothing (SQLite alone would retry the log's read lock ten seconds).
void TestWindowReadWait::saveGivesUpAtTheBusyTimeout()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase db = home.db();
    const int before = home.count("company");
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QElapsedTimer waited;
    waited.start();
    std::optional<DbErrorText::Kind> failed;
    try {
        Db::Transaction save(db);
        Db::exec(db, kInsert);
        save.commit();
    } catch (const DbError &e) {
        failed = e.kind();
    }
    const qint64 ms = waited.elapsed();
    QCOMPARE(failed, DbErrorText::Kind::Locked);
    QVERIFY2(ms >= Db::kBusyMs - 100 && ms < Db::kBusyMs + 1500, qPrintable(QString::number(ms)));
    otherPc.release();
    QCOMPARE(home.count("company"), before);
    // Once the other is done, the same save goes through.
    Db::exec(db, kInsert);
    QCOMPARE(home.count("company"), before + 1);
}

// The reads of a save on the window's thread (its checks, before its transaction) wait as
// the save does, and all of its waits together last the busy timeout: the first read waits
// all of it, the next ones none. What runs from an event loop inside the save (a message
// box's) is no part of it and keeps the short wait. Once the other is done, the save reads.
void TestWindowReadWait::aSavesReadsShareItsBusyTimeout()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase db = home.db();
    QCOMPARE(readCustomers(db), std::nullopt);
    QVERIFY(!Db::SaveWait::active());
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    {
        const Db::SaveWait save;
        QVERIFY(Db::SaveWait::active());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
        const qint64 first = waited.restart();
        QVERIFY2(first >= Db::kBusyMs - 100 && first < Db::kBusyMs + 1500, qPrintable(QString::number(first)));
        QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
        QVERIFY2(waited.elapsed() < 100, qPrintable(QString::number(waited.elapsed())));

        // A message box's event loop: a window's read there waits its short turn.
        QEventLoop box;
        qint64 inside = -1;
        bool saves = true;
        bool innerSaves = false;
        QTimer::singleShot(0, &box, [&] {
            saves = Db::SaveWait::active();
            waited.restart();
            (void)readCustomers(db);
            inside = waited.elapsed();
            {
                // A save begun there is a save, with an account of its own.
                const Db::SaveWait inner;
                innerSaves = Db::SaveWait::active();
            }
            box.quit();
        });
        box.exec();
        QVERIFY(!saves);
        QVERIFY2(inside >= 300 && inside < 1000, qPrintable(QString::number(inside)));
        QVERIFY(innerSaves);
        // Back in the save, its spent wait is as it was.
        QVERIFY(Db::SaveWait::active());
        waited.restart();
        QCOMPARE(readCustomers(db), DbErrorText::Kind::Locked);
        QVERIFY2(waited.elapsed() < 100, qPrintable(QString::number(waited.elapsed())));
    }
    QVERIFY(!Db::SaveWait::active());
    otherPc.release();
    const Db::SaveWait next;
    QCOMPARE(readCustomers(db), std::nullopt);
}

// A statement of a save run on a query of its own (not through Db) waits as the save does,
// and on the save's account: after it has waited the busy timeout, a read through Db waits
// nothing more. Both wait at most the busy timeout together, whichever way SQLite waits.
void TestWindowReadWait::aSavesOwnQueryWaitsOnItsAccount()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase db = home.db();
    QCOMPARE(readCustomers(db), std::nullopt);
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    qint64 own = -1;
    qint64 both = -1;
    std::optional<DbErrorText::Kind> then;
    {
        const Db::SaveWait save;
        QElapsedTimer waited;
        waited.start();
        {
            QSqlQuery q(db);
            QVERIFY(!q.exec(QStringLiteral("select count(*) from company")));
        }
        own = waited.elapsed();
        then = readCustomers(db);
        both = waited.elapsed();
    }
    // Held longer than the save waits: let go only once the save has ended.
    otherPc.release();
    QVERIFY2(own >= Db::kBusyMs - 100, qPrintable(QString::number(own)));
    QCOMPARE(then, DbErrorText::Kind::Locked);
    QVERIFY2(
        both < Db::kBusyMs + 1500, qPrintable(QStringLiteral("%1 ms, %2 of them on its own query").arg(both).arg(own)));
    // The other done, the save's next statements read.
    const Db::SaveWait next;
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select count(*) from company")) && q.next());
    QCOMPARE(readCustomers(db), std::nullopt);
}

// The intake's connection (Db::Wait::Brief) gives up within moments, reading or writing.
void TestWindowReadWait::briefConnectionGivesUpAtOnce()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const QSqlDatabase brief = Db::connection(Db::mainPath(), Db::Wait::Brief);
    QCOMPARE(readCustomers(brief), std::nullopt);
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(readCustomers(brief), DbErrorText::Kind::Locked);
    // A caller's customer read by key, as the intake matches it: the same.
    std::optional<DbErrorText::Kind> byKey;
    try {
        (void)CustomerRecords::byKey(brief, QStringLiteral("K1"), { QStringLiteral("id") });
    } catch (const DbError &e) {
        byKey = e.kind();
    }
    QCOMPARE(byKey, DbErrorText::Kind::Locked);
    std::optional<DbErrorText::Kind> written;
    try {
        Db::exec(brief, kInsert);
    } catch (const DbError &e) {
        written = e.kind();
    }
    QCOMPARE(written, DbErrorText::Kind::Locked);
    QVERIFY2(waited.elapsed() < 300, qPrintable(QString::number(waited.elapsed())));
    otherPc.release();
    QCOMPARE(readCustomers(brief), std::nullopt);
}

void TestWindowReadWait::workBesideTheWindowWaitsForTheOtherPc()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    QCOMPARE(readCustomers(home.db()), std::nullopt); // under WAL, the log's index is made
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold, 1500);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    const QString path = Db::mainPath();
    std::optional<DbErrorText::Kind> failed { DbErrorText::Kind::Other };
    qint64 waitedMs = 0;
    std::thread reader([&] {
        QElapsedTimer waited;
        waited.start();
        try {
            failed = readCustomers(Db::open(path));
        } catch (const DbError &e) {
            failed = e.kind();
        }
        waitedMs = waited.elapsed();
        Db::closeAll();
    });
    reader.join();
    QCOMPARE(failed, std::nullopt);
    QVERIFY2(waitedMs >= 1000, qPrintable(QString::number(waitedMs)));
}

// A job waiting for the lock: told after a moment while it waits, and its cancel ends the
// wait at once; once the other program is done, the same job reads.
void TestWindowReadWait::stopEndsTheWaitOfWorkBesideTheWindow()
{
    QFETCH(QString, shape);
    const OtherPcProcess::Hold hold = holdFor(shape);
    TestHome home;
    const int customers = home.count("company");
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), hold);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    JobRunner runner;
    QList<bool> told;
    connect(&runner, &JobRunner::waitingForLock, this, [&told](bool waiting) { told.append(waiting); });
    const auto count = [](const QSqlDatabase &db, JobControl &) -> Result<int> {
        return int(Db::scalar(db, QStringLiteral("select count(*) from company")).toLongLong());
    };
    std::optional<JobEnd<int>> ended;
    QVERIFY(runner.run<int>(Db::mainPath(), count, [&ended](JobEnd<int> e) { ended = e; }));
    QTRY_COMPARE_WITH_TIMEOUT(told, QList<bool> { true }, 3000);
    QVERIFY(runner.busy());
    QElapsedTimer stopping;
    stopping.start();
    runner.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 3000);
    QVERIFY2(stopping.elapsed() < 1000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY(ended->cancelled);
    QCOMPARE(told, (QList<bool> { true, false }));

    otherPc.release();
    ended.reset();
    told.clear();
    QVERIFY(runner.run<int>(Db::mainPath(), count, [&ended](JobEnd<int> e) { ended = e; }));
    QTRY_VERIFY(ended.has_value());
    QVERIFY2(ended->result.ok(), qPrintable(ended->result.error()));
    QCOMPARE(ended->result.value(), customers);
    QVERIFY(told.isEmpty());
}

QTEST_MAIN(TestWindowReadWait)
#include "tst_windowreadwait.moc"
