// `tavdesk --ring NUMBER [--line N]`: the arguments, the line sent over the single-copy
// socket, and a call handed over to a running program that shows it in the main window.
#include "FakeTelephoneBox.h"
#include "Shots.h"
#include "TestHome.h"
#include "WaveCheck.h"

#include "callerid/RingCommand.h"
#include "core/AppState.h"
#include "core/ProcessRecordingPlayer.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "ui/callerid/QmMain.h"
#include "ui/callerid/RecordingPlayerPanel.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <thread>

namespace
{
struct ClientRun {
    int code = -1;
    QString out, err;
};

// The second invocation runs beside the program (here: another thread) and waits for
// its answer while the program goes on serving.
ClientRun runClient(const QStringList &args, const QString &socket)
{
    ClientRun r;
    std::atomic<bool> done { false };
    std::thread t([&] {
        QTextStream out(&r.out), err(&r.err);
        r.code = RingCommand::runClient(QStringList { "tavdesk" } + args, socket, out, err);
        out.flush();
        err.flush();
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, 20000);
    t.join();
    return r;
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
    void floodOfRingsEachLoggedOrRefused();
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
    QTest::newRow("line past the slots") << QStringList { "--ring", "1", "--line", "33" } << false << "" << 0;
    QTest::newRow("line not a number") << QStringList { "--ring", "1", "--line", "a" } << false << "" << 0;
    QTest::newRow("negative line") << QStringList { "--ring", "1", "--line", "-1" } << false << "" << 0;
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
    QTest::newRow("no line") << "ring 13812345678" << false;
    QTest::newRow("extra word") << "ring 1 0 x" << false;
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
    auto *today = mainWindow->findChild<QTreeWidget *>("ListView3");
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

    // A line the box does not have rings nowhere, and the caller hears so.
    QCOMPARE(runClient({ "--ring", "13900002222", "--line", "9" }, name).code, 3);
    QTest::qWait(300);
    QCOMPARE(home.count("Tv_Cidlist"), 2);
}

void TestRingHandover::refusedRingSaysWhyAndFails_data()
{
    QTest::addColumn<QString>("state"); // "closed" (the login window is up), "open", "busy"
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("taken") << "open"
                           << "1" << 0 << "已交给正在运行的 tavdesk";
    QTest::newRow("box not open yet") << "closed"
                                      << "0" << 3 << "电话盒没有打开";
    QTest::newRow("line the box lacks") << "open"
                                        << "5" << 3 << "没有线路 5";
    QTest::newRow("line busy") << "busy"
                               << "1" << 3 << "线路 1 正在通话";
}

void TestRingHandover::refusedRingSaysWhyAndFails()
{
    QFETCH(QString, state);
    QFETCH(QString, line);
    QFETCH(int, code);
    QFETCH(QString, says);
    TestHome home;
    SimulatedTelephoneBox box(2, 0);
    box.setCallTiming(60000, 60000);
    if (state != "closed")
        QCOMPARE(box.GX_InitializeSystem(), qint16(0));
    if (state == "busy")
        QVERIFY(box.incomingCall(1, "13900000000"));
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("tavdesk-test");
    SingleInstance running(name);
    QVERIFY(running.claim());
    RingCommand::listen(running, box);
    const int eventsBefore = box.pendingEvents();

    const ClientRun r = runClient({ "--ring", "13812345678", "--line", line }, name);
    QCOMPARE(r.code, code);
    QVERIFY2((code == 0 ? r.out : r.err).contains(says), qPrintable(r.out + r.err));
    QVERIFY2((code == 0 ? r.out : r.err).contains("13812345678"), qPrintable(r.out + r.err));
    if (code == 0) {
        QVERIFY(r.err.isEmpty());
        QVERIFY(box.pendingEvents() > eventsBefore);
    } else {
        QVERIFY(r.out.isEmpty());
        QCOMPARE(box.pendingEvents(), eventsBefore); // nothing rang
    }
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
    auto *today = mainWindow->findChild<QTreeWidget *>("ListView3");
    QTRY_COMPARE(today->topLevelItemCount(), 1);
    QTreeWidgetItem *call = today->topLevelItem(0);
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

QTEST_MAIN(TestRingHandover)
#include "tst_ringhandover.moc"
