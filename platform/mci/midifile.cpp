// Standard MIDI file reading for timing only: delta times, tempo meta events and track ends.
#include "platform/mci/midifile.h"

#include <algorithm>

namespace mci {

namespace {

// Tempos are microseconds per quarter note; at a division of 96, tick 192 at this tempo is 192 *
// 500000 / 96 / 1000 = 1000 ms.
constexpr int64_t kDefaultUsPerQuarter = 500000;  // 120 beats per minute until a tempo event says otherwise

// Reads four bytes as a big-endian unsigned number; the caller must have checked that at + 3 lies
// inside b.
uint32_t be32(const QByteArray& b, qsizetype at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Reads a variable-length number of seven bits per byte, high bit set on every byte but the last;
// bytes 0x81 0x00 give 128. At most four bytes are read, and running past end or past four bytes
// answers false.
bool readVarLen(const QByteArray& b, qsizetype& at, qsizetype end, int64_t* value) {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t c = uint8_t(b[at++]);
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Data bytes that follow a channel status byte.
int channelDataBytes(uint8_t status) {
    // Program change (0xC_) and channel pressure (0xD_) carry one data byte; every other channel
    // message carries two.
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Walks one track's events between at and end, adding to the shared timing; false on any byte
// sequence it cannot step over.
bool readTrack(const QByteArray& b, qsizetype at, qsizetype end, MidiTiming* t) {
    int64_t tick = 0;
    uint8_t running = 0;
    while (at < end) {
        int64_t delta = 0;
        if (!readVarLen(b, at, end, &delta)) return false;
        tick += delta;
        if (at >= end) return false;
        uint8_t status = uint8_t(b[at]);
        if (status & 0x80) {
            ++at;
        } else {
            // A data byte where a status byte should be reuses the last channel status; with none
            // seen yet the track is malformed.
            if (!running) return false;
            status = running;
        }
        if (status == 0xFF) {
            if (at >= end) return false;
            const uint8_t type = uint8_t(b[at++]);
            int64_t len = 0;
            if (!readVarLen(b, at, end, &len) || at + len > end) return false;
            if (type == 0x51 && len == 3) {
                const int64_t us = (int64_t(uint8_t(b[at])) << 16) | (int64_t(uint8_t(b[at + 1])) << 8) |
                                   int64_t(uint8_t(b[at + 2]));
                // The offset recorded is that of the three data bytes, before at moves past them,
                // so withDefaultForZeroTempo can overwrite them in place.
                if (us == 0) t->zeroTempoAt.push_back(at);
                t->tempos.push_back({tick, us == 0 ? kDefaultUsPerQuarter : us});
            }
            at += len;
            t->lastTick = std::max(t->lastTick, tick);
            // The end-of-track meta event stops this track even when bytes remain in its chunk.
            if (type == 0x2F) return true;
        } else if (status == 0xF0 || status == 0xF7) {
            int64_t len = 0;
            if (!readVarLen(b, at, end, &len) || at + len > end) return false;
            at += len;
        } else if (status >= 0x80 && status < 0xF0) {
            // Only channel messages set the running status; meta and system exclusive events leave
            // it as it was.
            running = status;
            at += channelDataBytes(status);
            if (at > end) return false;
            t->lastTick = std::max(t->lastTick, tick);
        } else {
            return false;
        }
    }
    return true;  // a track without its end event still plays to its last event
}

}  // namespace

// Sums each tempo's span up to the tick; at division 96, with a tempo of 250000 at tick 96, tick
// 192 gives 500 + 250 = 750 ms.
double MidiTiming::ticksToMs(int64_t tick) const {
    if (smpteTicksPerSec > 0) return tick * 1000.0 / smpteTicksPerSec;
    double ms = 0;
    int64_t prevTick = 0;
    int64_t us = kDefaultUsPerQuarter;
    for (const Tempo& t : tempos) {
        // A tempo at or after the target tick has no effect on the time before it.
        if (t.tick >= tick) break;
        ms += double(t.tick - prevTick) * us / division / 1000.0;
        prevTick = t.tick;
        us = t.usPerQuarter;
    }
    return ms + double(tick - prevTick) * us / division / 1000.0;
}

// The inverse of ticksToMs: whole tempo spans are consumed while they fit, then the rest is
// converted at the tempo reached; 750 ms in the example above gives 96 + 96 = 192, truncated
// toward zero.
int64_t MidiTiming::msToTicks(double ms) const {
    if (smpteTicksPerSec > 0) return static_cast<int64_t>(ms * smpteTicksPerSec / 1000.0);
    double doneMs = 0;
    int64_t prevTick = 0;
    int64_t us = kDefaultUsPerQuarter;
    for (const Tempo& t : tempos) {
        const double spanMs = double(t.tick - prevTick) * us / division / 1000.0;
        if (doneMs + spanMs > ms) break;
        doneMs += spanMs;
        prevTick = t.tick;
        us = t.usPerQuarter;
    }
    return prevTick + static_cast<int64_t>((ms - doneMs) * 1000.0 * division / us);
}

bool parseMidiTiming(const QByteArray& b, MidiTiming* t) {
    *t = MidiTiming();
    // A header chunk shorter than six bytes cannot hold the track count and division read below.
    if (b.size() < 14 || !b.startsWith("MThd") || be32(b, 4) < 6) return false;
    const int tracks = (uint8_t(b[10]) << 8) | uint8_t(b[11]);
    const int16_t division = int16_t((uint8_t(b[12]) << 8) | uint8_t(b[13]));
    if (division == 0 || tracks == 0) return false;
    // A negative division is SMPTE timing: the high byte is minus the frames per second, the low
    // byte is the ticks per frame; 0xE728 gives 25 * 40 = 1000 ticks per second, and 29 stands for
    // 29.97.
    if (division < 0) {
        const int fps = -(division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame <= 0) return false;
        t->smpteTicksPerSec = (fps == 29 ? 29.97 : fps) * perFrame;
    } else {
        t->division = division;
    }
    qsizetype at = 8 + be32(b, 4);
    int found = 0;
    // Chunks other than MTrk are skipped; fewer tracks than the header announces still parse as
    // long as at least one is found.
    while (found < tracks && at + 8 <= b.size()) {
        const qsizetype len = be32(b, at + 4);
        const qsizetype body = at + 8;
        if (body + len > b.size()) return false;
        if (b.mid(at, 4) == "MTrk") {
            if (!readTrack(b, body, body + len, t)) return false;
            ++found;
        }
        at = body + len;
    }
    if (found == 0) return false;
    // Tempos from all tracks are merged by tick; the stable sort keeps the file order of tempos at
    // the same tick.
    std::stable_sort(t->tempos.begin(), t->tempos.end(),
                     [](const MidiTiming::Tempo& a, const MidiTiming::Tempo& c) { return a.tick < c.tick; });
    return true;
}

QByteArray withDefaultForZeroTempo(const QByteArray& bytes, const MidiTiming& timing) {
    QByteArray out = bytes;
    for (const qsizetype at : timing.zeroTempoAt) {
        // Offsets outside the given bytes are skipped, so bytes other than those parsed cannot be
        // written past their end.
        if (at < 0 || at + 3 > out.size()) continue;
        out[at] = char((kDefaultUsPerQuarter >> 16) & 0xFF);
        out[at + 1] = char((kDefaultUsPerQuarter >> 8) & 0xFF);
        out[at + 2] = char(kDefaultUsPerQuarter & 0xFF);
    }
    return out;
}

}  // namespace mci
