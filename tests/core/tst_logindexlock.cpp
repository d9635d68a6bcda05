// Another process holds the locks of the write-ahead log's index (as a program that
// crashed inside SQLite's own critical step, or a backup tool, may): a reading beside the
// window then waits in SQLite's retries, which neither an interrupt nor a busy handler
// reaches. The program's end (退出系统) stops that reading within a second, and a reading
// that gives up tells the lock it is, not "locking protocol". Once the other process lets
// go, the same reading reads again.
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/JobRunner.h"
#include "core/ProgramExit.h"
#include "core/WorkThreads.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace
{
const char *const kIndexFile = "TAVDESK_TEST_LOG_INDEX";

// The other process: the locks of the index (the writer's, the checkpointer's, the
// recovery's and the five readers'), held until its input ends.
int holdIndexLocks(const QByteArray &file)
{
    const int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 2;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 120; // the index's lock bytes, as SQLite's unix file layer places them
    lock.l_len = 8;
    if (::fcntl(fd, F_SETLKW, &lock) != 0)
        return 3;
    ::write(STDOUT_FILENO, "held\n", 5);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) { }
    ::close(fd);
    return 0;
}

class IndexHolder
{
public:
    explicit IndexHolder(const QString &indexFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kIndexFile, indexFile);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~IndexHolder() { release(); }
    bool holding()
    {
        const bool held
            = m_process.waitForStarted() && m_process.waitForReadyRead(10000) && m_process.readAll().contains("held");
        if (!held)
            qWarning("the other process: %d %s", m_process.exitCode(), m_process.readAllStandardError().constData());
        return held;
    }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// A reading of the shop's customers, as a report's job reads.
std::function<Result<qint64>(const QSqlDatabase &, JobControl &)> countCustomers()
{
    return [](const QSqlDatabase &db, JobControl &) -> Result<qint64> {
        return Db::scalar(db, QStringLiteral("select count(*) from company")).toLongLong();
    };
}
}

class TestLogIndexLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endOfTheProgramEndsTheWait();
    void readingThatGivesUpTellsTheLock();
};

void TestLogIndexLock::initTestCase()
{
    // As the program does at its start.
    Db::configureLibrary();
}

void TestLogIndexLock::endOfTheProgramEndsTheWait()
{
    TestHome home;
    QCOMPARE(home.value("pragma journal_mode").toString(), QString("wal"));
    // Read once: the index is there for the other process to lock.
    QVERIFY(home.count("company") > 0);
    int ends = 0;
    ProgramExit::setHandler([&ends] { ++ends; });
    const auto restored = qScopeGuard([] { ProgramExit::setHandler({}); });

    IndexHolder other(home.file("tavio/tavio.tvd-shm"));
    QVERIFY(other.holding());
    JobRunner runner;
    bool told = false;
    QVERIFY(runner.run<qint64>(Db::mainPath(), countCustomers(), [&told](JobEnd<qint64>) { told = true; }));
    // The reading is in SQLite's retries now, and stays there.
    QTest::qWait(300);
    QVERIFY(runner.busy());

    // 退出系统: the work beside the windows stopped and ended, then the handler.
    QElapsedTimer ending;
    ending.start();
    ProgramExit::endNow();
    const qint64 ms = ending.elapsed();
    QCOMPARE(ends, 1);
    QVERIFY2(ms < 1000, qPrintable(QString("the end took %1 ms").arg(ms)));
    QCOMPARE(WorkThreads::count(), 0);
    QVERIFY(!told); // an end the window does not hear

    // The other process gone, the same reading reads.
    other.release();
    std::optional<JobEnd<qint64>> again;
    QVERIFY(runner.run<qint64>(Db::mainPath(), countCustomers(), [&again](JobEnd<qint64> e) { again = e; }));
    QTRY_VERIFY(again.has_value());
    QVERIFY2(again->result.ok(), qPrintable(again->result.error()));
    QCOMPARE(again->result.value(), qint64(home.count("company")));
}

void TestLogIndexLock::readingThatGivesUpTellsTheLock()
{
    TestHome home;
    QVERIFY(home.count("company") > 0);
    IndexHolder other(home.file("tavio/tavio.tvd-shm"));
    QVERIFY(other.holding());
    JobRunner runner;
    std::optional<JobEnd<qint64>> ended;
    QVERIFY(runner.run<qint64>(Db::mainPath(), countCustomers(), [&ended](JobEnd<qint64> e) { ended = e; }));
    QTest::qWait(300);
    QVERIFY(!ended);
    {
        // SQLite's retries run out at once (as at the end) rather than after ten seconds.
        const Db::NoWaits quick;
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 5000);
    }
    QVERIFY(!ended->result.ok());
    const QString told = ended->result.error();
    QVERIFY2(told.startsWith(DbErrorText::sentence(DbErrorText::Kind::Locked)), qPrintable(told));
    QVERIFY2(told.contains("locking protocol"), qPrintable(told));

    other.release();
    ended.reset();
    QVERIFY(runner.run<qint64>(Db::mainPath(), countCustomers(), [&ended](JobEnd<qint64> e) { ended = e; }));
    QTRY_VERIFY(ended.has_value());
    QVERIFY2(ended->result.ok(), qPrintable(ended->result.error()));
}

int main(int argc, char **argv)
{
    if (const QByteArray file = qgetenv(kIndexFile); !file.isEmpty())
        return holdIndexLocks(file);
    QCoreApplication a(argc, argv);
    TestLogIndexLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logindexlock.moc"
