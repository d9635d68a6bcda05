/*
 * Turns line error codes into text, routes provider messages to the line object they belong to,
 * and reads and writes the byte blocks exchanged with the provider. A line object enters a
 * mutex-guarded table when it is made and gets a key; the key travels through the provider as the
 * callback instance and comes back to `lineCallbackFunc`, which looks it up and forwards the
 * message. On the buffer side `prepare` runs before a request, and `text` afterwards reads a field
 * through `bufferText`, which stays within the range reported as used.
 */
#include "TAPIDeclare.h"

#include "cTAPILine.h"

#include <QHash>
#include <QMutex>
#include <QtEndian>
#include <iterator>

namespace TAPIDeclare
{

namespace
{
    constexpr quint32 kFirstLineError = 0x80000001;

    // One text per code from 0x80000001 up, in code order; the codes without one are null.
    const char *const kLineErrorTexts[] = {
        "Allocated",
        "Bad Device ID",
        "Bearer Mode Unavail",
        nullptr, // 0x80000004
        "Call UnAvail",
        "Completion Overrun",
        "Conference Full",
        "Dial Billing",
        "Dial Dialtone",
        "Dial Prompt",
        "Dial Quiet",
        "Incompatible API Version",
        "Incompatible Ext Version",
        "Ini File Corrupt",
        "In Use",
        "Invalid Address",
        "Invalid Address ID",
        "Invalid Address Mode",
        "Invalid Address State",
        "Invalid App Handle",
        "Invalid App Name",
        "Invalid Bearer Mode",
        "Invalid Call Completion Mode",
        "Invalid Call Handle",
        "Invalid Call Params",
        "Invalid Call Privilege",
        "Invalid Call Select",
        "Invalid Call State",
        "Invalid Call State List",
        "Invalid Card",
        "Invalid Completion ID",
        "Invalid Conf Call Handle",
        "Invalid Consult Call Handle",
        "Invalid Country Code",
        "Invalid Device Class",
        "Invalid Device Handle",
        nullptr, // 0x80000025
        "Invalid Digit List",
        "Invalid Digit Mode",
        "Invalid Digits",
        "Invalid Ext Version",
        "Invalid Group ID",
        "Invalid Line Handle",
        "Invalid Line State",
        "Invalid Location",
        "Invalid Media List",
        "Invalid Media Mode",
        "Invalid Message ID",
        nullptr, // 0x80000031
        "Invalid Param",
        "Invalid Park ID",
        "Invalid Park Mode",
        "Invalid Pointer",
        "Invalid Priv Select",
        "Invalid Rate",
        "Invalid Request Mode",
        "Invalid Terminal ID",
        "Invalid Terminal Mode",
        "Invalid Time Out",
        "Invalid Tone",
        "Invalid Tone List",
        "Invalid Tone Mode",
        "Invalid Transfer Mode",
        "Line Mapper Failed",
        "No Conference",
        "No Device",
        "No Driver",
        "No Memory",
        "No Request",
        "Not Owner",
        "Not Registered",
        "Operation Failed",
        "Operation Unavailable",
        "Rate Unavailable",
        "Resource Unavailable",
        "Request Overrun",
        "Structure Too Small",
        "Target Not found",
        "Target Self",
        "Uninitialized",
        "UserUser Info Too Big",
        "Re-init",
        "Address Blocked",
        "Billing Rejected",
        "Invalid Feature",
        "No Multiple Instance",
    };
    // 0x56 is 86 entries, covering 0x80000001 to 0x80000056. The position is the code, so a
    // dropped or doubled entry would shift every later text; the count catches that, but not two
    // swapped entries.
    static_assert(std::size(kLineErrorTexts) == 0x56);

    // The mutex guards the counter as well as the hash, so both are touched only while it is held.
    struct LineTable {
        QMutex mutex;
        QHash<quintptr, cTAPILine *> lines;
        quintptr lastKey = 0;
    };

    // Built on first use, so a line object made during static initialisation still finds a
    // constructed table.
    LineTable &lineTable()
    {
        static LineTable table;
        return table;
    }
}

QString ErrorString(qint32 code)
{
    // The subtraction is unsigned: 0x80000018 gives 23, "Invalid Call Handle", while 0 or a
    // positive code wraps to a huge index and fails the range test below.
    const quint32 index = quint32(code) - kFirstLineError;
    if (index < std::size(kLineErrorTexts) && kLineErrorTexts[index])
        return QString::fromLatin1(kLineErrorTexts[index]);
    return QStringLiteral("Unknown Error");
}

// Choosing the key and inserting it happen under one lock, so two objects made on different
// threads cannot get the same key. The first key is 1.
quintptr registerLineObject(cTAPILine *line)
{
    LineTable &table = lineTable();
    QMutexLocker lock(&table.mutex);
    // 0 means "not tied to a line" to the callback, so it is never a key.
    do
        ++table.lastKey;
    while (table.lastKey == 0 || table.lines.contains(table.lastKey));
    table.lines.insert(table.lastKey, line);
    return table.lastKey;
}

void unregisterLineObject(quintptr instance)
{
    LineTable &table = lineTable();
    QMutexLocker lock(&table.mutex);
    table.lines.remove(instance);
}

void lineCallbackFunc(quint32 hDevice, quint32 dwMessage, quintptr dwCallbackInstance, quintptr dwParam1,
    quintptr dwParam2, quintptr dwParam3)
{
    if (dwCallbackInstance == 0)
        return;
    // The lock covers the lookup only. The handler emits signals, and a slot that makes or
    // destroys a line object takes this same non-recursive mutex, which would deadlock if it were
    // still held here.
    cTAPILine *line = nullptr;
    {
        LineTable &table = lineTable();
        QMutexLocker lock(&table.mutex);
        line = table.lines.value(dwCallbackInstance);
    }
    // The object has ended (or the instance was never ours): nothing to hand it to.
    if (!line)
        return;
    line->lineProcHandler(hDevice, dwMessage, dwParam1, dwParam2, dwParam3);
}

// A field that does not fit whole into the block reads as 0, the same as one the provider left
// unfilled.
quint32 TapiBuffer::dword(int offset) const
{
    if (offset < 0 || offset + 4 > m_bytes.size())
        return 0;
    return qFromLittleEndian<quint32>(m_bytes.constData() + offset);
}

void TapiBuffer::setDword(int offset, quint32 value)
{
    if (offset < 0 || offset + 4 > m_bytes.size())
        return;
    qToLittleEndian<quint32>(value, m_bytes.data() + offset);
}

// Clearing also resets the used size, so after a request that fills nothing every text reads as
// empty instead of showing the previous answer.
void TapiBuffer::prepare(quint32 totalSize)
{
    m_bytes.fill('\0');
    setDword(VARSIZE::dwTotalSize, totalSize);
}

QString TapiBuffer::text(int sizeField, int offsetField) const
{
    // The words are read as signed, so a size with its top bit set counts as "0 or less".
    return bufferText(m_bytes, qint32(dword(offsetField)), qint32(dword(sizeField)));
}

QString bufferText(const QByteArray &buffer, qint64 offset, qint64 size)
{
    if (size <= 0 || offset <= 0)
        return {};
    qint64 filled = 0;
    if (buffer.size() >= VARSIZE::dwUsedSize + 4)
        filled = qMin<qint64>(qFromLittleEndian<quint32>(buffer.constData() + VARSIZE::dwUsedSize), buffer.size());
    // Compared by subtraction, so offset plus size is never formed. With 300 bytes filled and
    // offset 296, size 4 is read and size 5 gives "".
    if (offset >= filled || size > filled - offset)
        return {};
    QString text = QString::fromLocal8Bit(buffer.constData() + offset, size);
    if (text.indexOf(QChar(0)) == 1)
        text.remove(0, 8);
    // Searched only after the removal above; a position found earlier would cut a wide text to one
    // character.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

}
