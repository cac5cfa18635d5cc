// The frame store's state rules: sequence resets, strip scrolling, selection and the preview's shape.
#include "moviedit/workspace/FrameStrip.h"

// Leaves the dirty flag, the frame file name, the save dialog state and the preview state as they
// are.
void FrameStrip::reset() {
    m_edited = false;
    m_count = 0;
    m_current = 0;
    m_firstThumb = 0;
    m_busy = false;
}

// Does not touch the busy, dirty or edited flags, so any strip redraw under way still has to end
// with stripDrawn().
void FrameStrip::newSequence(int count) {
    m_count = count;
    m_firstThumb = 0;
    m_current = 0;
    m_frameFileName.clear();
}

// Example: first thumbnail 0 in a sequence of 20, Forward gives 1; Last gives 14 (20 - 6).
bool FrameStrip::scroll(strip::Button button) {
    if (m_busy) return false;
    const std::optional<int> target = strip::scrollTarget(button, m_firstThumb, m_count);
    if (!target) return false;
    // Set before the move so that the caller's redraw of the new position runs with the buttons
    // blocked.
    stripDrawing();
    m_firstThumb = *target;
    return true;
}

// Example: strip starting at 14 with 18 frames: cell 3 shows frame 17, cell 4 gives nothing.
std::optional<int> FrameStrip::frameInCell(int cell) const {
    if (cell < 0 || cell >= strip::CellCount) return std::nullopt;
    const int n = m_firstThumb + cell;
    if (n >= m_count) return std::nullopt;
    return n;
}

// No range check against count(); the dirty flag is left for the caller.
void FrameStrip::select(int n) {
    m_current = n;
    m_frameFileName.clear();
}

void FrameStrip::savedIntoStore() {
    m_dirty = false;
    m_edited = true;
}

void FrameStrip::canvasCleared() {
    m_dirty = false;
    m_frameFileName.clear();
}

void FrameStrip::stopPreview() {
    m_previewPlaying = false;
    m_previewFrame = 0;
}

// Example: box 2400 by 1800 twips, picture 640 by 360: aspect 1.78, width 3200 exceeds 2400, so
// 2400 by 1350. Only the width and aspect are stored; the box height stays as set.
QSizeF FrameStrip::fitPreview(QSize picture) {
    if (picture.isEmpty()) return QSizeF();
    m_previewAspect = double(picture.width()) / picture.height();
    double height = m_previewHeight;
    m_previewWidth = height * m_previewAspect;
    if (m_previewWidth > m_previewBoxWidth) {
        m_previewWidth = m_previewBoxWidth;
        height = m_previewWidth / m_previewAspect;
    }
    return QSizeF(m_previewWidth, height);
}
