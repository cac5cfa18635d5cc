// The window side of the undo ring: pushing the canvas, restoring a snapshot with its size, the Edit
// menu's Undo and Redo and their enabled states, and the canvas reset.
#include <QAction>

#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

void restore(PictureBox* canvas, const UndoRing::Snapshot& snapshot) {
    canvas->surface().setPicture(snapshot.image);
    const QSize size = snapshot.size();
    canvas->resize(toPixels(size.width()), toPixels(size.height()));
}

}  // namespace

// Undo and Redo are enabled exactly while the ring can move that way, so their shortcuts never run past it.
void frmPaint::updateUndoMenu() {
    mnuEditUndo->setEnabled(m_paint.undoRing().canUndo());
    mnuEditRedo->setEnabled(m_paint.undoRing().canRedo());
}

QSize frmPaint::canvasSizeTwips() const {
    return QSize(twips(picPaint->width()), twips(picPaint->height()));
}

void frmPaint::SetImageBuffer() {
    // No memory for another snapshot: the push ends there, as if it had not been asked for.
    handler::quietly([&] {
        m_paint.undoRing().push(picPaint->surface().image(), canvasSizeTwips());
        m_frames.markDirty();
    });
    updateUndoMenu();
}

void frmPaint::ResetUndo() {
    handler::quietly([&] { m_paint.undoRing().reset(picPaint->surface().image(), canvasSizeTwips()); });
    updateUndoMenu();
}

void frmPaint::mnuEditUndo_Click() {
    if (!m_paint.undoRing().canUndo()) return;
    picPaint_DblClick();
    if (const UndoRing::Snapshot* s = m_paint.undoRing().undo()) restore(picPaint, *s);
    updateUndoMenu();
    Form_Resize();
}

void frmPaint::mnuEditRedo_Click() {
    if (!m_paint.undoRing().canRedo()) return;
    if (const UndoRing::Snapshot* s = m_paint.undoRing().redo()) restore(picPaint, *s);
    updateUndoMenu();
    picPaint_DblClick();
    Form_Resize();
}

void frmPaint::ResetCanvas() {
    picPaint->surface().setPicture(QImage());
    picPaint->surface().cls();
    m_frames.canvasCleared();
    m_paint.dropPolygon();
    ResetUndo();
}
