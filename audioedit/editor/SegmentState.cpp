// The segment's marks, cuts and file.
#include "audioedit/editor/SegmentState.h"

#include <QFile>
#include <algorithm>

namespace soundloft {

// Clamps to the 32-bit range, so a negative position such as -40 becomes 0 and 3,000,000,000
// becomes 2147483647.
int32_t SegmentState::markOf(int64_t ms) {
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

void SegmentState::removeFile() const {
    QFile::remove(m_file);
}

void SegmentState::markAll(int64_t length) {
    m_in = 0;
    // A length beyond the 32-bit range marks out at 2147483647 rather than a wrapped value.
    m_out = markOf(length);
}

// With in 1000, out 5000 and length 8000 this gives {5000, 8000} then {0, 1000}.
std::array<CutRange, 2> SegmentState::cuts(int64_t length) const {
    return {tailCut(m_out, length), headCut(m_in)};
}

}  // namespace soundloft
