// The database files at start-up and at the end of a run: a file other PCs open keeps a
// rollback journal (WAL only when the PC runs alone), a damaged file stops the start with
// one message naming it and is neither written nor replaced, and what a run committed is
// in the database file itself when the run ends.
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/ProgramExit.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>

namespace
{
QString journalOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec("pragma journal_mode") && q.next() ? q.value(0).toString().toLower() : QString();
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Sets one file's journal directly, as an earlier run of the program may have left it.
void setFileJournal(const QString &path, const QString &mode)
{
    const QString name = "journal-" + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("pragma journal_mode=" + mode));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Garbles `length` bytes at `offset` of a file.
void garble(const QString &path, qint64 offset, qint64 length)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    f.write(QByteArray(length, '\xA5'));
}
}

class TestDatabaseFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ProgramExit::setHandler([this] { ++m_ends; });
    }
    void init() { m_ends = 0; }
    void cleanup() { Db::setJournal(Db::Journal::Wal); }
    void journalFollowsTheWorkMode_data();
    void journalFollowsTheWorkMode();
    void damagedDatabaseStopsTheStartUntouched_data();
    void damagedDatabaseStopsTheStartUntouched();
    void sharedFileDamagedOnTheServerIsReported();
    void committedRowsAreInTheFileWhenTheRunEnds();

private:
    int m_ends = 0;
};

void TestDatabaseFiles::journalFollowsTheWorkMode_data()
{
    QTest::addColumn<QString>("workModel");
    QTest::addColumn<QString>("leftBefore"); // the file's journal as an earlier run left it
    QTest::addColumn<QString>("expected");
    QTest::newRow("workstation") << "1"
                                 << "wal"
                                 << "delete";
    QTest::newRow("server, file left in WAL") << "2"
                                              << "wal"
                                              << "delete";
    QTest::newRow("server") << "2"
                            << "delete"
                            << "delete";
    QTest::newRow("standalone") << "3"
                                << "delete"
                                << "wal";
    QTest::newRow("no mode") << ""
                             << "delete"
                             << "wal";
}

void TestDatabaseFiles::journalFollowsTheWorkMode()
{
    QFETCH(QString, workModel);
    QFETCH(QString, leftBefore);
    QFETCH(QString, expected);
    TestHome home({ .login = false });
    // A workstation's file in use is the server's, on the share.
    QTemporaryDir share;
    const QString shared = QDir(share.path()).filePath("tavio.tvd");
    QVERIFY(HomeSetup::createDatabase(shared, ":/schema/main.sql", nullptr));
    home.exec("update DriveInfo set Workmodel = ?, WorkPath = ?", { workModel, share.path() });
    const QString inUse = workModel == "1" ? shared : home.file("tavio/tavio.tvd");
    Db::closeAll();
    setFileJournal(inUse, leftBefore);

    frmLogin *w = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(!w->refused());
    QCOMPARE(Db::mainPath(), inUse);
    QCOMPARE(journalOf(Db::main()), expected);
    if (workModel == "1")
        QCOMPARE(journalOf(Db::open(home.file("tavio/tavio.tvd"))), QString("delete"));
}

void TestDatabaseFiles::damagedDatabaseStopsTheStartUntouched_data()
{
    QTest::addColumn<QString>("file"); // under the home
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason"); // alternatives separated by "|"
    QTest::newRow("main file empty") << "tavio/tavio.tvd"
                                     << "empty"
                                     << "文件是空的";
    QTest::newRow("main file overwritten") << "tavio/tavio.tvd"
                                           << "text"
                                           << "不是数据库文件";
    QTest::newRow("main file truncated") << "tavio/tavio.tvd"
                                         << "truncated"
                                         << "database disk image is malformed";
    // Which check finds damaged pages first depends on the pages hit.
    QTest::newRow("main file with damaged pages") << "tavio/tavio.tvd"
                                                  << "pages"
                                                  << "database disk image is malformed|数据库检查发现错误";
    QTest::newRow("main file of another program") << "tavio/tavio.tvd"
                                                  << "foreign"
                                                  << "缺少表 DriveInfo";
    QTest::newRow("main file a folder") << "tavio/tavio.tvd"
                                        << "folder"
                                        << "不是文件";
    QTest::newRow("SMS file overwritten") << "tavio/SMS.mdb"
                                          << "text"
                                          << "不是数据库文件";
}

void TestDatabaseFiles::damagedDatabaseStopsTheStartUntouched()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    TestHome home({ .login = false });
    // Enough customers for the tables to span many pages.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
              "insert into company(company_key, company_name, company_address) "
              "select 'K' || i, '客户' || i, printf('%.40c', '#') from n");
    Db::checkpointAndCloseAll();
    const QString path = home.file(file);
    for (const char *side : { "-wal", "-shm", "-journal" })
        QFile::remove(path + side);

    if (damage == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else if (damage == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Dear shop, this file was saved over by an editor.\n");
    } else if (damage == "truncated") {
        QFile f(path);
        QVERIFY(f.resize(f.size() / 2 + 100));
    } else if (damage == "pages") {
        // The pages past the first few hold the customers' rows.
        const qint64 size = QFileInfo(path).size();
        for (qint64 at = 8192; at + 4096 < size; at += 16384)
            garble(path, at + 8, 64);
    } else if (damage == "foreign") {
        QVERIFY(QFile::remove(path));
        QVERIFY(HomeSetup::createDatabase(path, ":/schema/sms.sql", nullptr));
    } else if (damage == "folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }
    const QByteArray before = digest(path);
    const qint64 sizeBefore = QFileInfo(path).size();

    // The start: the home is made ready (nothing there is replaced), then the login window.
    app().ConnectionString.clear();
    QVERIFY(HomeSetup::ensureHome(home.path(), { false }));
    frmLogin *w = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(w->refused());
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest shown = home.prompts->asked.first();
    QCOMPARE(shown.icon, PromptIcon::Critical);
    QVERIFY2(shown.text.startsWith("数据库文件已损坏或无法读取：\n" + QDir::toNativeSeparators(path) + "\n"),
        qPrintable(shown.text));
    QVERIFY2(shown.text.contains("用备份的整个 tavio 文件夹替换"), qPrintable(shown.text));
    const QStringList reasons = reason.split('|');
    QVERIFY2(std::any_of(reasons.begin(), reasons.end(), [&](const QString &r) { return shown.text.contains(r); }),
        qPrintable(shown.text));
    QCOMPARE(w->text1->count(), 0);
    QVERIFY(!w->command1->isEnabled());
    QTRY_COMPARE(m_ends, 1);

    // Not written, not replaced.
    QCOMPARE(QFileInfo(path).size(), sizeBefore);
    QCOMPARE(digest(path), before);
    QVERIFY(!QFile::exists(path + ".new"));
    QCOMPARE(app().ConnectionString, QString());
}

void TestDatabaseFiles::sharedFileDamagedOnTheServerIsReported()
{
    TestHome home({ .login = false });
    QTemporaryDir share;
    const QString shared = QDir(share.path()).filePath("tavio.tvd");
    {
        QFile f(shared);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\0'));
    }
    home.exec("update DriveInfo set Workmodel = '1', WorkPath = ?", { share.path() });
    const QByteArray before = digest(shared);
    frmLogin *w = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(w->refused());
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY(home.prompts->lastText().contains(QDir::toNativeSeparators(shared)));
    QCOMPARE(digest(shared), before);
    QTRY_COMPARE(m_ends, 1);
}

void TestDatabaseFiles::committedRowsAreInTheFileWhenTheRunEnds()
{
    TestHome home;
    const QString path = home.file("tavio/tavio.tvd");
    QCOMPARE(journalOf(home.db()), QString("wal"));
    for (int i = 0; i < 20; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i));
    const int customers = home.count("company");

    auto countInCopy = [&](const QString &copyName) {
        QTemporaryDir dir;
        const QString copy = QDir(dir.path()).filePath(copyName);
        if (!QFile::copy(path, copy))
            return -1;
        const QString name = "copy-" + QUuid::createUuid().toString(QUuid::Id128);
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(copy);
            if (db.open()) {
                QSqlQuery q(db);
                n = q.exec("select count(*) from company") && q.next() ? q.value(0).toInt() : -1;
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    };
    // While the program runs the new rows live in the log beside the file.
    QVERIFY(countInCopy("during.tvd") < customers);

    Db::checkpointAndCloseAll();
    QCOMPARE(countInCopy("after.tvd"), customers);
    QVERIFY(!QFile::exists(path + "-wal") || QFileInfo(path + "-wal").size() == 0);
}

QTEST_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
