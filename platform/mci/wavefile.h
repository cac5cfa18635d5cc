// RIFF WAVE files of PCM sound: the format record, reading any well-formed PCM file and writing the plain
// 44-byte header the editor's files rely on.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/wav/wavheader.h"

namespace mci {

// Byte size of the header this layer writes.
using wav::kWaveHeaderSize;

struct WaveFormat {
    int channels = 1;
    int samplesPerSec = 11025;
    int bitsPerSample = 8;

    int blockAlign() const { return channels * bitsPerSample / 8; }
    int bytesPerSec() const { return blockAlign() * samplesPerSec; }
    // 1 or 2 channels of 8- or 16-bit samples at a rate the reader accepts (wav::isPlayableLayout).
    bool isPlayable() const;
    bool operator==(const WaveFormat& o) const {
        return channels == o.channels && samplesPerSec == o.samplesPerSec && bitsPerSample == o.bitsPerSample;
    }
    bool operator!=(const WaveFormat& o) const { return !(*this == o); }
};

// The 44-byte header for PCM data of the given size.
QByteArray waveHeader(const WaveFormat& format, uint32_t dataSize);

// Reads a whole WAVE file image. Chunks other than "fmt " and "data" are skipped; a data size larger than
// the file (an unfinished write) is cut to what is there; a partial last block is dropped.
// Returns an mci::Error code (0, InvalidFile).
int parseWave(const QByteArray& bytes, WaveFormat* format, QByteArray* data);

// The largest file loadWaveFile reads: the editor's header holds signed 32-bit sizes, so none of the files
// the suite writes is larger, and a device holds the whole sound in memory.
inline constexpr qint64 kMaxWaveFileBytes = INT32_MAX;

// File forms of the above. Reading takes only a regular file of at most kMaxWaveFileBytes: FileNotFound
// (missing, unreadable, or not a regular file), OutOfMemory (larger), InvalidFile. Writing replaces path
// only once every byte is on disk, else FileNotSaved and path is as it was. why (optional) gets the file and
// the system's reason for a failure.
int loadWaveFile(const QString& path, WaveFormat* format, QByteArray* data, QString* why = nullptr);
int saveWaveFile(const QString& path, const WaveFormat& format, const QByteArray& data, QString* why = nullptr);

}  // namespace mci
