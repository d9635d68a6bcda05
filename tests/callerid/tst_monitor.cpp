// The telephone-box monitor: channel states and status texts, caller ID by FSK and DTMF,
// recordings named in the call log, the draining poll and its busy flag; and the
// simulated box with its wave files.
#include "FakeTelephoneBox.h"
#include "TestHome.h"
#include "WaveCheck.h"

#include "callerid/CallLog.h"
#include "callerid/TelephoneBoxMonitor.h"
#include "callerid/WaveFileWriter.h"
#include "core/AppState.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/WindowOpeners.h"

#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace
{
using State = TelephoneBoxMonitor::ChannelState;

// The call-record window loaded at start-up over a fresh home, with a recording box.
struct Rig {
    TestHome home;
    TelephoneBoxGuard guard;
    QmMain *w = nullptr;
    RecordingTelephoneBox &box() { return *guard.box; }
    TelephoneBoxMonitor &monitor() { return w->monitor(); }

    explicit Rig(const QString &recordFlag = "1")
    {
        home.exec("update DriveInfo set RecordFlag = ?", { recordFlag });
        w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
        Q_ASSERT(w);
        w->Timer1->stop(); // the test polls by hand
        box().calls.clear();
    }
    QString status(int channel) const { return w->StatusGridV->item(channel + 1, 2)->text(); }
    QString gridDtmf(int channel) const { return w->StatusGridV->item(channel + 1, 5)->text(); }
    void tick() { w->monitor().tick(); }
    QString wavOf(const QString &number) const
    {
        return home.value("select WavFile from Tv_Cidlist where CallerID = ? order by id desc", { number }).toString();
    }
};
}

class TestMonitor : public QObject
{
    Q_OBJECT
private slots:
    void openingSetsChannelsIdleAndArmsThePoll();
    void incomingCallIsLoggedAndRecorded();
    void outgoingCallAndRecordingOff();
    void failingRecordingStartStillStopsAtHangUp();
    void unwritableRecordingsFolderIsARecordError();
    void pendingNumberStaysWithItsChannel();
    void keysDuringACallAndIdleEvents();
    void unansweredRingMakesTheNextOffHookIncoming();
    void callerIdReadsAndDetectionRearmed();
    void eventsOutsideTheOpenedChannelsAreIgnored();
    void oneTickDrainsEverything();
    void tickDuringATickReturnsAtOnce();
    void recordingFinishedWhenTheBoxCloses();
    void waveWriterSizesAndRefusal();
};

void TestMonitor::openingSetsChannelsIdleAndArmsThePoll()
{
    TestHome home;
    TelephoneBoxGuard guard(3, 2);
    auto *w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
    QCOMPARE(guard.box->calls,
        (QStringList { "GX_InitializeSystem()", "GX_GetTotalChannelCount()", "GX_OpenChannel(0)",
            "GX_StartDetectCallerID(0)", "GX_OpenChannel(1)", "GX_StartDetectCallerID(1)", "GX_OpenChannel(2)",
            "GX_StartDetectCallerID(2)", "GX_GetTotalFaxChannel()" }));
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 50);
    QCOMPARE(w->FaxChannelCount, 2);
    QCOMPARE(w->StatusGridV->rowCount(), 4); // header + one row a channel
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(w->monitor().state(c), State::Idle);
        QVERIFY(!w->monitor().rang(c));
        QCOMPARE(w->StatusGridV->item(c + 1, 0)->text(), QString::number(c));
        QCOMPARE(w->StatusGridV->item(c + 1, 2)->text(), QString("Idle"));
    }
    QCOMPARE(w->monitor().state(3), State::Closed);

    // The running poll picks up a call by itself.
    guard.box->ring(1);
    QTRY_COMPARE(w->StatusGridV->item(2, 2)->text(), QString("Ring"));
}

void TestMonitor::incomingCallIsLoggedAndRecorded()
{
    Rig rig;
    rig.box().ring(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Ring"));
    QVERIFY(rig.monitor().rang(0));

    rig.box().fskCallerId(0, "12345678");
    rig.tick();
    QCOMPARE(rig.home.count("Tv_Cidlist", "CallerID = '12345678'"), 1);
    QCOMPARE(rig.w->RecordFlag, QString("1"));
    QCOMPARE(rig.w->TelNo, QString("12345678"));
    QCOMPARE(rig.status(0), QString("Ring")); // a caller ID leaves the status alone

    rig.home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 30, 9));
    rig.box().offHook(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Recording In"));
    QCOMPARE(rig.monitor().state(0), State::InCall);
    QVERIFY(!rig.monitor().rang(0));
    const QString name = "261214123009-12345678-0.wav";
    QCOMPARE(rig.wavOf("12345678"), name);
    QVERIFY(rig.w->TelNo.isEmpty());
    const QString path = QDir(app().RecordingFolder).filePath(name);
    QVERIFY(rig.box().calls.contains(QString("GX_StartRecordWaveFile(0, %1, 0, -1, 0)").arg(path)));
    QVERIFY(rig.box().isRecording(0));
    QVERIFY(QFileInfo::exists(path));

    rig.box().hangUp(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Idle"));
    QCOMPARE(rig.monitor().state(0), State::Idle);
    QVERIFY(!rig.box().isRecording(0));
    const WaveFacts wave = readWave(path);
    QVERIFY(wellFormedPcm(wave));
    QCOMPARE(wave.sampleRate, 8000u);
    QVERIFY(wave.dataSize >= 8000u); // at least half a second of 16-bit samples
    QVERIFY(wave.soundPresent);
}

void TestMonitor::outgoingCallAndRecordingOff()
{
    {
        Rig rig;
        // No ring, no caller ID: an outgoing call, recorded with an empty number part.
        rig.box().offHook(1);
        rig.tick();
        QCOMPARE(rig.status(1), QString("Recording Out"));
        // Recording follows the switch read at the latest caller ID: none yet, so none.
        QVERIFY(!rig.box().isRecording(1));
        rig.box().hangUp(1);
        rig.box().fskCallerId(2, "1234"); // "1234X" is logged; the switch is read now
        rig.box().offHook(1);
        rig.tick();
        QCOMPARE(rig.status(1), QString("Recording Out"));
        QVERIFY(rig.box().isRecording(1));
        QCOMPARE(QFileInfo(rig.box().lastRecording(1)).fileName(), QString("261214123000--1.wav"));
        QCOMPARE(rig.wavOf("1234X"), QString()); // line 2's caller does not name line 1's recording
    }
    {
        Rig rig("0");
        rig.box().ring(0);
        rig.box().fskCallerId(0, "88886666");
        rig.box().offHook(0);
        rig.tick();
        QCOMPARE(rig.status(0), QString("Recording In"));
        QCOMPARE(rig.monitor().state(0), State::InCall);
        QVERIFY(!rig.box().calls.join('|').contains("GX_StartRecordWaveFile"));
        QVERIFY(rig.home.value("select WavFile from Tv_Cidlist").isNull());
        rig.box().hangUp(0);
        rig.tick();
        QCOMPARE(rig.status(0), QString("Idle"));
        QVERIFY(rig.box().calls.contains("GX_StopRecordVoice(0)"));
    }
}

void TestMonitor::failingRecordingStartStillStopsAtHangUp()
{
    Rig rig;
    rig.box().setRecordingRefused(true);
    rig.box().ring(0);
    rig.box().fskCallerId(0, "88886666");
    rig.box().offHook(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Record Error"));
    QCOMPARE(rig.monitor().state(0), State::InCall);
    QCOMPARE(rig.wavOf("88886666"), QString("261214123000-88886666-0.wav")); // named before the start
    rig.box().calls.clear();
    rig.box().hangUp(0);
    rig.tick();
    QCOMPARE(rig.box().calls, QStringList { "GX_StopRecordVoice(0)" });
    QCOMPARE(rig.status(0), QString("Idle"));
}

void TestMonitor::unwritableRecordingsFolderIsARecordError()
{
    Rig rig;
    QFile blocker(rig.home.file("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app().RecordingFolder = blocker.fileName();
    rig.box().fskCallerId(0, "88886666");
    rig.box().offHook(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Record Error"));
    QCOMPARE(rig.monitor().state(0), State::InCall);
}

void TestMonitor::pendingNumberStaysWithItsChannel()
{
    Rig rig;
    rig.home.clock->moment = QDateTime(QDate(2008, 5, 6), QTime(14, 3, 9));
    rig.box().ring(0);
    rig.box().fskCallerId(0, "11111111");
    rig.box().ring(1);
    rig.box().fskCallerId(1, "22222222"); // arrives before line 0 is answered
    rig.box().offHook(0);
    rig.tick();
    QCOMPARE(rig.wavOf("11111111"), QString("080506140309-11111111-0.wav"));
    QCOMPARE(rig.monitor().pendingNumber(1), QString("22222222"));
    QCOMPARE(rig.w->TelNo, QString("22222222")); // still waiting for its own line
    rig.box().offHook(1);
    rig.tick();
    QCOMPARE(rig.wavOf("22222222"), QString("080506140309-22222222-1.wav"));
    QVERIFY(rig.w->TelNo.isEmpty());

    // Two calls of one number: the recording names the newer row.
    rig.box().hangUp(0);
    rig.box().fskCallerId(0, "22222222");
    rig.box().offHook(0);
    rig.tick();
    QCOMPARE(rig.home.count("Tv_Cidlist", "CallerID = '22222222'"), 2);
    QCOMPARE(rig.wavOf("22222222"), QString("080506140309-22222222-0.wav"));
    QCOMPARE(rig.home.value("select WavFile from Tv_Cidlist where CallerID = '22222222' order by id").toString(),
        QString("080506140309-22222222-1.wav"));
}

void TestMonitor::keysDuringACallAndIdleEvents()
{
    Rig rig;
    // Idle: a disconnect and a connect show, a hang-up and a key are ignored.
    rig.box().disconnect(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Disconnect"));
    QCOMPARE(rig.monitor().state(0), State::Idle);
    rig.box().connectLine(0);
    rig.box().hangUp(0);
    rig.box().dtmfKey(0, '5');
    rig.tick();
    QCOMPARE(rig.status(0), QString("Connect"));
    QVERIFY(!rig.box().calls.contains("GX_StopRecordVoice(0)"));
    QVERIFY(rig.monitor().cells(0).dtmf.isEmpty());

    rig.box().offHook(0);
    for (char k : { '1', '2', '#', '9' })
        rig.box().dtmfKey(0, k);
    rig.box().ring(0); // a ring during a call is not shown
    rig.tick();
    QCOMPARE(rig.monitor().cells(0).dtmf, QString("12#9"));
    QCOMPARE(rig.gridDtmf(0), QString("12#9"));
    QCOMPARE(rig.status(0), QString("Recording Out"));
    QVERIFY(!rig.monitor().rang(0));

    // A disconnect ends the call as a hang-up does, and empties the key cell.
    rig.box().disconnect(0);
    rig.tick();
    QCOMPARE(rig.status(0), QString("Disconnect"));
    QCOMPARE(rig.monitor().state(0), State::Idle);
    QCOMPARE(rig.gridDtmf(0), QString());
    QVERIFY(rig.box().calls.contains("GX_StopRecordVoice(0)"));
}

void TestMonitor::unansweredRingMakesTheNextOffHookIncoming()
{
    Rig rig;
    rig.box().ring(2);
    rig.tick();
    rig.box().offHook(2);
    rig.tick();
    QCOMPARE(rig.status(2), QString("Recording In"));
    rig.box().hangUp(2);
    rig.box().offHook(2);
    rig.tick();
    QCOMPARE(rig.status(2), QString("Recording Out")); // the end of the call cleared the flag
}

void TestMonitor::callerIdReadsAndDetectionRearmed()
{
    Rig rig;
    // An FSK event whose read fails: nothing logged, detection armed again all the same.
    rig.box().queueEvent(0, BoxEventCode::FskCallerId);
    rig.tick();
    QCOMPARE(rig.box().calls, (QStringList { "GX_GetFskCallerID(0, zeroed)", "GX_StartDetectCallerID(0)" }));
    QCOMPARE(rig.home.count("Tv_Cidlist"), 0);

    // DTMF caller ID: its own read, no re-arm.
    rig.box().calls.clear();
    rig.box().dtmfCallerId(1, "D13812345678C");
    rig.tick();
    QCOMPARE(rig.box().calls, QStringList { "GX_GetDTMFCallerID(1, zeroed)" });
    QCOMPARE(rig.home.count("Tv_Cidlist", "CallerID = '13812345678'"), 1);

    // A caller ID during a call is not logged.
    rig.box().offHook(1);
    rig.box().fskCallerId(1, "55556666");
    rig.tick();
    QCOMPARE(rig.home.count("Tv_Cidlist", "CallerID = '55556666'"), 0);
}

void TestMonitor::eventsOutsideTheOpenedChannelsAreIgnored()
{
    Rig rig;
    // Channel 5 exists in the slots but the box has four lines; 33, 40 and -1 have no slot.
    for (int channel : { 5, 33, 40, -1, 32767 }) {
        rig.box().queueEvent(channel, BoxEventCode::FskCallerId);
        rig.box().queueEvent(channel, BoxEventCode::Ring);
        rig.box().queueEvent(channel, BoxEventCode::OffHook);
    }
    rig.box().ring(3);
    rig.tick();
    QCOMPARE(rig.box().pendingEvents(), 0);
    QCOMPARE(rig.status(3), QString("Ring")); // the events after them still count
    QCOMPARE(rig.box().calls, QStringList {}); // none of them reached the box again
    QCOMPARE(rig.monitor().state(5), State::Closed);
    QCOMPARE(rig.monitor().state(40), State::Closed);
    QCOMPARE(rig.w->StatusGridV->rowCount(), 5);
}

void TestMonitor::oneTickDrainsEverything()
{
    Rig rig;
    for (int c = 0; c < 4; ++c) {
        rig.box().ring(c);
        rig.box().fskCallerId(c, QString("8888000%1").arg(c));
        rig.box().offHook(c);
    }
    rig.box().hangUp(0);
    QCOMPARE(rig.box().pendingEvents(), 13);
    rig.tick();
    QCOMPARE(rig.box().pendingEvents(), 0);
    QCOMPARE(rig.home.count("Tv_Cidlist"), 4);
    QCOMPARE(rig.status(0), QString("Idle"));
    for (int c = 1; c < 4; ++c) {
        QCOMPARE(rig.status(c), QString("Recording In"));
        QCOMPARE(rig.wavOf(QString("8888000%1").arg(c)), QString("261214123000-8888000%1-%1.wav").arg(c));
    }
}

void TestMonitor::tickDuringATickReturnsAtOnce()
{
    Rig rig;
    rig.home.exec("update DriveInfo set isPop = '1'");
    int nestedCalls = 0;
    int leftBefore = -1, leftAfter = -1;
    bool busyInside = false;
    // The order window opens inside the tick; if it lets the timer fire, that tick must not drain.
    WindowOpeners::set("SalesAdd:new", [&]() -> QWidget * {
        ++nestedCalls;
        busyInside = rig.monitor().busy();
        leftBefore = rig.box().pendingEvents();
        rig.monitor().tick();
        leftAfter = rig.box().pendingEvents();
        return nullptr;
    });
    rig.box().fskCallerId(0, "88886666");
    rig.box().ring(1);
    rig.box().ring(2);
    rig.tick();
    QCOMPARE(nestedCalls, 1);
    QVERIFY(busyInside);
    QCOMPARE(leftBefore, 2);
    QCOMPARE(leftAfter, 2);
    QVERIFY(!rig.monitor().busy());
    QCOMPARE(rig.status(1), QString("Ring")); // drained by the outer tick
    QCOMPARE(rig.status(2), QString("Ring"));
}

void TestMonitor::recordingFinishedWhenTheBoxCloses()
{
    Rig rig;
    rig.box().fskCallerId(0, "88886666");
    rig.box().offHook(0);
    rig.tick();
    const QString path = rig.box().lastRecording(0);
    QVERIFY(rig.box().isRecording(0));
    rig.w->close(); // the program's end unloads the window with the call still on
    QVERIFY(rig.box().calls.endsWith("GX_CloseSystem()"));
    QVERIFY(!rig.box().isOpen());
    QVERIFY(!rig.box().isRecording(0));
    QVERIFY(wellFormedPcm(readWave(path)));
    // A closed box hands out nothing more.
    rig.box().ring(0);
    BoxEvent event;
    QCOMPARE(rig.box().GX_GetMessageForWindows(10, event), qint16(1));
}

void TestMonitor::waveWriterSizesAndRefusal()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("a.wav");
    {
        WaveFileWriter w(8000, 1);
        QVERIFY(w.open(path));
        // While still being written, the file is already a wave file of no samples.
        QCOMPARE(readWave(path).dataSize, 0u);
        QVERIFY(readWave(path).riff);
        const qint16 samples[] = { 0, 1000, -1000, 32767, -32768 };
        QVERIFY(w.write(samples, 5));
        QVERIFY(w.close());
    }
    const WaveFacts f = readWave(path);
    QVERIFY(wellFormedPcm(f));
    QCOMPARE(f.dataSize, 10u);
    QByteArray raw;
    {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        raw = in.readAll();
    }
    QCOMPARE(qFromLittleEndian<qint16>(raw.constData() + 44 + 6), qint16(32767));
    QCOMPARE(qFromLittleEndian<qint16>(raw.constData() + 44 + 8), qint16(-32768));

    WaveFileWriter refused;
    QVERIFY(!refused.open(QDir(dir.path()).filePath("missing/b.wav")));
    QVERIFY(!refused.isOpen());
}

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
