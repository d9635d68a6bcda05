#pragma once
// A plain RIFF wave file of 16-bit PCM samples: the header is written when the file is
// opened and its two sizes are filled in when it is closed, so a file that is still
// being written is already a wave file (of no samples).

#include <QFile>
#include <QString>
#include <QtGlobal>

class WaveFileWriter
{
public:
    explicit WaveFileWriter(int sampleRate = 8000, int channels = 1);
    ~WaveFileWriter(); // closes the file
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    // Creates (or replaces) the file and writes the header; false when it cannot be written.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Appends interleaved samples; false when the file refuses them or would pass 4 GiB.
    bool write(const qint16 *samples, qint64 count);
    // Fills in the sizes and closes; false when that failed.
    bool close();

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    qint64 dataBytes() const { return m_dataBytes; }
    QString fileName() const { return m_file.fileName(); }

    static constexpr int kHeaderBytes = 44;

private:
    bool writeHeader();
    int m_sampleRate;
    int m_channels;
    qint64 m_dataBytes = 0;
    QFile m_file;
};
