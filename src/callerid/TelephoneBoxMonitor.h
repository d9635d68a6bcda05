#pragma once
// The telephone-box monitor: each poll drains the box's event queue and moves every
// channel between idle and in-call, hands caller numbers to the intake, starts a
// recording at the off-hook when recording is on and stops it at the end of the call,
// and keeps each channel's status texts. It holds no window and no database: the
// call-record window gives it the intake, the recording switch and folder and the
// naming of a recording in the call log, and shows the texts in its grid. The end of a
// recording of a logged call is announced (recordingFinished).

#include <QMetaObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TelephoneBoxMonitor
{
public:
    TelephoneBoxMonitor() = default;
    ~TelephoneBoxMonitor();
    TelephoneBoxMonitor(const TelephoneBoxMonitor &) = delete;
    TelephoneBoxMonitor &operator=(const TelephoneBoxMonitor &) = delete;

    // Channels 0 to 32 have per-channel values; events of any other channel number are dropped.
    static constexpr int kChannelSlots = 33;
    enum class ChannelState { Closed = 0, Idle = 1, InCall = 2 };

    // The texts of one channel's row of the status grid.
    struct ChannelCells {
        QString status;
        QString cidTime;
        QString callerId;
        QString dtmf;
    };

    // A caller ID taken by the intake: the cleaned number that names the channel's next
    // recording, and the call-log row it went to (0 when none was written).
    struct PendingCall {
        QString number;
        qint64 rowId = 0;
    };

    // Logs a caller ID from its raw text, as it came on `channel`.
    std::function<PendingCall(int channel, const QString &raw)> intake;
    // "1" when calls are recorded (the switch read at the latest caller ID).
    std::function<QString()> recordFlag;
    // A recording took the pending number `number` (the window empties TelNo).
    std::function<void(const QString &number)> pendingNumberUsed;
    // A channel's texts changed.
    std::function<void(int channel)> channelChanged;
    // The folder recordings are written to ("": none, the recording cannot start).
    std::function<QString()> recordingFolder;
    // The call's row takes the name of its recording, before the recording starts.
    std::function<void(const PendingCall &call, const QString &fileName)> nameRecording;

    struct [[nodiscard]] Opened {
        bool opened = false;
        int channels = 0; // channels the box has (those past 32 are not watched)
        int faxChannels = 0;
    };
    // Initialises the box, opens its channels, sets each opened one idle with its ring
    // flag clear and arms its caller-ID detection. A simulated box's handed-over calls
    // are also polled for as soon as they are queued.
    Opened open();

    // One poll: drains every waiting event. A poll started while another is still
    // draining (a step let the timer fire again) returns at once.
    void tick();
    bool busy() const { return m_busy; }

    ChannelState state(int channel) const;
    bool rang(int channel) const;
    const ChannelCells &cells(int channel) const;
    // The cleaned caller number waiting to name the channel's next recording.
    QString pendingNumber(int channel) const;

    // Sets a channel's state directly (the box opening; tests).
    void setState(int channel, ChannelState state);

private:
    static bool inRange(int channel) { return channel >= 0 && channel < kChannelSlots; }
    void handle(int channel, qint16 code);
    void takeCallerId(int channel, bool fsk);
    void offHook(int channel);
    void endCall(int channel, const QString &status);
    void setStatus(int channel, const QString &status);

    std::array<ChannelState, kChannelSlots> m_state {};
    std::array<bool, kChannelSlots> m_rang {};
    std::array<ChannelCells, kChannelSlots> m_cells;
    std::array<PendingCall, kChannelSlots> m_pending;
    // The call each channel is recording, while it records.
    std::array<std::optional<PendingCall>, kChannelSlots> m_recording;
    bool m_busy = false;
    QMetaObject::Connection m_prompt;
};
