// Small helpers of the command layer's tests: tones, wave and MIDI fixtures, loudness and tone levels,
// and whether a sound server answers.
#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QString>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <functional>

#include "platform/mci/wavefile.h"

namespace mcitest {

// Signed 16-bit interleaved samples of a sine tone at the given amplitude (0..1).
inline QByteArray tone(double hz, int ms, int rate = 44100, int channels = 2, double amplitude = 0.5) {
    const int frames = rate * ms / 1000;
    QByteArray pcm(frames * channels * 2, 0);
    auto* s = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) s[i * channels + c] = qToLittleEndian(v);
    }
    return pcm;
}

// Root mean square of the first channel of signed 16-bit interleaved samples, 0..1.
inline double rms(const QByteArray& pcm, int channels = 2) {
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / (2 * channels);
    if (frames == 0) return 0;
    double sum = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const double v = qFromLittleEndian(s[i * channels]) / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(frames));
}

// Amplitude (0..1) of one frequency in the first channel over the whole stretch (Goertzel). Other sounds
// on the shared test server (parallel tests) barely touch it unless they hold the same pitch.
inline double toneLevel(const QByteArray& pcm, double hz, int rate = 44100, int channels = 2) {
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / (2 * channels);
    if (frames == 0) return 0;
    const double w = 2 * M_PI * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const double s0 = qFromLittleEndian(s[i * channels]) / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(frames);
}

// The samples after the header of a file this layer wrote.
inline QByteArray waveData(const QByteArray& file) {
    mci::WaveFormat f;
    QByteArray data;
    return mci::parseWave(file, &f, &data) == 0 ? data : QByteArray("unreadable");
}

// A format-0 MIDI file: piano notes of the given length in quarter notes at 120 beats per minute, or with
// a tempo event of the given microseconds per quarter note at the start.
inline QByteArray midiSong(const QList<int>& notes, int quartersEach = 1, int usPerQuarter = -1) {
    QByteArray ev;
    if (usPerQuarter >= 0) {
        ev.append(QByteArray("\x00\xFF\x51\x03", 4));
        ev.append(char(usPerQuarter >> 16)).append(char(usPerQuarter >> 8)).append(char(usPerQuarter));
    }
    ev.append(QByteArray("\x00\xC0\x00", 3));  // acoustic grand piano
    const int ticks = 96 * quartersEach;
    for (int n : notes) {
        ev.append('\x00').append('\x90').append(char(n)).append('\x7F');
        ev.append(char(0x80 | (ticks >> 7))).append(char(ticks & 0x7F));
        ev.append('\x80').append(char(n)).append('\x00');
    }
    ev.append(QByteArray("\x00\xFF\x2F\x00", 4));
    QByteArray b("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14);
    b.append("MTrk", 4);
    const int len = ev.size();
    b.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
    return b + ev;
}

inline bool haveSoundServer() {
    return !QMediaDevices::defaultAudioOutput().isNull() && !QMediaDevices::defaultAudioInput().isNull();
}

inline bool waitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

}  // namespace mcitest
