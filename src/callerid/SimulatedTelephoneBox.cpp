/*
 * Plays the part of a telephone box in memory: calls and key presses are queued as events, and the
 * GX_ methods hand them to a poller one by one, with 0 for success and 1 for failure or nothing
 * there. An incoming call claims its line under a lock, queues a ring and a caller ID, then
 * answers and hangs up by timers. Open, busy and held states live in a shared, locked object, so
 * another thread can reserve a line; the event queue has no lock and belongs to the box's own
 * thread. Recordings are WAV files filled with a generated tone when they end.
 */
#include "SimulatedTelephoneBox.h"

#include "WaveFileWriter.h"
#include "core/Seams.h"

#include <QDateTime>
#include <QTimer>
#include <QVector>
#include <cmath>

namespace
{
// Used both for the writer's format and for the tone's arithmetic; if the two differed, length and
// pitch would be wrong.
constexpr int kSampleRate = 8000;
// A recording is at least this long, so even a call answered and ended at once plays.
constexpr qint64 kShortestRecordingMs = 500;
// No line is held longer; the box stops writing there.
constexpr qint64 kLongestRecordingMs = 4LL * 60 * 60 * 1000;

// The line's sound: a quiet 425 Hz tone, the country's line tone.
void writeLineSound(WaveFileWriter &writer, qint64 milliseconds)
{
    // 500 ms gives 4000 samples, one partly filled chunk; 2500 ms gives 20000, written as 8000,
    // 8000 and 4000.
    qint64 total = milliseconds * kSampleRate / 1000;
    QVector<qint16> chunk(kSampleRate);
    qint64 at = 0;
    while (total > 0) {
        const qint64 n = std::min<qint64>(total, chunk.size());
        for (qint64 i = 0; i < n; ++i, ++at)
            chunk[i] = static_cast<qint16>(2000.0 * std::sin(2.0 * M_PI * 425.0 * double(at) / kSampleRate));
        if (!writer.write(chunk.constData(), n))
            return;
        total -= n;
    }
}
}

// Counts are kept within 0..32767 because the GX_ methods report them as qint16. The lines are
// built from the bounded m_channels, so that member has to be declared before m_lines.
SimulatedTelephoneBox::SimulatedTelephoneBox(int channels, int faxChannels, QObject *parent)
    : QObject(parent)
    , m_channels(qBound(0, channels, 32767))
    , m_faxChannels(qBound(0, faxChannels, 32767))
    , m_lines(std::make_shared<Lines>(m_channels))
{
}

// The caller must already hold m_lock. An empty text means the line is free; a closed box is
// reported before a bad channel number.
QString SimulatedTelephoneBox::Lines::refusalLocked(int channel) const
{
    if (!m_open)
        return QStringLiteral("电话盒没有打开（还没有登录）");
    if (channel < 0 || channel >= m_channels)
        return QStringLiteral("电话盒没有线路 %1（线路为 0 到 %2）").arg(channel).arg(m_channels - 1);
    // Busy lines carry a call already; held ones are reserved for a call that has yet to ring.
    if (m_busy.contains(channel) || m_held.contains(channel))
        return QStringLiteral("线路 %1 正在通话").arg(channel);
    return {};
}

QString SimulatedTelephoneBox::Lines::refusal(int channel) const
{
    QMutexLocker locked(&m_lock);
    return refusalLocked(channel);
}

// Check and reservation happen under one lock, so two threads cannot both get the same line. Empty
// means the line is now held, until release() or the incomingCall() made for it.
QString SimulatedTelephoneBox::Lines::hold(int channel)
{
    QMutexLocker locked(&m_lock);
    QString why = refusalLocked(channel);
    if (why.isEmpty())
        m_held.insert(channel);
    return why;
}

void SimulatedTelephoneBox::Lines::release(int channel)
{
    QMutexLocker locked(&m_lock);
    m_held.remove(channel);
}

bool SimulatedTelephoneBox::isOpen() const
{
    QMutexLocker locked(&m_lines->m_lock);
    return m_lines->m_open;
}

// Tells whether the line still carries this very call, and frees it when `end` is set. Comparing
// call numbers keeps a stale timer off a later call: if call 7 was withdrawn and call 8 now has
// the line, the timer of 7 gets false and changes nothing. Takes the lock itself.
bool SimulatedTelephoneBox::underWay(int channel, quint64 call, bool end)
{
    QMutexLocker locked(&m_lines->m_lock);
    if (m_lines->m_busy.value(channel) != call)
        return false;
    if (end)
        m_lines->m_busy.remove(channel);
    return true;
}

SimulatedTelephoneBox::~SimulatedTelephoneBox()
{
    // Each pass erases the entry it finishes, which ends the loop; the files get their sound and
    // are closed before the box goes.
    while (!m_recordings.empty())
        finishRecording(m_recordings.begin()->first);
}

// Does not look at whether the box is open: events wait in the queue until a poll on an open box,
// or until closing clears them.
bool SimulatedTelephoneBox::queue(
    int channel, qint16 code, const QByteArray &data, quint64 call, const QDeadlineTimer &deadline)
{
    if (!hasChannel(channel))
        return false;
    m_events.enqueue(Queued { BoxEvent { code, static_cast<qint16>(channel) }, data, call, deadline });
    return true;
}

// Unlike queue(), accepts a channel the box does not have.
void SimulatedTelephoneBox::queueEvent(int channel, qint16 code)
{
    m_events.enqueue(Queued { BoxEvent { code, static_cast<qint16>(channel) }, {} });
}

// Hands out the data of the channel's last delivered event, once. A request for another code gets
// nothing and leaves the data in place.
std::optional<QByteArray> SimulatedTelephoneBox::take(int channel, qint16 code)
{
    auto it = m_delivered.find(channel);
    if (it == m_delivered.end() || it->code != code)
        return std::nullopt;
    const QByteArray data = it->data;
    m_delivered.erase(it);
    return data;
}

bool SimulatedTelephoneBox::ring(int channel)
{
    return queue(channel, BoxEventCode::Ring);
}

bool SimulatedTelephoneBox::fskCallerId(int channel, const QString &number)
{
    return queue(channel, BoxEventCode::FskCallerId, number.toLatin1());
}

bool SimulatedTelephoneBox::dtmfCallerId(int channel, const QString &number)
{
    return queue(channel, BoxEventCode::DtmfCallerId, number.toLatin1());
}

bool SimulatedTelephoneBox::dtmfKey(int channel, char key)
{
    return queue(channel, BoxEventCode::DtmfKey, QByteArray(1, key));
}

bool SimulatedTelephoneBox::offHook(int channel)
{
    return queue(channel, BoxEventCode::OffHook);
}

bool SimulatedTelephoneBox::hangUp(int channel)
{
    return queue(channel, BoxEventCode::HangUp);
}

bool SimulatedTelephoneBox::disconnect(int channel)
{
    return queue(channel, BoxEventCode::Disconnect);
}

bool SimulatedTelephoneBox::connectLine(int channel)
{
    return queue(channel, BoxEventCode::Connect);
}

// The answer delay is read when a call comes in, the talk time only when it is answered, so a
// change during ringing still affects that call's length.
void SimulatedTelephoneBox::setCallTiming(int answerAfterMs, int talkMs)
{
    m_answerAfterMs = qMax(0, answerAfterMs);
    m_talkMs = qMax(0, talkMs);
}

// For a held call the refusal check is skipped, since it would report the call's own hold as busy.
// After a false the hold may still stand, so the caller has to release it, as ringKept() does.
bool SimulatedTelephoneBox::incomingCall(int channel, const QString &number, const QDeadlineTimer &deadline, bool held)
{
    if (!held && !refusal(channel).isEmpty())
        return false;
    const quint64 call = ++m_lastCall;
    {
        QMutexLocker locked(&m_lines->m_lock);
        // Removing the hold comes last in the condition, so it is used up only when every other
        // check has passed.
        if (held) {
            // The hold is this call's: the line rings it unless the box has closed since.
            if (!m_lines->m_open || !hasChannel(channel) || m_lines->m_busy.contains(channel)
                || !m_lines->m_held.remove(channel))
                return false;
        }
        m_lines->m_busy.insert(channel, call);
    }
    // Both events carry the same call number and deadline, so they can be dropped together. The
    // signal follows them, so a slot that polls at once finds the whole call.
    queue(channel, BoxEventCode::Ring, {}, call, deadline);
    queue(channel, BoxEventCode::FskCallerId, number.toLatin1(), call, deadline);
    emit callQueued();
    // The box may be closed before the call ends, or the call taken back; then the rest
    // of the call is dropped. The hang-up is timed from the answer, so that it never
    // comes before it: a zero timer is a posted call, which a busy loop may run after a
    // later timer.
    QTimer::singleShot(m_answerAfterMs, this, [this, channel, call] {
        if (!underWay(channel, call))
            return;
        if (!isOpen()) {
            underWay(channel, call, true);
            return;
        }
        offHook(channel);
        QTimer::singleShot(m_talkMs, this, [this, channel, call] {
            if (!underWay(channel, call))
                return;
            if (isOpen())
                hangUp(channel);
            // The line is freed once the hang-up is queued, not when it is polled.
            underWay(channel, call, true);
        });
    });
    return true;
}

// Works only while the caller ID is still queued; once polled, the call can no longer be taken
// back and this gives false.
bool SimulatedTelephoneBox::withdrawCall(int channel)
{
    const quint64 call = waitingCall(channel);
    if (call == 0)
        return false;
    dropCall(channel, call);
    return true;
}

// Looks for the caller ID rather than the ring, so a call whose ring was already polled still
// counts as waiting. 0 means none.
quint64 SimulatedTelephoneBox::waitingCall(int channel) const
{
    for (const Queued &q : m_events) {
        if (q.call != 0 && q.event.channel == channel && q.event.code == BoxEventCode::FskCallerId)
            return q.call;
    }
    return 0;
}

void SimulatedTelephoneBox::dropCall(int channel, quint64 call)
{
    m_events.removeIf([call](const Queued &q) { return q.call == call; });
    underWay(channel, call, true);
}

// Reads the unlocked event queue, so it must stay on the box's thread; other threads ask the Lines
// object.
QString SimulatedTelephoneBox::refusal(int channel) const
{
    if (QString why = m_lines->refusal(channel); !why.isEmpty())
        return why;
    // Also while the caller ID of the line's last call waits for the poll.
    if (waitingCall(channel) != 0)
        return QStringLiteral("线路 %1 正在通话").arg(channel);
    return {};
}

bool SimulatedTelephoneBox::isRecording(int channel) const
{
    return m_recordings.count(channel) > 0;
}

// An 11-byte text in an 8-byte buffer leaves 7 bytes and the zero. An empty buffer is left alone,
// and bytes after the zero keep their old values.
void SimulatedTelephoneBox::fill(QByteArray &buffer, const QByteArray &text)
{
    // The library writes from the start of the caller's buffer and never past its end,
    // leaving a terminating zero.
    const qsizetype room = qMax<qsizetype>(0, buffer.size() - 1);
    const qsizetype n = qMin(room, text.size());
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = text.at(i);
    if (n < buffer.size())
        buffer[n] = '\0';
}

qint16 SimulatedTelephoneBox::GX_InitializeSystem()
{
    QMutexLocker locked(&m_lines->m_lock);
    m_lines->m_open = true;
    return 0;
}

qint16 SimulatedTelephoneBox::GX_GetTotalChannelCount()
{
    return static_cast<qint16>(m_channels);
}

qint16 SimulatedTelephoneBox::GX_OpenChannel(qint16 channel)
{
    return isOpen() && hasChannel(channel) ? 0 : 1;
}

qint16 SimulatedTelephoneBox::GX_GetTotalFaxChannel()
{
    return static_cast<qint16>(m_faxChannels);
}

qint16 SimulatedTelephoneBox::GX_GetMessageForWindows(qint16, BoxEvent &event)
{
    if (!isOpen())
        return 1;
    // A call whose caller gave up before the poll came to it rings no more.
    while (!m_events.isEmpty() && m_events.head().call != 0 && m_events.head().deadline.hasExpired())
        dropCall(m_events.head().event.channel, m_events.head().call);
    if (m_events.isEmpty())
        return 1;
    const Queued next = m_events.dequeue();
    event = next.event;
    // Data is kept for one event per channel: the next event on that channel replaces or removes
    // it, so the poller must fetch it before then.
    if (next.event.code == BoxEventCode::FskCallerId || next.event.code == BoxEventCode::DtmfCallerId
        || next.event.code == BoxEventCode::DtmfKey)
        m_delivered.insert(next.event.channel, Delivered { next.event.code, next.data });
    else
        m_delivered.remove(next.event.channel);
    return 0;
}

qint16 SimulatedTelephoneBox::GX_GetFskCallerID(qint16 channel, QByteArray &time, QByteArray &number, QByteArray &name)
{
    const auto data = take(channel, BoxEventCode::FskCallerId);
    if (!data || data->isEmpty())
        return 1;
    // The time is that of the fetch, not of the ring: 5 March, 14:07 becomes 03051407.
    fill(time, appClock().now().toString(QStringLiteral("MMddHHmm")).toLatin1());
    fill(number, *data);
    fill(name, QByteArray());
    return 0;
}

qint16 SimulatedTelephoneBox::GX_StartDetectCallerID(qint16 channel)
{
    return hasChannel(channel) ? 0 : 1;
}

qint16 SimulatedTelephoneBox::GX_GetDTMFCallerID(qint16 channel, QByteArray &number)
{
    const auto data = take(channel, BoxEventCode::DtmfCallerId);
    if (!data || data->isEmpty())
        return 1;
    fill(number, *data);
    return 0;
}

// Gives one key per delivered event, however many `count` asks for.
qint16 SimulatedTelephoneBox::GX_GetDTMFKey(qint16 channel, qint16 count, char &key)
{
    const auto data = take(channel, BoxEventCode::DtmfKey);
    if (count < 1 || !data || data->isEmpty())
        return 1;
    key = data->at(0);
    return 0;
}

qint16 SimulatedTelephoneBox::GX_StartRecordWaveFile(qint16 channel, const QString &path, qint32, qint32, quint8)
{
    if (!isOpen() || !hasChannel(channel) || m_refuseRecording || path.isEmpty())
        return 1;
    // The earlier recording is finished before the new file is opened, so it ends even when that
    // opening fails.
    finishRecording(channel); // one recording a channel
    Recording rec;
    rec.writer = std::make_unique<WaveFileWriter>(kSampleRate, 1);
    if (!rec.writer->open(path))
        return 1;
    rec.running.start();
    m_lastRecording.insert(channel, path);
    m_recordings.emplace(channel, std::move(rec));
    return 0;
}

qint16 SimulatedTelephoneBox::GX_StopRecordVoice(qint16 channel)
{
    finishRecording(channel);
    return 0;
}

// The sound is written here in one go, from the time elapsed since the start: a recording stopped
// after 120 ms gets 500 ms of tone. Does nothing when the channel is not recording.
void SimulatedTelephoneBox::finishRecording(int channel)
{
    auto it = m_recordings.find(channel);
    if (it == m_recordings.end())
        return;
    const qint64 ms = qBound(kShortestRecordingMs, it->second.running.elapsed(), kLongestRecordingMs);
    writeLineSound(*it->second.writer, ms);
    it->second.writer->close();
    m_recordings.erase(it);
}

qint16 SimulatedTelephoneBox::GX_StopFaxOperate(qint16 channel)
{
    return channel >= 0 && channel < m_faxChannels ? 0 : 1;
}

qint16 SimulatedTelephoneBox::GX_CloseFaxChannel(qint16 channel)
{
    return channel >= 0 && channel < m_faxChannels ? 0 : 1;
}

qint16 SimulatedTelephoneBox::GX_CloseFaxFunction()
{
    return 0;
}

qint16 SimulatedTelephoneBox::GX_CloseSystem()
{
    while (!m_recordings.empty())
        finishRecording(m_recordings.begin()->first);
    {
        // A line held for a handed-over call stays held: that call is taken without the box.
        QMutexLocker locked(&m_lines->m_lock);
        m_lines->m_open = false;
        // With the busy entries gone, timers of calls from before the closing find no call of
        // theirs and do nothing, even if the box is opened again meanwhile.
        m_lines->m_busy.clear();
    }
    m_events.clear();
    m_delivered.clear();
    return 0;
}
