// The working file's PCM layout, the join of list files, and the numbers and time texts the
// audio editor shows. Plain rules without widgets, so they can be checked directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/wav/wavheader.h"

namespace soundloft {

// The working file and every list file start with the plain 44-byte header.
using WaveHeader = wav::Header;
using wav::kDataSizeOffset;
using wav::kRiffOverhead;
using wav::kRiffSizeOffset;
using wav::kWaveHeaderSize;
using wav::le32;
using wav::parseWaveHeader;
using wav::setDataSize;
using wav::waveHeaderBytes;

// True when a PCM layout fits the header's fields: 1 to 32767 channels and a byte rate that a signed 32-bit
// field holds (a hostile file may claim any rate).
bool waveLayoutFits(int channels, int sampleRate, bool eightBit);
// A header for decoded PCM with both sizes 0, as written before the decode starts. A layout that does not
// fit gives a header with channels, rates and block align 0, which nothing plays.
WaveHeader makeWaveHeader(int channels, int sampleRate, bool eightBit);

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
