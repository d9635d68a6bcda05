// The program keeps its locks on the database file while it runs, whatever it reads beside
// its connections (the background check above all), so another process that opens and
// closes the file (a second copy started by a double click, a backup run with SQLite,
// another PC) never takes the file for unused: the running program's log and its shared
// memory stay, its commits reach the file, and a write transaction stays its own.
//
// Every part is a real process: the program (this test in its role of the program, with
// the program's own connection, check and order save), a child that looks at the locks and
// opens and closes the file as a backup would, the real program started as a second copy,
// and a fresh reader after the program is killed with SIGKILL.
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/DatabaseCheck.h"
#include "core/HomeSetup.h"
#include "core/IntegrityWatch.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "customers/ImportSource.h"
#include "orders/DeliveryOrderSave.h"
#include "ui/core/RealServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace
{
const char *const kRole = "TAVDESK_TEST_LOCK_ROLE";
const char *const kHome = "TAVDESK_TEST_LOCK_HOME";

// SQLite's lock bytes on a database file (os_unix.c): the pending byte, the reserved byte
// after it, then the range that readers share.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// ---- The program ------------------------------------------------------------------------

Operator systemOperator()
{
    Operator op;
    op.name = QStringLiteral("system");
    op.rights = QStringLiteral("per=1;Uright=1;e_sals=1;d_sals=1;");
    return op;
}

QString saveOrder(int n)
{
    DeliveryOrderInput o;
    o.name = QStringLiteral("客户%1").arg(n);
    o.tel = QStringLiteral("8800%1").arg(n, 4, 10, QLatin1Char('0'));
    o.address = QStringLiteral("东风路%1号").arg(n);
    o.shownNumber = QStringLiteral("000000-00001");
    o.salesDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    OrderLine line;
    line.name = QStringLiteral("宫保鸡丁");
    line.price = QStringLiteral("12.5");
    line.quantity = QStringLiteral("2");
    line.discount = QStringLiteral("100");
    o.lines = { line };
    o.total = OrderTotals::recalc(o.lines);
    o.received = o.total;
    const Result<SavedDeliveryOrder> saved = DeliveryOrderSave(Db::main(), appClock()).save(systemOperator(), o);
    return saved ? saved.value().orderNo : QStringLiteral("failed ") + saved.error();
}

// Runs the program's side: the connection as the program opens it, then one command per
// line of its input, each answered on one line once done.
int runProgram(const QString &home, bool shared)
{
    if (!HomeSetup::ensureHome(home, { false }))
        return 2;
    // Claims the single-copy socket as the program does, so the copy started later is a
    // second copy.
    SingleInstance instance(SingleInstance::defaultName());
    if (!instance.claim())
        return 3;
    SingleInstance::setCurrent(&instance);
    app().ConnectionString = ConnectionText::forFile(AppPaths::localMainDatabase());
    app().CurrentUserName = QStringLiteral("system");
    Db::setJournal(shared ? Db::Journal::Rollback : Db::Journal::Wal);
    QSqlDatabase db = Db::main();
    if (!db.isOpen())
        return 4;
    QTextStream out(stdout);
    int orders = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command == QLatin1String("save")) {
            out << "saved " << saveOrder(++orders) << Qt::endl;
        } else if (command == QLatin1String("check")) {
            // The background check, as the login starts it, run to its end.
            QEventLoop wait;
            QObject::connect(&IntegrityWatch::instance(), &IntegrityWatch::finished, &wait, &QEventLoop::quit);
            IntegrityWatch::instance().start({ Db::mainPath(), Db::smsPath() });
            if (IntegrityWatch::instance().running())
                wait.exec();
            // And every other reading of the file beside the program's connection: the
            // start-up check; the file offered as an import source is refused unread.
            if (const Status sound = DatabaseCheck::check(Db::mainPath(), DatabaseCheck::mainTables()); !sound)
                out << "start-up check: " << sound.error() << Qt::endl;
            if (const auto source = ImportSource::open(Db::mainPath());
                source || !source.error().contains(QStringLiteral("本程序自己")))
                out << "import source: " << (source ? QStringLiteral("opened") : source.error()) << Qt::endl;
            QStringList verdicts;
            for (const IntegrityWatch::Finding &f : IntegrityWatch::instance().findings())
                verdicts << QString::number(int(f.verdict));
            out << "checked " << verdicts.join(QLatin1Char(',')) << Qt::endl;
        } else if (command == QLatin1String("hold")) {
            // A write transaction left open, as a save in progress holds it.
            Db::exec(db, QStringLiteral("begin immediate"));
            Db::exec(db, QStringLiteral("insert into Tv_Cidlist(DateTime, CallerID) values(?, 'held')"),
                { QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) });
            out << "holding" << Qt::endl;
        } else if (command == QLatin1String("commit")) {
            Db::exec(db, QStringLiteral("commit"));
            out << "committed" << Qt::endl;
        } else {
            out << "unknown " << command << Qt::endl;
        }
    }
    return 0;
}

// ---- The other processes -------------------------------------------------------------

// Who holds a lock over `length` bytes from `start` that a write lock would meet: the pid,
// or 0 when the bytes are free.
pid_t lockHolder(int fd, off_t start, off_t length)
{
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_GETLK, &probe) != 0)
        return -1;
    return probe.l_type == F_UNLCK ? 0 : probe.l_pid;
}

// Says who holds the file's shared and reserved locks, tries to begin a write, then opens
// and closes the file as `sqlite3 tavio.tvd 'select 1'` would.
int runVisitor(const QString &file)
{
    QTextStream out(stdout);
    // This process has no connection of its own yet: opening and closing a descriptor here
    // drops nothing.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 2;
    out << "shared " << lockHolder(fd, kSharedFirst, kSharedSize) << Qt::endl;
    out << "reserved " << lockHolder(fd, kReservedByte, 1) << Qt::endl;
    ::close(fd);

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    const int began = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    out << "begin " << (began == SQLITE_OK ? "ok" : "busy") << Qt::endl;
    if (began == SQLITE_OK)
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}

// A fresh process's reading of the file: the order numbers stored, the held call, and
// SQLite's own verdict on the file.
int runReader(const QString &file)
{
    QTextStream out(stdout);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    auto column = [db, &out](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        QStringList values;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        out << values.join(QLatin1Char(' ')) << Qt::endl;
    };
    column("select orderno from sales order by id");
    column("select count(*) from Tv_Cidlist where CallerID = 'held'");
    column("pragma integrity_check");
    sqlite3_close(db);
    return 0;
}

// ---- The test ----------------------------------------------------------------------------

class Child
{
public:
    Child(const QString &role, const QString &home, const QString &runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, role);
        env.insert(kHome, home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Sends one command and gives its answer line.
    QString ask(const QString &command, int waitMs = 60000)
    {
        m_process.write(command.toUtf8() + '\n');
        return line(waitMs);
    }
    QString line(int waitMs = 60000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < waitMs)
            m_process.waitForReadyRead(int(qMax<qint64>(1, waitMs - waited.elapsed())));
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Every line of a child that runs to its end.
    QStringList lines()
    {
        m_process.waitForFinished(60000);
        return QString::fromUtf8(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    qint64 pid() const { return m_process.processId(); }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../tavdesk"));
}

}

class TestFileLocks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void standaloneFileKeepsItsLogWhileOthersOpenIt();
    void sharedFileKeepsItsWriteTransaction();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString file() const { return QDir(m_home->path()).filePath(QStringLiteral("tavio/tavio.tvd")); }
};

void TestFileLocks::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestFileLocks::standaloneFileKeepsItsLogWhileOthersOpenIt()
{
    const QString program = programPath();
    if (!QFileInfo(program).isExecutable())
        QSKIP(qPrintable("the program is not built: " + program));
    Child shop(QStringLiteral("program"), m_home->path(), m_runtime->path());
    const QString first = shop.ask(QStringLiteral("save"));
    QVERIFY2(first.startsWith("saved ") && !first.contains("failed"), qPrintable(first + shop.errors()));
    // The background check has read the whole file beside the program's connection.
    QCOMPARE(
        shop.ask(QStringLiteral("check")), QStringLiteral("checked %1,%1").arg(int(IntegrityWatch::Verdict::Sound)));
    QVERIFY(QFileInfo::exists(file() + "-wal"));
    QVERIFY(QFileInfo::exists(file() + "-shm"));

    // Its shared lock is still there, so no other process can take the file to itself;
    // a backup that opens and closes the file leaves the log where it is.
    Child backup(QStringLiteral("visitor"), m_home->path(), m_runtime->path());
    const QStringList seen = backup.lines();
    QVERIFY2(seen.size() == 3, qPrintable(seen.join('|') + backup.errors()));
    QCOMPARE(seen.at(0), QStringLiteral("shared %1").arg(shop.pid()));
    QVERIFY(QFileInfo::exists(file() + "-wal"));
    QVERIFY(QFileInfo::exists(file() + "-shm"));

    // A second copy of the program, started by a double click: it runs to its main window,
    // finds the first copy and ends, closing the file.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAVDESK_BENCH"), QStringLiteral("logged-in"));
    second.setProcessEnvironment(env);
    second.start(program, { QStringLiteral("--home"), m_home->path() });
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY(QFileInfo::exists(file() + "-wal"));
    QVERIFY(QFileInfo::exists(file() + "-shm"));
    QCOMPARE(Child(QStringLiteral("visitor"), m_home->path(), m_runtime->path()).lines().value(0),
        QStringLiteral("shared %1").arg(shop.pid()));

    // What the program saves afterwards reaches the file: a fresh process reads it, and
    // after the program is killed nothing it said it saved is gone.
    const QString second1 = shop.ask(QStringLiteral("save"));
    const QString orders = QStringList { first.mid(6), second1.mid(6) }.join(' ');
    QCOMPARE(Child(QStringLiteral("reader"), m_home->path(), m_runtime->path()).lines().value(0), orders);
    const QString third = shop.ask(QStringLiteral("save"));
    QVERIFY(third.startsWith("saved "));
    shop.killHard();
    const QStringList after = Child(QStringLiteral("reader"), m_home->path(), m_runtime->path()).lines();
    QCOMPARE(after.value(0), orders + ' ' + third.mid(6));
    QCOMPARE(after.value(2), QStringLiteral("ok"));
}

void TestFileLocks::sharedFileKeepsItsWriteTransaction()
{
    // A file other PCs share keeps a rollback journal: the program's write transaction is
    // guarded by its reserved lock alone.
    Child shop(QStringLiteral("program-shared"), m_home->path(), m_runtime->path());
    const QString first = shop.ask(QStringLiteral("save"));
    QVERIFY2(first.startsWith("saved ") && !first.contains("failed"), qPrintable(first + shop.errors()));
    QVERIFY(!QFileInfo::exists(file() + "-wal"));
    QCOMPARE(shop.ask(QStringLiteral("hold")), QStringLiteral("holding"));
    QCOMPARE(
        shop.ask(QStringLiteral("check")), QStringLiteral("checked %1,%1").arg(int(IntegrityWatch::Verdict::Sound)));

    // Another PC can neither see the reserved lock gone nor begin a write of its own.
    const QStringList seen = Child(QStringLiteral("visitor"), m_home->path(), m_runtime->path()).lines();
    QCOMPARE(seen.value(1), QStringLiteral("reserved %1").arg(shop.pid()));
    QCOMPARE(seen.value(2), QStringLiteral("begin busy"));

    QCOMPARE(shop.ask(QStringLiteral("commit")), QStringLiteral("committed"));
    const QString second = shop.ask(QStringLiteral("save"));
    QVERIFY(second.startsWith("saved "));
    shop.killHard();
    const QStringList after = Child(QStringLiteral("reader"), m_home->path(), m_runtime->path()).lines();
    QCOMPARE(after.value(0), first.mid(6) + ' ' + second.mid(6));
    QCOMPARE(after.value(1), QStringLiteral("1"));
    QCOMPARE(after.value(2), QStringLiteral("ok"));
}

int main(int argc, char **argv)
{
    const QString role = qEnvironmentVariable(kRole);
    const QString home = qEnvironmentVariable(kHome);
    if (!role.isEmpty()) {
        QApplication a(argc, argv);
        installRealServices();
        const QString file = QDir(home).filePath(QStringLiteral("tavio/tavio.tvd"));
        if (role == QLatin1String("program") || role == QLatin1String("program-shared"))
            return runProgram(home, role == QLatin1String("program-shared"));
        if (role == QLatin1String("visitor"))
            return runVisitor(file);
        if (role == QLatin1String("reader"))
            return runReader(file);
        return 1;
    }
    QCoreApplication a(argc, argv);
    TestFileLocks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filelocks.moc"
