#pragma once
// Reads back what a wave file's header says, to check a recording is a file players accept.

#include <QFile>
#include <QtEndian>

struct WaveFacts {
    bool riff = false; // "RIFF" ... "WAVE" with "fmt " and "data" where a plain PCM file has them
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 bits = 0;
    quint32 riffSize = 0;
    quint32 dataSize = 0;
    qint64 fileSize = 0;
    bool soundPresent = false; // some sample is not silence
};

inline WaveFacts readWave(const QString &path)
{
    WaveFacts f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    const QByteArray all = file.readAll();
    f.fileSize = all.size();
    if (all.size() < 44)
        return f;
    const char *d = all.constData();
    f.riff = all.startsWith("RIFF") && all.mid(8, 4) == "WAVE" && all.mid(12, 4) == "fmt " && all.mid(36, 4) == "data";
    f.riffSize = qFromLittleEndian<quint32>(d + 4);
    f.format = qFromLittleEndian<quint16>(d + 20);
    f.channels = qFromLittleEndian<quint16>(d + 22);
    f.sampleRate = qFromLittleEndian<quint32>(d + 24);
    f.byteRate = qFromLittleEndian<quint32>(d + 28);
    f.bits = qFromLittleEndian<quint16>(d + 34);
    f.dataSize = qFromLittleEndian<quint32>(d + 40);
    for (qsizetype i = 44; i + 1 < all.size(); i += 2) {
        if (qFromLittleEndian<qint16>(d + i) != 0) {
            f.soundPresent = true;
            break;
        }
    }
    return f;
}

// A PCM file whose sizes agree with its length.
inline bool wellFormedPcm(const WaveFacts &f)
{
    return f.riff && f.format == 1 && f.channels >= 1 && f.bits == 16 && f.sampleRate > 0
        && f.byteRate == f.sampleRate * f.channels * 2 && f.dataSize == f.fileSize - 44 && f.riffSize == f.fileSize - 8;
}
