// The lowest sample rate the suite takes from a sound file: the editor's players, the recorder, the decoding
// library and the conversion tools all refuse sound below it. Header-only and free of Qt, so that the
// conversion tools and the decoding library share it.
#pragma once

namespace samplerates {

// At a few tens of hertz the sound server's sink gets periods of no whole sample and divides by zero, and
// the conversion tools, which resample to 32 kHz and up, would turn each input sample into thousands. 4000 Hz
// keeps the slowest sound files people have: 8 kHz telephone sound, 5512 Hz sound of old web movies, 7350 Hz
// AAC.
constexpr int kMinSampleRate = 4000;

// True for a rate of kMinSampleRate or more.
constexpr bool reachesFloor(long long rate) {
    return rate >= kMinSampleRate;
}

}  // namespace samplerates
