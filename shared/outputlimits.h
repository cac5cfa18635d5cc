// The output settings the suite accepts, one rule for the movie editor's settings panel, its presets and the
// conversion tools: whole numbers in plain decimal form within these ranges. Plain C++, so the tools take
// it without Qt.
#pragma once

#include <string>

namespace outputlimits {

// MPEG-1 headers hold 12-bit sizes (even ones here, as the panel evens them) and the bit rate in units of
// 400 bit/s in 18 bits. The encoder starts with any rate the header holds; whether it can keep to a low
// one depends on the movie, which is measured once it is made.
constexpr long long kMinOutputSide = 2, kMaxOutputSide = 4094;
constexpr long long kMinVideoKbps = 1, kMaxVideoKbps = 104000;
constexpr long long kMinAudioKbps = 8, kMaxAudioKbps = 448;

// Why an audio bit rate outside the range above is refused, for the tools that take one.
inline std::string audioKbpsRangeText() {
    return "audio bit rate must be " + std::to_string(kMinAudioKbps) + " to " + std::to_string(kMaxAudioKbps) +
           " kbit/s";
}

// Below about a tenth of a bit per pixel and picture, an intra picture twice a second would take most of
// the rate: the encoder then lets the pictures refer back further.
constexpr bool isLowVideoRate(long long bitsPerSecond, long long width, long long height,
                              double picturesPerSecond) {
    return static_cast<double>(bitsPerSecond) < 0.1 * static_cast<double>(width * height) * picturesPerSecond;
}

}  // namespace outputlimits
