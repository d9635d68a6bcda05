// The TAPI line class over the simulated provider, its error texts and buffer texts, and
// the waiting helper that keeps events flowing.
#include "callerid/CWaitNDispatch.h"
#include "callerid/ComponentError.h"
#include "ui/callerid/SimulatedTapiProvider.h"
#include "ui/callerid/cTAPILine.h"

#include <QAtomicPointer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <memory>

using namespace TAPIDeclare;
using Provider = SimulatedTapiProvider;

namespace
{
Provider::LineDevice lineDevice(int n)
{
    Provider::LineDevice device;
    device.name = QStringLiteral("外线 %1").arg(n);
    device.providerInfo = QStringLiteral("Modem %1").arg(n);
    device.switchInfo = QStringLiteral("Switch %1").arg(n);
    device.permanentLineID = quint32(100 + n);
    // No word is 0 for the line numbers used here, so the zeros expected after a failed
    // negotiation cannot be mistaken for a real extension ID.
    device.extensionID = { quint32(10 * n + 1), quint32(10 * n + 2), quint32(10 * n + 3), quint32(10 * n + 4) };
    return device;
}

// Lines are numbered by the order in which they are added, so line n of the provider is
// lineDevice(n). The default top version is the 0x00020002 that secondOpenLeavesLastError expects
// to be passed when opening.
std::shared_ptr<Provider> providerWithLines(int count, quint32 highest = 0x00020002)
{
    auto provider = std::make_shared<Provider>(highest);
    for (int n = 0; n < count; ++n)
        provider->addLine(lineDevice(n));
    return provider;
}

// A created line object with line 0 open.
std::unique_ptr<cTAPILine> openLine(const std::shared_ptr<Provider> &provider)
{
    auto line = std::make_unique<cTAPILine>(provider);
    // Opening is skipped when Create fails. Either failure gives a null pointer, so callers check
    // the result with QVERIFY before using it.
    if (!line->Create() || !line->OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE))
        return nullptr;
    return line;
}

// Every signal of the line as text, in the order raised.
void recordSignals(cTAPILine &line, QStringList &events)
{
    // The lambdas hold a reference to the list and the connections have no context object, so they
    // last as long as the line does. The list must therefore stay alive while signals can still be
    // raised.
    QObject::connect(&line, &cTAPILine::MakeCallResult,
        [&events](qint32 r) { events << QStringLiteral("MakeCallResult %1").arg(r); });
    QObject::connect(&line, &cTAPILine::DropCallResult,
        [&events](qint32 r) { events << QStringLiteral("DropCallResult %1").arg(r); });
    QObject::connect(&line, &cTAPILine::Connected, [&events] { events << QStringLiteral("Connected"); });
    QObject::connect(&line, &cTAPILine::Idle, [&events] { events << QStringLiteral("Idle"); });
    QObject::connect(&line, &cTAPILine::Disconnected, [&events] { events << QStringLiteral("Disconnected"); });
    QObject::connect(&line, &cTAPILine::LineClose, [&events] { events << QStringLiteral("LineClose"); });
    QObject::connect(&line, &cTAPILine::InfoCallerID,
        [&events](const QString &n) { events << QStringLiteral("InfoCallerID ") + n; });
}

// A structure block of `total` bytes whose provider filled `used` bytes, with `payload` at `at`.
QByteArray structure(int total, quint32 used, int at, const QByteArray &payload)
{
    QByteArray block(total, '\0');
    // The total size goes into the first four bytes and the filled size into the four at offset 8,
    // both little-endian, as in the header of a TAPI variable-size structure. The four bytes
    // between them stay zero.
    qToLittleEndian<quint32>(quint32(total), block.data());
    qToLittleEndian<quint32>(used, block.data() + 8);
    // As many bytes are replaced as are inserted, so the block keeps its length provided `at` plus
    // the payload size does not exceed `total`.
    block.replace(at, payload.size(), payload);
    return block;
}
}

// Qt Test calls the private slots in the order declared and runs a slot once for each row of the
// matching _data slot. The tests share no members: each builds the provider, line or wait objects
// it needs, so one can be changed or run alone without affecting the others.
class TestTapiLine : public QObject
{
    Q_OBJECT
private slots:
    void errorTexts_data();
    void errorTexts();

    void createWithoutLines();
    void createInitialisationError();
    void createNegotiatesEveryLine();
    void currentLineRange_data();
    void currentLineRange();

    void secondOpenLeavesLastError();
    void makeCallDestination_data();
    void makeCallDestination();
    void makeCallReply_data();
    void makeCallReply();
    void dropCall();

    void incomingCall();
    void idleDeallocatesTheCallItNames();
    void messagesOnlyReachLiveObjectsByKey();
    void destructionReleasesInOrder();
    void deliveryOnTheCreateThread();

    void bufferText_data();
    void bufferText();
    void deviceIdAndDialogs();
    void paintDevIcon();

    void waitZeroReturnsAtOnce();
    void waitRunsToItsDeadline();
    void secondWaitOnAWaitingObjectThrows();
    void cancelFromAHandlerEndsTheWait();
    void providerEventsArriveDuringAWait();
    void objectEndedDuringItsWait();
};

// The codes are written unsigned, as hexadecimal literals with the top bit set, and are converted
// to the signed form in errorTexts.
void TestTapiLine::errorTexts_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    // Both sides of each gap, so a table shifted by one shows.
    QTest::newRow("first") << 0x80000001u << "Allocated";
    QTest::newRow("before gap 1") << 0x80000003u << "Bearer Mode Unavail";
    QTest::newRow("gap 1") << 0x80000004u << "Unknown Error";
    QTest::newRow("after gap 1") << 0x80000005u << "Call UnAvail";
    QTest::newRow("before gap 2") << 0x80000024u << "Invalid Device Handle";
    QTest::newRow("gap 2") << 0x80000025u << "Unknown Error";
    QTest::newRow("after gap 2") << 0x80000026u << "Invalid Digit List";
    QTest::newRow("before gap 3") << 0x80000030u << "Invalid Message ID";
    QTest::newRow("gap 3") << 0x80000031u << "Unknown Error";
    QTest::newRow("after gap 3") << 0x80000032u << "Invalid Param";
    QTest::newRow("Target Not found") << 0x8000004Eu << "Target Not found";
    QTest::newRow("last") << 0x80000056u << "No Multiple Instance";
    QTest::newRow("past the last") << 0x80000057u << "Unknown Error";
    QTest::newRow("before the first") << 0x80000000u << "Unknown Error";
    // 0 and 1 lack the top bit that every code in the table has, so they check that small values
    // are not taken as table positions.
    QTest::newRow("no error") << 0u << "Unknown Error";
    QTest::newRow("positive") << 1u << "Unknown Error";
}

void TestTapiLine::errorTexts()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    // The cast turns 0x80000001 into -2147483647, the signed form in which error codes are passed
    // around.
    QCOMPARE(TAPIDeclare::ErrorString(qint32(code)), text);
    // Create has not been called on this line: the member function must give the same text as the
    // free function without any initialised provider.
    cTAPILine line(std::make_shared<Provider>());
    QCOMPARE(line.ErrorString(qint32(code)), text);
}

void TestTapiLine::createWithoutLines()
{
    // The provider installed by default has no lines, as on a PC without telephony.
    cTAPILine line;
    QVERIFY(!line.Create());
    // False together with a zero error is how a caller tells "no lines present" from a failed
    // initialisation, which createInitialisationError covers.
    QCOMPARE(line.LastError(), 0);
    QCOMPARE(line.numLines(), 0);
}

void TestTapiLine::createInitialisationError()
{
    auto provider = providerWithLines(2);
    // The failure is armed for one call. The second Create below succeeds without anything being
    // reset.
    provider->failNext(Provider::Function::InitializeEx, LINEERR_NODRIVER);
    cTAPILine line(provider);
    QVERIFY(!line.Create());
    // Reading the error also clears it, so the same call on the next line gives 0. Tests that need
    // the error later must not read it early.
    QCOMPARE(line.LastError(), LINEERR_NODRIVER);
    QCOMPARE(line.LastError(), 0);
    // A failed Create leaves the upper version limit at its starting value. After a successful one
    // it is lowered, as createNegotiatesEveryLine shows.
    QCOMPARE(line.HiAPI(), 0x00030000u);
    QCOMPARE(line.numLines(), 0);

    // A later Create that succeeds works normally.
    QVERIFY(line.Create());
    QCOMPARE(line.numLines(), 2);
}

void TestTapiLine::createNegotiatesEveryLine()
{
    auto provider = std::make_shared<Provider>(0x00020001);
    Provider::LineDevice first = lineDevice(0);
    first.highVersion = 0x00020000;
    first.stringFormat = 1;
    first.numAddresses = 2;
    first.maxDataRate = 9600;
    first.bearerModes = LINEBEARERMODE_VOICE | 0x2;
    first.addressModes = 3;
    first.mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | 0x10;
    first.generateToneModes = 6;
    first.generateToneMaxNumFreq = 7;
    first.numTerminals = 8;
    provider->addLine(first);
    Provider::LineDevice newer = lineDevice(1); // needs a version above what TAPI offers
    // The lowest version this line accepts, 0x00030001, lies just above the 0x00030000 that is
    // offered as the upper limit, so no common version exists.
    newer.lowVersion = newer.highVersion = 0x00030001;
    provider->addLine(newer);
    Provider::LineDevice data = lineDevice(2);
    data.mediaModes = 0x10; // no interactive voice
    provider->addLine(data);

    cTAPILine line(provider);
    QCOMPARE(line.LowAPI(), 0x00010003u);
    QCOMPARE(line.HiAPI(), 0x00030000u);
    QVERIFY(line.Create());
    QCOMPARE(line.HiAPI(), 0x00020001u);
    QCOMPARE(line.numLines(), 3);
    // The provider receives the application name as local 8-bit bytes, so it has to be decoded
    // before the comparison.
    QCOMPARE(QString::fromLocal8Bit(provider->appName()), QStringLiteral("澜柏来电显示系统"));

    QCOMPARE(line.CurrentLineID(), 0);
    QCOMPARE(line.NegotiatedAPIVersion(), 0x00020000u);
    QCOMPARE(line.ExtAPI_ID0(), 1u);
    QCOMPARE(line.ExtAPI_ID1(), 2u);
    QCOMPARE(line.ExtAPI_ID2(), 3u);
    QCOMPARE(line.ExtAPI_ID3(), 4u);
    QCOMPARE(line.LineName(), QStringLiteral("外线 0"));
    QCOMPARE(line.ProviderInfo(), QStringLiteral("Modem 0"));
    QCOMPARE(line.SwitchInfo(), QStringLiteral("Switch 0"));
    QCOMPARE(line.PermanentLineID(), 100u);
    QCOMPARE(line.StringFormat(), 1u);
    QCOMPARE(line.numAddresses(), 2u);
    QCOMPARE(line.maxDataRate(), 9600u);
    QCOMPARE(line.BearerModes(), 3u);
    QCOMPARE(line.AddressModes(), 3u);
    // 0x14 is the interactive voice bit 0x4 together with the 0x10 set above. The mask is passed
    // through whole, and LineSupportsVoiceCalls depends on the 0x4 bit in it.
    QCOMPARE(line.mediamodes(), 0x14u);
    QCOMPARE(line.GenerateToneModes(), 6u);
    QCOMPARE(line.GenerateToneMaxNumFreq(), 7u);
    QCOMPARE(line.numTerminals(), 8u);
    QVERIFY(line.LineSupportsVoiceCalls());
    QCOMPARE(line.LastError(), 0);

    // The line whose negotiation failed: no version, no extension, and its capabilities
    // cannot be read, so the earlier ones stay.
    line.setCurrentLineID(1);
    QCOMPARE(line.NegotiatedAPIVersion(), 0u);
    QCOMPARE(line.ExtAPI_ID0(), 0u);
    QCOMPARE(line.ExtAPI_ID1(), 0u);
    QCOMPARE(line.ExtAPI_ID2(), 0u);
    QCOMPARE(line.ExtAPI_ID3(), 0u);
    QCOMPARE(line.LastError(), LINEERR_INCOMPATIBLEAPIVERSION);
    QCOMPARE(line.LineName(), QStringLiteral("外线 0"));

    line.setCurrentLineID(2);
    QCOMPARE(line.NegotiatedAPIVersion(), 0x00020001u);
    QCOMPARE(line.ExtAPI_ID3(), 24u);
    QCOMPARE(line.LineName(), QStringLiteral("外线 2"));
    // The line offers media mode 0x10 alone, without the interactive voice bit.
    QVERIFY(!line.LineSupportsVoiceCalls());
}

void TestTapiLine::currentLineRange_data()
{
    QTest::addColumn<int>("lineID");
    QTest::addColumn<bool>("accepted");
    // With three lines the valid range is 0 to 2, so 3 is the first value above it and -1 the
    // first below it.
    QTest::newRow("numLines") << 3 << false;
    QTest::newRow("below 0") << -1 << false;
    QTest::newRow("far above") << 1000 << false;
    QTest::newRow("numLines - 1") << 2 << true;
    QTest::newRow("0") << 0 << true;
}

void TestTapiLine::currentLineRange()
{
    QFETCH(int, lineID);
    QFETCH(bool, accepted);
    auto provider = providerWithLines(3);
    cTAPILine line(provider);
    QVERIFY(line.Create());
    line.setCurrentLineID(1);
    const int calls = int(provider->log().size());

    try {
        line.setCurrentLineID(lineID);
        // This is reached when no exception was thrown. A row that expects a refusal fails here
        // instead of passing unnoticed.
        QVERIFY2(accepted, "an out-of-range line was accepted");
        QCOMPARE(line.CurrentLineID(), lineID);
        QCOMPARE(line.LineName(), QStringLiteral("外线 %1").arg(lineID));
    } catch (const ComponentError &error) {
        QVERIFY2(!accepted, "a line in range was refused");
        QCOMPARE(error.number(), 380);
        QCOMPARE(line.CurrentLineID(), 1);
        QCOMPARE(line.LineName(), QStringLiteral("外线 1"));
        // The log has not grown, so the range is checked before any provider function is called.
        QCOMPARE(int(provider->log().size()), calls);
    }
}

void TestTapiLine::secondOpenLeavesLastError()
{
    auto provider = providerWithLines(1);
    cTAPILine line(provider);
    QVERIFY(line.Create());
    provider->failNext(Provider::Function::Open, LINEERR_RESOURCEUNAVAIL);
    // The error is deliberately not read here, because reading would clear it. It has to survive
    // both the successful open and the refused one further down.
    QVERIFY(!line.OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
    QCOMPARE(line.hLine(), 0u);

    QVERIFY(line.OpenLine(LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
    QVERIFY(line.hLine() != 0);
    QCOMPARE(line.hLine(), provider->lineHandle(0));
    const auto opened = provider->openedLine(0);
    QVERIFY(opened);
    QCOMPARE(opened->privileges, LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER);
    QCOMPARE(opened->mediaModes, LINEMEDIAMODE_INTERACTIVEVOICE);
    // This is the version negotiated for the line, not the 0x00030000 upper limit offered at the
    // start.
    QCOMPARE(opened->apiVersion, 0x00020002u);
    // The provider gets a key of the live-object table, not the object's address.
    QVERIFY(opened->callbackInstance != 0);
    QVERIFY(opened->callbackInstance != reinterpret_cast<quintptr>(&line));

    // Refused without asking the provider; the earlier error is still there to read.
    QVERIFY(!line.OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
    // The two entries are the failed open and the successful one. Had the third attempt reached
    // the provider, there would be three.
    QCOMPARE(int(provider->log().count(QStringLiteral("lineOpen 0"))), 2);
    QCOMPARE(line.LastError(), LINEERR_RESOURCEUNAVAIL);

    QVERIFY(line.CloseLine());
    QCOMPARE(line.hLine(), 0u);
    // Closing a line that is not open returns false without recording an error. The earlier error
    // was cleared by the LastError call above.
    QVERIFY(!line.CloseLine());
    QCOMPARE(line.LastError(), 0);
}

void TestTapiLine::makeCallDestination_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("hasDestination");
    QTest::newRow("number") << "13812345678" << true;
    // An empty number must reach the provider as no destination at all, which is different from a
    // destination of zero length.
    QTest::newRow("empty") << "" << false;
}

void TestTapiLine::makeCallDestination()
{
    QFETCH(QString, number);
    QFETCH(bool, hasDestination);
    auto provider = providerWithLines(1);
    cTAPILine line(provider);
    QVERIFY(line.Create());
    // No line is open yet, so the request is refused locally: the provider sees no call and
    // LastError stays 0.
    QVERIFY(!line.MakeCallAsynch(number));
    QVERIFY(provider->madeCalls().isEmpty());
    QCOMPARE(line.LastError(), 0);

    QVERIFY(line.OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
    QSignalSpy results(&line, &cTAPILine::MakeCallResult);
    QVERIFY(line.MakeCallAsynch(number));
    QCOMPARE(provider->madeCalls().size(), 1);
    const Provider::MadeCall made = provider->madeCalls().first();
    QCOMPARE(made.hLine, line.hLine());
    QCOMPARE(made.destination.has_value(), hasDestination);
    if (hasDestination)
        QCOMPARE(*made.destination, number.toLocal8Bit());
    QCOMPARE(made.countryCode, 0u);
    // The return value of MakeCallAsynch says just that the request was accepted. The outcome
    // arrives later through the event loop, so it has to be waited for.
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toInt(), 0);

    // A request the provider refuses at once.
    provider->failNext(Provider::Function::MakeCall, LINEERR_CALLUNAVAIL);
    // An immediate refusal is reported by the return value and LastError. A request that is
    // accepted and fails afterwards reports through MakeCallResult, as makeCallReply shows.
    QVERIFY(!line.MakeCallAsynch(number));
    QCOMPARE(line.LastError(), LINEERR_CALLUNAVAIL);
}

void TestTapiLine::makeCallReply_data()
{
    QTest::addColumn<qint32>("result");
    QTest::newRow("success keeps the line") << 0;
    QTest::newRow("failure closes the line") << LINEERR_CALLUNAVAIL;
}

void TestTapiLine::makeCallReply()
{
    QFETCH(qint32, result);
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    // The handle is saved now because the object's own copy becomes 0 when the line is closed, and
    // the log entry still has to be found by number.
    const HLINE hLine = line->hLine();
    // Unlike failNext, this lets the request itself succeed and sets the result carried by its
    // later reply.
    provider->replyNext(Provider::Function::MakeCall, result);

    QStringList atResult;
    // The state is sampled inside the handler, because the order matters: on failure the line must
    // already be closed and its handle zero when the signal is raised, so that a handler sees the
    // final state. Checking after the event loop would not show that.
    connect(line.get(), &cTAPILine::MakeCallResult, [&](qint32 r) {
        atResult
            << QStringLiteral("result %1").arg(r) << QStringLiteral("hLine %1").arg(line->hLine())
            << QStringLiteral("closed %1").arg(provider->log().contains(QStringLiteral("lineClose %1").arg(hLine)));
    });
    QVERIFY(line->MakeCallAsynch(QStringLiteral("13812345678")));
    QTRY_VERIFY(!atResult.isEmpty());
    if (result == 0)
        QCOMPARE(atResult, QStringList({ "result 0", QStringLiteral("hLine %1").arg(hLine), "closed 0" }));
    else
        QCOMPARE(atResult, QStringList({ QStringLiteral("result %1").arg(result), "hLine 0", "closed 1" }));
}

void TestTapiLine::dropCall()
{
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    QStringList events;
    recordSignals(*line, events);
    // With no current call there is nothing to drop, and the function returns false.
    QVERIFY(!line->DropCallAsynch());

    QVERIFY(line->MakeCallAsynch(QStringLiteral("02088886666")));
    QTRY_COMPARE(events, QStringList({ "MakeCallResult 0" }));
    QCOMPARE(provider->allocatedCalls().size(), 1);
    const HCALL hCall = provider->allocatedCalls().first();

    provider->replyNext(Provider::Function::Drop, LINEERR_OPERATIONFAILED);
    // This succeeds even though the drop is set to fail: the request was accepted, and the failure
    // follows in DropCallResult.
    QVERIFY(line->DropCallAsynch());
    QCOMPARE(provider->log().last(), QStringLiteral("lineDrop %1").arg(hCall));
    QVERIFY(!line->DropCallAsynch()); // the call is no longer current
    QTRY_COMPARE(
        events, QStringList({ "MakeCallResult 0", QStringLiteral("DropCallResult %1").arg(LINEERR_OPERATIONFAILED) }));

    // A reply to a request nobody waits for raises nothing.
    QVERIFY(provider->sendReply(0, 999, 0));
    QVERIFY(provider->sendReply(0, 0, 0));
    // The absence of a signal cannot be waited for with QTRY, so the event loop runs for 20 ms to
    // let a wrongly raised one show up before the count is checked.
    QTest::qWait(20);
    QCOMPARE(events.size(), 2);

    // A dropped call goes idle and is deallocated then.
    provider->idleCall(hCall);
    // The call was no longer current after the drop request, yet its idle message still raises an
    // event and releases the handle. Without that the call would stay allocated.
    QTRY_COMPARE(events.size(), 3);
    QVERIFY(provider->allocatedCalls().isEmpty());
}

void TestTapiLine::incomingCall()
{
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    // The handlers capture this variable by reference, so they look up whichever call is being
    // tested when the signal arrives.
    HCALL current = 0;
    QStringList events;
    connect(line.get(), &cTAPILine::InfoCallerID, [&](const QString &n) { events << "InfoCallerID " + n; });
    connect(line.get(), &cTAPILine::Connected, [&] { events << "Connected"; });
    connect(line.get(), &cTAPILine::DropCallResult,
        [&](qint32 r) { events << QStringLiteral("DropCallResult %1").arg(r); });
    // The log is read inside the handler to prove the order: the object has asked for the drop
    // before it raises Disconnected.
    connect(line.get(), &cTAPILine::Disconnected, [&] {
        const bool dropped = provider->log().contains(QStringLiteral("lineDrop %1").arg(current));
        events << (dropped ? "Disconnected after the drop" : "Disconnected");
    });
    // The same check for the release: the call must already be deallocated when Idle reaches a
    // handler.
    connect(line.get(), &cTAPILine::Idle, [&] {
        const bool released = !provider->allocatedCalls().contains(current);
        events << (released ? "Idle after deallocating" : "Idle");
    });
    connect(
        line.get(), &cTAPILine::LineClose, [&] { events << QStringLiteral("LineClose, hLine %1").arg(line->hLine()); });

    // The offer, then call information with the caller ID among other changed items.
    current = provider->offerCall(0, "13812345678", LINECALLINFOSTATE_CALLERID | 0x1 | 0x10 | 0x20000);
    QVERIFY(current);
    QTRY_COMPARE(events, QStringList({ "InfoCallerID 13812345678" }));
    QVERIFY(provider->log().contains(QStringLiteral("lineGetCallInfo %1").arg(current)));

    // Other changed items alone raise nothing; states without an event neither.
    provider->changeCallInfo(current, 0x10 | 0x4000);
    provider->setCallState(current, LINECALLSTATE_PROCEEDING);
    provider->setCallState(current, LINECALLSTATE_ACCEPTED);
    // Messages are delivered in order, so when Connected turns up as the second event, the
    // information change and the two states before it have been handled without raising anything.
    provider->connectCall(current);
    QTRY_COMPARE(events, QStringList({ "InfoCallerID 13812345678", "Connected" }));

    provider->disconnectCall(current);
    QTRY_COMPARE(events.size(), 4);
    // Nobody called DropCallAsynch here: the object drops a disconnected call by itself. The reply
    // to that drop then appears as an ordinary DropCallResult with result 0.
    QCOMPARE(events.mid(2), QStringList({ "Disconnected after the drop", "DropCallResult 0" }));

    provider->idleCall(current);
    QTRY_COMPARE(events.size(), 5);
    QCOMPARE(events.last(), QStringLiteral("Idle after deallocating"));
    QVERIFY(provider->allocatedCalls().isEmpty());

    // The switch closes the line during a second call: both handles are gone.
    current = provider->offerCall(0, "02088886666");
    QTRY_COMPARE(events.size(), 6);
    QCOMPARE(events.last(), QStringLiteral("InfoCallerID 02088886666"));
    provider->closeLineFromSwitch(0);
    QTRY_COMPARE(events.size(), 7);
    QCOMPARE(events.last(), QStringLiteral("LineClose, hLine 0"));
    // With the call handle and the line handle both cleared, the two requests are refused locally,
    // which is why LastError is still 0 below.
    QVERIFY(!line->DropCallAsynch());
    QVERIFY(!line->MakeCallAsynch(QString()));
    QCOMPARE(line->LastError(), 0);
    // A line closed by the switch can be opened again on the same object, without another Create.
    QVERIFY(line->OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
}

void TestTapiLine::idleDeallocatesTheCallItNames()
{
    // A second offer replaces the current call; the first going idle must release the
    // first, not the call the operator is on.
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    QStringList events;
    recordSignals(*line, events);
    const HCALL first = provider->offerCall(0, "111");
    const HCALL second = provider->offerCall(0, "222");
    // Both offers are announced. The second becomes the current call, while the first remains
    // allocated until its own idle message.
    QTRY_COMPARE(events, QStringList({ "InfoCallerID 111", "InfoCallerID 222" }));

    provider->idleCall(first);
    QTRY_COMPARE(events.size(), 3);
    // The handle to release comes from the message. Using the stored current call here would
    // release the second one.
    QCOMPARE(provider->log().last(), QStringLiteral("lineDeallocateCall %1").arg(first));
    QCOMPARE(provider->allocatedCalls(), QList<HCALL>({ second }));
    // The second call must still be current after the first has gone, so the drop goes to the
    // second handle.
    QVERIFY(line->DropCallAsynch());
    QCOMPARE(provider->log().last(), QStringLiteral("lineDrop %1").arg(second));

    provider->idleCall(second);
    QTRY_VERIFY(provider->allocatedCalls().isEmpty());
    // A release of the wrong handle, or a second release of the same one, could leave an error, so
    // none may be present at the end.
    QCOMPARE(line->LastError(), 0);
}

void TestTapiLine::messagesOnlyReachLiveObjectsByKey()
{
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    QStringList events;
    recordSignals(*line, events);
    const HLINE hLine = line->hLine();
    // The provider hands this value back with its messages. The object is found by looking the key
    // up, which keeps a stale value from being used as a pointer.
    const quintptr key = provider->openedLine(0)->callbackInstance;

    // Not tied to a line, or naming the object by its address: ignored.
    lineCallbackFunc(hLine, LINE_CLOSE, 0, 0, 0, 0);
    lineCallbackFunc(hLine, LINE_CLOSE, reinterpret_cast<quintptr>(line.get()), 0, 0, 0);
    QVERIFY(events.isEmpty());
    QCOMPARE(line->hLine(), hLine);

    lineCallbackFunc(hLine, LINE_CLOSE, key, 0, 0, 0);
    QCOMPARE(events, QStringList({ "LineClose" }));
    QCOMPARE(line->hLine(), 0u);
}

void TestTapiLine::destructionReleasesInOrder()
{
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    QSignalSpy callerIDs(line.get(), &cTAPILine::InfoCallerID);
    const HCALL hCall = provider->offerCall(0, "13812345678");
    QTRY_COMPARE(callerIDs.count(), 1);
    const HLINE hLine = line->hLine();
    const quintptr oldKey = provider->openedLine(0)->callbackInstance;

    provider->disconnectCall(hCall); // still waiting in the queue when the object ends
    // The log position is taken after the disconnect was issued, so the slice below holds what the
    // destructor does and nothing else.
    const int before = int(provider->log().size());
    line.reset();
    const QStringList released = provider->log().mid(before);
    // Release runs from the inner resource outwards: the call, the line it belongs to, then the
    // whole application. Closing the line first would leave the call handle to be released after
    // its line had gone.
    QCOMPARE(released.size(), 3);
    QCOMPARE(released.at(0), QStringLiteral("lineDeallocateCall %1").arg(hCall));
    QCOMPARE(released.at(1), QStringLiteral("lineClose %1").arg(hLine));
    QVERIFY(released.at(2).startsWith(QStringLiteral("lineShutdown ")));
    QCOMPARE(provider->applications(), 0);
    // The event loop runs once more with the object gone, so that a message still queued for it
    // has a chance to be delivered and must be ignored.
    QTest::qWait(20);

    // A new object, perhaps at the same address: a message for the old one does not reach it.
    auto next = openLine(provider);
    QVERIFY(next);
    QStringList events;
    recordSignals(*next, events);
    // The old key must not find the new object, so keys may not be reused in the way memory
    // addresses can be.
    lineCallbackFunc(hLine, LINE_CLOSE, oldKey, 0, 0, 0);
    lineCallbackFunc(hCall, LINE_CALLSTATE, oldKey, LINECALLSTATE_CONNECTED, 0, 0);
    QVERIFY(events.isEmpty());
    QVERIFY(next->hLine() != 0);
}

void TestTapiLine::deliveryOnTheCreateThread()
{
    auto provider = providerWithLines(1);
    QThread worker;
    worker.start();
    QObject context;
    // The context object lives in the worker thread, so functions invoked through it run there. It
    // is how the test creates, uses and deletes the line on that thread.
    context.moveToThread(&worker);
    cTAPILine *line = nullptr;
    QAtomicPointer<QThread> raisedOn;
    QString number;
    // The blocking connection holds the test thread until the function has finished. That keeps
    // the captured locals valid and makes `line` ready to read afterwards. Invoked from the worker
    // itself, it would deadlock.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            line = new cTAPILine(provider);
            QVERIFY(line->Create());
            QVERIFY(line->OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
            connect(line, &cTAPILine::InfoCallerID, line, [&](const QString &n) {
                // The number is written before the release store below. Once the test thread has
                // seen the pointer through loadAcquire, it can read the number without a data
                // race, so these two statements must stay in this order.
                number = n;
                raisedOn.storeRelease(QThread::currentThread());
            });
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(line);

    // The offer is made from the test thread, while the handler has to run on the worker, the
    // thread on which Create was called.
    QVERIFY(provider->offerCall(0, "13812345678"));
    QTRY_VERIFY(raisedOn.loadAcquire() != nullptr);
    QCOMPARE(raisedOn.loadAcquire(), &worker);
    QCOMPARE(number, QStringLiteral("13812345678"));

    // The line is deleted on the thread it lives in, and before that thread's event loop is told
    // to quit. After quit() a blocking invocation would wait for a loop that no longer runs.
    QMetaObject::invokeMethod(
        &context, [&] { delete line; }, Qt::BlockingQueuedConnection);
    worker.quit();
    // A QThread must have finished before it is destroyed, and the time limit keeps a stuck worker
    // from hanging the whole run.
    QVERIFY(worker.wait(5000));
    QCOMPARE(provider->applications(), 0);
}

void TestTapiLine::bufferText_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");

    // The length is given explicitly because the constructor would otherwise stop at the NUL.
    // Eleven digits and the NUL make 12 bytes, so a field at offset 24 ends at 36, the filled size
    // used in most rows.
    const QByteArray number("13812345678\0", 12);
    QTest::newRow("text with its NUL") << structure(64, 36, 24, number) << qint64(24) << qint64(12) << "13812345678";
    QTest::newRow("text without NUL") << structure(64, 28, 24, "0571") << qint64(24) << qint64(4) << "0571";
    // The escape ends after \0 because 9 is not an octal digit, so the bytes are "020", a NUL and
    // "999": 3 + 1 + 3 = 7, ending at 31.
    QTest::newRow("cut at the first NUL")
        << structure(64, 31, 24, QByteArray("020\0999", 7)) << qint64(24) << qint64(7) << "020";
    // A NUL at index 1 marks a different layout: the first eight bytes, "X", the NUL and "ABCDEF",
    // are dropped, and the text runs from there to the next NUL. 8 + 11 digits + NUL + "tail" is
    // 24 bytes, ending at 48.
    QTest::newRow("first NUL second: eight dropped")
        << structure(64, 48, 24, QByteArray("X\0ABCDEF13812345678\0tail", 24)) << qint64(24) << qint64(24)
        << "13812345678";
    // A NUL at index 0 means empty text. It must not trigger the eight-byte rule of the row above.
    QTest::newRow("first NUL first") << structure(64, 28, 24, QByteArray("\0abc", 4)) << qint64(24) << qint64(4) << "";
    // With UTF-8 as the local encoding the two characters take six bytes, and the NUL makes seven.
    // In a shorter encoding the field also covers zero bytes after the text, and the cut at the
    // first NUL gives the same result.
    QTest::newRow("local 8-bit text") << structure(64, 31, 24, QString("张三").toLocal8Bit() + '\0') << qint64(24)
                                      << qint64(7) << "张三";
    QTest::newRow("offset 0") << structure(64, 36, 24, number) << qint64(0) << qint64(12) << "";
    QTest::newRow("size 0") << structure(64, 36, 24, number) << qint64(24) << qint64(0) << "";
    QTest::newRow("size below 0") << structure(64, 36, 24, number) << qint64(24) << qint64(-1) << "";
    // The sum of offset and size is 8, which lies inside the block, so a check of the end alone
    // would accept this row. The offset needs its own check.
    QTest::newRow("offset below 0") << structure(64, 36, 24, number) << qint64(-4) << qint64(12) << "";
    QTest::newRow("offset at the filled end") << structure(64, 36, 24, number) << qint64(36) << qint64(1) << "";
    // 24 + 13 = 37, one byte past the filled 36. The field is rejected as a whole, not shortened
    // to the part that fits.
    QTest::newRow("field past the filled end") << structure(64, 36, 24, number) << qint64(24) << qint64(13) << "";
    // 24 + 0x7fffffff does not fit in 32 signed bits and would wrap to a negative end there. The
    // 64-bit parameters keep the comparison correct.
    QTest::newRow("huge size") << structure(64, 36, 24, number) << qint64(24) << qint64(0x7fffffff) << "";
    // The filled size claims 4096 bytes, but the block has 64. The field ends at 60 + 12 = 72,
    // inside the claim and outside the memory, so the real block length has to limit it as well.
    QTest::newRow("filled size beyond the block") << structure(64, 4096, 24, number) << qint64(60) << qint64(12) << "";
    QTest::newRow("unfilled block") << structure(64, 0, 24, number) << qint64(24) << qint64(12) << "";
}

void TestTapiLine::bufferText()
{
    QFETCH(QByteArray, block);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(TAPIDeclare::bufferText(block, offset, size), text);
}

void TestTapiLine::deviceIdAndDialogs()
{
    auto provider = std::make_shared<Provider>(0x00020002);
    Provider::LineDevice older = lineDevice(0);
    older.highVersion = 0x00010004;
    older.deviceIDs.insert(QStringLiteral("comm/datamodem/portname"), QByteArray("COM3\0", 5));
    provider->addLine(older);
    provider->addLine(lineDevice(1));
    cTAPILine line(provider);
    QVERIFY(line.Create());

    // Without an open line the result is empty, and the next check shows that the provider was not
    // asked.
    QCOMPARE(line.GetID(1, QStringLiteral("comm/datamodem/portname")), QString());
    QVERIFY(!provider->log().last().startsWith(QStringLiteral("lineGetID")));
    QVERIFY(line.OpenLine(LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE));
    QCOMPARE(line.GetID(1, QStringLiteral("comm/datamodem/portname")), QStringLiteral("COM3"));
    // A device class the line does not know gives an empty text and no error, so callers cannot
    // tell it from a closed line by the result.
    QCOMPARE(line.GetID(1, QStringLiteral("wave/in")), QString());
    QCOMPARE(line.LastError(), 0);

    QVERIFY(line.ConfigDialog(77, QString()));
    // An empty class is passed on as no class at all, in the same way as an empty number in
    // makeCallDestination.
    QCOMPARE(provider->log().last(), QStringLiteral("lineConfigDialog 0 owner 77 class (none)"));
    QVERIFY(line.ConfigDialog(77, QStringLiteral("tapi/line")));
    QCOMPARE(provider->log().last(), QStringLiteral("lineConfigDialog 0 owner 77 class tapi/line"));

    // The dialing properties go with the highest version negotiated over all lines.
    QVERIFY(line.DialingPropertiesDialog(78, QString()));
    QCOMPARE(provider->log().last(), QStringLiteral("lineTranslateDialogA 0 version 20002 owner 78 address (none)"));
    QVERIFY(line.DialingPropertiesDialog(78, QStringLiteral("13812345678")));
    QCOMPARE(
        provider->log().last(), QStringLiteral("lineTranslateDialogA 0 version 20002 owner 78 address 13812345678"));

    provider->failNext(Provider::Function::ConfigDialog, LINEERR_OPERATIONFAILED);
    QVERIFY(!line.ConfigDialog(77, QString()));
    QCOMPARE(line.LastError(), LINEERR_OPERATIONFAILED);
    provider->failNext(Provider::Function::TranslateDialog, LINEERR_NOMEM);
    QVERIFY(!line.DialingPropertiesDialog(77, QString()));
    QCOMPARE(line.LastError(), LINEERR_NOMEM);
}

void TestTapiLine::paintDevIcon()
{
    auto provider = std::make_shared<Provider>();
    Provider::LineDevice withIcon = lineDevice(0);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    withIcon.icon = QIcon(red);
    provider->addLine(withIcon);
    provider->addLine(lineDevice(1));
    cTAPILine line(provider);
    QVERIFY(line.Create());

    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter painter(&canvas);
        QVERIFY(line.PaintDevIcon(painter, 10, 12, 16, 16));
    }
    QCOMPARE(canvas.pixelColor(10, 12), QColor(Qt::red));
    // A 16 by 16 icon at (10, 12) covers x from 10 to 25 and y from 12 to 27, so this is its last
    // pixel. The points at (9, 12) and (26, 28) lie just outside and must stay white.
    QCOMPARE(canvas.pixelColor(25, 27), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(9, 12), QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(26, 28), QColor(Qt::white));

    QPainter painter(&canvas);
    provider->failNext(Provider::Function::GetIcon, LINEERR_NODEVICE);
    QVERIFY(!line.PaintDevIcon(painter, 0, 0, 16, 16));
    QCOMPARE(line.LastError(), LINEERR_NODEVICE);
    line.setCurrentLineID(1); // a line without an icon
    QVERIFY(!line.PaintDevIcon(painter, 0, 0, 16, 16));
    // A line without an icon also returns false but records no error, unlike the provider failure
    // above. LastError is what tells the two apart.
    QCOMPARE(line.LastError(), 0);
}

void TestTapiLine::waitZeroReturnsAtOnce()
{
    CWaitNDispatch wait;
    QSignalSpy timers(&wait, &CWaitNDispatch::OnTimer);
    // A wait of zero or less returns without starting, so OnTimer is not raised: code that relies
    // on the signal gets none for such a wait.
    wait.Wait(0);
    wait.Wait(-5);
    QCOMPARE(timers.count(), 0);
    QVERIFY(!wait.IsWaiting());
}

void TestTapiLine::waitRunsToItsDeadline()
{
    CWaitNDispatch wait;
    QSignalSpy timers(&wait, &CWaitNDispatch::OnTimer);
    bool waitingInside = false;
    bool otherEventRan = false;
    // This timer can fire just because Wait runs the event loop. If Wait blocked the thread, both
    // flags would still be false when it returned.
    QTimer::singleShot(5, [&] {
        waitingInside = wait.IsWaiting();
        otherEventRan = true;
    });
    QElapsedTimer clock;
    clock.start();
    wait.Wait(60);
    // One millisecond of tolerance is allowed below the 60 asked for, since the wait and this
    // clock need not round alike.
    QVERIFY2(clock.elapsed() >= 59, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(otherEventRan);
    QVERIFY(waitingInside);
    QCOMPARE(timers.count(), 1);
    QVERIFY(!wait.IsWaiting());

    // The same object waits again once the first wait has ended.
    wait.Wait(5);
    // The spy counts over the whole test: one signal for each of the two waits.
    QCOMPARE(timers.count(), 2);
}

void TestTapiLine::secondWaitOnAWaitingObjectThrows()
{
    CWaitNDispatch wait;
    CWaitNDispatch other;
    QSignalSpy timers(&wait, &CWaitNDispatch::OnTimer);
    QSignalSpy otherTimers(&other, &CWaitNDispatch::OnTimer);
    // The exception is copied out of the handler so that it can be examined after the outer wait
    // has ended.
    std::optional<ComponentError> refused;
    bool otherNested = false;
    QTimer::singleShot(5, [&] {
        // The exception must be caught inside the handler. Qt does not support exceptions passing
        // through its event loop, which is what called this function.
        try {
            wait.Wait(10);
        } catch (const ComponentError &error) {
            refused = error;
        }
        // A separate object may wait inside the first one's wait.
        other.Wait(10);
        // Evaluated while the first wait is still running: the inner wait has finished with its
        // own signal and has not ended the outer one. The handler needs about 15 ms in total, well
        // within the 200 ms of the outer wait.
        otherNested = wait.IsWaiting() && otherTimers.count() == 1;
    });
    wait.Wait(200);
    QVERIFY(refused);
    QCOMPARE(refused->number(), qint32(0x800403E9));
    QCOMPARE(refused->source(), QStringLiteral("CWaitNDispatch"));
    QCOMPARE(refused->description(),
        QStringLiteral("This function is not reentrant. If you want to wait for a second period use a new object"));
    QVERIFY(otherNested);
    // The refused call did not disturb the wait in progress, which still ends once and raises one
    // signal.
    QCOMPARE(timers.count(), 1);
    QVERIFY(!wait.IsWaiting());
}

void TestTapiLine::cancelFromAHandlerEndsTheWait()
{
    CWaitNDispatch wait;
    QSignalSpy timers(&wait, &CWaitNDispatch::OnTimer);
    QTimer::singleShot(10, [&] { wait.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    wait.Wait(30000);
    // The limit lies far below the 30 seconds asked for, so it separates a cancelled wait from one
    // that ran out, and it leaves ample room for a slow machine.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // A cancelled wait raises OnTimer just as an expired one does, so the signal says that the
    // wait is over, not why.
    QCOMPARE(timers.count(), 1);
    QVERIFY(!wait.IsWaiting());
    wait.Cancel(); // nothing to cancel: harmless
}

void TestTapiLine::providerEventsArriveDuringAWait()
{
    // The use the helper is for: start a request, wait for its reply event.
    auto provider = providerWithLines(1);
    auto line = openLine(provider);
    QVERIFY(line);
    CWaitNDispatch wait;
    QSignalSpy timers(&wait, &CWaitNDispatch::OnTimer);
    QList<qint32> results;
    connect(line.get(), &cTAPILine::MakeCallResult, [&](qint32 result) {
        results << result;
        // Cancelling works here because the reply is delivered by the event loop that Wait runs.
        // Had it arrived before Wait began, there would have been nothing to cancel and the wait
        // would run its full 30 seconds.
        wait.Cancel();
    });
    QVERIFY(line->MakeCallAsynch(QStringLiteral("13812345678")));
    QElapsedTimer clock;
    clock.start();
    wait.Wait(30000);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(results, QList<qint32>({ 0 }));
    QCOMPARE(timers.count(), 1);
}

void TestTapiLine::objectEndedDuringItsWait()
{
    auto *wait = new CWaitNDispatch;
    QSignalSpy timers(wait, &CWaitNDispatch::OnTimer);
    // The object is deleted while its own Wait is still on the call stack. Wait therefore has to
    // notice this and return without touching any member afterwards.
    QTimer::singleShot(5, [&] { delete wait; });
    QElapsedTimer clock;
    clock.start();
    wait->Wait(30000);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // No signal is raised for a wait that ends by destruction, unlike one ended by Cancel or by
    // its deadline. The pointer is no longer valid here, so the spy is all that is examined.
    QCOMPARE(timers.count(), 0);
}

// The macro supplies main() and the application object, which the event loops, the timers and the
// pixmap in paintDevIcon need. The moc output is included below because the Q_OBJECT class is
// defined in a source file, not in a header.
QTEST_MAIN(TestTapiLine)
#include "tst_tapiline.moc"
