/*
 * Writes samples in little-endian order behind a header that goes out twice: at opening with a
 * data size of 0, and at closing with the bytes counted by write(). The order is open(), any
 * number of write() calls, then close(), which the destructor also runs. Closing a writer that is
 * not open succeeds and does nothing.
 */
#include "WaveFileWriter.h"

#include <QByteArray>
#include <QtEndian>

namespace
{
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// The RIFF size fields are 32 bits wide.
constexpr qint64 kMaxDataBytes = 0xFFFFFFFFLL - (WaveFileWriter::kHeaderBytes - 8);
}

WaveFileWriter::WaveFileWriter(int sampleRate, int channels)
    : m_sampleRate(sampleRate)
    , m_channels(channels)
{
}

WaveFileWriter::~WaveFileWriter()
{
    close();
}

bool WaveFileWriter::open(const QString &path)
{
    close();
    m_dataBytes = 0;
    m_file.setFileName(path);
    // A customer's voice is for this user alone.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    // Flushed at once so that a reader finds the header while recording goes on. If that fails,
    // the new file is removed.
    if (!writeHeader() || !m_file.flush()) {
        m_file.close();
        m_file.remove();
        return false;
    }
    return true;
}

bool WaveFileWriter::writeHeader()
{
    constexpr quint16 bits = 16;
    // Bytes for one sample on every channel: mono gives 1 * 16 / 8 = 2, so 8000 samples a second
    // make 16000 bytes a second.
    const quint16 blockAlign = static_cast<quint16>(m_channels * bits / 8);
    QByteArray h;
    h.reserve(kHeaderBytes);
    h.append("RIFF", 4);
    put32(h, static_cast<quint32>(kHeaderBytes - 8 + m_dataBytes));
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    put32(h, 16); // size of the format chunk
    put16(h, 1); // PCM
    put16(h, static_cast<quint16>(m_channels));
    put32(h, static_cast<quint32>(m_sampleRate));
    put32(h, static_cast<quint32>(m_sampleRate) * blockAlign);
    put16(h, blockAlign);
    put16(h, bits);
    h.append("data", 4);
    put32(h, static_cast<quint32>(m_dataBytes));
    // Going back to the start overwrites the header in place and leaves the samples after it
    // untouched.
    return m_file.seek(0) && m_file.write(h) == h.size();
}

bool WaveFileWriter::write(const qint16 *samples, qint64 count)
{
    if (!isOpen() || count < 0)
        return false;
    const qint64 bytes = count * 2;
    // Checked before anything is written, so the 32-bit size fields cannot wrap.
    if (m_dataBytes + bytes > kMaxDataBytes)
        return false;
    QByteArray data(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        qToLittleEndian(samples[i], data.data() + i * 2);
    if (m_file.write(data) != bytes)
        return false;
    m_dataBytes += bytes;
    return true;
}

bool WaveFileWriter::close()
{
    if (!isOpen())
        return true;
    const bool ok = writeHeader() && m_file.flush();
    m_file.close();
    return ok;
}
