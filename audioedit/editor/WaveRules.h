// The working file's 44-byte PCM WAV header, the join of list files, and the numbers and time texts the
// audio editor shows. Plain rules without widgets, so they can be checked directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace soundloft {

// Layout of the header at the start of the working file and of every list file.
constexpr int kWaveHeaderSize = 44;
constexpr int kRiffSizeOffset = 4;
constexpr int kDataSizeOffset = 40;
// Bytes between the RIFF size field's end and the PCM data: RIFF size = data size + 36.
constexpr int32_t kRiffOverhead = kWaveHeaderSize - 8;

struct WaveHeader {
    int32_t riffSize = 0;
    int16_t formatTag = 1;
    int16_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bytesPerSecond = 0;
    int16_t blockAlign = 0;
    int16_t bitsPerSample = 0;
    int32_t dataSize = 0;
};

// True when a PCM layout fits the header's fields: 1 to 32767 channels and a byte rate that a signed 32-bit
// field holds (a hostile file may claim any rate).
bool waveLayoutFits(int channels, int sampleRate, bool eightBit);
// A header for decoded PCM with both sizes 0, as written before the decode starts. A layout that does not
// fit gives a header with channels, rates and block align 0, which nothing plays.
WaveHeader makeWaveHeader(int channels, int sampleRate, bool eightBit);
// Both size fields for a given number of PCM bytes.
void setDataSize(WaveHeader* header, int32_t dataBytes);
QByteArray waveHeaderBytes(const WaveHeader& header);
// False when the bytes do not start with a RIFF WAVE header of the layout above.
bool parseWaveHeader(const QByteArray& bytes, WaveHeader* header);
// Little-endian 32-bit value as it goes into the size fields.
QByteArray le32(int32_t value);

// Appends the PCM data of the list file source to target, whose sizes then count both; the target keeps
// its own format fields. A source shorter than a header adds nothing. False when a file cannot be used.
bool joinWaveFiles(const QString& target, const QString& source);

// Whole seconds of a millisecond value, rounded to nearest (ties to even, as the displays always did).
int64_t roundedSeconds(int64_t ms);
// "hh:mm:ss" of a millisecond value: rounded whole seconds, hours counted modulo 24.
QString timeText(int64_t ms);
// "hh:mm:ss" of a whole number of seconds (the mark labels show the slider's second).
QString secondsText(int64_t seconds);

// The leading number of a text, 0 when there is none (blanks are skipped, a decimal part is kept).
double leadingNumber(const QString& text);
// The go-to target in milliseconds of the three typed boxes; each product is rounded before the sum.
int64_t goToTarget(const QString& hours, const QString& minutes, const QString& seconds);

// The two cuts that leave [markIn, markOut) of a working element of the given length, in the order they are
// sent: everything after the out-point goes first, while positions still count from the file's start, then
// everything before the in-point. Both marks are then taken at the very sample they name in the source; a
// cut after a shift would round the out-point a second time, and one that stops at the player's rounded
// length can leave the file's last milliseconds behind. An out-point beyond the element counts as its end.
struct CutRange {
    int64_t from;
    int64_t to;
};
CutRange tailCut(int64_t markOut, int64_t length);
CutRange headCut(int64_t markIn);

}  // namespace soundloft
