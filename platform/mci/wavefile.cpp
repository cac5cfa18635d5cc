// RIFF WAVE reading and writing for the command layer's wave elements.
#include "platform/mci/wavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/mci/mcierror.h"

namespace mci {

bool WaveFormat::isPlayable() const {
    return wav::isPlayableLayout(channels, bitsPerSample, samplesPerSec);
}

QByteArray waveHeader(const WaveFormat& format, uint32_t dataSize) {
    wav::Header header = wav::pcmHeader(format.channels, format.samplesPerSec, format.bitsPerSample);
    wav::setDataSize(&header, dataSize);
    return wav::waveHeaderBytes(header);
}

int parseWave(const QByteArray& bytes, WaveFormat* format, QByteArray* data) {
    wav::Header header;
    wav::Samples samples;
    if (wav::readHeader(bytes, &header, &samples) != wav::ReadError::None) return InvalidFile;
    format->channels = header.channels;
    format->samplesPerSec = header.sampleRate;
    format->bitsPerSample = header.bitsPerSample;
    *data = bytes.mid(samples.offset, samples.bytes);
    return NoError;
}

int loadWaveFile(const QString& path, WaveFormat* format, QByteArray* data) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) return FileNotFound;
    if (!f.open(QIODevice::ReadOnly)) return FileNotFound;
    return parseWave(f.readAll(), format, data);
}

int saveWaveFile(const QString& path, const WaveFormat& format, const QByteArray& data) {
    if (data.size() > static_cast<qsizetype>(UINT32_MAX - wav::kRiffOverhead)) return FileNotSaved;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return FileNotSaved;
    const QByteArray header = waveHeader(format, static_cast<uint32_t>(data.size()));
    if (f.write(header) != header.size() || f.write(data) != data.size()) return FileNotSaved;
    return f.commit() ? NoError : FileNotSaved;
}

}  // namespace mci
