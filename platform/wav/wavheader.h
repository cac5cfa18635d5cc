// RIFF WAVE headers of PCM sound: the one reader of WAV files from outside (the command layer, the MP3
// encoder and the audio editor's list all go through it) and the plain 44-byte header the suite writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>

#include "shared/samplerates.h"

class QIODevice;

namespace wav {

// Layout of the header this module writes.
constexpr int kWaveHeaderSize = 44;
constexpr int kRiffSizeOffset = 4;
constexpr int kDataSizeOffset = 40;
// Bytes between the RIFF size field's end and the PCM data: RIFF size = data size + 36.
constexpr int32_t kRiffOverhead = kWaveHeaderSize - 8;

constexpr int16_t kFormatPcm = 1;
constexpr int kMaxSampleRate = 384000;

// The fields of a header as they are stored.
struct Header {
    int32_t riffSize = 0;
    int16_t formatTag = kFormatPcm;
    int16_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bytesPerSecond = 0;
    int16_t blockAlign = 0;
    int16_t bitsPerSample = 0;
    int32_t dataSize = 0;
};

// 1 or 2 channels of 8- or 16-bit samples from the suite's lowest rate to 384 kHz: what the reader accepts.
bool isPlayableLayout(int channels, int bitsPerSample, int sampleRate);

// The header of PCM data in the given layout, with the block align and byte rate it implies and both sizes
// 0. The caller checks that the layout fits the 16- and 32-bit fields.
Header pcmHeader(int channels, int sampleRate, int bitsPerSample);
// Both size fields for a number of PCM bytes (up to 4 GB less the header).
void setDataSize(Header* header, uint32_t dataBytes);
// The 44 bytes of a header.
QByteArray waveHeaderBytes(const Header& header);
// A little-endian 32-bit value as it goes into the size fields.
QByteArray le32(int32_t value);

enum class ReadError {
    None,
    NotWave,
    DamagedFormat,
    NotPcm,
    UnsupportedLayout,
    SamplesBeforeFormat,
    NoSamples
};

// Where the samples of a file lie: from offset, whole blocks up to the end of the data chunk or of the
// file, whichever comes first (an unfinished write claims more than is there).
struct Samples {
    qint64 offset = 0;
    qint64 bytes = 0;
};

// Walks the chunks of a RIFF WAVE file from the device's start up to its data chunk, skipping any other
// chunk (padded to an even size) without reading it, so a crafted size costs nothing. The format must be
// PCM (or the extensible form of PCM) of a playable layout and come before the data. On success the device
// stands at the first sample. header holds the stored fields read so far, also on failure.
ReadError readHeader(QIODevice& in, Header* header, Samples* samples);
// The same over a file image in memory.
ReadError readHeader(const QByteArray& bytes, Header* header, Samples* samples);
// The reason for a message, e.g. "not PCM samples"; an unsupported layout names the layout.
QString errorText(ReadError error, const Header& header);

// True when bytes start with a readable header in the 44-byte layout above, the samples right after it
// (the bytes need not hold the samples).
bool parseWaveHeader(const QByteArray& bytes, Header* header);

}  // namespace wav
