// RIFF WAVE reading and writing for the command layer's wave elements.
#include "platform/mci/wavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "platform/mci/mcierror.h"

namespace mci {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}
uint16_t u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}
void put32(QByteArray& b, uint32_t v) {
    uchar raw[4];
    qToLittleEndian<quint32>(v, raw);
    b.append(reinterpret_cast<const char*>(raw), 4);
}
void put16(QByteArray& b, uint16_t v) {
    uchar raw[2];
    qToLittleEndian<quint16>(v, raw);
    b.append(reinterpret_cast<const char*>(raw), 2);
}

}  // namespace

bool WaveFormat::isPlayable() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplesPerSec > 0 && samplesPerSec <= 384000;
}

QByteArray waveHeader(const WaveFormat& format, uint32_t dataSize) {
    QByteArray h;
    h.reserve(kWaveHeaderSize);
    h.append("RIFF", 4);
    put32(h, dataSize + 36);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    put32(h, 16);
    put16(h, kFormatPcm);
    put16(h, static_cast<uint16_t>(format.channels));
    put32(h, static_cast<uint32_t>(format.samplesPerSec));
    put32(h, static_cast<uint32_t>(format.bytesPerSec()));
    put16(h, static_cast<uint16_t>(format.blockAlign()));
    put16(h, static_cast<uint16_t>(format.bitsPerSample));
    h.append("data", 4);
    put32(h, dataSize);
    return h;
}

int parseWave(const QByteArray& bytes, WaveFormat* format, QByteArray* data) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return InvalidFile;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return InvalidFile;
            const uint16_t tag = u16(bytes, body);
            // The extensible form is plain PCM when its sub-format starts with the PCM tag.
            const bool pcm =
                tag == kFormatPcm || (tag == kFormatExtensible && size >= 40 && body + 26 <= bytes.size() &&
                                      u16(bytes, body + 24) == kFormatPcm);
            if (!pcm) return InvalidFile;
            format->channels = u16(bytes, body + 2);
            format->samplesPerSec = static_cast<int>(u32(bytes, body + 4));
            format->bitsPerSample = u16(bytes, body + 14);
            if (!format->isPlayable()) return InvalidFile;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return InvalidFile;
            const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
            const qsizetype align = format->blockAlign();
            *data = bytes.mid(body, available / align * align);
            return NoError;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return InvalidFile;
}

int loadWaveFile(const QString& path, WaveFormat* format, QByteArray* data) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) return FileNotFound;
    if (!f.open(QIODevice::ReadOnly)) return FileNotFound;
    return parseWave(f.readAll(), format, data);
}

int saveWaveFile(const QString& path, const WaveFormat& format, const QByteArray& data) {
    if (data.size() > static_cast<qsizetype>(UINT32_MAX - 36)) return FileNotSaved;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return FileNotSaved;
    const QByteArray header = waveHeader(format, static_cast<uint32_t>(data.size()));
    if (f.write(header) != header.size() || f.write(data) != data.size()) return FileNotSaved;
    return f.commit() ? NoError : FileNotSaved;
}

}  // namespace mci
