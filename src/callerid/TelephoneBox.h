#pragma once
// The USB telephone box, reached through the calls of its library that this program
// makes. The running program installs the box it finds (or the simulated one); tests
// install a recording double. Results are the library's 16-bit status numbers: 0 means
// done, anything else not done.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// The library's event record: the event code, then the channel it happened on.
struct BoxEvent {
    qint16 code = 0;
    qint16 channel = 0;
};

// The event codes the monitor acts on.
namespace BoxEventCode
{
constexpr qint16 FskCallerId = 0;
constexpr qint16 DtmfCallerId = 1;
constexpr qint16 DtmfKey = 3;
constexpr qint16 OffHook = 0x3001;
constexpr qint16 HangUp = 0x3002;
constexpr qint16 Ring = 0x3003;
constexpr qint16 Disconnect = 0x3004;
constexpr qint16 Connect = 0x3005;
}

class TelephoneBox
{
public:
    virtual ~TelephoneBox() = default;

    // Opening the box at start-up: the library, then each channel.
    virtual qint16 GX_InitializeSystem() = 0;
    virtual qint16 GX_GetTotalChannelCount() = 0;
    virtual qint16 GX_OpenChannel(qint16 channel) = 0;
    virtual qint16 GX_GetTotalFaxChannel() = 0;

    // The poll. `mode` is the number the program always passes (10).
    virtual qint16 GX_GetMessageForWindows(qint16 mode, BoxEvent &event) = 0;
    // Caller ID: the library writes into buffers the caller hands over filled with
    // characters of code 0 (the number goes into `number`).
    virtual qint16 GX_GetFskCallerID(qint16 channel, QByteArray &time, QByteArray &number, QByteArray &name) = 0;
    virtual qint16 GX_StartDetectCallerID(qint16 channel) = 0;
    virtual qint16 GX_GetDTMFCallerID(qint16 channel, QByteArray &number) = 0;
    virtual qint16 GX_GetDTMFKey(qint16 channel, qint16 count, char &key) = 0;
    virtual qint16 GX_StartRecordWaveFile(
        qint16 channel, const QString &path, qint32 offset, qint32 length, quint8 flags)
        = 0;
    virtual qint16 GX_StopRecordVoice(qint16 channel) = 0;

    // Closing the box, in this order, at the call-record window's unload.
    virtual qint16 GX_StopFaxOperate(qint16 channel) = 0;
    virtual qint16 GX_CloseFaxChannel(qint16 channel) = 0;
    virtual qint16 GX_CloseFaxFunction() = 0;
    virtual qint16 GX_CloseSystem() = 0;
};

// The box in use; a box that has no channels and does nothing until one is installed.
TelephoneBox &telephoneBox();
// Installs `box` (nullptr: back to the box that does nothing).
void installTelephoneBox(std::shared_ptr<TelephoneBox> box);
