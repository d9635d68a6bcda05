#pragma once
// A telephone box made of queues: the events of its lines are queued in the order they
// happen, each with the caller number or key that came with it. When the poll takes an
// event, its data waits on that channel for the read call that follows, as the real
// box hands out its own; an event the poll ignores takes its data with it. Tests fill it
// directly; in the running program a second invocation (`tavdesk --ring NUMBER`) fills
// it with a whole incoming call: ring with the caller ID, answer, talk, hang up.
// Recordings are real wave files.
//
// Which lines are free is also read on the thread that receives handed-over calls (Lines):
// it holds a free line for a call it has taken, until the window's thread rings it there.

#include "TelephoneBox.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

class WaveFileWriter;

class SimulatedTelephoneBox : public QObject, public TelephoneBox
{
    Q_OBJECT
public:
    explicit SimulatedTelephoneBox(int channels = 4, int faxChannels = 1, QObject *parent = nullptr);
    ~SimulatedTelephoneBox() override;

    // Whether the box is open and which lines carry a call: read and held from any thread.
    class Lines
    {
    public:
        explicit Lines(int channels)
            : m_channels(channels)
        {
        }
        // Why a call could not ring on `channel` now ("" it could): the box closed, no such
        // line, a call under way there or a handed-over call holding it.
        QString refusal(int channel) const;
        // Holds the free `channel` for a call handed over on another thread, until the box
        // rings it there (incomingCall with `held`) or release(); "" when held, else why not.
        QString hold(int channel);
        void release(int channel);

    private:
        friend class SimulatedTelephoneBox;
        QString refusalLocked(int channel) const;
        mutable QMutex m_lock;
        const int m_channels;
        bool m_open = false;
        QHash<int, quint64> m_busy; // lines with a whole incoming call under way: its serial
        QSet<int> m_held;
    };

    int channelCount() const { return m_channels; }
    bool hasChannel(int channel) const { return channel >= 0 && channel < m_channels; }
    bool isOpen() const;
    std::shared_ptr<Lines> lines() const { return m_lines; }
    int pendingEvents() const { return static_cast<int>(m_events.size()); }

    // What happens on a line. Each is refused (false) for a channel the box does not have.
    bool ring(int channel);
    bool fskCallerId(int channel, const QString &number);
    bool dtmfCallerId(int channel, const QString &number);
    bool dtmfKey(int channel, char key);
    bool offHook(int channel);
    bool hangUp(int channel);
    bool disconnect(int channel);
    bool connectLine(int channel);
    // Any event record, on any channel number, as a faulty box might report it.
    void queueEvent(int channel, qint16 code);

    // A whole incoming call: ring and caller ID now, off-hook after `answerAfterMs`,
    // hang-up `talkMs` after that. Refused while the box is closed or for a channel it
    // does not have. A call with a `deadline` whose caller ID the poll has not taken by
    // then is gone (the caller gave up): its events are dropped and the line is free.
    // `held`: the line was held for this call (Lines::hold), and rings it whatever the hold.
    bool incomingCall(int channel, const QString &number, const QDeadlineTimer &deadline = QDeadlineTimer::Forever,
        bool held = false);
    // Takes back the call under way on `channel` whose caller ID has not been taken yet:
    // its events go and the line is free. False when there is no such call.
    bool withdrawCall(int channel);
    // Why incomingCall would refuse a call on `channel` now, in the user's words; "" when
    // it would ring. A line is busy from its ring until its hang-up.
    QString refusal(int channel) const;
    void setCallTiming(int answerAfterMs, int talkMs);

    // Failing recording starts, for tests of the monitor's error path.
    void setRecordingRefused(bool refused) { m_refuseRecording = refused; }
    bool isRecording(int channel) const;
    // Path of the channel's last recording (running or finished); "" when none.
    QString lastRecording(int channel) const { return m_lastRecording.value(channel); }

    // TelephoneBox
    qint16 GX_InitializeSystem() override;
    qint16 GX_GetTotalChannelCount() override;
    qint16 GX_OpenChannel(qint16 channel) override;
    qint16 GX_GetTotalFaxChannel() override;
    qint16 GX_GetMessageForWindows(qint16 mode, BoxEvent &event) override;
    qint16 GX_GetFskCallerID(qint16 channel, QByteArray &time, QByteArray &number, QByteArray &name) override;
    qint16 GX_StartDetectCallerID(qint16 channel) override;
    qint16 GX_GetDTMFCallerID(qint16 channel, QByteArray &number) override;
    qint16 GX_GetDTMFKey(qint16 channel, qint16 count, char &key) override;
    qint16 GX_StartRecordWaveFile(
        qint16 channel, const QString &path, qint32 offset, qint32 length, quint8 flags) override;
    qint16 GX_StopRecordVoice(qint16 channel) override;
    qint16 GX_StopFaxOperate(qint16 channel) override;
    qint16 GX_CloseFaxChannel(qint16 channel) override;
    qint16 GX_CloseFaxFunction() override;
    qint16 GX_CloseSystem() override;

signals:
    // An incoming call was queued: a poll now takes it without waiting for its timer.
    void callQueued();

private:
    struct Recording {
        std::unique_ptr<WaveFileWriter> writer;
        QElapsedTimer running;
    };
    struct Queued {
        BoxEvent event;
        QByteArray data; // the caller number, or the key
        quint64 call = 0; // the incoming call it belongs to (0 none)
        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    };
    // The data of the event last taken on a channel, until a read takes it.
    struct Delivered {
        qint16 code = -1;
        QByteArray data;
    };

    bool queue(int channel, qint16 code, const QByteArray &data = {}, quint64 call = 0,
        const QDeadlineTimer &deadline = QDeadlineTimer::Forever);
    // The incoming call whose caller ID waits on `channel` (0 none).
    quint64 waitingCall(int channel) const;
    void dropCall(int channel, quint64 call);
    // Whether `call` is still the one under way on `channel`; `end` frees the line then.
    bool underWay(int channel, quint64 call, bool end = false);
    std::optional<QByteArray> take(int channel, qint16 code);
    void finishRecording(int channel);
    static void fill(QByteArray &buffer, const QByteArray &text);

    int m_channels;
    int m_faxChannels;
    std::shared_ptr<Lines> m_lines;
    bool m_refuseRecording = false;
    int m_answerAfterMs = 1500;
    int m_talkMs = 3000;
    QQueue<Queued> m_events;
    QHash<int, Delivered> m_delivered;
    std::map<int, Recording> m_recordings;
    QHash<int, QString> m_lastRecording;
    quint64 m_lastCall = 0;
};
