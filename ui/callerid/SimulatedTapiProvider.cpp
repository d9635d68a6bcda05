/*
 * Imitates a TAPI service in memory: tables of lines, applications, opens and calls answer the
 * TAPI functions, and line events are raised by hand. An application initialises, negotiates a
 * version, opens a line and then handles calls; its handles come from one counter that starts at
 * 1, so 0 can mean none. Each TAPI function writes the log, then takes a queued failure, and only
 * then checks its arguments. Events go through post(), which queues the callback to the event loop
 * of the initialising thread, so that thread must run one. One non-recursive mutex guards the
 * tables: calls into the provider lock it on entry, and the private helpers that use the tables
 * expect it to be held.
 */
#include "SimulatedTapiProvider.h"

#include <QMetaObject>
#include <QThread>

using namespace TAPIDeclare;

namespace
{
// Keeps an absent argument apart from an empty one in the log: no value gives "(none)", an empty
// text gives an empty string.
QString optionalText(const std::optional<QByteArray> &text)
{
    return text ? QString::fromLocal8Bit(*text) : QStringLiteral("(none)");
}

// The room the caller made, as the structure's total size says; a block claiming more
// room than it has is refused, as TAPI refuses a bad pointer.
qint32 checkRoom(const TapiBuffer &buffer, int fixedSize)
{
    // The total size is the caller's own claim, so it is compared with the real buffer first.
    // fillVariablePart() relies on this check: it writes up to the claimed size without looking at
    // the buffer again.
    const quint32 total = buffer.dword(VARSIZE::dwTotalSize);
    if (total > quint32(buffer.size()))
        return LINEERR_INVALPOINTER;
    if (total < quint32(fixedSize))
        return LINEERR_STRUCTURETOOSMALL;
    return 0;
}

// Writes the texts after the fixed part when all of them fit, as TAPI does: otherwise
// only the fixed part is filled and the needed size tells how much room it takes.
struct TextField {
    // The two header fields that receive the text's length and its distance from the start of the
    // structure.
    int sizeField;
    int offsetField;
    QByteArray bytes;
};

void fillVariablePart(TapiBuffer &buffer, int fixedSize, const QList<TextField> &fields)
{
    const quint32 total = buffer.dword(VARSIZE::dwTotalSize);
    quint32 needed = quint32(fixedSize);
    for (const TextField &field : fields)
        needed += quint32(field.bytes.size());
    buffer.setDword(VARSIZE::dwNeededSize, needed);
    // All or nothing: with a fixed part of 100 bytes and texts of 4 and 6, the needed size is 110.
    // A total of 104 gets no text at all, though the first would fit, and a used size of 100; a
    // total of 110 gets the texts at 100 and 104 and a used size of 110.
    if (needed > total) {
        buffer.setDword(VARSIZE::dwUsedSize, quint32(fixedSize));
        return;
    }
    quint32 at = quint32(fixedSize);
    for (const TextField &field : fields) {
        // An empty text takes no room, and its size and offset fields keep what the caller's
        // buffer held.
        if (field.bytes.isEmpty())
            continue;
        // Replaces as many bytes as it writes, so the buffer keeps its length and the offsets
        // already stored stay right.
        buffer.bytes().replace(int(at), int(field.bytes.size()), field.bytes);
        buffer.setDword(field.sizeField, quint32(field.bytes.size()));
        buffer.setDword(field.offsetField, at);
        at += quint32(field.bytes.size());
    }
    buffer.setDword(VARSIZE::dwUsedSize, at);
}

QByteArray withNul(const QString &text)
{
    // The terminating zero is part of the stored length, so "abc" takes 4 bytes. An empty text
    // stays without one, which makes fillVariablePart() pass over it.
    return text.isEmpty() ? QByteArray() : text.toLocal8Bit() + '\0';
}
}

SimulatedTapiProvider::SimulatedTapiProvider(quint32 highestVersion)
    : m_highestVersion(highestVersion)
{
}

SimulatedTapiProvider::~SimulatedTapiProvider()
{
    // Applications that never called lineShutdown() still own a window object here.
    for (const Application &app : std::as_const(m_apps))
        endWindow(app.window);
}

quint32 SimulatedTapiProvider::addLine(const LineDevice &line)
{
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
    // The device id is the index in m_lines. Lines are only appended, so an id once given stays
    // valid.
    return quint32(m_lines.size() - 1);
}

void SimulatedTapiProvider::failNext(Function function, qint32 error)
{
    QMutexLocker lock(&m_mutex);
    // An error of 0 is queued too and lets one call through: queueing 0 and then an error for Open
    // makes the first lineOpen() work and the second fail.
    m_failures[function].append(error);
}

void SimulatedTapiProvider::replyNext(Function function, qint32 result)
{
    QMutexLocker lock(&m_mutex);
    // Taken only by lineMakeCall() and lineDrop(), the two functions that answer with a request
    // id; a result queued for another function stays unused.
    m_replies[function].append(result);
}

qint32 SimulatedTapiProvider::takeFailure(Function function)
{
    auto it = m_failures.find(function);
    // Errors leave in the order they were queued. An empty queue gives 0, which the callers read
    // as no failure.
    if (it == m_failures.end() || it->second.isEmpty())
        return 0;
    return it->second.takeFirst();
}

qint32 SimulatedTapiProvider::takeReply(Function function)
{
    auto it = m_replies.find(function);
    if (it == m_replies.end() || it->second.isEmpty())
        return 0;
    return it->second.takeFirst();
}

qint32 SimulatedTapiProvider::checkVersion(quint32 deviceID, quint32 apiVersion) const
{
    // Indexes m_lines directly, so callers must have passed validDevice() first.
    const LineDevice &line = m_lines.at(deviceID);
    if (apiVersion < line.lowVersion || apiVersion > line.highVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    return 0;
}

HLINE SimulatedTapiProvider::firstOpen(quint32 deviceID) const
{
    // The map is ordered by handle and handles count upwards, so this finds the earliest open of
    // the device that still stands.
    for (const auto &[hLine, opened] : m_open) {
        if (opened.deviceID == deviceID)
            return hLine;
    }
    return 0;
}

// Two handles are needed: hLine finds the application and its callback instance, while hDevice is
// what the callback receives, which is a call handle for call events, the line itself for a close
// and 0 for a reply.
void SimulatedTapiProvider::post(
    HLINE hLine, quint32 hDevice, quint32 message, quintptr param1, quintptr param2, quintptr param3)
{
    const auto open = m_open.find(hLine);
    if (open == m_open.end())
        return;
    const Application app = m_apps.value(open->second.hLineApp);
    if (!app.window || !app.callback)
        return;
    // Callback and instance are copied now, so a message already queued is still delivered in full
    // after its line has been dropped.
    const LINECALLBACK callback = app.callback;
    const quintptr instance = open->second.callbackInstance;
    // Queued even when the caller is on the receiving thread: the mutex is held here, and a
    // callback run on the spot that called back into the provider would deadlock.
    QMetaObject::invokeMethod(
        app.window.data(), [=] { callback(hDevice, message, instance, param1, param2, param3); }, Qt::QueuedConnection);
}

void SimulatedTapiProvider::dropLine(HLINE hLine)
{
    m_open.erase(hLine);
    // The line's calls go with it, so their handles are refused from then on, by
    // lineDeallocateCall() too.
    std::erase_if(m_calls, [hLine](const auto &entry) { return entry.second.hLine == hLine; });
}

void SimulatedTapiProvider::endWindow(QObject *window)
{
    // The callers pass a QPointer, which is null when the object has already gone, for instance
    // with its thread's own clean-up.
    if (!window)
        return;
    // A QObject may be deleted directly only in its own thread, and doing so also discards the
    // messages still queued to it. From another thread the deletion has to be left to that
    // thread's event loop.
    if (window->thread() == QThread::currentThread())
        delete window;
    else
        window->deleteLater();
}

HCALL SimulatedTapiProvider::offerCall(quint32 deviceID, const QByteArray &callerID, quint32 callInfoItems)
{
    QMutexLocker lock(&m_mutex);
    const HLINE hLine = firstOpen(deviceID);
    if (!hLine)
        return 0;
    const HCALL hCall = newHandle();
    m_calls[hCall] = Call { hLine, callerID, LINECALLSTATE_OFFERING };
    // A line opened without the owner privilege is told that it monitors the call, whatever other
    // privilege bits it was opened with.
    const quint32 privilege
        = (m_open[hLine].privileges & LINECALLPRIVILEGE_OWNER) ? LINECALLPRIVILEGE_OWNER : LINECALLPRIVILEGE_MONITOR;
    // Both messages go to the same object, so Qt delivers them in this order and the application
    // knows the call before its caller ID is announced.
    post(hLine, hCall, LINE_CALLSTATE, LINECALLSTATE_OFFERING, 0, privilege);
    if (callInfoItems)
        post(hLine, hCall, LINE_CALLINFO, callInfoItems);
    return hCall;
}

bool SimulatedTapiProvider::changeCallInfo(HCALL hCall, quint32 changedItems)
{
    QMutexLocker lock(&m_mutex);
    const auto call = m_calls.find(hCall);
    if (call == m_calls.end())
        return false;
    // Only the message is sent. The stored caller ID stays as offerCall() set it, and
    // lineGetCallInfo() goes on returning that.
    post(call->second.hLine, hCall, LINE_CALLINFO, changedItems);
    return true;
}

bool SimulatedTapiProvider::setCallState(HCALL hCall, quint32 state)
{
    QMutexLocker lock(&m_mutex);
    const auto call = m_calls.find(hCall);
    if (call == m_calls.end())
        return false;
    call->second.state = state;
    post(call->second.hLine, hCall, LINE_CALLSTATE, state);
    return true;
}

bool SimulatedTapiProvider::closeLineFromSwitch(quint32 deviceID)
{
    QMutexLocker lock(&m_mutex);
    bool any = false;
    // The device may be open several times; each pass drops the open it found, so the loop ends
    // when none is left.
    while (const HLINE hLine = firstOpen(deviceID)) {
        // Posted before dropLine(), because post() looks the line up in m_open and sends nothing
        // for a line that is gone.
        post(hLine, hLine, LINE_CLOSE, 0);
        dropLine(hLine);
        any = true;
    }
    return any;
}

bool SimulatedTapiProvider::sendReply(quint32 deviceID, qint32 requestID, qint32 result)
{
    QMutexLocker lock(&m_mutex);
    const HLINE hLine = firstOpen(deviceID);
    if (!hLine)
        return false;
    // The request id is not checked against those given out. Going through quint32 keeps a
    // negative result at 32 bits: -1 arrives as 0xFFFFFFFF, not sign-extended where quintptr has
    // 64 bits.
    post(hLine, 0, LINE_REPLY, quintptr(quint32(requestID)), quintptr(quint32(result)));
    return true;
}

QStringList SimulatedTapiProvider::log() const
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

QByteArray SimulatedTapiProvider::appName() const
{
    QMutexLocker lock(&m_mutex);
    return m_appName;
}

std::optional<SimulatedTapiProvider::OpenedLine> SimulatedTapiProvider::openedLine(quint32 deviceID) const
{
    QMutexLocker lock(&m_mutex);
    const HLINE hLine = firstOpen(deviceID);
    if (!hLine)
        return std::nullopt;
    return m_open.at(hLine);
}

HLINE SimulatedTapiProvider::lineHandle(quint32 deviceID) const
{
    QMutexLocker lock(&m_mutex);
    return firstOpen(deviceID);
}

QList<SimulatedTapiProvider::MadeCall> SimulatedTapiProvider::madeCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_madeCalls;
}

QList<HCALL> SimulatedTapiProvider::allocatedCalls() const
{
    QMutexLocker lock(&m_mutex);
    QList<HCALL> calls;
    // Holds offered calls and those made with lineMakeCall() alike, in the order of their handles.
    for (const auto &entry : m_calls)
        calls.append(entry.first);
    return calls;
}

int SimulatedTapiProvider::applications() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_apps.size());
}

qint32 SimulatedTapiProvider::lineInitializeExA(HLINEAPP &hLineApp, quintptr, LINECALLBACK callback,
    const QByteArray &friendlyAppName, quint32 &numDevs, quint32 &apiVersion, LINEINITIALIZEEXPARAMS &params)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineInitializeExA");
    if (const qint32 error = takeFailure(Function::InitializeEx))
        return error;
    if (!callback)
        return LINEERR_INVALPOINTER;
    if (params.dwTotalSize < LINEINITIALIZEEXPARAMS_SIZE)
        return LINEERR_STRUCTURETOOSMALL;
    // Only the hidden-window delivery is offered.
    if (params.dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW)
        return LINEERR_INVALPARAM;
    params.dwNeededSize = params.dwUsedSize = LINEINITIALIZEEXPARAMS_SIZE;
    hLineApp = newHandle();
    // The object belongs to the thread that makes this call, and that fixes the thread in which
    // the callback will run.
    m_apps.insert(hLineApp, Application { callback, new QObject });
    m_appName = friendlyAppName;
    // A count of this moment: a line added later can be opened by its id, but the application is
    // not told of it.
    numDevs = quint32(m_lines.size());
    apiVersion = m_highestVersion;
    return 0;
}

qint32 SimulatedTapiProvider::lineShutdown(HLINEAPP hLineApp)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineShutdown %1").arg(hLineApp);
    // A queued failure leaves the application, its lines and its waiting messages as they were, so
    // the shutdown can be called again.
    if (const qint32 error = takeFailure(Function::Shutdown))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    // The handles are gathered first, because dropLine() erases from m_open, which must not happen
    // while the loop is walking it.
    QList<HLINE> lines;
    for (const auto &[hLine, opened] : m_open) {
        if (opened.hLineApp == hLineApp)
            lines.append(hLine);
    }
    for (HLINE hLine : lines)
        dropLine(hLine);
    endWindow(m_apps.take(hLineApp).window);
    return 0;
}

qint32 SimulatedTapiProvider::lineNegotiateAPIVersion(HLINEAPP hLineApp, quint32 deviceID, quint32 apiLowVersion,
    quint32 apiHighVersion, quint32 &apiVersion, LINEEXTENSIONID &extensionID)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineNegotiateAPIVersion %1").arg(deviceID);
    if (const qint32 error = takeFailure(Function::NegotiateAPIVersion))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!validDevice(deviceID))
        return LINEERR_BADDEVICEID;
    const LineDevice &line = m_lines.at(deviceID);
    // The highest version both sides know, provided it is not below either lower bound. An
    // application offering 0x00010004 to 0x00020000 gets 0x00020000 from a line with the default
    // range; a line that starts at 0x00020001 refuses it.
    const quint32 version = qMin(apiHighVersion, line.highVersion);
    if (version < qMax(apiLowVersion, line.lowVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    apiVersion = version;
    extensionID = line.extensionID;
    return 0;
}

qint32 SimulatedTapiProvider::lineGetDevCaps(
    HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion, quint32, TapiBuffer &lineDevCaps)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineGetDevCaps %1").arg(deviceID);
    if (const qint32 error = takeFailure(Function::GetDevCaps))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!validDevice(deviceID))
        return LINEERR_BADDEVICEID;
    if (const qint32 error = checkVersion(deviceID, apiVersion))
        return error;
    if (const qint32 error = checkRoom(lineDevCaps, LINEDEVCAPS::FixedSize))
        return error;
    // The fixed values are written before the texts are measured, so a caller with too little room
    // still gets them along with a result of 0. It has to compare the needed size with its total
    // size to learn that the texts are missing.
    const LineDevice &line = m_lines.at(deviceID);
    lineDevCaps.setDword(LINEDEVCAPS::dwPermanentLineID, line.permanentLineID);
    lineDevCaps.setDword(LINEDEVCAPS::dwStringFormat, line.stringFormat);
    lineDevCaps.setDword(LINEDEVCAPS::dwAddressModes, line.addressModes);
    lineDevCaps.setDword(LINEDEVCAPS::dwNumAddresses, line.numAddresses);
    lineDevCaps.setDword(LINEDEVCAPS::dwBearerModes, line.bearerModes);
    lineDevCaps.setDword(LINEDEVCAPS::dwMaxRate, line.maxDataRate);
    lineDevCaps.setDword(LINEDEVCAPS::dwMediaModes, line.mediaModes);
    lineDevCaps.setDword(LINEDEVCAPS::dwGenerateToneModes, line.generateToneModes);
    lineDevCaps.setDword(LINEDEVCAPS::dwGenerateToneMaxNumFreq, line.generateToneMaxNumFreq);
    lineDevCaps.setDword(LINEDEVCAPS::dwNumTerminals, line.numTerminals);
    fillVariablePart(lineDevCaps, LINEDEVCAPS::FixedSize,
        {
            { LINEDEVCAPS::dwProviderInfoSize, LINEDEVCAPS::dwProviderInfoOffset, withNul(line.providerInfo) },
            { LINEDEVCAPS::dwSwitchInfoSize, LINEDEVCAPS::dwSwitchInfoOffset, withNul(line.switchInfo) },
            { LINEDEVCAPS::dwLineNameSize, LINEDEVCAPS::dwLineNameOffset, withNul(line.name) },
        });
    return 0;
}

qint32 SimulatedTapiProvider::lineGetAddressCaps(
    HLINEAPP hLineApp, quint32 deviceID, quint32 addressID, quint32 apiVersion, quint32, TapiBuffer &addressCaps)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineGetAddressCaps %1 %2").arg(deviceID).arg(addressID);
    if (const qint32 error = takeFailure(Function::GetAddressCaps))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!validDevice(deviceID))
        return LINEERR_BADDEVICEID;
    if (const qint32 error = checkVersion(deviceID, apiVersion))
        return error;
    if (addressID >= m_lines.at(deviceID).numAddresses)
        return LINEERR_INVALADDRESSID;
    if (const qint32 error = checkRoom(addressCaps, LINEADDRESSCAPS::FixedSize))
        return error;
    // There are no texts to add, so this sets only the needed and used sizes, both to the fixed
    // size; the other fields stay as the caller left them.
    fillVariablePart(addressCaps, LINEADDRESSCAPS::FixedSize, {});
    return 0;
}

qint32 SimulatedTapiProvider::lineOpen(HLINEAPP hLineApp, quint32 deviceID, HLINE &hLine, quint32 apiVersion, quint32,
    quintptr callbackInstance, quint32 privileges, quint32 mediaModes, const TapiBuffer *)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineOpen %1").arg(deviceID);
    if (const qint32 error = takeFailure(Function::Open))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!validDevice(deviceID))
        return LINEERR_BADDEVICEID;
    // Only the line's own range counts; whether lineNegotiateAPIVersion() was called before is not
    // checked.
    if (const qint32 error = checkVersion(deviceID, apiVersion))
        return error;
    // Each open gets its own handle, even for a device already open. Events raised by device id
    // then go to the earliest one, as firstOpen() picks it.
    hLine = newHandle();
    m_open[hLine] = OpenedLine { hLineApp, deviceID, apiVersion, callbackInstance, privileges, mediaModes };
    return 0;
}

qint32 SimulatedTapiProvider::lineMakeCall(
    HLINE hLine, HCALL &hCall, const std::optional<QByteArray> &destAddress, quint32 countryCode, const TapiBuffer *)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineMakeCall %1").arg(hLine);
    if (const qint32 error = takeFailure(Function::MakeCall))
        return error;
    if (!m_open.contains(hLine))
        return LINEERR_INVALLINEHANDLE;
    // Recorded even when the reply will carry an error, but not when the call fails at once
    // through failNext() or a bad line handle.
    m_madeCalls.append(MadeCall { hLine, destAddress, countryCode });
    const qint32 request = newRequest();
    const qint32 result = takeReply(Function::MakeCall);
    // As with TAPI, the call handle is written only for a call that comes to be.
    if (result == 0) {
        hCall = newHandle();
        m_calls[hCall] = Call { hLine, {}, LINECALLSTATE_DIALTONE };
    }
    // The reply is queued, so a caller on the initialising thread has the request id in hand
    // before the reply comes. Only the reply is sent: states such as connected have to be raised
    // with setCallState().
    post(hLine, 0, LINE_REPLY, quintptr(quint32(request)), quintptr(quint32(result)));
    // Request ids count up from 1 while line errors are negative, so the sign tells the caller
    // which one it got.
    return request;
}

qint32 SimulatedTapiProvider::lineDrop(HCALL hCall, const QByteArray *)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineDrop %1").arg(hCall);
    if (const qint32 error = takeFailure(Function::Drop))
        return error;
    const auto call = m_calls.find(hCall);
    if (call == m_calls.end())
        return LINEERR_INVALCALLHANDLE;
    const qint32 request = newRequest();
    // The call keeps its state and its handle: its idle state must be raised by hand, and the
    // handle lasts until lineDeallocateCall() or until the line goes. A queued reply is used up
    // only here, after the handle has proved valid.
    post(call->second.hLine, 0, LINE_REPLY, quintptr(quint32(request)), quintptr(quint32(takeReply(Function::Drop))));
    return request;
}

qint32 SimulatedTapiProvider::lineDeallocateCall(HCALL hCall)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineDeallocateCall %1").arg(hCall);
    if (const qint32 error = takeFailure(Function::DeallocateCall))
        return error;
    // The erase returns the number of entries removed, so freeing a handle a second time gives the
    // error.
    return m_calls.erase(hCall) ? 0 : LINEERR_INVALCALLHANDLE;
}

qint32 SimulatedTapiProvider::lineClose(HLINE hLine)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineClose %1").arg(hLine);
    if (const qint32 error = takeFailure(Function::Close))
        return error;
    if (!m_open.contains(hLine))
        return LINEERR_INVALLINEHANDLE;
    // Unlike closeLineFromSwitch(), this sends no close message, since the application itself
    // asked for it. Messages queued earlier for the line are still delivered.
    dropLine(hLine);
    return 0;
}

qint32 SimulatedTapiProvider::lineGetCallInfo(HCALL hCall, TapiBuffer &callInfo)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineGetCallInfo %1").arg(hCall);
    if (const qint32 error = takeFailure(Function::GetCallInfo))
        return error;
    const auto call = m_calls.find(hCall);
    if (call == m_calls.end())
        return LINEERR_INVALCALLHANDLE;
    if (const qint32 error = checkRoom(callInfo, LINECALLINFO::FixedSize))
        return error;
    callInfo.setDword(LINECALLINFO::hLine, call->second.hLine);
    QByteArray callerID = call->second.callerID;
    // The zero is counted in the size: "123" is reported as 4 bytes. Without a caller ID nothing
    // is added, and the size and offset fields are left alone.
    if (!callerID.isEmpty())
        callerID.append('\0');
    fillVariablePart(callInfo, LINECALLINFO::FixedSize,
        { { LINECALLINFO::dwCallerIDSize, LINECALLINFO::dwCallerIDOffset, callerID } });
    return 0;
}

qint32 SimulatedTapiProvider::lineGetID(
    HLINE hLine, quint32, HCALL, quint32, TapiBuffer &deviceID, const QByteArray &deviceClass)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineGetID %1 %2").arg(hLine).arg(QString::fromLocal8Bit(deviceClass));
    if (const qint32 error = takeFailure(Function::GetID))
        return error;
    const auto open = m_open.find(hLine);
    if (open == m_open.end())
        return LINEERR_INVALLINEHANDLE;
    const auto &ids = m_lines.at(open->second.deviceID).deviceIDs;
    // The class name has to match the key exactly, upper and lower case included.
    const auto id = ids.constFind(QString::fromLocal8Bit(deviceClass));
    if (id == ids.constEnd())
        return LINEERR_INVALDEVICECLASS;
    if (const qint32 error = checkRoom(deviceID, VARSTRING::FixedSize))
        return error;
    deviceID.setDword(VARSTRING::dwStringFormat, STRINGFORMAT_ASCII);
    // The bytes go out just as the line device holds them, with no zero added; a text that needs
    // one must be set up with it.
    fillVariablePart(deviceID, VARSTRING::FixedSize, { { VARSTRING::dwStringSize, VARSTRING::dwStringOffset, *id } });
    return 0;
}

qint32 SimulatedTapiProvider::lineConfigDialog(
    quint32 deviceID, quintptr hwndOwner, const std::optional<QByteArray> &deviceClass)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineConfigDialog %1 owner %2 class %3")
                 .arg(deviceID)
                 .arg(hwndOwner)
                 .arg(optionalText(deviceClass));
    if (const qint32 error = takeFailure(Function::ConfigDialog))
        return error;
    // No window opens: the call returns at once, and the log entry with owner and class is its
    // only trace.
    return validDevice(deviceID) ? 0 : LINEERR_BADDEVICEID;
}

qint32 SimulatedTapiProvider::lineTranslateDialogA(HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion,
    quintptr hwndOwner, const std::optional<QByteArray> &addressIn)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineTranslateDialogA %1 version %2 owner %3 address %4")
                 .arg(deviceID)
                 .arg(apiVersion, 0, 16)
                 .arg(hwndOwner)
                 .arg(optionalText(addressIn));
    if (const qint32 error = takeFailure(Function::TranslateDialog))
        return error;
    if (!m_apps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    return validDevice(deviceID) ? 0 : LINEERR_BADDEVICEID;
}

qint32 SimulatedTapiProvider::lineGetIconA(quint32 deviceID, const std::optional<QByteArray> &, QIcon &icon)
{
    QMutexLocker lock(&m_mutex);
    m_log << QStringLiteral("lineGetIconA %1").arg(deviceID);
    if (const qint32 error = takeFailure(Function::GetIcon))
        return error;
    if (!validDevice(deviceID))
        return LINEERR_BADDEVICEID;
    // The device class is ignored: a line has one icon, which is null when none was set, and the
    // call still succeeds.
    icon = m_lines.at(deviceID).icon;
    return 0;
}
