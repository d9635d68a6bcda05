// A database in use that cannot be opened or read: nothing is thrown to the caller of the
// file in use, and the shared rules fail with the message the file's opening gave.
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/SharedHelpers.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

class TestUnreadableDatabase : public QObject
{
    Q_OBJECT
private slots:
    void unopenedFileFailsEveryStatementWithItsReason_data();
    void unopenedFileFailsEveryStatementWithItsReason();
    void sharedRulesGiveTheDatabaseMessage_data();
    void sharedRulesGiveTheDatabaseMessage();
    void failedOpenLeavesNothingForLaterThreads();
};

void TestUnreadableDatabase::unopenedFileFailsEveryStatementWithItsReason_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("file gone") << QByteArray();
    QTest::newRow("not a database") << QByteArray(4096, 'x');
}

void TestUnreadableDatabase::unopenedFileFailsEveryStatementWithItsReason()
{
    QFETCH(QByteArray, content);
    TestHome home;
    const QString path = home.file("share/tavio.tvd");
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString reason;
    try {
        (void)Db::open(path);
        QFAIL("opened");
    } catch (const DbError &e) {
        reason = e.message();
    }
    QVERIFY(!reason.isEmpty());

    const QString inUse = app().ConnectionString;
    app().ConnectionString = ConnectionText::forFile(path);
    QSqlDatabase db;
    try {
        db = Db::main();
    } catch (const DbError &e) {
        QFAIL(qPrintable("thrown: " + e.message()));
    }
    QVERIFY(!db.isOpen());
    QCOMPARE(Db::openFailure(db), reason);
    // A statement, a transaction: each fails with the reason, not with "driver not loaded".
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Db::exec(db, "insert into Tv_Cidlist(DateTime, CallerID) values ('2026-12-14 09:00:00', '1')");
            QFAIL("written");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), reason);
        }
        try {
            Db::Transaction tx(db);
            QFAIL("transaction begun");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), reason);
        }
    }
    const Result<QList<TodayCall>> calls = ReadTodayCalls(home.clock->today());
    QVERIFY(!calls);
    QCOMPARE(calls.error(), reason);
    const Result<ListGridModel *> list = ListGridModel::create("select id, CallerID from Tv_Cidlist", {}, {});
    QVERIFY(!list);
    QCOMPARE(list.error(), reason);

    // Once the file in use is there again, the next use opens it.
    app().ConnectionString = inUse;
    home.addCall(QDateTime(home.clock->today(), QTime(9, 0)), "13812345678");
    QVERIFY(Db::main().isOpen());
    QVERIFY(Db::openFailure(Db::main()).isEmpty());
    QCOMPARE(ReadTodayCalls(home.clock->today()).value().size(), 1);
}

void TestUnreadableDatabase::sharedRulesGiveTheDatabaseMessage_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("today's calls") << "today";
    QTest::newRow("list grid rows") << "list";
    QTest::newRow("list grid rows read whole") << "whole list";
}

void TestUnreadableDatabase::sharedRulesGiveTheDatabaseMessage()
{
    QFETCH(QString, rule);
    TestHome home;
    home.addCall(QDateTime(home.clock->today(), QTime(9, 0)), "13812345678");
    home.exec("drop table Tv_Cidlist");
    QString error;
    if (rule == "today") {
        const Result<QList<TodayCall>> calls = ReadTodayCalls(home.clock->today());
        QVERIFY(!calls);
        error = calls.error();
    } else {
        // A union cannot be read by key: it is read whole, in the same call.
        const QString sql = rule == "list" ? "select id, CallerID from Tv_Cidlist order by id desc"
                                           : "select id, CallerID from Tv_Cidlist union select 0, ''";
        const Result<ListGridModel *> list = ListGridModel::create(sql, {}, { "id", "来电" });
        std::unique_ptr<ListGridModel> owned(list ? list.value() : nullptr);
        QVERIFY(!list);
        error = list.error();
    }
    QVERIFY2(error.contains("Tv_Cidlist"), qPrintable(error));
}

void TestUnreadableDatabase::failedOpenLeavesNothingForLaterThreads()
{
    // A file other PCs share, whose write lock another PC holds: the first reading on a
    // thread of its own cannot open it. Each later reading, on a new thread (which the
    // system often gives the id of one that ended), opens it afresh and reads.
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    home.addCustomer("甲");
    const QString path = Db::mainPath();
    // One reading as the jobs run it: its own connection, closed when the work ends.
    auto readOnThread = [&path] {
        QString outcome;
        QThread *t = QThread::create([&] {
            try {
                const QSqlDatabase db = Db::open(path);
                outcome
                    = QString::number(Db::scalar(db, "select count(*) from company where company_name = '甲'").toInt());
            } catch (const DbError &e) {
                outcome = e.message();
            }
            Db::closeAll();
        });
        t->start();
        t->wait();
        delete t;
        return outcome;
    };
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-pc");
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY2(lock.exec("begin exclusive"), qPrintable(lock.lastError().text()));
        const QString failed = readOnThread();
        QVERIFY2(failed.contains("另一台电脑使用（已锁定）"), qPrintable(failed));
        QVERIFY(lock.exec("rollback"));
        lock = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other-pc");
    for (int i = 0; i < 24; ++i)
        QCOMPARE(readOnThread(), QString("1"));
    // Nothing of those threads is left in the registry: only this thread's own connections.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        QVERIFY2(db.isValid(), qPrintable(name));
    }
}

QTEST_MAIN(TestUnreadableDatabase)
#include "tst_unreadabledatabase.moc"
