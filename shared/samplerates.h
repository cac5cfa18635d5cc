// The lowest sample rate the suite takes from a sound file: the editor's players, the recorder, the decoding
// library and the conversion tools all refuse sound below it. Header-only and free of Qt, so that the
// conversion tools and the decoding library share it.
#pragma once

namespace samplerates {

// Below a few hundred hertz the sound server's sink gets periods of no whole sample and fails, and the
// conversion tools would resample each input sample into thousands (a 1 Hz sound of a few kilobytes grew
// into hundreds of megabytes). 4000 Hz keeps the slowest sound files people have: 8 kHz telephone sound,
// 5512 Hz sound of old web movies, 7350 Hz AAC.
constexpr int kMinSampleRate = 4000;

constexpr bool aboveFloor(long long rate) {
    return rate >= kMinSampleRate;
}

}  // namespace samplerates
