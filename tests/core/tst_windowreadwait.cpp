// How long a statement waits for another PC's lock on a shared file (the other PC a
// process of its own): on the window's thread a read gives up soon, and the reads of one
// turn of its event loop share that wait; a save waits the busy timeout for the other PC
// to finish, on the window's thread and beside it.
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"

#include <QElapsedTimer>
#include <QTest>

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
}

class TestWindowReadWait : public QObject
{
    Q_OBJECT
private slots:
    void init() { Db::setJournal(Db::Journal::Rollback); }
    void cleanup() { Db::setJournal(Db::Journal::Wal); }
    void windowReadsOfOneTurnShareAShortWait();
    void savesWaitForTheOtherPc_data();
    void savesWaitForTheOtherPc();
    void workBesideTheWindowWaitsForTheOtherPc();
};

void TestWindowReadWait::windowReadsOfOneTurnShareAShortWait()
{
    TestHome home;
    const QSqlDatabase db = home.db();
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"));
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));

    // The reads of a window's open: the first waits a moment, the others none.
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
    QVERIFY2(waited.elapsed() >= 300, qPrintable(QString::number(waited.elapsed())));

    // The other PC done, the same connection reads, in the same turn too.
    otherPc.release();
    QCOMPARE(readCustomers(db), std::nullopt);
}

void TestWindowReadWait::savesWaitForTheOtherPc_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a save's transaction") << "transaction";
    QTest::newRow("a single write") << "write";
    QTest::newRow("a read inside a save's transaction") << "read in transaction";
}

// The other PC lets go after a second and a half, longer than a window's read waits: the
// save, which waits the busy timeout, goes through.
void TestWindowReadWait::savesWaitForTheOtherPc()
{
    QFETCH(QString, how);
    TestHome home;
    const QSqlDatabase db = home.db();
    const int before = home.count("company");
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), OtherPcProcess::Hold::Exclusive, 1500);
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QElapsedTimer waited;
    waited.start();
    try {
        const QString insert = QStringLiteral("insert into company(company_key, company_name) values('W1', '等待')");
        if (how == QLatin1String("write")) {
            Db::exec(db, insert);
        } else if (how == QLatin1String("transaction")) {
            Db::Transaction save(db);
            Db::exec(db, insert);
            save.commit();
        } else {
            // A transaction begun without a lock: its first read is the one that waits.
            Db::exec(db, QStringLiteral("begin"));
            const QVariant customers = Db::scalar(db, QStringLiteral("select count(*) from company"));
            QCOMPARE(customers.toInt(), before);
            Db::exec(db, insert);
            Db::exec(db, QStringLiteral("commit"));
        }
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("after %1 ms: %2").arg(waited.elapsed()).arg(e.message())));
    }
    QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(otherPc.waitReleased(5000));
    QCOMPARE(home.count("company"), before + 1);
}

void TestWindowReadWait::workBesideTheWindowWaitsForTheOtherPc()
{
    TestHome home;
    (void)home.db();
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), OtherPcProcess::Hold::Exclusive, 1500);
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

QTEST_MAIN(TestWindowReadWait)
#include "tst_windowreadwait.moc"
