// RIFF WAVE header reading (a chunk walk) and writing.
#include "platform/wav/wavheader.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>

#include "platform/wav/wavlayout.h"

namespace wav {

namespace {

// The extensible tag passes as PCM only when the chunk is at least 40 bytes long and its
// sub-format begins with the PCM tag.
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A format chunk shorter than this cannot hold the six fields read below, so it counts as damaged.
constexpr int kPlainFormatSize = 16;
// The extensible form's format chunk; its sub-format starts with the plain format's tag.
constexpr int kExtensibleFormatSize = 40;
// The sub-format's first two bytes sit at this offset in the chunk's body and are compared with
// the PCM tag.
constexpr int kSubFormatOffset = 24;

// The caller makes sure the bytes from at onward are there: four here, two for u16.
uint32_t u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
uint16_t u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
void put32(QByteArray* out, uint32_t v) {
    char raw[4];
    qToLittleEndian<quint32>(v, raw);
    out->append(raw, 4);
}

// Reads the format chunk's fields into header; the chunk of size bytes starts at the device's position.
ReadError readFormat(QIODevice& in, uint32_t size, Header* header) {
    if (size < kPlainFormatSize) return ReadError::DamagedFormat;
    // At most 40 bytes are read. For example, a 60-byte chunk reads 40, and the chunk walk skips
    // the rest by seeking past the chunk's full size.
    const int wanted = int(std::min<uint32_t>(size, kExtensibleFormatSize));
    const QByteArray fmt = in.read(wanted);
    if (fmt.size() < wanted) return ReadError::DamagedFormat;
    const uint16_t tag = u16(fmt, 0);
    header->formatTag = int16_t(tag);
    header->channels = int16_t(u16(fmt, 2));
    header->sampleRate = int32_t(u32(fmt, 4));
    header->bytesPerSecond = int32_t(u32(fmt, 8));
    header->blockAlign = int16_t(u16(fmt, 12));
    header->bitsPerSample = int16_t(u16(fmt, 14));
    // The size test guarantees that offset 24 lies within the 40 bytes read.
    const bool pcm =
        tag == uint16_t(kFormatPcm) || (tag == kFormatExtensible && size >= kExtensibleFormatSize &&
                                        u16(fmt, kSubFormatOffset) == uint16_t(kFormatPcm));
    if (!pcm) return ReadError::NotPcm;
    if (!isPlayableLayout(header->channels, header->bitsPerSample, header->sampleRate))
        return ReadError::UnsupportedLayout;
    return ReadError::None;
}

static_assert(kLayoutSize == kWaveHeaderSize && kLayoutFormatPcm == uint16_t(kFormatPcm));

}  // namespace

bool isPlayableLayout(int channels, int bitsPerSample, int sampleRate) {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplerates::reachesFloor(sampleRate) && sampleRate <= kMaxSampleRate;
}

Header pcmHeader(int channels, int sampleRate, int bitsPerSample) {
    Header h;
    h.channels = int16_t(channels);
    h.sampleRate = sampleRate;
    h.bitsPerSample = int16_t(bitsPerSample);
    // For example, 2 channels of 16 bits give a block of 4 bytes, and at 44100 Hz that is 176400
    // bytes per second.
    h.blockAlign = int16_t(channels * bitsPerSample / 8);
    h.bytesPerSecond = h.blockAlign * sampleRate;
    return h;
}

void setDataSize(Header* header, uint32_t dataBytes) {
    header->dataSize = int32_t(dataBytes);
    // For example, 1000 data bytes give a RIFF size of 1036.
    header->riffSize = int32_t(dataBytes + uint32_t(kRiffOverhead));
}

QByteArray le32(int32_t value) {
    QByteArray out;
    put32(&out, uint32_t(value));
    return out;
}

QByteArray waveHeaderBytes(const Header& h) {
    const std::array<uint8_t, kLayoutSize> bytes = headerLayout(
        uint32_t(h.riffSize), uint16_t(h.formatTag), uint16_t(h.channels), uint32_t(h.sampleRate),
        uint32_t(h.bytesPerSecond), uint16_t(h.blockAlign), uint16_t(h.bitsPerSample), uint32_t(h.dataSize));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

ReadError readHeader(QIODevice& in, Header* header, Samples* samples) {
    if (!in.seek(0)) return ReadError::NotWave;
    const QByteArray riff = in.read(12);
    // Bytes 4 to 7 hold the RIFF size; the form type at bytes 8 to 11 must be "WAVE".
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return ReadError::NotWave;
    header->riffSize = int32_t(u32(riff, 4));
    bool haveFormat = false;
    qint64 at = 12;
    // The walk ends with NoSamples once fewer than 8 bytes remain for a chunk header or a seek
    // fails.
    while (at + 8 <= in.size() && in.seek(at)) {
        const QByteArray chunk = in.read(8);
        if (chunk.size() < 8) break;
        const uint32_t size = u32(chunk, 4);
        const qint64 body = at + 8;
        if (chunk.startsWith("fmt ")) {
            const ReadError format = readFormat(in, size, header);
            if (format != ReadError::None) return format;
            haveFormat = true;
        } else if (chunk.startsWith("data")) {
            // The block size below relies on a format already read and checked.
            if (!haveFormat) return ReadError::SamplesBeforeFormat;
            header->dataSize = int32_t(size);
            // A file cut short claims more than it holds. For example, with 1000 bytes claimed,
            // 601 present and 4-byte blocks, 600 bytes are used.
            const qint64 there = std::min<qint64>(size, in.size() - body);
            // A format that passed isPlayableLayout makes this 1, 2 or 4, never zero.
            const qint64 block = header->channels * header->bitsPerSample / 8;
            samples->offset = body;
            samples->bytes = there / block * block;
            // The read of the format chunk may have moved the device, so it is put back at the
            // first sample as promised.
            in.seek(body);
            return ReadError::None;
        }
        // Odd-sized chunks carry one pad byte. For example, a 7-byte chunk at 12 puts the next one
        // at 28.
        at = body + size + (size & 1);
    }
    return ReadError::NoSamples;
}

QString errorText(ReadError error, const Header& header) {
    switch (error) {
        case ReadError::None:
            return QString();
        case ReadError::NotWave:
            return QStringLiteral("not a WAV file");
        case ReadError::DamagedFormat:
            return QStringLiteral("damaged format chunk");
        case ReadError::NotPcm:
            return QStringLiteral("not PCM samples");
        case ReadError::UnsupportedLayout:
            // The fields are shown as their stored unsigned values, so a large tag field never
            // prints as negative.
            return QStringLiteral("unsupported layout: %1 channels, %2 bits, %3 Hz")
                .arg(uint16_t(header.channels))
                .arg(uint16_t(header.bitsPerSample))
                .arg(header.sampleRate);
        case ReadError::SamplesBeforeFormat:
            return QStringLiteral("samples before their format");
        case ReadError::NoSamples:
            // It falls through to the final return.
            break;
    }
    return QStringLiteral("no samples");
}

ReadError readHeader(const QByteArray& bytes, Header* header, Samples* samples) {
    QBuffer in;
    in.setData(bytes);
    if (!in.open(QIODevice::ReadOnly)) return ReadError::NotWave;
    return readHeader(in, header, samples);
}

bool parseWaveHeader(const QByteArray& bytes, Header* header) {
    Samples samples;
    // Samples at 44 mean a 16-byte format chunk right after the RIFF header, directly followed by
    // the data chunk.
    return readHeader(bytes, header, &samples) == ReadError::None && samples.offset == kWaveHeaderSize;
}

}  // namespace wav
