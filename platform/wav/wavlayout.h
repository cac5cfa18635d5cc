// The bytes of the plain 44-byte PCM header the suite writes, composed without Qt: the conversion tools
// write their WAV files with it, and wavheader.h's writer is built on it, so every header the suite writes
// comes from here.
#pragma once

#include <array>
#include <cstdint>

namespace wav {

constexpr int kLayoutSize = 44;
constexpr uint16_t kLayoutFormatPcm = 1;

// The 44 bytes of a header from its fields as they are stored, in the order of the file, little-endian.
inline std::array<uint8_t, kLayoutSize> headerLayout(uint32_t riffSize, uint16_t formatTag, uint16_t channels,
                                                     uint32_t sampleRate, uint32_t bytesPerSecond,
                                                     uint16_t blockAlign, uint16_t bitsPerSample,
                                                     uint32_t dataSize) {
    std::array<uint8_t, kLayoutSize> h{};
    const auto put = [&h](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    const auto text = [&h](int at, const char* s) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(s[i]);
    };
    text(0, "RIFF");
    put(4, riffSize, 4);
    text(8, "WAVE");
    text(12, "fmt ");
    put(16, 16, 4);  // the plain format chunk's size
    put(20, formatTag, 2);
    put(22, channels, 2);
    put(24, sampleRate, 4);
    put(28, bytesPerSecond, 4);
    put(32, blockAlign, 2);
    put(34, bitsPerSample, 2);
    text(36, "data");
    put(40, dataSize, 4);
    return h;
}

// The header of dataBytes of PCM samples in the given layout (up to 4 GB less the header).
inline std::array<uint8_t, kLayoutSize> pcmHeaderLayout(int channels, int sampleRate, int bitsPerSample,
                                                        uint32_t dataBytes) {
    const auto blockAlign = uint16_t(channels * bitsPerSample / 8);
    return headerLayout(dataBytes + uint32_t(kLayoutSize - 8), kLayoutFormatPcm, uint16_t(channels),
                        uint32_t(sampleRate), uint32_t(uint64_t(blockAlign) * uint32_t(sampleRate)),
                        blockAlign, uint16_t(bitsPerSample), dataBytes);
}

}  // namespace wav
