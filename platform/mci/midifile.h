// Standard MIDI file timing: the tempo map and the length of a song, so the sequencer can answer length
// and position queries in milliseconds without playing the file first.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace mci {

struct MidiTiming {
    int division = 96;            // ticks per quarter note (or per SMPTE frame)
    double smpteTicksPerSec = 0;  // non-zero for SMPTE timing
    struct Tempo {
        int64_t tick;
        int64_t usPerQuarter;
    };
    std::vector<Tempo> tempos;  // sorted by tick, first at tick 0
    int64_t lastTick = 0;       // tick of the last event of any track
    // Byte offsets of the three data bytes of every tempo event that says 0 microseconds per quarter note.
    // Such a tempo would make every later beat last no time at all; it counts as the default tempo.
    std::vector<qsizetype> zeroTempoAt;

    double ticksToMs(int64_t tick) const;
    int64_t msToTicks(double ms) const;
    int64_t lengthMs() const { return static_cast<int64_t>(ticksToMs(lastTick) + 0.5); }
};

// Reads the header and every track's events. False for anything that is not a well-formed SMF file.
bool parseMidiTiming(const QByteArray& bytes, MidiTiming* timing);

// The song with every tempo of 0 written as the default tempo, so that a synthesizer reading the file
// keeps the same time as the timing above.
QByteArray withDefaultForZeroTempo(const QByteArray& bytes, const MidiTiming& timing);

}  // namespace mci
