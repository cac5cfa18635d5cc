// The window side of the undo ring: pushing the canvas, restoring a snapshot with its size, the Edit
// menu's Undo and Redo and their enabled states, and the canvas reset.
#include <QAction>

#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

// Undo and Redo are enabled exactly while the ring can move that way, so their shortcuts never run past it.
void updateUndoMenu(frmPaint& w) {
    w.ui().mnuEditUndo->setEnabled(w.undoRing.canUndo());
    w.ui().mnuEditRedo->setEnabled(w.undoRing.canRedo());
}

void restore(frmPaint& w, const UndoRing::Snapshot& snapshot) {
    w.ui().picPaint->surface().setPicture(snapshot.image);
    const QSize size = snapshot.size();
    w.ui().picPaint->resize(toPixels(size.width()), toPixels(size.height()));
}

}  // namespace

QSize frmPaint::canvasSizeTwips() const {
    return QSize(twips(picPaint->width()), twips(picPaint->height()));
}

void frmPaint::SetImageBuffer() {
    // No memory for another snapshot: the push ends there, as if it had not been asked for.
    handler::quietly([&] {
        undoRing.push(picPaint->surface().image(), canvasSizeTwips());
        frameDirty = true;
    });
    updateUndoMenu(*this);
}

void frmPaint::ResetUndo() {
    handler::quietly([&] { undoRing.reset(picPaint->surface().image(), canvasSizeTwips()); });
    updateUndoMenu(*this);
}

void frmPaint::mnuEditUndo_Click() {
    if (!undoRing.canUndo()) return;
    picPaint_DblClick();
    if (const UndoRing::Snapshot* s = undoRing.undo()) restore(*this, *s);
    updateUndoMenu(*this);
    Form_Resize();
}

void frmPaint::mnuEditRedo_Click() {
    if (!undoRing.canRedo()) return;
    if (const UndoRing::Snapshot* s = undoRing.redo()) restore(*this, *s);
    updateUndoMenu(*this);
    picPaint_DblClick();
    Form_Resize();
}

void frmPaint::ResetCanvas() {
    picPaint->surface().setPicture(QImage());
    picPaint->surface().cls();
    frameDirty = false;
    frameFileName.clear();
    polygonActive = false;
    polygonPoints = {QPoint()};
    ResetUndo();
}
