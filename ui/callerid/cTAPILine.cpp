/*
 * Drives one telephone line through a `TapiProvider`: it starts a session, selects a device, opens
 * the line, places and drops calls, and turns provider messages into signals. `Create` comes
 * first, then `OpenLine`, then `MakeCallAsynch`; the asynchronous calls only return a request id,
 * and their outcome arrives later in `lineProcHandler`. One call is current, while calls dropped
 * or replaced wait in `m_releasedCalls` until their idle message allows deallocation. Failed
 * provider calls mostly leave their code in `m_lastError`, which `LastError` hands out once.
 */
#include "cTAPILine.h"

#include "callerid/ComponentError.h"
#include "core/AppState.h"

#include <QPainter>
#include <limits>
#include <utility>

using namespace TAPIDeclare;

// The provider is chosen once, here: a null argument takes the installed one, and a later
// `installTapiProvider` does not switch this object. The key from the table is what `OpenLine`
// passes as callback instance.
cTAPILine::cTAPILine(std::shared_ptr<TapiProvider> provider, QObject *parent)
    : QObject(parent)
    , m_provider(provider ? std::move(provider) : tapiProvider())
{
    m_instance = registerLineObject(this);
}

cTAPILine::~cTAPILine()
{
    // Out of the table first: from here on a message for this object is dropped.
    unregisterLineObject(m_instance);
    releaseAll();
}

// Handles go in the reverse order of their making: calls, then the line, then the application
// session, since each depends on the next. Results are ignored, so teardown leaves `m_lastError`
// as it was.
void cTAPILine::releaseAll()
{
    if (m_hCall) {
        m_provider->lineDeallocateCall(m_hCall);
        m_hCall = 0;
    }
    for (HCALL hCall : std::as_const(m_releasedCalls))
        m_provider->lineDeallocateCall(hCall);
    m_releasedCalls.clear();
    if (m_hLine) {
        m_provider->lineClose(m_hLine);
        m_hLine = 0;
    }
    if (m_hLineApp) {
        m_provider->lineShutdown(m_hLineApp);
        m_hLineApp = 0;
    }
    // With both ids at 0, a late reply from the old session matches no request.
    m_makeCallRequest = 0;
    m_dropRequest = 0;
}

// Reading clears the code: a second call without a new failure in between returns 0.
qint32 cTAPILine::LastError()
{
    return std::exchange(m_lastError, 0);
}

QString cTAPILine::ErrorString(qint32 code) const
{
    return TAPIDeclare::ErrorString(code);
}

// True means at least one line device exists, not that each could be negotiated. With no devices
// it returns false, sets no error and keeps the session handle, which the next `Create` or the
// destructor shuts down.
bool cTAPILine::Create()
{
    // A second Create starts over rather than leaving the first session's handles behind.
    if (m_hLineApp)
        releaseAll();

    LINEINITIALIZEEXPARAMS params;
    params.dwTotalSize = LINEINITIALIZEEXPARAMS_SIZE;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    HLINEAPP hLineApp = 0;
    quint32 lines = 0;
    // Goes in as the highest version wanted and comes back as the provider's answer, which then is
    // the upper limit for negotiating each line.
    quint32 version = m_hiApi;
    const qint32 result = m_provider->lineInitializeExA(
        hLineApp, 0, &lineCallbackFunc, QString::fromUtf8(kProgramTitle).toLocal8Bit(), lines, version, params);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    m_hLineApp = hLineApp;
    m_hiApi = version;
    // Clamped so that a count above the signed range cannot turn negative.
    m_numLines = qint32(qMin<quint32>(lines, quint32(std::numeric_limits<qint32>::max())));
    m_apiVersions.fill(0, m_numLines);
    m_extensionIDs.fill(LINEEXTENSIONID {}, m_numLines);
    m_highestNegotiated = 0;
    if (m_numLines == 0)
        return false;
    if (m_currentLineID >= m_numLines)
        m_currentLineID = 0;

    // A line that fails to negotiate is skipped without an error and keeps version 0. The highest
    // version found is kept for `DialingPropertiesDialog`.
    for (qint32 line = 0; line < m_numLines; ++line) {
        quint32 negotiated = 0;
        LINEEXTENSIONID extension;
        if (m_provider->lineNegotiateAPIVersion(m_hLineApp, quint32(line), m_lowApi, m_hiApi, negotiated, extension)
            != 0)
            continue;
        m_apiVersions[line] = negotiated;
        m_extensionIDs[line] = extension;
        m_highestNegotiated = qMax(m_highestNegotiated, negotiated);
    }
    readCapabilities();
    return true;
}

// Valid ids run from 0 to `m_numLines` - 1, so with no lines every id throws, before anything has
// changed. A line already open stays open on its device; the new id counts from the next
// `OpenLine`.
void cTAPILine::setCurrentLineID(qint32 lineID)
{
    if (lineID < 0 || lineID > m_numLines - 1)
        throw ComponentError(
            kErrInvalidPropertyValue, QStringLiteral("cTAPILine"), QStringLiteral("Invalid property value"));
    m_currentLineID = lineID;
    readCapabilities();
}

// Gives 0 for a line that failed to negotiate, and also when the list has no entry for the current
// line.
quint32 cTAPILine::NegotiatedAPIVersion() const
{
    return m_apiVersions.value(m_currentLineID, 0);
}

LINEEXTENSIONID cTAPILine::currentExtensionID() const
{
    return m_extensionIDs.value(m_currentLineID, LINEEXTENSIONID {});
}

// The two requests are independent: address capabilities are asked for even when the device
// request fails, and if both fail the second code is the one kept. Callers get no result from
// here, only `m_lastError`.
void cTAPILine::readCapabilities()
{
    const quint32 device = quint32(m_currentLineID);
    const quint32 version = NegotiatedAPIVersion();

    m_devCaps.prepare(LINEDEVCAPS::BufferSize);
    qint32 result = m_provider->lineGetDevCaps(m_hLineApp, device, version, 0, m_devCaps);
    if (result != 0) {
        m_lastError = result;
    } else {
        m_lineName = m_devCaps.text(LINEDEVCAPS::dwLineNameSize, LINEDEVCAPS::dwLineNameOffset);
        m_providerInfo = m_devCaps.text(LINEDEVCAPS::dwProviderInfoSize, LINEDEVCAPS::dwProviderInfoOffset);
        m_switchInfo = m_devCaps.text(LINEDEVCAPS::dwSwitchInfoSize, LINEDEVCAPS::dwSwitchInfoOffset);
        m_permanentLineID = m_devCaps.dword(LINEDEVCAPS::dwPermanentLineID);
        m_stringFormat = m_devCaps.dword(LINEDEVCAPS::dwStringFormat);
        m_numAddresses = m_devCaps.dword(LINEDEVCAPS::dwNumAddresses);
        m_maxDataRate = m_devCaps.dword(LINEDEVCAPS::dwMaxRate);
        m_bearerModes = m_devCaps.dword(LINEDEVCAPS::dwBearerModes);
        m_addressModes = m_devCaps.dword(LINEDEVCAPS::dwAddressModes);
        m_mediaModes = m_devCaps.dword(LINEDEVCAPS::dwMediaModes);
        m_generateToneModes = m_devCaps.dword(LINEDEVCAPS::dwGenerateToneModes);
        m_generateToneMaxNumFreq = m_devCaps.dword(LINEDEVCAPS::dwGenerateToneMaxNumFreq);
        m_numTerminals = m_devCaps.dword(LINEDEVCAPS::dwNumTerminals);
    }

    m_addressCaps.prepare(LINEADDRESSCAPS::BufferSize);
    result = m_provider->lineGetAddressCaps(m_hLineApp, device, 0, version, 0, m_addressCaps);
    if (result != 0)
        m_lastError = result;
}

// Both bits are needed: bearer modes 0x1 with media modes 0x4 give true, with media modes 0x10
// false.
bool cTAPILine::LineSupportsVoiceCalls() const
{
    return (m_bearerModes & LINEBEARERMODE_VOICE) && (m_mediaModes & LINEMEDIAMODE_INTERACTIVEVOICE);
}

// Returns false without setting an error when a line is already open. Passing `m_instance` is what
// lets `lineCallbackFunc` find this object again.
bool cTAPILine::OpenLine(quint32 privileges, quint32 mediaModes)
{
    if (m_hLine)
        return false;
    HLINE hLine = 0;
    const qint32 result = m_provider->lineOpen(m_hLineApp, quint32(m_currentLineID), hLine, NegotiatedAPIVersion(), 0,
        m_instance, privileges, mediaModes, nullptr);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    m_hLine = hLine;
    return true;
}

// True means only that the request was accepted; the outcome follows as `MakeCallResult`. An empty
// number is passed as an absent address, not as an empty text.
bool cTAPILine::MakeCallAsynch(const QString &number)
{
    if (!m_hLine)
        return false;
    std::optional<QByteArray> destination;
    if (!number.isEmpty())
        destination = number.toLocal8Bit();
    HCALL hCall = 0;
    const qint32 result = m_provider->lineMakeCall(m_hLine, hCall, destination, 0, nullptr);
    if (result <= 0) {
        m_lastError = result;
        return false;
    }
    m_makeCallRequest = result;
    // The call being replaced still needs deallocating, so it is parked for its idle message. The
    // inequality test keeps a handle from being both current and parked.
    if (hCall && hCall != m_hCall) {
        if (m_hCall)
            m_releasedCalls.append(m_hCall);
        m_hCall = hCall;
    }
    return true;
}

bool cTAPILine::DropCallAsynch()
{
    if (!m_hCall)
        return false;
    const qint32 result = m_provider->lineDrop(m_hCall, nullptr);
    if (result <= 0) {
        m_lastError = result;
        return false;
    }
    m_dropRequest = result;
    // The drop is still under way, so the handle is parked rather than deallocated; the idle
    // message for it finishes the job.
    m_releasedCalls.append(m_hCall);
    m_hCall = 0;
    return true;
}

// If the provider refuses, all handles are kept, so closing can be tried again.
bool cTAPILine::CloseLine()
{
    if (!m_hLine)
        return false;
    const qint32 result = m_provider->lineClose(m_hLine);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    // Closing the line ends its calls with it.
    m_hLine = 0;
    m_hCall = 0;
    m_releasedCalls.clear();
    return true;
}

bool cTAPILine::ConfigDialog(quintptr owner, const QString &deviceClass)
{
    std::optional<QByteArray> cls;
    if (!deviceClass.isEmpty())
        cls = deviceClass.toLocal8Bit();
    const qint32 result = m_provider->lineConfigDialog(quint32(m_currentLineID), owner, cls);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    return true;
}

// Uses the highest version negotiated on any line, not that of the current line.
bool cTAPILine::DialingPropertiesDialog(quintptr owner, const QString &number)
{
    std::optional<QByteArray> address;
    if (!number.isEmpty())
        address = number.toLocal8Bit();
    const qint32 result
        = m_provider->lineTranslateDialogA(m_hLineApp, quint32(m_currentLineID), m_highestNegotiated, owner, address);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    return true;
}

bool cTAPILine::PaintDevIcon(QPainter &painter, int left, int top, int width, int height)
{
    QIcon icon;
    const qint32 result = m_provider->lineGetIconA(quint32(m_currentLineID), std::nullopt, icon);
    if (result != 0) {
        m_lastError = result;
        return false;
    }
    if (icon.isNull())
        return false;
    // One non-positive dimension replaces both: width 0 with height 48 takes the icon's first
    // available size, or 32 by 32 if it lists none.
    QSize size(width, height);
    if (width <= 0 || height <= 0)
        size = icon.availableSizes().value(0, QSize(32, 32));
    icon.paint(&painter, QRect(QPoint(left, top), size));
    return true;
}

QString cTAPILine::GetID(quint32 select, const QString &deviceClass)
{
    if (!m_hLine)
        return {};
    TapiBuffer deviceID(VARSTRING::BufferSize);
    deviceID.prepare(VARSTRING::BufferSize);
    deviceID.setDword(VARSTRING::dwStringFormat, STRINGFORMAT_ASCII);
    // An unfilled buffer reads as "" below, so the call's own result is not needed.
    m_provider->lineGetID(m_hLine, 0, m_hCall, select, deviceID, deviceClass.toLocal8Bit());
    return deviceID.text(VARSTRING::dwStringSize, VARSTRING::dwStringOffset);
}

// Used for idle calls, where a failure is recorded; `releaseAll` calls the provider directly
// instead.
void cTAPILine::deallocate(HCALL hCall)
{
    const qint32 result = m_provider->lineDeallocateCall(hCall);
    if (result != 0)
        m_lastError = result;
}

// Receives each message that `lineCallbackFunc` matched to this object. State is updated before
// the matching signal goes out, so a slot may start a new call or reopen the line at once.
void cTAPILine::lineProcHandler(quint32 hDevice, quint32 message, quintptr param1, quintptr param2, quintptr)
{
    switch (message) {
    case LINE_CALLINFO:
        // Tested as a bit, since one message can report several changed items: 0x8001 passes, 0x1
        // does not. A caller ID the provider did not fill in is emitted as "".
        if (quint32(param1) & LINECALLINFOSTATE_CALLERID) {
            TapiBuffer callInfo(LINECALLINFO::BufferSize);
            callInfo.prepare(LINECALLINFO::BufferSize);
            m_provider->lineGetCallInfo(m_hCall, callInfo);
            emit InfoCallerID(callInfo.text(LINECALLINFO::dwCallerIDSize, LINECALLINFO::dwCallerIDOffset));
        }
        break;
    case LINE_CALLSTATE:
        switch (quint32(param1)) {
        case LINECALLSTATE_IDLE:
            // The message names its call: only that one is deallocated, whether it is the
            // current call or one dropped or replaced earlier.
            if (m_hCall && hDevice == m_hCall) {
                deallocate(m_hCall);
                m_hCall = 0;
            } else if (m_releasedCalls.removeOne(hDevice)) {
                deallocate(hDevice);
            }
            emit Idle();
            break;
        case LINECALLSTATE_OFFERING:
            // With call 5 current and call 7 offered, 5 is parked and 7 becomes current; a later
            // idle for 5 then frees 5 and leaves 7 alone.
            if (m_hCall && m_hCall != hDevice)
                m_releasedCalls.append(m_hCall);
            m_hCall = hDevice;
            break;
        case LINECALLSTATE_CONNECTED:
            emit Connected();
            break;
        case LINECALLSTATE_DISCONNECTED:
            // Dropping parks the call, so its idle message takes the `removeOne` branch above.
            // After an earlier drop by the user there is no current call to match, and no second
            // drop is sent.
            if (m_hCall && hDevice == m_hCall)
                DropCallAsynch();
            emit Disconnected();
            break;
        default:
            break;
        }
        break;
    case LINE_CLOSE:
        // The provider has already closed the line, so the handles are only forgotten, without a
        // `lineClose`.
        m_hLine = 0;
        m_hCall = 0;
        m_releasedCalls.clear();
        emit LineClose();
        break;
    case LINE_REPLY: {
        const qint32 request = qint32(param1);
        const qint32 result = qint32(param2);
        // Request ids are positive; 0 is "none pending" and never matches.
        if (request == 0)
            break;
        if (request == m_makeCallRequest) {
            // Cleared before the signal, because a slot may place a new call whose id must not be
            // wiped afterwards.
            m_makeCallRequest = 0;
            // A failed call also closes the line, so `OpenLine` is needed before the next attempt.
            // The code itself travels in the signal.
            if (result != 0)
                CloseLine();
            emit MakeCallResult(result);
        } else if (request == m_dropRequest) {
            m_dropRequest = 0;
            emit DropCallResult(result);
        }
        break;
    }
    default:
        break;
    }
}
