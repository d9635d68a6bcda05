// `tavdesk --ring NUMBER [--line N]`: the arguments, the line sent over the single-copy
// socket, a call handed over to a running program that shows it in the main window, the
// answers of a running copy that refuses a call or is too busy to take it, and calls
// taken by the whole program that survive its being killed.
#include "FakeTelephoneBox.h"
#include "Shots.h"
#include "TestHome.h"
#include "WaveCheck.h"

#include "callerid/CallIntake.h"
#include "callerid/CallJournal.h"
#include "callerid/RingCommand.h"
#include "callerid/TelephoneBoxMonitor.h"
#include "core/AppState.h"
#include "core/ProcessRecordingPlayer.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "ui/callerid/QmMain.h"
#include "ui/callerid/RecordingPlayerPanel.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include "ui/core/CallListView.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
struct ClientRun {
    int code = -1;
    QString out, err;
};

// The second invocation runs beside the program (here: another thread) and waits for
// its answer while the program goes on serving; `blockMs`: the program is kept busy
// (serves nothing) that long first.
ClientRun runClient(
    const QStringList &args, const QString &socket, int waitMs = RingCommand::kAnswerWaitMs, int blockMs = 0)
{
    ClientRun r;
    std::atomic<bool> done { false };
    std::thread t([&] {
        QTextStream out(&r.out), err(&r.err);
        r.code = RingCommand::runClient(QStringList { "tavdesk" } + args, socket, out, err, waitMs);
        out.flush();
        err.flush();
        done = true;
    });
    if (blockMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
    (void)QTest::qWaitFor([&] { return done.load(); }, 30000);
    t.join();
    return r;
}

// The poll of the program's call-record window, without the window: the monitor hands
// each caller ID to the application's intake.
struct Poll {
    TelephoneBoxMonitor monitor;
    QTimer timer;
    Poll()
    {
        monitor.intake = [](int channel, const QString &raw) {
            const IntakeOutcome o = CallIntake::instance().take(raw, channel);
            return TelephoneBoxMonitor::PendingCall { o.number.telNo, o.rowId };
        };
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { monitor.tick(); });
    }
    bool start()
    {
        if (!monitor.open().opened)
            return false;
        timer.start(20);
        return true;
    }
};

// The program itself, built beside the tests.
QString programPath()
{
    const QString set = qEnvironmentVariable("TAVDESK_EXE");
    if (!set.isEmpty())
        return set;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../tavdesk");
}

QList<QWidget *> windowsOfClass(const char *name)
{
    QList<QWidget *> out;
    for (QWidget *w : WindowRegistry::instance().windows()) {
        if (qstrcmp(w->metaObject()->className(), name) == 0)
            out.append(w);
    }
    return out;
}
}

class TestRingHandover : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { installTelephoneBox(nullptr); }
    void arguments_data();
    void arguments();
    void messages_data();
    void messages();
    void noProgramRunning();
    void socketOnlyForTheSameUser();
    void ringShowsInTheRunningMainWindow();
    void refusedRingSaysWhyAndFails_data();
    void refusedRingSaysWhyAndFails();
    void busyCopySaysSoNotThatNoneRuns_data();
    void busyCopySaysSoNotThatNoneRuns();
    void floodOfRingsEachLoggedOrRefused();
    void ringsWhileTheWindowIsBusyAreTakenAndLoggedInOrder();
    void takenCallsSurviveAKill();
    void recordedCallPlaysOrSaysWhy();
};

void TestRingHandover::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("line");
    QTest::newRow("number") << QStringList { "--ring", "13812345678" } << true << "13812345678" << 0;
    QTest::newRow("with line") << QStringList { "--ring", "020-12345678", "--line", "2" } << true << "020-12345678"
                               << 2;
    QTest::newRow("line first, home ignored")
        << QStringList { "--line", "32", "--home", "/tmp/x", "--ring", "88886666" } << true << "88886666" << 32;
    QTest::newRow("no number") << QStringList { "--ring" } << false << "" << 0;
    QTest::newRow("line past the slots") << QStringList { "--ring", "13812345678", "--line", "33" } << false << "" << 0;
    QTest::newRow("line not a number") << QStringList { "--ring", "13812345678", "--line", "a" } << false << "" << 0;
    QTest::newRow("negative line") << QStringList { "--ring", "13812345678", "--line", "-1" } << false << "" << 0;
    QTest::newRow("no telephone number") << QStringList { "--ring", "abcdefgh" } << false << "" << 0;
    QTest::newRow("too few digits to log") << QStringList { "--ring", "12-3" } << false << "" << 0;
    QTest::newRow("short number still logged") << QStringList { "--ring", "1234" } << true << "1234" << 0;
    QTest::newRow("blank inside") << QStringList { "--ring", "138 1234" } << false << "" << 0;
    QTest::newRow("longer than the buffer") << QStringList { "--ring", QString(200, '1') } << false << "" << 0;
    QTest::newRow("not latin") << QStringList { "--ring", "１３８" } << false << "" << 0;
}

void TestRingHandover::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    QFETCH(QString, number);
    QFETCH(int, line);
    const QStringList full = QStringList { "tavdesk" } + args;
    QVERIFY(RingCommand::requested(full));
    QString error;
    const auto request = RingCommand::parseArguments(full, &error);
    QCOMPARE(bool(request), valid);
    if (valid) {
        QCOMPARE(request->number, number);
        QCOMPARE(request->line, line);
        const auto back = RingCommand::parseMessage(RingCommand::message(*request));
        QVERIFY(back);
        QCOMPARE(back->number, number);
        QCOMPARE(back->line, line);
    } else {
        QVERIFY(!error.isEmpty());
        const ClientRun r = runClient(args, "unused");
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.trimmed(), error);
    }
    QVERIFY(!RingCommand::requested(QStringList { "tavdesk", "--home", "/tmp/x" }));
}

void TestRingHandover::messages_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("call") << "ring 13812345678 1" << true;
    QTest::newRow("with the time to answer by") << "ring 13812345678 1 123456789" << true;
    QTest::newRow("time not a number") << "ring 13812345678 1 soon" << false;
    QTest::newRow("no telephone number") << "ring abcdefgh 0" << false;
    QTest::newRow("no line") << "ring 13812345678" << false;
    QTest::newRow("extra word") << "ring 13812345678 0 1 x" << false;
    QTest::newRow("other word") << "dial 1 0" << false;
    QTest::newRow("line out of range") << "ring 1 99" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRingHandover::messages()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QCOMPARE(bool(RingCommand::parseMessage(line)), valid);
}

void TestRingHandover::noProgramRunning()
{
    QTemporaryDir dir;
    const ClientRun r = runClient({ "--ring", "13812345678" }, QDir(dir.path()).filePath("nobody"));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("没有正在运行的 tavdesk"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestRingHandover::socketOnlyForTheSameUser()
{
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    const QFileInfo socket(name);
    QVERIFY(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
}

void TestRingHandover::ringShowsInTheRunningMainWindow()
{
    TestHome home;
    home.exec("update DriveInfo set isPop = '1', RecordFlag = '1'");
    home.addCustomer(
        "张三", { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" }, { "company_address", "人民路1号" } });
    auto box = std::make_shared<SimulatedTelephoneBox>(4, 1);
    box->setCallTiming(100, 300);
    installTelephoneBox(box);

    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);

    // The program as the login leaves it: the main window, whose load opens the box.
    QWidget *mainWindow = WindowOpeners::open("frmMain");
    QVERIFY(mainWindow);
    auto *qm = WindowRegistry::instance().find<QmMain>();
    QVERIFY(qm);
    QVERIFY(box->isOpen());
    QVERIFY(qm->Timer1->isActive());
    auto *RecTel = mainWindow->findChild<QLabel *>("RecTel");
    auto *Label15 = mainWindow->findChild<QLabel *>("Label15");
    auto *Label14 = mainWindow->findChild<QLabel *>("Label14");
    auto *today = mainWindow->findChild<CallListView *>("ListView3");
    QVERIFY(RecTel && Label15 && Label14 && today);
    const int ordersBefore = windowsOfClass("SalesAdd").size();

    // A second invocation: `tavdesk --ring 13812345678`.
    const ClientRun known = runClient({ "--ring", "13812345678" }, name);
    QCOMPARE(known.code, 0);
    QVERIFY2(known.out.contains("13812345678"), qPrintable(known.out));

    QTRY_COMPARE(RecTel->text(), QString("13812345678"));
    QCOMPARE(Label15->text(), QString("来电时间:12:30"));
    QCOMPARE(Label14->text(), QString("张三"));
    QCOMPARE(today->topLevelItemCount(), 1);
    QCOMPARE(today->topLevelItem(0)->text(1), QString("13812345678"));
    const QList<QWidget *> orders = windowsOfClass("SalesAdd");
    QCOMPARE(orders.size(), ordersBefore + 1);
    QWidget *order = orders.last();
    QVERIFY(order->isVisible());
    QCOMPARE(order->windowTitle().left(3), QString("新建张"));
    QCOMPARE(order->findChild<QLineEdit *>("mobil")->text(), QString("13812345678"));
    saveShot(mainWindow, "ring-main-window");
    saveShot(order, "ring-order-window");

    // The box answers and hangs up: the call is recorded and its row names the file.
    QTRY_VERIFY_WITH_TIMEOUT(!home.value("select WavFile from Tv_Cidlist").toString().isEmpty(), 5000);
    const QString wav = home.value("select WavFile from Tv_Cidlist").toString();
    QCOMPARE(wav, QString("261214123000-13812345678-0.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(qm->StatusGridV->item(1, 2)->text() == "Idle", 5000);
    QVERIFY(wellFormedPcm(readWave(QDir(app().RecordingFolder).filePath(wav))));

    // An unknown caller on line 2: "未知", and its order window starts from the number.
    QCOMPARE(runClient({ "--ring", "13900001111", "--line", "2" }, name).code, 0);
    QTRY_COMPARE(RecTel->text(), QString("13900001111"));
    QCOMPARE(Label14->text(), QString("未知"));
    QCOMPARE(today->topLevelItemCount(), 2);
    QCOMPARE(windowsOfClass("SalesAdd").size(), ordersBefore + 2);
    QCOMPARE(windowsOfClass("SalesAdd").last()->findChild<QLineEdit *>("mobil")->text(), QString("13900001111"));
    QTRY_VERIFY_WITH_TIMEOUT(qm->StatusGridV->item(3, 2)->text() == "Idle", 5000);

    // A line the box does not have rings nowhere, and the caller hears so: the next call,
    // rung after it, is the only one logged.
    QCOMPARE(runClient({ "--ring", "13900002222", "--line", "9" }, name).code, 3);
    QCOMPARE(runClient({ "--ring", "13900003333" }, name).code, 0);
    QTRY_COMPARE(RecTel->text(), QString("13900003333"));
    QTRY_COMPARE(home.count("Tv_Cidlist"), 3);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = ?", { "13900002222" }), 0);
    QTRY_VERIFY_WITH_TIMEOUT(qm->StatusGridV->item(1, 2)->text() == "Idle", 5000);
}

void TestRingHandover::refusedRingSaysWhyAndFails_data()
{
    QTest::addColumn<QString>("state"); // "closed" (the login window is up), "open", "busy"
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("taken") << "open"
                           << "13812345678"
                           << "1" << 0 << "已交给正在运行的 tavdesk";
    QTest::newRow("box not open yet") << "closed"
                                      << "13812345678"
                                      << "0" << 3 << "电话盒没有打开";
    QTest::newRow("line the box lacks") << "open"
                                        << "13812345678"
                                        << "5" << 3 << "没有线路 5";
    QTest::newRow("line busy") << "busy"
                               << "13812345678"
                               << "1" << 3 << "线路 1 正在通话";
    QTest::newRow("no telephone number") << "open"
                                         << "abcdefgh"
                                         << "1" << 2 << "不是电话号码";
}

void TestRingHandover::refusedRingSaysWhyAndFails()
{
    QFETCH(QString, state);
    QFETCH(QString, number);
    QFETCH(QString, line);
    QFETCH(int, code);
    QFETCH(QString, says);
    TestHome home;
    home.exec("update DriveInfo set isPop = '0', RecordFlag = '0'");
    auto box = std::make_shared<SimulatedTelephoneBox>(2, 0);
    box->setCallTiming(60000, 60000);
    installTelephoneBox(box);
    Poll poll;
    if (state != "closed")
        QVERIFY(poll.start());
    if (state == "busy")
        QVERIFY(box->incomingCall(1, "13900000000"));
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);

    const ClientRun r = runClient({ "--ring", number, "--line", line }, name);
    QCOMPARE(r.code, code);
    QVERIFY2((code == 0 ? r.out : r.err).contains(says), qPrintable(r.out + r.err));
    QVERIFY2((code == 0 ? r.out : r.err).contains(number), qPrintable(r.out + r.err));
    // "Taken" is said once the call is in the log; a refused call rings nowhere.
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = ?", { number }), code == 0 ? 1 : 0);
    QVERIFY(code == 0 ? r.err.isEmpty() : r.out.isEmpty());
    QTest::qWait(100);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = ?", { number }), code == 0 ? 1 : 0);
}

void TestRingHandover::busyCopySaysSoNotThatNoneRuns_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("turned away: callers enough") << "full";
    // Without the call journal (the program's window is not loaded, so the intake has not
    // taken it up) a call is the window thread's to take.
    QTest::newRow("no journal, kept busy past the caller's wait") << "blocked";
}

void TestRingHandover::busyCopySaysSoNotThatNoneRuns()
{
    QFETCH(QString, how);
    TestHome home;
    auto box = std::make_shared<SimulatedTelephoneBox>(2, 0);
    installTelephoneBox(box);
    Poll poll;
    QVERIFY(poll.start());
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);

    ClientRun r;
    QLocalSocket holder;
    if (how == "full") {
        // One caller at a time, and one is there already.
        running.setLimits(1, 60000);
        holder.connectToServer(name);
        QVERIFY(holder.waitForConnected(2000));
        QTRY_COMPARE(running.openConnections(), 1);
        r = runClient({ "--ring", "13812345678" }, name);
    } else {
        // The program serves nothing for longer than the caller waits.
        r = runClient({ "--ring", "13812345678" }, name, 1500, 2500);
    }
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("正忙") && r.err.contains("13812345678"), qPrintable(r.err));
    QVERIFY2(!r.err.contains("没有正在运行"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // A call said not to be handed over never rings, also once the program is free again.
    QTest::qWait(300);
    QCOMPARE(box->pendingEvents(), 0);
    QCOMPARE(home.count("Tv_Cidlist"), 0);
}

void TestRingHandover::floodOfRingsEachLoggedOrRefused()
{
    TestHome home;
    home.exec("update DriveInfo set isPop = '0', RecordFlag = '0'");
    auto box = std::make_shared<SimulatedTelephoneBox>(4, 0);
    box->setCallTiming(0, 5);
    installTelephoneBox(box);
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);
    QVERIFY(WindowOpeners::open("frmMain"));
    QVERIFY(box->isOpen());

    // A thousand rings, one after another, on the four lines and one the box lacks.
    constexpr int kRings = 1000;
    std::atomic<int> taken { 0 }, refused { 0 }, other { 0 };
    std::atomic<bool> done { false };
    std::thread flood([&] {
        for (int i = 0; i < kRings; ++i) {
            QString out, err;
            QTextStream o(&out), e(&err);
            const int code
                = RingCommand::runClient({ "tavdesk", "--ring", QString("1390000%1").arg(i, 4, 10, QChar('0')),
                                             "--line", QString::number(i % 5) },
                    name, o, e);
            (code == 0 ? taken : code == 3 ? refused : other)++;
        }
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 120000));
    flood.join();
    QCOMPARE(int(other), 0);
    QCOMPARE(taken + refused, kRings);
    QVERIFY(refused >= kRings / 5); // at least every ring on the missing line
    QVERIFY(taken > 0);
    // Every ring the program took is in the call log, once.
    QTRY_COMPARE_WITH_TIMEOUT(home.count("Tv_Cidlist"), int(taken), 20000);
    QTest::qWait(200);
    QCOMPARE(home.count("Tv_Cidlist"), int(taken));
    QCOMPARE(home.value("select count(distinct CallerID) from Tv_Cidlist").toInt(), int(taken));
}

void TestRingHandover::ringsWhileTheWindowIsBusyAreTakenAndLoggedInOrder()
{
    // The program as the login leaves it; then its window's thread is held for 10 s (a slot
    // that does not return) while three calls ring, one after another.
    TestHome home;
    home.exec("update DriveInfo set isPop = '0', RecordFlag = '0'");
    home.addCustomer("张三", { { "company_mobil", "13812345678" } });
    auto box = std::make_shared<SimulatedTelephoneBox>(4, 0);
    box->setCallTiming(50, 100);
    installTelephoneBox(box);
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);
    QWidget *mainWindow = WindowOpeners::open("frmMain");
    QVERIFY(mainWindow);
    QVERIFY(box->isOpen());
    auto *today = mainWindow->findChild<CallListView *>("ListView3");
    QVERIFY(today);

    const QStringList numbers { "13812345678", "02088886666", "13900001111" };
    struct Ring {
        int code = -1;
        qint64 ms = -1;
        QString said;
    };
    QVector<Ring> rings(numbers.size());
    std::atomic<bool> holding { false }, rung { false };
    // Another program rings while the window's thread is held.
    std::thread ringer([&] {
        while (!holding)
            std::this_thread::yield();
        for (int i = 0; i < numbers.size(); ++i) {
            QString out, err;
            QTextStream o(&out), e(&err);
            QElapsedTimer took;
            took.start();
            rings[i].code = RingCommand::runClient(
                { "tavdesk", "--ring", numbers.at(i), "--line", QString::number(i) }, name, o, e);
            rings[i].ms = took.elapsed();
            o.flush();
            e.flush();
            rings[i].said = out + err;
        }
        rung = true;
    });
    QList<CallLogQueue::Entry> keptMeanwhile;
    int loggedMeanwhile = -1;
    bool slotRan = false;
    QTimer::singleShot(0, mainWindow, [&] {
        QElapsedTimer held;
        held.start();
        holding = true;
        while (held.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Still in the slot: what the calls left while this thread did nothing.
        keptMeanwhile = CallJournal::callsIn(CallJournal::defaultPath());
        loggedMeanwhile = home.count("Tv_Cidlist");
        slotRan = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return slotRan; }, 20000));
    ringer.join();
    QVERIFY(rung);

    for (int i = 0; i < numbers.size(); ++i) {
        QVERIFY2(rings[i].code == 0, qPrintable(rings[i].said));
        QVERIFY2(rings[i].said.contains("已交给正在运行的 tavdesk"), qPrintable(rings[i].said));
        QVERIFY2(rings[i].ms < 1000, qPrintable(QString("ring %1 answered after %2 ms").arg(i).arg(rings[i].ms)));
    }
    // Each kept on the disk by the thread that received it, in the order they came, while
    // the window's thread was held; none logged yet.
    QCOMPARE(loggedMeanwhile, 0);
    QStringList kept;
    for (const CallLogQueue::Entry &e : std::as_const(keptMeanwhile))
        kept.append(e.callerId);
    QCOMPARE(kept, numbers);

    // The window free again: all three logged and shown, in order, each once.
    QTRY_COMPARE_WITH_TIMEOUT(home.count("Tv_Cidlist"), 3, 5000);
    QSqlQuery q(home.db());
    QVERIFY(q.exec("select CallerID, coalesce(UserNO, '') from Tv_Cidlist order by id"));
    QStringList logged;
    while (q.next())
        logged.append(q.value(0).toString() + "|" + q.value(1).toString());
    q.finish();
    QCOMPARE(logged, (QStringList { "13812345678|张三", "02088886666|", "13900001111|" }));
    QTRY_COMPARE(today->topLevelItemCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty(), 5000);
    // The box plays them out (answer, hang-up) and nothing is logged again.
    QTRY_VERIFY_WITH_TIMEOUT(box->refusal(2).isEmpty(), 5000);
    QTest::qWait(RingCommand::kTakeWithinMs + 200);
    QCOMPARE(home.count("Tv_Cidlist"), 3);
    QCOMPARE(today->topLevelItemCount(), 3);
    // A start after a kill now would find nothing to write again.
    QVERIFY(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty());
}

void TestRingHandover::recordedCallPlaysOrSaysWhy()
{
    // Recording on, the real player (no double): ring, answer, hang up, then the operator
    // double-clicks the recorded call in the main window.
    TestHome home;
    home.exec("update DriveInfo set isPop = '0', RecordFlag = '1'");
    services().player = std::make_shared<ProcessRecordingPlayer>();
    auto box = std::make_shared<SimulatedTelephoneBox>(4, 1);
    box->setCallTiming(100, 400);
    installTelephoneBox(box);
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, *box);
    QWidget *mainWindow = WindowOpeners::open("frmMain");
    QVERIFY(mainWindow);
    mainWindow->show();
    QCOMPARE(runClient({ "--ring", "13812345678" }, name).code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!home.value("select WavFile from Tv_Cidlist").toString().isEmpty(), 5000);
    auto *today = mainWindow->findChild<CallListView *>("ListView3");
    QTRY_COMPARE(today->topLevelItemCount(), 1);
    CallRow *call = today->topLevelItem(0);
    today->setCurrentItem(call);
    const QPoint at = today->visualItemRect(call).center();
    QTest::mouseClick(today->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(today->viewport(), Qt::LeftButton, {}, at);

    auto *w = WindowRegistry::instance().find<frmComeing>();
    QVERIFY(w);
    callerid::RecordingPlayerPanel *panel = w->WindowsMediaPlayer1;
    // It plays, or it says it cannot; the program stays up either way.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isPlaying() || panel->state->text().startsWith("录音文件无法播放"), 15000);
    if (!panel->isPlaying())
        QVERIFY(!panel->state->text().contains("正在播放"));
    saveShot(w, "ring-answer-recorded-call", ShotShow::ShowFirst);
    QVERIFY(mainWindow->isVisible());
}

void TestRingHandover::takenCallsSurviveAKill()
{
    // The program as a shop runs it: rings taken while another PC holds the database
    // file, the program killed as by a power cut, the file let go, the program started
    // again. Every call it said it took is in the call log, once.
    const QString program = programPath();
    if (!QFileInfo(program).isExecutable())
        QSKIP(qPrintable("the program is not built: " + program));
    QTemporaryDir home, runtime;
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TAVDESK_BENCH", "logged-in");
    auto start = [&](QProcess &p) {
        p.setProcessEnvironment(env);
        p.start(program, { "--home", home.path() });
        return p.waitForStarted(10000);
    };
    auto ring = [&](const QString &number, int line) {
        QProcess c;
        c.setProcessEnvironment(env);
        c.start(program, { "--ring", number, "--line", QString::number(line) });
        c.waitForFinished(30000);
        return std::make_pair(c.exitCode(), QString::fromUtf8(c.readAllStandardOutput() + c.readAllStandardError()));
    };
    const QString file = QDir(home.path()).filePath("tavio/tavio.tvd");
    auto logged = [&file] {
        QMap<QString, int> out;
        const QString name = "log-reader";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(file);
            db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("select CallerID, DateTime from Tv_Cidlist");
                while (q.next())
                    out[q.value(0).toString() + " " + q.value(1).toString().left(10)]++;
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    };
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    auto once = [&today](const QStringList &numbers) {
        QMap<QString, int> out;
        for (const QString &n : numbers)
            out.insert(n + " " + today, 1);
        return out;
    };

    QProcess first;
    QVERIFY(start(first));
    // Once the operator is in, a call goes straight into the log.
    QVERIFY(QTest::qWaitFor([&] { return ring("13900000003", 3).first == 0; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(logged(), once({ "13900000003" }), 10000);

    // Another PC takes the file's write lock and keeps it.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-pc");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY2(lock.exec("begin exclusive"), qPrintable(lock.lastError().text()));
        for (int line = 0; line < 3; ++line) {
            const auto [code, said] = ring(QString("1390000000%1").arg(line), line);
            QCOMPARE(code, 0);
            QVERIFY2(said.contains("已交给正在运行的 tavdesk"), qPrintable(said));
        }
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        lock.exec("rollback");
        other.close();
    }
    QSqlDatabase::removeDatabase("other-pc");
    QCOMPARE(logged(), once({ "13900000003" }));

    QProcess second;
    QVERIFY(start(second));
    const QMap<QString, int> all = once({ "13900000000", "13900000001", "13900000002", "13900000003" });
    QTRY_COMPARE_WITH_TIMEOUT(logged(), all, 30000);
    // And nothing more once every taken call is noted as logged (nothing is left to
    // replay), nor after another call, which the log takes behind them.
    const QString journal = QDir(home.path()).filePath("calls.journal");
    QTRY_VERIFY_WITH_TIMEOUT(CallJournal::callsIn(journal).isEmpty(), 10000);
    QCOMPARE(logged(), all);
    QCOMPARE(ring("13900000004", 0).first, 0);
    QMap<QString, int> more = all;
    more.insert("13900000004 " + today, 1);
    QTRY_COMPARE_WITH_TIMEOUT(logged(), more, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(CallJournal::callsIn(journal).isEmpty(), 10000);
    QCOMPARE(logged(), more);
    second.kill();
    second.waitForFinished(10000);
}

QTEST_MAIN(TestRingHandover)
#include "tst_ringhandover.moc"
