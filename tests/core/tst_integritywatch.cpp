// The full integrity check beside the program: a sound file passes whether it is checked
// whole (WAL, one PC) or in pieces (rollback journal, other PCs writing), a damaged page
// is found either way and stops the file's writes, and a stop ends the check at once.
#include "FileDamage.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/IntegrityWatch.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace
{
using Verdict = IntegrityWatch::Verdict;

// A database file of `rows` rows of about 200 bytes in one table, with the journal asked for.
QString makeFile(const TestHome &home, const QString &name, int rows, const QString &journal)
{
    const QString path = home.file(name);
    const QString connection = "make-" + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s", qPrintable(path));
        QSqlQuery q(db);
        q.exec("pragma journal_mode=" + journal);
        q.exec("create table notes(id integer primary key, title text, body text)");
        q.exec("create index notes_title on notes(title)");
        q.exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                       "insert into notes(title, body) select 'note ' || i, printf('%.200c', '#') from n")
                   .arg(rows));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return path;
}

QList<IntegrityWatch::Finding> runToEnd(const QStringList &paths)
{
    IntegrityWatch &watch = IntegrityWatch::instance();
    QSignalSpy done(&watch, &IntegrityWatch::finished);
    watch.start(paths);
    if (!done.wait(60000))
        qWarning("the check did not end");
    return watch.findings();
}
}

class TestIntegrityWatch : public QObject
{
    Q_OBJECT
private slots:
    // The files keep the journal they were made with.
    void init() { Db::setJournal(Db::Journal::Unchanged); }
    void cleanup()
    {
        IntegrityWatch::instance().stop();
        IntegrityWatch::setPieceMs(IntegrityWatch::kPieceMs);
        Db::setJournal(Db::Journal::Wal);
    }
    void damageIsFoundWholeOrInPieces_data();
    void damageIsFoundWholeOrInPieces();
    void stopEndsTheCheckAtOnce_data();
    void stopEndsTheCheckAtOnce();
};

void TestIntegrityWatch::damageIsFoundWholeOrInPieces_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("pieceMs");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<QString>("detail"); // how the damage was found
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("lastPage"); // the damaged page: the table's last leaf, or its middle one
    QTest::newRow("WAL: checked whole") << "wal" << IntegrityWatch::kPieceMs << false << "" << 20000 << false;
    // Pieces long enough for any table's check, also on a busy machine.
    QTest::newRow("rollback journal: each table in one piece")
        << "delete" << 5000 << true << "notes：" << 20000 << false;
    // A piece too short for any table's check: the rows are read in key ranges. The table's
    // check is ended from another thread, which a busy machine may wake late: the damage
    // lies at the end of a table whose check takes far longer than any such delay.
    QTest::newRow("rollback journal: rows read piece by piece")
        << "delete" << 1 << true << "notes rowid " << 200000 << true;
}

void TestIntegrityWatch::damageIsFoundWholeOrInPieces()
{
    QFETCH(QString, journal);
    QFETCH(int, pieceMs);
    QFETCH(bool, inPieces);
    QFETCH(QString, detail);
    QFETCH(int, rows);
    QFETCH(bool, lastPage);
    TestHome home;
    IntegrityWatch::setPieceMs(pieceMs);
    const QString path = makeFile(home, "notes.db", rows, journal);
    QSqlDatabase db = Db::open(path);

    // Sound: nothing said, writes go on.
    QList<IntegrityWatch::Finding> found = runToEnd({ path, home.file("no such file.db") });
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().verdict == Verdict::Sound, qPrintable(found.first().detail));
    QCOMPARE(found.first().inPieces, inPieces);
    QVERIFY(home.prompts->asked.isEmpty());
    Db::exec(db, "insert into notes(title) values ('sound')");

    Db::closeAll();
    QVERIFY(FileDamage::damageRows(path, "notes", lastPage ? FileDamage::Page::Last : FileDamage::Page::Middle));
    db = Db::open(path);
    QSignalSpy damage(&IntegrityWatch::instance(), &IntegrityWatch::damageFound);
    found = runToEnd({ path });
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().verdict, Verdict::Damaged);
    QVERIFY2(found.first().detail.contains(detail), qPrintable(found.first().detail));
    QCOMPARE(damage.size(), 1);
    QCOMPARE(damage.first().at(0).toString(), path);
    QVERIFY(damage.first().at(1).toString().startsWith(
        "后台检查发现数据库文件已损坏：\n" + QDir::toNativeSeparators(path)));

    // The connection opened before the damage was found is read-only now, with the reason.
    QCOMPARE(Db::writesStopped(path), IntegrityWatch::refusedWriteMessage(path));
    QVERIFY(Db::scalar(Db::open(path), "select count(*) from notes where title = 'sound'").toInt() == 1);
    try {
        Db::exec(Db::open(path), "insert into notes(title) values ('after')");
        QFAIL("written after the damage was found");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), IntegrityWatch::refusedWriteMessage(path));
    }
}

void TestIntegrityWatch::stopEndsTheCheckAtOnce_data()
{
    QTest::addColumn<QString>("journal");
    QTest::newRow("WAL: stopped inside SQLite's check") << "wal";
    QTest::newRow("rollback journal: stopped between pieces") << "delete";
}

void TestIntegrityWatch::stopEndsTheCheckAtOnce()
{
    QFETCH(QString, journal);
    TestHome home;
    // Large enough that its check is still going when the stop comes.
    const QString path = makeFile(home, "large.db", 250000, journal);
    const QString second = makeFile(home, "second.db", 10, journal);
    IntegrityWatch &watch = IntegrityWatch::instance();
    QSignalSpy started(&watch, &IntegrityWatch::fileStarted);
    watch.start({ path, second });
    QVERIFY(started.wait(60000));
    QTest::qWait(20);
    watch.stop();
    QVERIFY(!watch.running());
    QCoreApplication::processEvents();
    // The first file was left unfinished, and the second was never begun.
    const QList<IntegrityWatch::Finding> found = watch.findings();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, path);
    QCOMPARE(found.first().verdict, Verdict::Stopped);
    QVERIFY(home.prompts->asked.isEmpty());
    QVERIFY(Db::writesStopped(path).isEmpty());
}

QTEST_MAIN(TestIntegrityWatch)
#include "tst_integritywatch.moc"
