#pragma once
// What the TAPI line class uses of the TAPI 2 line interface, under the interface's
// published names: the messages, call states and flags it acts on, the line error
// codes with their texts, the initialisation parameters, and the four variable-size
// structures it reads, kept as byte buffers with the offsets of the fields it reads.
// Also the line callback that the provider calls for every line message.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class cTAPILine;

namespace TAPIDeclare
{

// Line messages
constexpr quint32 LINE_CALLINFO = 1;
constexpr quint32 LINE_CALLSTATE = 2;
constexpr quint32 LINE_CLOSE = 3;
constexpr quint32 LINE_REPLY = 12;

// Call states (the first parameter of a call-state message)
constexpr quint32 LINECALLSTATE_IDLE = 0x1;
constexpr quint32 LINECALLSTATE_OFFERING = 0x2;
constexpr quint32 LINECALLSTATE_ACCEPTED = 0x4;
constexpr quint32 LINECALLSTATE_DIALTONE = 0x8;
constexpr quint32 LINECALLSTATE_DIALING = 0x10;
constexpr quint32 LINECALLSTATE_RINGBACK = 0x20;
constexpr quint32 LINECALLSTATE_BUSY = 0x40;
constexpr quint32 LINECALLSTATE_SPECIALINFO = 0x80;
constexpr quint32 LINECALLSTATE_CONNECTED = 0x100;
constexpr quint32 LINECALLSTATE_PROCEEDING = 0x200;
constexpr quint32 LINECALLSTATE_ONHOLD = 0x400;
constexpr quint32 LINECALLSTATE_DISCONNECTED = 0x4000;

// Changed item of a call-information message that concerns the caller ID
constexpr quint32 LINECALLINFOSTATE_CALLERID = 0x8000;

// Capability bits
constexpr quint32 LINEBEARERMODE_VOICE = 0x1;
constexpr quint32 LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;

// Call privileges for opening a line
constexpr quint32 LINECALLPRIVILEGE_NONE = 0x1;
constexpr quint32 LINECALLPRIVILEGE_MONITOR = 0x2;
constexpr quint32 LINECALLPRIVILEGE_OWNER = 0x4;

// Initialisation: messages arrive through a hidden window of the provider
constexpr quint32 LINEINITIALIZEEXOPTION_USEHIDDENWINDOW = 1;

constexpr quint32 STRINGFORMAT_ASCII = 1;

// The line error codes that this program's own code produces or names
constexpr qint32 LINEERR_ALLOCATED = qint32(0x80000001);
constexpr qint32 LINEERR_BADDEVICEID = qint32(0x80000002);
constexpr qint32 LINEERR_CALLUNAVAIL = qint32(0x80000005);
constexpr qint32 LINEERR_INCOMPATIBLEAPIVERSION = qint32(0x8000000C);
constexpr qint32 LINEERR_INUSE = qint32(0x8000000F);
constexpr qint32 LINEERR_INVALADDRESSID = qint32(0x80000011);
constexpr qint32 LINEERR_INVALAPPHANDLE = qint32(0x80000014);
constexpr qint32 LINEERR_INVALCALLHANDLE = qint32(0x80000018);
constexpr qint32 LINEERR_INVALDEVICECLASS = qint32(0x80000023);
constexpr qint32 LINEERR_INVALLINEHANDLE = qint32(0x8000002B);
constexpr qint32 LINEERR_INVALPARAM = qint32(0x80000032);
constexpr qint32 LINEERR_INVALPOINTER = qint32(0x80000035);
constexpr qint32 LINEERR_NODEVICE = qint32(0x80000042);
constexpr qint32 LINEERR_NODRIVER = qint32(0x80000043);
constexpr qint32 LINEERR_NOMEM = qint32(0x80000044);
constexpr qint32 LINEERR_OPERATIONFAILED = qint32(0x80000048);
constexpr qint32 LINEERR_OPERATIONUNAVAIL = qint32(0x80000049);
constexpr qint32 LINEERR_RESOURCEUNAVAIL = qint32(0x8000004B);
constexpr qint32 LINEERR_STRUCTURETOOSMALL = qint32(0x8000004D);
constexpr qint32 LINEERR_UNINITIALIZED = qint32(0x80000050);
constexpr qint32 LINEERR_REINIT = qint32(0x80000052);
constexpr qint32 LINEERR_NOMULTIPLEINSTANCE = qint32(0x80000056);

// The text of a line error code; "Unknown Error" for any code without one.
QString ErrorString(qint32 code);

// Handles are 32-bit numbers; 0 is no handle.
using HLINEAPP = quint32;
using HLINE = quint32;
using HCALL = quint32;

// The callback handed to the provider at initialisation: device (call or line handle),
// message, the callback instance given when the line was opened, three parameters.
using LINECALLBACK = void (*)(quint32 hDevice, quint32 dwMessage, quintptr dwCallbackInstance, quintptr dwParam1,
    quintptr dwParam2, quintptr dwParam3);

// The line callback of this program: hands a message to the live line object that its
// callback instance names, and drops it when there is none.
void lineCallbackFunc(quint32 hDevice, quint32 dwMessage, quintptr dwCallbackInstance, quintptr dwParam1,
    quintptr dwParam2, quintptr dwParam3);

// The table of live line objects that the callback looks in. A line object enters it when
// it is made and leaves it when it ends; its key is what it hands the provider as the
// callback instance. Keys are never given twice, so a message for an object that has
// ended finds nothing even when a new object sits at the same address.
quintptr registerLineObject(cTAPILine *line);
void unregisterLineObject(quintptr instance);

struct LINEEXTENSIONID {
    quint32 dwExtensionID0 = 0;
    quint32 dwExtensionID1 = 0;
    quint32 dwExtensionID2 = 0;
    quint32 dwExtensionID3 = 0;
};

struct LINEINITIALIZEEXPARAMS {
    quint32 dwTotalSize = 0;
    quint32 dwNeededSize = 0;
    quint32 dwUsedSize = 0;
    quint32 dwOptions = 0;
    quint32 hEvent = 0;
    quint32 dwCompletionKey = 0;
};
constexpr quint32 LINEINITIALIZEEXPARAMS_SIZE = 24;

// Field offsets of the variable-size structures. Every one starts with its total size
// (what the caller made room for), the size the provider needed, and the size it filled.
namespace VARSIZE
{
    constexpr int dwTotalSize = 0;
    constexpr int dwNeededSize = 4;
    constexpr int dwUsedSize = 8;
}

namespace LINEDEVCAPS
{
    constexpr int FixedSize = 236;
    constexpr int BufferSize = FixedSize + 2049;
    constexpr int dwProviderInfoSize = 12;
    constexpr int dwProviderInfoOffset = 16;
    constexpr int dwSwitchInfoSize = 20;
    constexpr int dwSwitchInfoOffset = 24;
    constexpr int dwPermanentLineID = 28;
    constexpr int dwLineNameSize = 32;
    constexpr int dwLineNameOffset = 36;
    constexpr int dwStringFormat = 40;
    constexpr int dwAddressModes = 44;
    constexpr int dwNumAddresses = 48;
    constexpr int dwBearerModes = 52;
    constexpr int dwMaxRate = 56;
    constexpr int dwMediaModes = 60;
    constexpr int dwGenerateToneModes = 64;
    constexpr int dwGenerateToneMaxNumFreq = 68;
    constexpr int dwNumTerminals = 204;
}

namespace LINEADDRESSCAPS
{
    constexpr int FixedSize = 176;
    constexpr int BufferSize = FixedSize + 2049;
}

namespace LINECALLINFO
{
    constexpr int FixedSize = 296;
    constexpr int BufferSize = FixedSize + 2049;
    constexpr int hLine = 12;
    constexpr int dwCallerIDFlags = 108;
    constexpr int dwCallerIDSize = 112;
    constexpr int dwCallerIDOffset = 116;
}

namespace VARSTRING
{
    constexpr int FixedSize = 24;
    constexpr int BufferSize = FixedSize + 2049;
    constexpr int dwStringFormat = 12;
    constexpr int dwStringSize = 16;
    constexpr int dwStringOffset = 20;
}

// A variable-size structure as the provider sees it: a block of bytes of the size the
// caller made room for, with 32-bit little-endian fields.
class TapiBuffer
{
public:
    explicit TapiBuffer(int size)
        : m_bytes(size, '\0')
    {
    }

    int size() const { return int(m_bytes.size()); }
    quint32 dword(int offset) const;
    void setDword(int offset, quint32 value);
    // Zeroes the whole block and sets its total size, as before each request.
    void prepare(quint32 totalSize);
    const QByteArray &bytes() const { return m_bytes; }
    QByteArray &bytes() { return m_bytes; }

    // The text of a field given by the offsets of its size and offset words.
    QString text(int sizeField, int offsetField) const;

private:
    QByteArray m_bytes;
};

// The text of a field at `offset`, `size` bytes long, within a filled structure.
// Reads only inside the part the provider filled (its used size, never beyond the block):
// an offset of 0, a size of 0 or less, or a field reaching past the filled part gives "".
// The bytes are local 8-bit text. When the first NUL is the second character (a wide
// text handed over as bytes), the first eight characters are dropped; the text then ends
// at its first NUL.
QString bufferText(const QByteArray &buffer, qint64 offset, qint64 size);

}
