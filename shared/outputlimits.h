// The output settings the suite accepts, one rule for the movie editor's settings panel, its presets and the
// conversion tools: whole numbers in plain decimal form within these ranges, and the lowest video rate a
// picture size can be held to. Plain C++, so the tools take it without Qt.
#pragma once

#include <algorithm>
#include <string>

namespace outputlimits {

// MPEG-1 headers hold 12-bit sizes (even ones here, as the panel evens them) and the bit rate in units of
// 400 bit/s in 18 bits.
constexpr long long kMinOutputSide = 2, kMaxOutputSide = 4094;
constexpr long long kMinVideoKbps = 16, kMaxVideoKbps = 104000;
constexpr long long kMinAudioKbps = 8, kMaxAudioKbps = 448;

// Why an audio bit rate outside the range above is refused, for the tools that take one.
inline std::string audioKbpsRangeText() {
    return "audio bit rate must be " + std::to_string(kMinAudioKbps) + " to " + std::to_string(kMaxAudioKbps) +
           " kbit/s";
}

// The lowest video rate (kbit/s) the encoder holds to within 15 % at a picture size, at up to 30 pictures a
// second: below it even the coarsest pictures of a busy movie take more. About 0.35 kbit/s per 16x16 block
// and 95 for what every picture costs whatever its size, measured on ten-second movies of busy content
// (noise over a moving test pattern, a fractal zooming in) from 96x72 to 640x480, and at the rates just
// above isLowVideoRate's, where intra pictures come twice a second again.
constexpr long long minVideoKbps(long long width, long long height) {
    const long long blocks = ((width + 15) / 16) * ((height + 15) / 16);
    return std::max(kMinVideoKbps, (35 * blocks + 9500 + 99) / 100);
}

// Below about a tenth of a bit per pixel and picture, an intra picture twice a second would take most of
// the rate: the encoder then lets the pictures refer back further.
constexpr bool isLowVideoRate(long long bitsPerSecond, long long width, long long height,
                              double picturesPerSecond) {
    return static_cast<double>(bitsPerSecond) < 0.1 * static_cast<double>(width * height) * picturesPerSecond;
}

}  // namespace outputlimits
