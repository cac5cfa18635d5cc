// The segment: the marked stretch of the working file, the file it is cut into, and the bit rate of its MP3
// encoding. Plain rules without the players, so they can be checked directly.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "audioedit/editor/WaveRules.h"

namespace soundloft {

class SegmentState {
public:
    static constexpr int32_t kStartBitrate = 128;

    explicit SegmentState(QString file) : m_file(std::move(file)) {}

    // The segment file the cut writes: it exists from a cut until the next open or failed cut.
    const QString& file() const { return m_file; }
    void removeFile() const;

    // Marks in milliseconds, taken from the player's position.
    int32_t markIn() const { return m_in; }
    int32_t markOut() const { return m_out; }
    void setIn(int64_t ms) { m_in = markOf(ms); }
    void setOut(int64_t ms) { m_out = markOf(ms); }
    // After an open the whole file is marked.
    void markAll(int64_t length);
    // A cut needs the in-point before the out-point.
    bool canCut() const { return m_in < m_out; }
    // The two cuts that leave the marked stretch of an element of the given length, in the order they go out.
    std::array<CutRange, 2> cuts(int64_t length) const;

    int32_t bitrate() const { return m_bitrate; }
    void setBitrate(int32_t kbps) { m_bitrate = kbps; }

private:
    // A position beyond what a 32-bit mark holds keeps its largest value rather than wrapping round.
    static int32_t markOf(int64_t ms);

    QString m_file;
    int32_t m_in = 0;
    int32_t m_out = 0;
    int32_t m_bitrate = kStartBitrate;
};

}  // namespace soundloft
