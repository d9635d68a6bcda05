// What a long writer tells done ("数据已成功导入!", "数据已成功清理", a rename carried to its end)
// is on the disk when it is told: after its last commit, and before the window hears of
// its end, the write-ahead log is synced, also while another connection reads an older
// state of the file (which keeps the copy back after each batch from syncing anything).
// SQLite's writes and syncs are seen through a file layer of the test's own, wrapped
// around the system's.
#include "../customers/ImportFixture.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"
#include "orders/OrderPurge.h"
#include "settings/PasswordChange.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlError>
#include <QTest>

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace
{
// ---- The recording file layer -------------------------------------------------------------

struct Event {
    // Serials come from one counter that also stamps the moment the job's end is told, so a
    // smaller serial means noted earlier, whatever the thread or file.
    quint64 serial;
    char what; // 'w' a write, 's' a sync
    QByteArray file;
};

// Guards events. SQLite calls the file layer on whichever thread uses the connection, while the
// test reads the list from its own.
QMutex eventsLock;
QList<Event> events;
// The first serial handed out is 1, which leaves 0 free to mean "no such event" in LogEvents.
std::atomic<quint64> lastSerial { 0 };
// The system's default layer, set by installRecording(). rOpen() reads its size and calls through
// it, so it must be set before a file is opened through the recording layer.
sqlite3_vfs *plain = nullptr;
sqlite3_vfs recording;

quint64 nextSerial()
{
    // fetch_add gives the value before the addition, hence the second + 1.
    return lastSerial.fetch_add(1) + 1;
}

void note(char what, const QByteArray &file)
{
    // Drawn before the lock is taken, so two threads may append in the opposite order of their
    // serials. Readers of the list must compare serials and not rely on positions.
    const quint64 serial = nextSerial();
    QMutexLocker locked(&eventsLock);
    events.append({ serial, what, file });
}

// SQLite hands out one raw block of szOsFile bytes and treats its start as a sqlite3_file, so base
// must stay the first member. The system's own file object lies in the same block right behind
// this struct. No constructor runs on that memory, which is why the name is a plain pointer, made
// in rOpen() and deleted in rClose().
struct RecordedFile {
    sqlite3_file base;
    sqlite3_file *real;
    QByteArray *name;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<RecordedFile *>(f)->real;
}

int rClose(sqlite3_file *f)
{
    auto *r = reinterpret_cast<RecordedFile *>(f);
    // Only what the system's layer holds and the name are released here; the memory of r and
    // r->real is SQLite's block.
    const int rc = r->real->pMethods->xClose(r->real);
    delete r->name;
    r->name = nullptr;
    return rc;
}
int rRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int rWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    const int rc = real(f)->pMethods->xWrite(real(f), b, n, o);
    // Noted once the system's write has returned, as rSync() does for a sync. A sync with a serial
    // below the end's had therefore returned before the end was told, not merely begun.
    note('w', *reinterpret_cast<RecordedFile *>(f)->name);
    return rc;
}
int rTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int rSync(sqlite3_file *f, int flags)
{
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    note('s', *reinterpret_cast<RecordedFile *>(f)->name);
    return rc;
}
int rFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int rLock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int rUnlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int rCheckReserved(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int rFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int rSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int rDevice(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int rShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int rShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void rShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int rShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int rFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int rUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

// The entries must stand in the order of SQLite's struct. Version 3 announces the shared memory
// methods, which write-ahead logging between several connections needs, and the two fetch methods
// for memory-mapped reading. Only writes and syncs leave an event; the other calls are passed on
// unrecorded.
const sqlite3_io_methods recordedMethods = { 3, rClose, rRead, rWrite, rTruncate, rSync, rFileSize, rLock, rUnlock,
    rCheckReserved, rFileControl, rSectorSize, rDevice, rShmMap, rShmLock, rShmBarrier, rShmUnmap, rFetch, rUnfetch };

int rOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *r = reinterpret_cast<RecordedFile *>(f);
    // The space behind the wrapper exists because installRecording() adds the system's szOsFile to
    // the size of RecordedFile.
    r->real = reinterpret_cast<sqlite3_file *>(r + 1);
    r->name = nullptr;
    // Zeroed so that pMethods reads as null if the system's open fails before setting it.
    std::memset(r->real, 0, size_t(plain->szOsFile));
    const int rc = plain->xOpen(plain, name, r->real, flags, outFlags);
    if (rc != SQLITE_OK || !r->real->pMethods) {
        // Null methods tell SQLite that there is nothing to close, so rClose() is not called. The
        // name is not made yet at this point and nothing leaks.
        r->base.pMethods = nullptr;
        return rc;
    }
    // SQLite opens temporary files without a name. They are kept under an empty one, which cannot
    // end with the log's path.
    r->name = new QByteArray(name ? QByteArray(name) : QByteArray());
    r->base.pMethods = &recordedMethods;
    return rc;
}

void installRecording()
{
    plain = sqlite3_vfs_find(nullptr);
    // The copy keeps the system's functions for deleting, finding and locating files, for time and
    // for randomness; only the opening is replaced below.
    recording = *plain;
    recording.zName = "recording";
    recording.pNext = nullptr;
    recording.szOsFile = int(sizeof(RecordedFile)) + plain->szOsFile;
    recording.xOpen = rOpen;
    // The 1 makes this the default layer, so connections that name none, such as those of Qt's
    // driver, go through it. SQLite keeps the pointer, so recording has to be static.
    sqlite3_vfs_register(&recording, 1);
}

// ---- What the test reads of it ------------------------------------------------------------

struct LogEvents {
    quint64 lastWrite = 0; // of the log
    quint64 lastSync = 0;
};

// Takes the highest serials below end among files whose path ends with log. With writes 5 and 9, a
// sync 10 and the end 11 it gives 9 and 10; were the sync 12, it would not count and lastSync
// would stay at an earlier one or 0.
LogEvents logEventsBefore(const QByteArray &log, quint64 end)
{
    LogEvents out;
    QMutexLocker locked(&eventsLock);
    for (const Event &e : std::as_const(events)) {
        if (e.serial >= end || !e.file.endsWith(log))
            continue;
        if (e.what == 'w')
            out.lastWrite = qMax(out.lastWrite, e.serial);
        else
            out.lastSync = qMax(out.lastSync, e.serial);
    }
    return out;
}
}

class TestDurableEnds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logSyncedBeforeTheEndIsTold_data();
    void logSyncedBeforeTheEndIsTold();
};

void TestDurableEnds::initTestCase()
{
    // Qt Test runs this once before the first row. The layer has to be in place before a TestHome
    // opens its database, since a file opened earlier would keep the system's methods.
    installRecording();
}

void TestDurableEnds::logSyncedBeforeTheEndIsTold_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("import") << "import";
    QTest::newRow("purge") << "purge";
    QTest::newRow("rename") << "rename";
}

void TestDurableEnds::logSyncedBeforeTheEndIsTold()
{
    QFETCH(QString, job);
    TestHome home;
    // The branches below fill work with the long writer and check with the proof that it did its
    // task. The work lambdas copy source, op and begun, because those locals are gone when the job
    // runs.
    std::function<Result<int>(const QSqlDatabase &, JobControl &)> work;
    std::function<void()> check;
    if (job == "import") {
        const QString source = QDir(home.path()).filePath("old.mdb");
        ImportFixture::makeOwnFormatSource(home.path(), source);
        work = [source](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const auto opened = ImportSource::open(source);
            if (!opened)
                return Result<int>::failure(opened.error());
            ImportRun::Request r;
            r.table = "company";
            for (const ImportRun::Field &f : ImportRun::customerFields())
                r.sourceColumns.append(f.column);
            r.owner = "system";
            ImportRun::Control c;
            c.job = &control;
            const auto done = ImportRun::run(db, **opened, r, {}, c);
            if (!done)
                return Result<int>::failure(done.error());
            return int(done->customers);
        };
        // More than 1, because a new home already holds the seeded customer 堂吃.
        check = [&home] { QVERIFY(home.count("company") > 1); };
    } else if (job == "purge") {
        home.addCustomer("张三", { { "company_key", "K1" } });
        // Thirty orders of one line each, all dated before the purge's limit of 2025-01-01, so
        // none may remain afterwards.
        for (int i = 0; i < 30; ++i) {
            const QString key = QString("o%1").arg(i);
            home.insert("sales", { { "company_key", "K1" }, { "indexflag", key }, { "salesdate", "2024-01-02" } });
            home.insert("SalesMX", { { "indexflag", key }, { "productname", "可乐" }, { "salesdate", "2024-01-02" } });
        }
        const Operator op = Operator::current();
        work = [op](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const auto done = OrderPurge::runJob(db, op, QDate(2025, 1, 1), control);
            if (!done)
                return Result<int>::failure(done.error());
            return int(done->outcome.orders);
        };
        check = [&home] { QCOMPARE(home.count("sales"), 0); };
    } else {
        home.addUser("bob", PasswordHash::hash("old"));
        for (int i = 0; i < 30; ++i)
            home.addCustomer(QString("客户%1").arg(i), { { "KH_CZZ", "bob" } });
        // The login itself is renamed here, before the job. Only carrying bob's 30 customers over
        // to robert is the long writer under test.
        const PasswordChange::Outcome begun
            = PasswordChange::begin(home.db(), "system", { "bob", "old", "robert", "new", "new" });
        QVERIFY(begun.renamed);
        work = [begun](const QSqlDatabase &db, JobControl &control) -> Result<int> {
            const PasswordChange::Outcome carried = PasswordChange::carryRecords(db, begun, {}, control);
            return carried.critical ? Result<int>::failure(carried.text) : Result<int>(1);
        };
        check = [&home] { QCOMPARE(home.count("company", "KH_CZZ = 'robert'"), 30); };
    }

    // Everything so far in the file itself: the log starts empty.
    QCOMPARE(home.value("pragma journal_mode").toString(), QString("wal"));
    // The first column of the answer is SQLite's busy flag: 0 means the checkpoint ran to its end
    // and the log was cut to nothing.
    QCOMPARE(home.value("pragma wal_checkpoint(TRUNCATE)").toInt(), 0);
    // Another connection reads the file as it stands before the job, to the job's end.
    const QString readerName = QStringLiteral("reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", readerName);
        reader.setDatabaseName(home.file("tavio/tavio.tvd"));
        QVERIFY(reader.open());
        QSqlQuery q(reader);
        QVERIFY(q.exec("begin"));
        // A plain begin takes no snapshot yet; the first select does. The open transaction then
        // holds that state after q is gone.
        QVERIFY2(q.exec("select count(*) from company") && q.next(), qPrintable(q.lastError().text()));
    }
    // Runs on each way out from here, also when a check fails and returns. The inner block lets
    // the handle go first, since removeDatabase() wants no handle of that connection left in use.
    const auto readerGoes = qScopeGuard([&readerName] {
        {
            QSqlDatabase reader = QSqlDatabase::database(readerName, false);
            QSqlQuery(reader).exec("rollback");
            reader.close();
        }
        QSqlDatabase::removeDatabase(readerName);
    });

    JobRunner runner;
    quint64 end = 0;
    std::optional<JobEnd<int>> ended;
    QVERIFY(runner.run<int>(Db::mainPath(), work, [&](JobEnd<int> e) {
        // Drawn before anything else in the callback, so whatever is synced later gets a higher
        // serial and does not count.
        end = nextSerial(); // where the window tells the end
        ended = std::move(e);
    }));
    // Waits with the event loop running, so that the end can be delivered to this thread.
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 30000);
    QVERIFY2(ended->result.ok(), qPrintable(ended->result.error()));
    check();

    const LogEvents log = logEventsBefore("/tavio/tavio.tvd-wal", end);
    QVERIFY2(log.lastWrite > 0, "the job wrote nothing to the log");
    // Strictly greater: one write to the log after its last sync, say sync 41 and write 42 with
    // the end at 43, is enough to fail.
    QVERIFY2(log.lastSync > log.lastWrite,
        qPrintable(QString("last write of the log %1, its last sync %2, the end told %3")
                       .arg(log.lastWrite)
                       .arg(log.lastSync)
                       .arg(end)));
}

QTEST_MAIN(TestDurableEnds)
#include "tst_durableends.moc"
