/*
 * Drains the box's events and runs a small state machine for each channel. On an idle channel a
 * caller ID becomes a pending call, which the off-hook uses to name and start a recording; a
 * hang-up or disconnect stops the recording and makes the channel idle again. Channels begin
 * closed and ignore events until open() sets them idle. The window's callbacks run synchronously
 * inside these steps, and each is optional.
 */
#include "TelephoneBoxMonitor.h"

#include "CallLog.h"
#include "SimulatedTelephoneBox.h"
#include "TelephoneBox.h"
#include "core/ChangeNotices.h"
#include "core/Seams.h"

#include <QByteArray>
#include <QDir>
#include <utility>

namespace
{
// The caller-ID buffers handed to the library, filled with characters of code 0.
constexpr int kCallerIdBuffer = 200;
// What the program always passes to the event call.
constexpr qint16 kMessageMode = 10;

// Clears the busy flag however the poll ends.
struct BusyScope {
    bool &flag;
    explicit BusyScope(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~BusyScope() { flag = false; }
};
}

TelephoneBoxMonitor::~TelephoneBoxMonitor()
{
    // The connected lambda captures this monitor, while its context object is the box, which may
    // live longer. A connection left in place would let a later signal call into a destroyed
    // monitor.
    QObject::disconnect(m_prompt);
}

TelephoneBoxMonitor::Opened TelephoneBoxMonitor::open()
{
    // Without this a second open() would add another connection, and each queued call would prompt
    // two polls.
    QObject::disconnect(m_prompt);
    // Cleared before the box is initialised, so a failed start leaves every channel closed, with
    // no ring, pending call or recording left from an earlier opening.
    m_state.fill(ChannelState::Closed);
    m_rang.fill(false);
    m_pending.fill(PendingCall {});
    m_recording.fill(std::nullopt);
    TelephoneBox &box = telephoneBox();
    Opened result;
    if (box.GX_InitializeSystem() != 0)
        return result;
    // Queued: the poll runs once the hand-over that queued the call has returned.
    if (auto *simulated = dynamic_cast<SimulatedTelephoneBox *>(&box))
        m_prompt = QObject::connect(
            simulated, &SimulatedTelephoneBox::callQueued, simulated, [this] { tick(); }, Qt::QueuedConnection);
    result.opened = true;
    result.channels = qMax<int>(0, box.GX_GetTotalChannelCount());
    // The result reports the box's full count, but the loop stays inside the arrays: a box of 40
    // channels reports 40 and has 0 to 32 opened.
    const int watched = qMin(result.channels, kChannelSlots);
    for (int c = 0; c < watched; ++c) {
        if (box.GX_OpenChannel(static_cast<qint16>(c)) != 0)
            continue; // a channel that does not open reports nothing we act on
        m_cells[c] = ChannelCells {};
        setState(c, ChannelState::Idle);
        box.GX_StartDetectCallerID(static_cast<qint16>(c));
        // Comes last because it notifies the window, which then finds the channel already idle and
        // its detection started.
        setStatus(c, QStringLiteral("Idle"));
    }
    result.faxChannels = qMax<int>(0, box.GX_GetTotalFaxChannel());
    return result;
}

void TelephoneBoxMonitor::tick()
{
    // A callback may run an event loop in which the timer fires again. Returning loses nothing,
    // since the outer loop goes on until the queue is empty.
    if (m_busy)
        return;
    BusyScope scope(m_busy);
    BoxEvent event;
    // Re-read the box each time: a step may install another one (tests) but never mid-call.
    while (telephoneBox().GX_GetMessageForWindows(kMessageMode, event) == 0)
        handle(event.channel, event.code);
}

void TelephoneBoxMonitor::handle(int channel, qint16 code)
{
    // A channel number past the per-channel values is a fault of the box; nothing to act on.
    if (!inRange(channel))
        return;
    // An event without a case in the channel's present state is dropped: a ring during a call
    // changes nothing, and neither does a hang-up on an idle line.
    switch (m_state[channel]) {
    case ChannelState::Idle:
        switch (code) {
        case BoxEventCode::FskCallerId:
            takeCallerId(channel, true);
            break;
        case BoxEventCode::DtmfCallerId:
            takeCallerId(channel, false);
            break;
        case BoxEventCode::Ring:
            setStatus(channel, QStringLiteral("Ring"));
            // Remembered until the off-hook, where it tells an incoming call from an outgoing one.
            m_rang[channel] = true;
            break;
        case BoxEventCode::OffHook:
            offHook(channel);
            break;
        case BoxEventCode::Disconnect:
            setStatus(channel, QStringLiteral("Disconnect"));
            break;
        case BoxEventCode::Connect:
            setStatus(channel, QStringLiteral("Connect"));
            break;
        default:
            break;
        }
        break;
    case ChannelState::InCall:
        switch (code) {
        case BoxEventCode::DtmfKey: {
            char key = 0;
            // Both checks are needed: a read may succeed and still leave the key at code 0, which
            // must not enter the text. Keys 1 and then 5 show as "15".
            if (telephoneBox().GX_GetDTMFKey(static_cast<qint16>(channel), 1, key) == 0 && key != 0) {
                m_cells[channel].dtmf.append(QChar::fromLatin1(key));
                if (channelChanged)
                    channelChanged(channel);
            }
            break;
        }
        case BoxEventCode::HangUp:
            endCall(channel, QStringLiteral("Idle"));
            break;
        case BoxEventCode::Disconnect:
            endCall(channel, QStringLiteral("Disconnect"));
            break;
        default:
            break;
        }
        break;
    case ChannelState::Closed:
        break;
    }
}

void TelephoneBoxMonitor::takeCallerId(int channel, bool fsk)
{
    TelephoneBox &box = telephoneBox();
    const auto c = static_cast<qint16>(channel);
    QByteArray number(kCallerIdBuffer, '\0');
    qint16 result;
    if (fsk) {
        QByteArray time(kCallerIdBuffer, '\0');
        QByteArray name(kCallerIdBuffer, '\0');
        result = box.GX_GetFskCallerID(c, time, number, name);
        // Runs before the result is looked at, so detection is started again even when the read
        // failed.
        box.GX_StartDetectCallerID(c);
    } else {
        result = box.GX_GetDTMFCallerID(c, number);
    }
    // A failed read, or no intake, leaves the channel's pending call as it was.
    if (result != 0 || !intake)
        return;
    // The whole buffer goes to the intake, which keeps only the digits. Kept for this
    // channel alone, so a caller on another line never names this line's recording.
    m_pending[channel] = intake(channel, QString::fromLatin1(number));
}

void TelephoneBoxMonitor::offHook(int channel)
{
    // Ring and then off-hook gives "Recording In"; off-hook alone gives "Recording Out". The text
    // is set before the recording switch is read, so it appears with recording off too.
    setStatus(channel, m_rang[channel] ? QStringLiteral("Recording In") : QStringLiteral("Recording Out"));
    if (recordFlag && recordFlag() == QLatin1String("1")) {
        // Copied because the slot is emptied below, before the callbacks run. The pending call is
        // used up even if the recording then fails, so its number cannot name the next one.
        const PendingCall call = m_pending[channel];
        const QString name = CallLog::recordingFileName(appClock().now(), call.number, channel);
        const QString folder = recordingFolder ? recordingFolder() : QString();
        const QString path = CallLog::recordingPath(folder, name);
        m_pending[channel] = PendingCall {};
        if (pendingNumberUsed)
            pendingNumberUsed(call.number);
        if (path.isEmpty()) {
            setStatus(channel, QStringLiteral("Record Error")); // no recordings folder
        } else {
            // A call without a number is still recorded, but no log row is given the file name.
            if (!call.number.isEmpty() && nameRecording)
                nameRecording(call, name);
            QDir().mkpath(folder);
            if (telephoneBox().GX_StartRecordWaveFile(static_cast<qint16>(channel), path, 0, -1, 0) != 0)
                setStatus(channel, QStringLiteral("Record Error"));
            else
                m_recording[channel] = call;
        }
    }
    m_rang[channel] = false;
    // The channel enters the call whether or not a recording started, so keys and the hang-up are
    // handled either way.
    m_state[channel] = ChannelState::InCall;
}

void TelephoneBoxMonitor::endCall(int channel, const QString &status)
{
    // Called without checking for a recording, and ahead of the announcement, so listeners hear of
    // it only after the stop was requested.
    telephoneBox().GX_StopRecordVoice(static_cast<qint16>(channel));
    // A call still waiting for its row is announced when that row is written.
    if (const std::optional<PendingCall> recorded = std::exchange(m_recording[channel], std::nullopt);
        recorded && recorded->rowId > 0)
        emit notices().recordingFinished(recorded->rowId);
    ChannelCells &cells = m_cells[channel];
    // Written directly instead of through setStatus(), so one notification covers all four texts.
    cells.status = status;
    cells.cidTime.clear();
    cells.callerId.clear();
    cells.dtmf.clear();
    m_rang[channel] = false;
    m_state[channel] = ChannelState::Idle;
    if (channelChanged)
        channelChanged(channel);
}

void TelephoneBoxMonitor::setStatus(int channel, const QString &status)
{
    m_cells[channel].status = status;
    if (channelChanged)
        channelChanged(channel);
}

void TelephoneBoxMonitor::setState(int channel, ChannelState state)
{
    if (inRange(channel))
        m_state[channel] = state;
}

TelephoneBoxMonitor::ChannelState TelephoneBoxMonitor::state(int channel) const
{
    return inRange(channel) ? m_state[channel] : ChannelState::Closed;
}

bool TelephoneBoxMonitor::rang(int channel) const
{
    return inRange(channel) && m_rang[channel];
}

const TelephoneBoxMonitor::ChannelCells &TelephoneBoxMonitor::cells(int channel) const
{
    // Static, so the reference returned for a channel out of range stays valid after the call.
    static const ChannelCells none;
    return inRange(channel) ? m_cells[channel] : none;
}

QString TelephoneBoxMonitor::pendingNumber(int channel) const
{
    return inRange(channel) ? m_pending[channel].number : QString();
}
