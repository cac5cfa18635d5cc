// The output settings the suite accepts, one rule for the movie editor's settings panel, its presets and the
// conversion tools: whole numbers in plain decimal form within these ranges, and the lowest video rate a
// picture size can be held to. Plain C++, so the tools take it without Qt.
#pragma once

#include <algorithm>

namespace outputlimits {

// MPEG-1 headers hold 12-bit sizes (even ones here, as the panel evens them) and the bit rate in units of
// 400 bit/s in 18 bits.
constexpr long long kMinOutputSide = 2, kMaxOutputSide = 4094;
constexpr long long kMinVideoKbps = 16, kMaxVideoKbps = 104000;
constexpr long long kMinAudioKbps = 8, kMaxAudioKbps = 448;

// The lowest video rate (kbit/s) the encoder holds at a picture size, at up to 30 pictures a second: below
// it even the coarsest pictures take more. About 0.14 kbit/s per 16x16 block and 12 for the headers,
// measured on busy test pictures.
constexpr long long minVideoKbps(long long width, long long height) {
    const long long blocks = ((width + 15) / 16) * ((height + 15) / 16);
    return std::max(kMinVideoKbps, (14 * blocks + 1200 + 99) / 100);
}

// Below about a tenth of a bit per pixel and picture, an intra picture twice a second would take most of
// the rate: the encoder then lets the pictures refer back further.
constexpr bool isLowVideoRate(long long bitsPerSecond, long long width, long long height,
                              double picturesPerSecond) {
    return static_cast<double>(bitsPerSecond) < 0.1 * static_cast<double>(width * height) * picturesPerSecond;
}

}  // namespace outputlimits
