// Calls whose row cannot be written at once (another PC holds the file): the call is
// shown, kept (also on the disk, in the home's call journal), written later with its own
// moment and recording, once, also after a crash at any step; and the operator is told
// while it waits and at the end of the run if it is neither written nor kept.
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/CallJournal.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/UrgentWrite.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"

#include "ui/core/CallListView.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlError>
#include <QTest>
#include <QUuid>

namespace
{
// Another PC's connection to the same file, holding its write lock until released.
class OtherPc
{
public:
    explicit OtherPc(const QString &path)
        : m_name("other-pc-" + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec("begin immediate"), qPrintable(q.lastError().text()));
    }
    ~OtherPc()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec("rollback");
            db.close();
        }
    }

private:
    QString m_name;
};

// Every row of a list of calls, its texts joined, top first.
QStringList rowsOf(const CallListView *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const CallRow *item = list->topLevelItem(i);
        QStringList texts { item->data(0, Qt::UserRole).toString() };
        for (int c = 0; c < list->columnCount(); ++c)
            texts.append(item->text(c));
        rows.append(texts.join('|'));
    }
    return rows;
}

struct Waiting {
    QList<int> counts;
    QStringList reasons;
    Waiting()
    {
        QObject::connect(&notices(), &ChangeNotices::callLogWaiting, &notices(), [this](int n, const QString &why) {
            counts.append(n);
            reasons.append(why);
        });
    }
};
}

class TestLostCalls : public QObject
{
    Q_OBJECT
private slots:
    void callsWaitWhileTheFileIsHeldAndAreWrittenInOrder();
    void recordingOfAWaitingCallIsKept();
    void callsThatNeverGetWrittenAreNamedAtTheEnd();
    void callsBehindALongWriteAreTakenAtOnce();
    void takenCallsSurviveACrash();
    void takenCallsSurviveACrashAtEveryStep_data();
    void takenCallsSurviveACrashAtEveryStep();
    void journalWritesIntoRoomAheadAndStartsAfresh();
    void journalKeepsEveryTextOfACall();
};

void TestLostCalls::callsWaitWhileTheFileIsHeldAndAreWrittenInOrder()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" } });
    MainWindowSpy main;
    QLabel *banner = main.window()->findChild<QLabel *>("CallLogWaiting");
    QVERIFY(banner);
    QVERIFY(banner->isHidden());
    NoticeLog log;
    Waiting waiting;
    CallIntake &intake = CallIntake::instance();

    auto other = std::make_unique<OtherPc>(Db::mainPath());
    const IntakeOutcome first = intake.take("13812345678");
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 31, 5));
    const IntakeOutcome second = intake.take("02088886666");

    // Both calls are shown, none is written, and the operator sees why.
    QVERIFY(first.waiting && second.waiting);
    QVERIFY(!first.rowWritten && !second.rowWritten);
    QCOMPARE(first.match->name, QString("张三")); // reading still works
    QCOMPARE(log.of("callLogged").size(), 2);
    QCOMPARE(main.window()->RecTel->text(), QString("02088886666"));
    QCOMPARE(intake.waitingCalls(), 2);
    QCOMPARE(waiting.counts, QList<int>({ 1, 2 }));
    QVERIFY2(waiting.reasons.last().contains("另一台电脑"), qPrintable(waiting.reasons.last()));
    QVERIFY(!banner->isHidden());
    QVERIFY2(banner->text().contains("2 个来电") && banner->text().contains("另一台电脑"), qPrintable(banner->text()));

    // Still held: a retry changes nothing.
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 2);

    // The other PC lets go: the retry writes both, in the order and at the moments they came.
    other.reset();
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 0);
    QCOMPARE(home.count("Tv_Cidlist"), 2);
    QSqlQuery q(home.db());
    QVERIFY(q.exec("select DateTime, CallerID, UserNO, CidName from Tv_Cidlist order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("2026-12-14 12:30:00"));
    QCOMPARE(q.value(1).toString(), QString("13812345678"));
    QCOMPARE(q.value(2).toString(), QString("张三"));
    QCOMPARE(q.value(3).toString(), app().CurrentUserName);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("2026-12-14 12:31:05"));
    QCOMPARE(q.value(1).toString(), QString("02088886666"));
    QVERIFY(q.value(2).isNull());
    q.finish();
    // The lists of calls hear of the late rows; the banner goes.
    QCOMPARE(log.of("callWritten").size(), 2);
    QCOMPARE(waiting.counts.last(), 0);
    QVERIFY(banner->isHidden());
    QCOMPARE(main.window()->ListView3->topLevelItemCount(), 2);

    // The next call goes straight in.
    const IntakeOutcome third = intake.take("13900001111");
    QVERIFY(third.rowWritten && !third.waiting);
    QCOMPARE(home.count("Tv_Cidlist"), 3);
}

void TestLostCalls::recordingOfAWaitingCallIsKept()
{
    TestHome home;
    CallIntake &intake = CallIntake::instance();
    auto other = std::make_unique<OtherPc>(Db::mainPath());
    QVERIFY(intake.take("13812345678").waiting);
    QVERIFY(intake.nameWaitingRecording("13812345678", "261214123000-13812345678-0.wav"));
    QVERIFY(!intake.nameWaitingRecording("13900000000", "x.wav"));
    other.reset();
    // The next call writes the waiting one before itself.
    const IntakeOutcome next = intake.take("13900001111");
    QVERIFY(next.rowWritten);
    QCOMPARE(next.lateRows.size(), 1);
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where ID=?", { next.lateRows.first() }).toString(),
        QString("261214123000-13812345678-0.wav"));
    QVERIFY(next.lateRows.first() < next.rowId);
}

void TestLostCalls::callsThatNeverGetWrittenAreNamedAtTheEnd()
{
    TestHome home;
    // Nothing can be kept in the home either: its journal's place is taken by a folder.
    QVERIFY(QDir().mkpath(CallJournal::defaultPath()));
    CallIntake &intake = CallIntake::instance();
    OtherPc other(Db::mainPath());
    const IntakeOutcome call = intake.take("13812345678");
    QVERIFY(call.waiting);
    QVERIFY(!call.kept);
    // The end of the run tries once more, waiting as a save waits; the call that still
    // cannot be written is named for the operator.
    QCOMPARE(intake.finish(), QStringList({ "2026-12-14 12:30:00 13812345678" }));
}

void TestLostCalls::callsBehindALongWriteAreTakenAtOnce()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" } });
    MainWindowSpy main;
    QLabel *banner = main.window()->findChild<QLabel *>("CallLogWaiting");
    QVERIFY(banner);
    auto *record = WindowRegistry::instance().find<QmMain>();
    QVERIFY(record);
    NoticeLog log;
    Waiting waiting;
    CallIntake &intake = CallIntake::instance();
    QVERIFY(intake.take("02000000001").rowWritten);
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 30, 30));

    // An import of this program holds the file between two of its rows: the calls do not
    // wait for it, they are taken from the journal's disk, and the writer is asked to give way.
    auto writer = std::make_unique<OtherPc>(Db::mainPath());
    auto batch = std::make_unique<Db::LongWriteBatch>();
    const IntakeOutcome first = intake.take("13812345678");
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 31, 5));
    const IntakeOutcome second = intake.take("02088886666");
    QVERIFY(first.waiting && first.kept && !first.rowWritten);
    QVERIFY(second.waiting && second.kept && !second.rowWritten);
    QCOMPARE(first.match->name, QString("张三"));
    QCOMPARE(main.window()->RecTel->text(), QString("02088886666"));
    QCOMPARE(intake.waitingCalls(), 2);
    QVERIFY(Db::urgentWriteWaiting());
    // A wait of milliseconds for this program's own writer is not the operator's concern.
    QVERIFY(banner->isHidden());
    QVERIFY(!waiting.counts.contains(1) && !waiting.counts.contains(2));
    // Retried while the batch still holds: nothing is tried against the lock.
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 2);

    // The batch gives way: the retry writes both, in order, and the lists take their rows
    // where a reload of the day puts them.
    batch.reset();
    writer.reset();
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 0);
    QVERIFY(!Db::urgentWriteWaiting());
    QCOMPARE(home.count("Tv_Cidlist"), 3);
    QCOMPARE(log.of("callWritten").size(), 2);
    QCOMPARE(log.of("callChanged").size(), 0);
    QCOMPARE(home.value("select DateTime from Tv_Cidlist where CallerID = '02088886666'").toString(),
        QString("2026-12-14 12:31:05"));
    QCOMPARE(home.value("select UserNO from Tv_Cidlist where CallerID = '13812345678'").toString(), QString("张三"));
    const QStringList dayShown = rowsOf(record->ListView3);
    const QStringList todayShown = rowsOf(main.window()->ListView3);
    QCOMPARE(dayShown.size(), 3);
    QCOMPARE(todayShown.size(), 3);
    record->LoadDayCalls(record->tvDay->text());
    LoadTodayCalls(main.window()->ListView3);
    QCOMPARE(dayShown, rowsOf(record->ListView3));
    QCOMPARE(todayShown, rowsOf(main.window()->ListView3));
    QVERIFY(banner->isHidden());

    // A call taken behind the writer survives the program's death there.
    writer = std::make_unique<OtherPc>(Db::mainPath());
    batch = std::make_unique<Db::LongWriteBatch>();
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 32, 0));
    QVERIFY(intake.take("13900001111").kept);
    intake.reset();
    batch.reset();
    writer.reset();
    intake.resume();
    QCOMPARE(home.value("select count(*) from Tv_Cidlist where CallerID = '13900001111'").toInt(), 1);
}

void TestLostCalls::takenCallsSurviveACrash()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" } });
    CallIntake &intake = CallIntake::instance();
    auto other = std::make_unique<OtherPc>(Db::mainPath());
    const IntakeOutcome first = intake.take("13812345678", 0);
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 31, 5));
    const IntakeOutcome second = intake.take("02088886666", 1);
    QVERIFY(intake.nameWaitingRecording("02088886666", "261214123106-02088886666-1.wav"));
    QVERIFY(first.waiting && first.kept && second.waiting && second.kept);
    // Nothing to note at the end: both wait on the disk for the next start.
    QCOMPARE(intake.finish(), QStringList());

    // The program dies with the calls still waiting (all it held in memory goes), the
    // other PC lets go, and the program starts again.
    intake.reset();
    other.reset();
    QCOMPARE(home.count("Tv_Cidlist"), 0);
    intake.resume();
    QCOMPARE(intake.waitingCalls(), 0);
    QSqlQuery q(home.db());
    QVERIFY(
        q.exec("select DateTime, CallerID, UserNO, CidName, coalesce(WavFile, '<none>') from Tv_Cidlist order by id"));
    QStringList rows;
    while (q.next())
        rows.append(QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString() }
                        .join('|'));
    q.finish();
    QCOMPARE(rows,
        (QStringList { "2026-12-14 12:30:00|13812345678|张三|" + app().CurrentUserName + "|<none>",
            "2026-12-14 12:31:05|02088886666||" + app().CurrentUserName + "|261214123106-02088886666-1.wav" }));
    // Written once: another start writes nothing more, and the journal is empty again.
    intake.reset();
    intake.resume();
    QCOMPARE(home.count("Tv_Cidlist"), 2);
    QVERIFY(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty());
    {
        QFile journal(CallJournal::defaultPath());
        QVERIFY(journal.open(QIODevice::ReadOnly));
        const QByteArray held = journal.readAll();
        QVERIFY(!held.isEmpty()); // the room written ahead
        QCOMPARE(held.count('\0'), held.size());
    }
    // The journal is the home's own.
    QCOMPARE(
        QFile::permissions(CallJournal::defaultPath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestLostCalls::takenCallsSurviveACrashAtEveryStep_data()
{
    // Where the program died: what its journal and the log hold then. A write notes the
    // row it is about to commit before the commit, and the call written after it.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("rows"); // the call's rows after the next start
    QTest::addColumn<QString>("wav");
    QTest::newRow("taken, not yet written") << "taken" << 1 << "";
    QTest::newRow("its recording named") << "recording" << 1 << "x.wav";
    QTest::newRow("row noted, write not committed") << "noted" << 1 << "";
    QTest::newRow("row noted, another PC's call in that row since") << "noted, row reused" << 1 << "";
    QTest::newRow("write committed, not yet marked") << "committed" << 1 << "";
    QTest::newRow("marked written") << "marked" << 1 << "";
    QTest::newRow("cut in the middle of its record") << "cut" << 0 << "";
    QTest::newRow("kept by an earlier version, without room after it") << "older file" << 1 << "";
    // A call handed over by another program is kept by the thread that receives it before
    // the intake knows its customer; the intake's record of it, with the customer, is
    // noted with its row.
    QTest::newRow("handed over, not yet taken") << "handed" << 1 << "";
    QTest::newRow("handed over, taken, row noted, not committed") << "handed noted" << 1 << "";
    QTest::newRow("handed over, taken, committed, not yet marked") << "handed committed" << 1 << "";
}

void TestLostCalls::takenCallsSurviveACrashAtEveryStep()
{
    QFETCH(QString, step);
    QFETCH(int, rows);
    QFETCH(QString, wav);
    TestHome home;
    const qint64 before = home.addCall(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), "13900000000");
    CallLogQueue::Entry call;
    call.id = "call-1";
    call.moment = "2026-12-14 12:30:00";
    call.callerId = "13812345678";
    call.userNo = QVariant(QMetaType(QMetaType::QString));
    call.cidName = "system";
    call.line = 2;
    const qint64 row = before + 1;
    if (step == "older file") {
        // Its records and nothing after them, the last one cut short.
        QFile f(CallJournal::defaultPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"k":"call","id":"call-1","at":"2026-12-14 12:30:00","no":"13812345678","op":"system",)"
                R"("line":2,"user":null})"
                "\n"
                R"({"k":"call","id":"call-2","at":"2026-12-14 12:3)");
    }
    {
        CallJournal journal(CallJournal::defaultPath());
        QVERIFY(journal.open());
        if (step == "cut") {
            // Where the next record goes: the first byte of the room after the records.
            QFile f(CallJournal::defaultPath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qsizetype at = f.readAll().indexOf('\0');
            QVERIFY(at >= 0);
            QVERIFY(f.seek(at));
            f.write(R"({"k":"call","id":"call-1","at":"2026-12-14 12:30)");
        } else if (step.startsWith("handed")) {
            CallLogQueue::Entry received = call;
            received.userNo = QVariant(QMetaType(QMetaType::QString));
            QVERIFY(journal.appendCall(received));
            CallLogQueue::Entry taken = call;
            taken.userNo = QStringLiteral("张三");
            if (step != "handed")
                QVERIFY(journal.appendRows({ { call.id, row } }, { taken }));
            if (step == "handed committed")
                home.exec("insert into Tv_Cidlist (id, DateTime, CallerID, CidName, UserNO) values (?, ?, ?, ?, ?)",
                    { row, call.moment, call.callerId, call.cidName, taken.userNo });
        } else if (step != "older file") {
            QVERIFY(journal.appendCall(call));
        }
        if (step == "recording")
            QVERIFY(journal.appendRecording(call.id, "x.wav"));
        if (step.startsWith("noted") || step == "committed" || step == "marked")
            QVERIFY(journal.appendRows({ { call.id, row } }));
        if (step == "noted, row reused")
            home.exec("insert into Tv_Cidlist (id, DateTime, CallerID, CidName) values (?, ?, ?, ?)",
                { row, call.moment, "02088886666", "system" });
        if (step == "committed" || step == "marked")
            home.exec("insert into Tv_Cidlist (id, DateTime, CallerID, CidName) values (?, ?, ?, ?)",
                { row, call.moment, call.callerId, call.cidName });
        if (step == "marked")
            QVERIFY(journal.appendWritten({ call.id }));
    }

    CallIntake::instance().resume();
    QCOMPARE(CallIntake::instance().waitingCalls(), 0);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = ?", { call.callerId }), rows);
    if (rows == 1)
        QCOMPARE(
            home.value("select coalesce(WavFile, '') from Tv_Cidlist where CallerID = ?", { call.callerId }).toString(),
            wav);
    // The customer the intake found, once it had; the call alone before.
    if (step.startsWith("handed"))
        QCOMPARE(
            home.value("select coalesce(UserNO, '') from Tv_Cidlist where CallerID = ?", { call.callerId }).toString(),
            step == "handed" ? QString() : QString("张三"));
    // The next call is written after whatever came before it.
    const IntakeOutcome next = CallIntake::instance().take("13900001111");
    QVERIFY(next.rowWritten);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = ?", { call.callerId }), rows);
    QVERIFY(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty());
}

// A record goes into room written ahead of it, so the file's size (and the file system's
// record of it) does not change with a synced record; once most of the room is used and
// no call is outstanding the file starts afresh, and a call outstanding then is kept.
void TestLostCalls::journalWritesIntoRoomAheadAndStartsAfresh()
{
    TestHome home;
    CallJournal journal(CallJournal::defaultPath());
    QVERIFY(journal.open());
    const qint64 room = QFileInfo(CallJournal::defaultPath()).size();
    QVERIFY(room > 0);
    auto entry = [](int i) {
        CallLogQueue::Entry call;
        call.id = QStringLiteral("call-%1").arg(i);
        call.moment = "2026-12-14 12:30:00";
        call.callerId = QStringLiteral("1381234%1").arg(i, 4, 10, QLatin1Char('0'));
        call.userNo = QVariant(QMetaType(QMetaType::QString));
        call.cidName = "system";
        return call;
    };
    // Calls taken and written one by one, synced, one of them left outstanding, until
    // the records fill the first room: it grows, and the file does not start afresh.
    bool wrapped = false;
    qint64 used = 0;
    for (int i = 0; used <= room && !wrapped; ++i) {
        QVERIFY(journal.appendCall(entry(i)));
        if (i == 100)
            continue; // outstanding from here on
        QVERIFY(journal.appendRows({ { entry(i).id, i + 1 } }));
        QVERIFY(journal.appendWritten({ entry(i).id }));
        QFile f(CallJournal::defaultPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const qint64 now = all.indexOf('\0');
        wrapped = now >= 0 && now < used;
        used = now;
        if (i < 100)
            QCOMPARE(f.size(), room);
    }
    QVERIFY2(!wrapped, "started afresh with a call outstanding");
    QCOMPARE(journal.outstandingCount(), 1);
    QCOMPARE(CallJournal::callsIn(CallJournal::defaultPath()).size(), 1);
    QCOMPARE(CallJournal::callsIn(CallJournal::defaultPath()).first().id, entry(100).id);
    // Written at last: the next note starts the file afresh.
    QVERIFY(journal.appendRows({ { entry(100).id, 101 } }));
    QVERIFY(journal.appendWritten({ entry(100).id }));
    QFile f(CallJournal::defaultPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QCOMPARE(all.count('\0'), all.size());
    QVERIFY(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty());
}

// A call's texts come back from the journal as they went in, whatever they hold, each
// record on a line of its own and no zero byte among them; a customer's name left empty
// is not a missing one. Rows and file names noted later reach the call they belong to.
void TestLostCalls::journalKeepsEveryTextOfACall()
{
    TestHome home;
    const QStringList texts { "", "张三 \"老店\"", "C:\\录音\\a.wav", "line\nbreak\ttab\r",
        QString(QChar(0)) + "x\x01\x1f", QString::fromUtf8("\xf0\x9f\x8d\x9c 面馆 / 12\u2028"),
        "{\"k\":\"done\",\"id\":\"c0\"}" };
    QList<CallLogQueue::Entry> calls;
    for (int i = 0; i < texts.size(); ++i) {
        CallLogQueue::Entry call;
        call.id = QStringLiteral("c%1%2").arg(i).arg(texts.at(i));
        call.moment = "2026-12-14 12:30:0" + QString::number(i);
        call.callerId = "8888" + texts.at(i);
        call.userNo = i == 1 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texts.at(i));
        call.cidName = texts.at(i) + "op";
        call.line = i - 1;
        call.wavFile = i % 2 ? texts.at(i) : QString();
        calls.append(call);
    }
    {
        CallJournal journal(CallJournal::defaultPath());
        QVERIFY(journal.open());
        for (const CallLogQueue::Entry &call : std::as_const(calls))
            QVERIFY(journal.appendCall(call));
        QVERIFY(journal.appendRows({ { calls.at(2).id, qint64(1) << 40 } }));
        QVERIFY(journal.appendRecording(calls.at(3).id, texts.at(4) + ".wav"));
    }
    QFile f(CallJournal::defaultPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const QByteArray records = all.left(all.indexOf('\0'));
    QCOMPARE(records.count('\n'), calls.size() + 2);
    QVERIFY(records.endsWith('\n'));

    const QList<CallLogQueue::Entry> back = CallJournal::callsIn(CallJournal::defaultPath());
    QCOMPARE(back.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i) {
        const CallLogQueue::Entry &was = calls.at(i), &is = back.at(i);
        QCOMPARE(is.id, was.id);
        QCOMPARE(is.moment, was.moment);
        QCOMPARE(is.callerId, was.callerId);
        QCOMPARE(is.userNo.toString().isNull(), i == 1);
        QCOMPARE(is.userNo.toString(), was.userNo.toString());
        QCOMPARE(is.cidName, was.cidName);
        QCOMPARE(is.line, was.line);
        QCOMPARE(is.wavFile, i == 3 ? texts.at(4) + ".wav" : was.wavFile);
        QCOMPARE(is.journalRow, i == 2 ? qint64(1) << 40 : 0);
    }
}

QTEST_MAIN(TestLostCalls)
#include "tst_lostcalls.moc"
