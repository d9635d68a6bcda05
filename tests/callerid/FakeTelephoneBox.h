/*
 * Turns calls on the box into lines of text that a test can compare. A test makes a guard, which
 * builds the box and installs it. Each override lets the simulated base answer first, then hands
 * that answer to note(), which appends the line and returns the answer unchanged. The lines gather
 * in calls, which the test reads through the guard's box.
 */
#pragma once
// A simulated telephone box that also records each library call in order, installed
// for one test.

#include "callerid/SimulatedTelephoneBox.h"

#include <QStringList>

class RecordingTelephoneBox : public SimulatedTelephoneBox
{
public:
    using SimulatedTelephoneBox::SimulatedTelephoneBox;
    // One line for each noted call with its arguments written in, such as "GX_OpenChannel(2)".
    // Nothing here clears it.
    QStringList calls;

    qint16 GX_InitializeSystem() override
    {
        return note("GX_InitializeSystem()", SimulatedTelephoneBox::GX_InitializeSystem());
    }
    qint16 GX_GetTotalChannelCount() override
    {
        return note("GX_GetTotalChannelCount()", SimulatedTelephoneBox::GX_GetTotalChannelCount());
    }
    qint16 GX_OpenChannel(qint16 c) override
    {
        return note(QStringLiteral("GX_OpenChannel(%1)").arg(c), SimulatedTelephoneBox::GX_OpenChannel(c));
    }
    qint16 GX_GetTotalFaxChannel() override
    {
        return note("GX_GetTotalFaxChannel()", SimulatedTelephoneBox::GX_GetTotalFaxChannel());
    }
    // The poll is not noted: an empty queue is asked every tick.
    qint16 GX_GetFskCallerID(qint16 c, QByteArray &t, QByteArray &n, QByteArray &m) override
    {
        // Worked out before the base is called, because the buffers come by reference and the base
        // may fill them. Three buffers of exactly 200 zero bytes on channel 2 give
        // "GX_GetFskCallerID(2, zeroed)"; otherwise the line is "GX_GetFskCallerID(2)".
        const bool zeroed = t == QByteArray(200, '\0') && n == QByteArray(200, '\0') && m == QByteArray(200, '\0');
        return note(QStringLiteral("GX_GetFskCallerID(%1%2)").arg(c).arg(zeroed ? ", zeroed" : ""),
            SimulatedTelephoneBox::GX_GetFskCallerID(c, t, n, m));
    }
    qint16 GX_StartDetectCallerID(qint16 c) override
    {
        return note(
            QStringLiteral("GX_StartDetectCallerID(%1)").arg(c), SimulatedTelephoneBox::GX_StartDetectCallerID(c));
    }
    qint16 GX_GetDTMFCallerID(qint16 c, QByteArray &n) override
    {
        const bool zeroed = n == QByteArray(200, '\0');
        return note(QStringLiteral("GX_GetDTMFCallerID(%1%2)").arg(c).arg(zeroed ? ", zeroed" : ""),
            SimulatedTelephoneBox::GX_GetDTMFCallerID(c, n));
    }
    qint16 GX_GetDTMFKey(qint16 c, qint16 count, char &key) override
    {
        return note(QStringLiteral("GX_GetDTMFKey(%1, %2)").arg(c).arg(count),
            SimulatedTelephoneBox::GX_GetDTMFKey(c, count, key));
    }
    qint16 GX_StartRecordWaveFile(qint16 c, const QString &path, qint32 o, qint32 l, quint8 f) override
    {
        return note(QStringLiteral("GX_StartRecordWaveFile(%1, %2, %3, %4, %5)").arg(c).arg(path).arg(o).arg(l).arg(f),
            SimulatedTelephoneBox::GX_StartRecordWaveFile(c, path, o, l, f));
    }
    qint16 GX_StopRecordVoice(qint16 c) override
    {
        return note(QStringLiteral("GX_StopRecordVoice(%1)").arg(c), SimulatedTelephoneBox::GX_StopRecordVoice(c));
    }
    qint16 GX_StopFaxOperate(qint16 c) override
    {
        return note(QStringLiteral("GX_StopFaxOperate(%1)").arg(c), SimulatedTelephoneBox::GX_StopFaxOperate(c));
    }
    qint16 GX_CloseFaxChannel(qint16 c) override
    {
        return note(QStringLiteral("GX_CloseFaxChannel(%1)").arg(c), SimulatedTelephoneBox::GX_CloseFaxChannel(c));
    }
    qint16 GX_CloseFaxFunction() override
    {
        return note("GX_CloseFaxFunction()", SimulatedTelephoneBox::GX_CloseFaxFunction());
    }
    qint16 GX_CloseSystem() override { return note("GX_CloseSystem()", SimulatedTelephoneBox::GX_CloseSystem()); }

private:
    // The base call stands in the argument list, so it has finished before the line is appended. A
    // call that answers with an error is noted like any other.
    qint16 note(const QString &call, qint16 result)
    {
        calls.append(call);
        return result;
    }
};

// Installs a recording box for the life of the guard.
struct TelephoneBoxGuard {
    // Held here as well as by the installation, so the test can read its calls.
    std::shared_ptr<RecordingTelephoneBox> box;
    explicit TelephoneBoxGuard(int channels = 4, int faxChannels = 1)
        : box(std::make_shared<RecordingTelephoneBox>(channels, faxChannels))
    {
        installTelephoneBox(box);
    }
    // Members are destroyed after this body, so the box is still alive during the call.
    ~TelephoneBoxGuard() { installTelephoneBox(nullptr); }
};
