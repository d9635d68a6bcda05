// The database files at start-up and at the end of a run: a file other PCs open keeps a
// rollback journal (WAL only when the PC runs alone), a file whose header or schema is
// damaged stops the start with one message naming it and is neither written nor
// replaced, a workstation's unusable shared file leaves the way to standalone or to the
// work mode open, damage deeper in a file found by the check beside the program stops
// every write to it, and what a run committed is in the database file itself when the
// run ends.
#include "FileDamage.h"
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/IntegrityWatch.h"
#include "core/ProgramExit.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/OrderLine.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"
#include "ui/settings/frmNetSet.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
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

void garble(const QString &path, qint64 offset, qint64 length)
{
    QVERIFY(FileDamage::garble(path, offset, length));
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
    void cleanup()
    {
        IntegrityWatch::instance().stop();
        Db::setJournal(Db::Journal::Wal);
    }
    void journalFollowsTheWorkMode_data();
    void journalFollowsTheWorkMode();
    void damagedDatabaseStopsTheStartUntouched_data();
    void damagedDatabaseStopsTheStartUntouched();
    void unusableSharedFileOffersStandaloneOrTheWorkMode_data();
    void unusableSharedFileOffersStandaloneOrTheWorkMode();
    void lockedFileIsNoDamageAtTheStart_data();
    void lockedFileIsNoDamageAtTheStart();
    void damageFoundBesideTheProgramStopsEveryWrite();
    void damageFoundAfterTheLoginIsTold();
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
                                         << "文件不完整（被截断）";
    QTest::newRow("main file's header names no page size") << "tavio/tavio.tvd"
                                                           << "page size"
                                                           << "文件头已损坏（页大小 768）";
    QTest::newRow("main file's free list outside the file") << "tavio/tavio.tvd"
                                                            << "free list"
                                                            << "空闲页记录已损坏";
    QTest::newRow("a table's first page outside the file") << "tavio/tavio.tvd"
                                                           << "root page"
                                                           << "invalid rootpage";
    QTest::newRow("main file's schema damaged") << "tavio/tavio.tvd"
                                                << "schema"
                                                << "malformed";
    QTest::newRow("main file of another program") << "tavio/tavio.tvd"
                                                  << "foreign"
                                                  << "缺少表 DriveInfo";
    QTest::newRow("main file a folder") << "tavio/tavio.tvd"
                                        << "folder"
                                        << "不是文件";
    QTest::newRow("SMS file overwritten") << "tavio/SMS.mdb"
                                          << "text"
                                          << "不是数据库文件";
    QTest::newRow("SMS file truncated") << "tavio/SMS.mdb"
                                        << "truncated"
                                        << "文件不完整（被截断）";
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
    } else if (damage == "page size") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(16));
        f.write(QByteArray::fromHex("0300"));
    } else if (damage == "free list") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(32));
        f.write(QByteArray::fromHex("00ffffff00000001"));
    } else if (damage == "root page") {
        FileDamage::onOwnConnection(
            path, { "pragma writable_schema=on", "update sqlite_master set rootpage = 999999 where name = 'company'" });
    } else if (damage == "schema") {
        // The schema's own page: its header no longer says what the page is.
        garble(path, 100, 1);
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

void TestDatabaseFiles::unusableSharedFileOffersStandaloneOrTheWorkMode_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("standalone"); // the answer to the question
    QTest::addColumn<QString>("reason");
    QTest::newRow("zeros, standalone this run") << "zeros" << true << "不是数据库文件";
    QTest::newRow("zeros, set the work mode") << "zeros" << false << "不是数据库文件";
    QTest::newRow("empty, standalone this run") << "empty" << true << "文件是空的";
    QTest::newRow("another program's database, set the work mode") << "foreign" << false << "缺少表 DriveInfo";
    QTest::newRow("shared SMS file damaged, standalone this run") << "sms" << true << "不是数据库文件";
}

void TestDatabaseFiles::unusableSharedFileOffersStandaloneOrTheWorkMode()
{
    QFETCH(QString, damage);
    QFETCH(bool, standalone);
    QFETCH(QString, reason);
    TestHome home({ .login = false });
    home.addUser("local-only", "");
    QTemporaryDir share;
    const QString shared = QDir(share.path()).filePath("tavio.tvd");
    const QString sharedSms = QDir(share.path()).filePath("SMS.mdb");
    QString damaged = shared;
    if (damage == "zeros" || damage == "empty") {
        QFile f(shared);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (damage == "zeros")
            f.write(QByteArray(4096, '\0'));
    } else if (damage == "foreign") {
        QVERIFY(HomeSetup::createDatabase(shared, ":/schema/sms.sql", nullptr));
    } else if (damage == "sms") {
        QVERIFY(HomeSetup::createDatabase(shared, ":/schema/main.sql", nullptr));
        QFile f(sharedSms);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("saved over\n");
        damaged = sharedSms;
    }
    home.exec("update DriveInfo set Workmodel = '1', WorkPath = ?", { share.path() });
    Db::closeAll();
    const QByteArray before = digest(shared);
    const QByteArray smsBefore = digest(sharedSms);
    if (!standalone)
        home.prompts->answers.enqueue(PromptAnswer::No);

    frmLogin *w = WindowRegistry::instance().open<frmLogin>();

    // One question naming the file and what is wrong, offering both ways out.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest asked = home.prompts->asked.first();
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QVERIFY2(asked.text.contains(QDir::toNativeSeparators(damaged)) && asked.text.contains(reason)
            && asked.text.contains("本机运行") && asked.text.contains("工作模式设置"),
        qPrintable(asked.text));
    if (standalone) {
        QVERIFY(!w->refused());
        QCOMPARE(ConnectionText::dataSource(app().ConnectionString), AppPaths::localMainDatabase());
        w->text1->setCurrentIndex(w->text1->findText("local-only"));
        QVERIFY(w->logIn());
        QCOMPARE(app().CurrentUserName, QString("local-only"));
    } else {
        // The login stays shut; the work-mode window is there to change the mode.
        QVERIFY(w->refused());
        QVERIFY(!w->command1->isEnabled());
        // It follows the login window onto the screen and is kept above it.
        frmNetSet *net = nullptr;
        QTRY_VERIFY((net = WindowRegistry::instance().find<frmNetSet>()) && net->isVisible());
        QCOMPARE(net->parentWidget(), static_cast<QWidget *>(w));
        QVERIFY(net->Option1->isChecked());
        QTest::mouseClick(net->Option3, Qt::LeftButton);
        net->command2->click();
        QCOMPARE(home.prompts->lastText(), QString("设置成功,重新启动程序后生效！"));
        QCOMPARE(Db::scalar(Db::open(AppPaths::localMainDatabase()), "select Workmodel from DriveInfo").toString(),
            QString("3"));
    }
    QCOMPARE(m_ends, 0);
    // The stored mode is not changed by the answer itself, and the share is untouched.
    Db::checkpointAndCloseAll();
    QCOMPARE(digest(shared), before);
    QCOMPARE(digest(sharedSms), smsBefore);
    QVERIFY(!QFile::exists(shared + "-journal") && !QFile::exists(shared + "-wal"));
}

void TestDatabaseFiles::lockedFileIsNoDamageAtTheStart_data()
{
    QTest::addColumn<QString>("shape"); // of the other program's lock
    QTest::addColumn<bool>("shared"); // the workstation's shared file, else this PC's own
    QTest::addColumn<bool>("again"); // the answer: read again, or end
    QTest::newRow("own file, another PC's save, read again") << "exclusive" << false << true;
    QTest::newRow("own file, another PC's save, end") << "exclusive" << false << false;
    QTest::newRow("own file, the log's index held, read again") << "log index" << false << true;
    QTest::newRow("shared file, another PC's save, read again") << "exclusive" << true << true;
}

// Another program holds a file's lock when the program starts, so that its check cannot
// read the schema: that is no damaged file (nor, for a workstation's shared file, an
// unusable one to leave for a file of its own). The operator reads the lock and may read
// again; nothing is written meanwhile, and once the other program is done the start goes on.
void TestDatabaseFiles::lockedFileIsNoDamageAtTheStart()
{
    QFETCH(QString, shape);
    QFETCH(bool, shared);
    QFETCH(bool, again);
    const bool index = shape == QLatin1String("log index");
    TestHome home({ .login = false });
    home.addUser("cashier", "");
    QTemporaryDir share;
    QString locked = home.file("tavio/tavio.tvd");
    if (shared) {
        locked = QDir(share.path()).filePath("tavio.tvd");
        QVERIFY(HomeSetup::createDatabase(locked, ":/schema/main.sql", nullptr));
        setFileJournal(locked, "delete");
        home.exec("update DriveInfo set Workmodel = '1', WorkPath = ?", { share.path() });
    }
    Db::closeAll();
    if (!index && !shared)
        setFileJournal(locked, "delete");
    // Under WAL the log's index is there while a connection of this PC is open.
    QSqlDatabase keep = QSqlDatabase::addDatabase("QSQLITE", "keep-index");
    keep.setDatabaseName(locked);
    QVERIFY(keep.open());
    QVERIFY(QSqlQuery(keep).exec("select count(*) from sqlite_master"));
    const auto closeKeep = qScopeGuard([&keep] {
        keep.close();
        keep = QSqlDatabase();
        QSqlDatabase::removeDatabase("keep-index");
    });
    const QByteArray before = digest(locked);

    OtherPcProcess other(locked, index ? OtherPcProcess::Hold::LogIndex : OtherPcProcess::Hold::Exclusive);
    QVERIFY2(other.held(), qPrintable(other.failure()));
    home.prompts->answers.enqueue(again ? PromptAnswer::Yes : PromptAnswer::No);
    // The other program is done while the question is on the screen.
    home.prompts->onAsk = [&other](const PromptRequest &) { other.release(); };
    frmLogin *w = WindowRegistry::instance().open<frmLogin>();
    home.prompts->onAsk = {};

    QVERIFY(!home.prompts->asked.isEmpty());
    const PromptRequest asked = home.prompts->asked.first();
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QCOMPARE(asked.icon, PromptIcon::Warning);
    QVERIFY2(asked.text.startsWith("数据库文件 " + QDir::toNativeSeparators(locked) + " 现在无法检查"),
        qPrintable(asked.text));
    QVERIFY2(asked.text.contains("另一个程序或另一台电脑使用（已锁定）"), qPrintable(asked.text));
    QVERIFY2(!asked.text.contains("已损坏") && !asked.text.contains("本机运行"), qPrintable(asked.text));
    if (again) {
        QCOMPARE(home.prompts->asked.size(), 1);
        QVERIFY(!w->refused());
        QCOMPARE(ConnectionText::dataSource(app().ConnectionString), shared ? locked : AppPaths::localMainDatabase());
        // The shared file made here has no operators of its own.
        if (!shared) {
            w->text1->setCurrentIndex(w->text1->findText("cashier"));
            QVERIFY2(w->logIn(), qPrintable(home.prompts->texts().join('\n')));
        }
        QCOMPARE(m_ends, 0);
    } else {
        QVERIFY(w->refused());
        QTRY_COMPARE(m_ends, 1);
        QCOMPARE(digest(locked), before);
    }
}

void TestDatabaseFiles::damageFoundBesideTheProgramStopsEveryWrite()
{
    TestHome home({ .login = false });
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_address", "东风路1号" } });
    // Enough follow-up rows for their table to span many pages.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
              "insert into service(company_key, service_title, description) "
              "select 'K1', '回访' || i, printf('%.200c', '#') from n");
    Db::checkpointAndCloseAll();
    const QString path = home.file("tavio/tavio.tvd");
    QVERIFY(FileDamage::damageRows(path, "service"));

    // The start is not held up: the cheap check passes and the login window is there.
    frmLogin *w = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(!w->refused());
    QVERIFY(w->text1->count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!IntegrityWatch::instance().running(), 60000);
    QTRY_VERIFY(!IntegrityWatch::instance().findings().isEmpty());
    const IntegrityWatch::Finding found = IntegrityWatch::instance().findings().first();
    QCOMPARE(found.path, path);
    QCOMPARE(found.verdict, IntegrityWatch::Verdict::Damaged);
    QVERIFY(!found.inPieces); // this PC alone: WAL, checked whole

    // The operator was told at once, of that file.
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY2(home.prompts->lastText().startsWith("后台检查发现数据库文件已损坏：\n" + QDir::toNativeSeparators(path)),
        qPrintable(home.prompts->lastText()));

    // Reading goes on: the operator still logs in.
    QVERIFY(w->logIn());
    const QByteArray before = digest(path);
    const QByteArray logBefore = digest(path + "-wal");
    const QString refused = QString("数据库文件已损坏，程序不再写入它，这次的修改没有保存：\n%1\n"
                                    "请关闭程序，用备份的整个 tavio 文件夹替换它，或请技术人员修复。")
                                .arg(QFileInfo(path).absoluteFilePath());

    // A call waits instead of being written.
    const IntakeOutcome call = CallIntake::instance().take("13812345678");
    QVERIFY(!call.rowWritten);
    QVERIFY(call.waiting);
    QCOMPARE(call.notLogged, refused);

    // An order is refused whole, with the reason.
    DeliveryOrderInput order;
    order.customerKey = "K1";
    order.address = "东风路1号";
    order.shownNumber = "261214-00001";
    order.salesDate = "2026-12-14 12:30:00";
    OrderLine rice;
    rice.name = "米饭";
    rice.price = "2";
    rice.quantity = "3";
    rice.discount = "100";
    rice.amount = OrderTotals::lineAmount(rice.price, rice.quantity, rice.discount);
    order.lines = { rice };
    order.total = OrderTotals::recalc(order.lines);
    order.received = order.total;
    const Result<SavedDeliveryOrder> saved
        = DeliveryOrderSave(Db::main(), *home.clock).save(Operator::current(), order);
    QVERIFY(!saved);
    QVERIFY2(saved.error().contains(refused), qPrintable(saved.error()));

    // A single statement on this thread's connection, and on another thread's own.
    try {
        Db::exec(Db::main(), "update DriveInfo set kh_name = 'x'");
        QFAIL("written");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), refused);
    }
    QString otherThread;
    QThread *t = QThread::create([&otherThread, path] {
        try {
            Db::exec(Db::open(path), "insert into Tv_Cidlist(DateTime, CallerID) values ('2026-12-14 12:00:00', '1')");
        } catch (const DbError &e) {
            otherThread = e.message();
        }
        Db::closeAll();
    });
    t->start();
    t->wait();
    delete t;
    QCOMPARE(otherThread, refused);

    // Nothing went into the file, nor into its log, also when the run ends.
    QCOMPARE(digest(path), before);
    QCOMPARE(digest(path + "-wal"), logBefore);
    CallIntake::instance().reset();
    Db::checkpointAndCloseAll();
    QCOMPARE(digest(path), before);
}

void TestDatabaseFiles::damageFoundAfterTheLoginIsTold()
{
    TestHome home({ .login = false });
    home.addCustomer("张三", { { "company_key", "K1" } });
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
              "insert into service(company_key, service_title, description) "
              "select 'K1', '回访' || i, printf('%.200c', '#') from n");
    Db::checkpointAndCloseAll();
    const QString path = home.file("tavio/tavio.tvd");
    QVERIFY(FileDamage::damageRows(path, "service"));

    // The operator logs in and the login window is gone before the check's finding reaches
    // the window thread (it waits there until the events run): it is told all the same,
    // and again at the next start.
    for (int start = 0; start < 2; ++start) {
        frmLogin *w = WindowRegistry::instance().open<frmLogin>();
        QVERIFY(!w->refused());
        if (start == 0) {
            QVERIFY(w->logIn());
            delete w;
        }
        QTRY_COMPARE_WITH_TIMEOUT(home.prompts->asked.size(), start + 1, 60000);
        QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
        QVERIFY2(
            home.prompts->lastText().startsWith("后台检查发现数据库文件已损坏：\n" + QDir::toNativeSeparators(path)),
            qPrintable(home.prompts->lastText()));
        IntegrityWatch::instance().stop();
        WindowRegistry::instance().closeAllNewestFirst();
        Db::closeAll();
    }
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
