// Limits on what a file may declare: picture sizes, picture rates and sample rates. Every size or rate the
// tools take from a file passes these checks before anything is allocated or counted from it, so that a
// crafted header can neither exhaust memory nor make a tool write without end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/samplerates.h"

namespace convkit {

// Largest side and area of a picture; 16384 x 16384 is 2^28 pixels.
constexpr long long kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 1LL << 28;

constexpr bool pictureSizeOk(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Picture rates from one picture every ten seconds to a thousand per second, as fractions whose terms fit
// the 32-bit numbers the media libraries keep them in.
constexpr long long kMinRateNum = 1, kMinRateDen = 10;
constexpr long long kMaxRate = 1000;
constexpr long long kMaxRateTerm = 2147483647;

constexpr bool pictureRateOk(long long num, long long den) {
    return num > 0 && den > 0 && num <= kMaxRateTerm && den <= kMaxRateTerm && num <= kMaxRate * den &&
           num * kMinRateDen >= kMinRateNum * den;
}

// At the slowest rate allowed, one picture stands for this long; a time stamp gap never makes a picture
// repeat for longer.
constexpr long long kMaxPictureSeconds = kMinRateDen / kMinRateNum;

// Sample rates a sound file may declare: from the suite's floor, below which a resampled sound would grow
// thousands of times over, to a ceiling beyond any real recording.
constexpr long long kMaxSampleRate = 768000;
constexpr bool sampleRateOk(long long rate) {
    return samplerates::reachesFloor(rate) && rate <= kMaxSampleRate;
}

// a * b, false when it does not fit.
inline bool checkedMul(size_t a, size_t b, size_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

}  // namespace convkit
