// The frame store as the editor sees it: how many frames it holds, where the thumbnail strip starts,
// which frame is on the canvas and whether it or the sequence was changed, and the preview's position.
// Plain state and its rules; the window draws from it and reads the frame files.
#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

#include "moviedit/workspace/StripRules.h"
#include "platform/dialogs.h"

class FrameStrip {
public:
    // ---- the store and the strip ----
    int count() const { return m_count; }
    int firstThumb() const { return m_firstThumb; }
    int current() const { return m_current; }
    bool busy() const { return m_busy; }

    // No sequence and nothing edited, as before the first extraction.
    void reset();
    // The store now holds frames 0 .. count-1: the strip starts at frame 0, frame 0 is the one to edit,
    // and saving has no file of its own yet. The edited flag stays: the rebuild still needs to know.
    void newSequence(int count);
    // Steps the strip's first thumbnail by the button's rule; false, with nothing changed, while a redraw
    // is under way or when the strip cannot move. A move counts as a redraw until stripDrawn().
    bool scroll(strip::Button button);
    // A strip redraw is under way: the buttons do nothing until it ends.
    void stripDrawing() { m_busy = true; }
    // The strip redraw ended, completely or not: the buttons work again.
    void stripDrawn() { m_busy = false; }
    // The frame shown in a strip cell, or nothing for a cell past the end of the sequence.
    std::optional<int> frameInCell(int cell) const;
    // Frame n is now on the canvas; saving goes back to its store file until Save As names another.
    void select(int n);

    // ---- the canvas against its file, and the sequence against the source ----
    // The canvas differs from the file it was loaded from or last saved to.
    bool dirty() const { return m_dirty; }
    // A frame of the store was changed: the rebuild encodes the frames instead of copying the source video.
    bool edited() const { return m_edited; }
    void markDirty() { m_dirty = true; }
    // The canvas was saved, reloaded or its change given up.
    void markClean() { m_dirty = false; }
    // The canvas was written back into the store: clean, and the sequence is edited.
    void savedIntoStore();
    void setEdited(bool edited) { m_edited = edited; }
    // The canvas was emptied: nothing to save and no file to save it to.
    void canvasCleared();

    // The file the save routine writes; empty when it has to ask for one.
    const QString& frameFileName() const { return m_frameFileName; }
    void setFrameFileName(const QString& path) { m_frameFileName = path; }
    // Kept between uses of the frame Save As dialog.
    dlg::CommonDialogState& saveDialog() { return m_saveDialog; }
    const dlg::CommonDialogState& saveDialog() const { return m_saveDialog; }

    // ---- the preview of the sequence ----
    bool previewPlaying() const { return m_previewPlaying; }
    int previewFrame() const { return m_previewFrame; }
    void startPreview() { m_previewPlaying = true; }
    // Stopped previews start over at frame 0.
    void stopPreview();
    // The next frame to show lies past the sequence: the preview has run through.
    bool previewAtEnd() const { return m_count < 1 || m_previewFrame > m_count - 1; }
    void nextPreviewFrame() { ++m_previewFrame; }
    // The preview box's size in twips. Pictures are shown at the box's height with their own shape, and
    // one wider than the box at its width instead, so that none is cut off.
    void setPreviewBox(QSize twips) {
        m_previewBoxWidth = twips.width();
        m_previewHeight = twips.height();
    }
    int previewHeight() const { return m_previewHeight; }
    double previewAspect() const { return m_previewAspect; }
    double previewWidth() const { return m_previewWidth; }  // of the picture last fitted
    // Takes the shape of a picture about to be shown; returns its size in the box, in twips. An empty
    // picture changes nothing and gives an empty size.
    QSizeF fitPreview(QSize picture);

private:
    int m_count = 0;
    int m_firstThumb = 0;
    int m_current = 0;
    bool m_busy = false;  // a strip redraw is under way
    bool m_dirty = false;
    bool m_edited = false;
    QString m_frameFileName;
    dlg::CommonDialogState m_saveDialog;

    bool m_previewPlaying = false;
    int m_previewFrame = 0;
    int m_previewHeight = 0;
    int m_previewBoxWidth = 0;
    double m_previewAspect = 1.0;
    double m_previewWidth = 0.0;
};
