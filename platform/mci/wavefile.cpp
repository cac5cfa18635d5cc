// RIFF WAVE reading and writing for the command layer's wave elements.
#include "platform/mci/wavefile.h"

#include "platform/fileio.h"
#include "platform/mci/mcierror.h"

namespace mci {

bool WaveFormat::isPlayable() const {
    return wav::isPlayableLayout(channels, bitsPerSample, samplesPerSec);
}

// The header is built from the format's three fields alone and only then given the data size, so
// one format yields the header for a sound of any length.
QByteArray waveHeader(const WaveFormat& format, uint32_t dataSize) {
    wav::Header header = wav::pcmHeader(format.channels, format.samplesPerSec, format.bitsPerSample);
    wav::setDataSize(&header, dataSize);
    return wav::waveHeaderBytes(header);
}

// format and data are written only after the header reads; on InvalidFile both are left exactly as
// the caller passed them.
int parseWave(const QByteArray& bytes, WaveFormat* format, QByteArray* data) {
    wav::Header header;
    wav::Samples samples;
    if (wav::readHeader(bytes, &header, &samples) != wav::ReadError::None) return InvalidFile;
    // data receives only the samples.bytes bytes starting at samples.offset that readHeader
    // located, so skipped chunks and a dropped partial block never reach it.
    format->channels = header.channels;
    format->samplesPerSec = header.sampleRate;
    format->bitsPerSample = header.bitsPerSample;
    *data = bytes.mid(samples.offset, samples.bytes);
    return NoError;
}

int loadWaveFile(const QString& path, WaveFormat* format, QByteArray* data, QString* why) {
    QByteArray bytes;
    // why goes to the reader itself, so a read failure returns here without another message; only
    // a parse failure gets its reason written below.
    if (const int e = readResult(fileio::readRegular(path, kMaxWaveFileBytes, &bytes, why))) return e;
    const int e = parseWave(bytes, format, data);
    if (e != NoError && why) *why = path + ": " + errorString(e);
    return e;
}

int saveWaveFile(const QString& path, const WaveFormat& format, const QByteArray& data, QString* why) {
    // Every RIFF size field is 32 bits, so the data plus kRiffOverhead must still fit in uint32_t;
    // the longest sound accepted is UINT32_MAX - kRiffOverhead bytes.
    if (data.size() > static_cast<qsizetype>(UINT32_MAX - wav::kRiffOverhead)) {
        if (why) *why = path + ": " + QStringLiteral("the sound is too long for a WAV file");
        return FileNotSaved;
    }
    fileio::StagedFile f;
    if (!f.open(path, why)) return FileNotSaved;
    // The size check above keeps this cast from wrapping.
    const QByteArray header = waveHeader(format, static_cast<uint32_t>(data.size()));
    // A write the disk refused is told by the commit, which then keeps the file that was there.
    if (f.write(header)) f.write(data);
    // commit is told the full expected length, header plus data, which is how it learns of a short
    // write.
    return f.commit(header.size() + data.size(), why) ? NoError : FileNotSaved;
}

}  // namespace mci
