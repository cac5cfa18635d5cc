// The frame store and its six-thumbnail strip: redraw, navigation and frame selection.
#include <QGroupBox>
#include <QPushButton>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/StripRules.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"

namespace {

void scrollStrip(frmPaint& w, strip::Button button) {
    if (w.stripBusy) return;
    const std::optional<int> target = strip::scrollTarget(button, w.firstThumbIndex, w.frameCount);
    if (!target) return;
    w.stripBusy = true;
    w.firstThumbIndex = *target;
    w.drawFrameStrip();
}

}  // namespace

void frmPaint::connectStripHandlers() {
    const std::pair<QPushButton*, void (frmPaint::*)()> buttons[] = {
        {cmdFirstFrame, &frmPaint::cmdFirstFrame_Click},
        {cmdJumpBack, &frmPaint::cmdJumpBack_Click},
        {cmdBackFrame, &frmPaint::cmdBackFrame_Click},
        {cmdForwardFrame, &frmPaint::cmdForwardFrame_Click},
        {cmdJumpForward, &frmPaint::cmdJumpForward_Click},
        {cmdLastFrame, &frmPaint::cmdLastFrame_Click}};
    for (const auto& [button, handler] : buttons) connect(button, &QPushButton::clicked, this, handler);
    connect(surface, &FormSurface::mouseUpTwips, this, &frmPaint::SelectFrameAt);
    connect(surface, &FormSurface::resized, this, &frmPaint::surfaceResized);
    connectPreviewHandlers();
}

bool frmPaint::drawFrameStrip() {
    surface->cls();
    if (frameCount >= 1 && firstThumbIndex >= 0) {
        for (int i = 0; i < strip::CellCount; ++i) {
            const int n = firstThumbIndex + i;
            const QString file = frameFile(n);
            // The store has no list: the first missing (or unreadable) file ends the sequence.
            if (!paths::fileExists(file) || !picFrame->surface().loadPicture(file)) {
                stripBusy = false;
                return false;
            }
            const QImage& picture = picFrame->surface().picture();
            const QRectF thumb = strip::thumbRect(picture.size(), i);
            surface->printText(qRound(thumb.left()), strip::LabelTop,
                               getInterfaceStr(kTextFrame) + " " + QString::number(n));
            surface->paintPicture(picture, thumb.left(), thumb.top(), thumb.width(), thumb.height());
        }
    }
    stripBusy = false;
    fraFrameSequence->setTitle(getInterfaceStr(kTextFrameSequence) + " - " + getInterfaceStr(kTextFrames) +
                               ": " + QString::number(frameCount));
    return true;
}

void frmPaint::surfaceResized() {
    layoutForSize();
    // Only the strip: the canvas, its undo ring and the dirty flag stay as they are.
    if (frameCount >= 1) drawFrameStrip();
}

void frmPaint::ResizeAndDisplayFrameSeq() {
    if (!drawFrameStrip()) return;
    ResetUndo();
    SetImageBuffer();
    frameDirty = false;
}

void frmPaint::cmdFirstFrame_Click() {
    scrollStrip(*this, strip::Button::First);
}

void frmPaint::cmdJumpBack_Click() {
    scrollStrip(*this, strip::Button::JumpBack);
}

void frmPaint::cmdBackFrame_Click() {
    scrollStrip(*this, strip::Button::Back);
}

void frmPaint::cmdForwardFrame_Click() {
    scrollStrip(*this, strip::Button::Forward);
}

void frmPaint::cmdJumpForward_Click() {
    scrollStrip(*this, strip::Button::JumpForward);
}

void frmPaint::cmdLastFrame_Click() {
    scrollStrip(*this, strip::Button::Last);
}

bool frmPaint::loadCanvasPicture(const QString& path) {
    Surface loader;
    if (!loader.loadPicture(path)) return false;
    const QImage& picture = loader.picture();
    // The canvas takes the frame's own size, so the whole frame is edited and saved back unchanged in size.
    picPaint->resize(picture.size() + QSize(picPaint->frameWidth() * 2, picPaint->frameWidth() * 2));
    picPaint->surface().setPicture(picture);
    // A newly loaded frame starts its own undo history even when the strip redraw stops early (fewer than
    // six frames), so Undo can never bring another frame's picture onto this one.
    ResetUndo();
    return true;
}

void frmPaint::SelectFrameAt(int, int, double x, double y) {
    if (frameCount < 1) return;
    const int cell = strip::cellAt(x, y, strip::thumbWidth(picFrame->surface().picture().size()));
    if (cell < 0) return;
    const int n = firstThumbIndex + cell;
    if (n >= frameCount || !paths::fileExists(frameFile(n))) return;

    if (frameDirty) {
        const int answer = askSaveQuestion();
        if (answer == dlg::Yes) {
            if (!picPaint->surface().saveBmp(getSavingPath())) {
                ShowErrorCode(kCodeSaveFailed);
                return;
            }
            frameDirty = false;
            SetEdit(true);
            ResizeAndDisplayFrameSeq();
        } else if (answer == dlg::No) {
            frameDirty = false;
        } else {
            return;
        }
    }

    if (!loadCanvasPicture(frameFile(n))) {
        msgBox(getErrorMsg(kErrorPictureNotLoaded) + "\n" + frameFile(n), dlg::OKOnly + dlg::Critical);
        return;
    }
    currentFrame = n;
    setFrameEditorCaption();
    frameFileName.clear();
    ResizeAndDisplayFrameSeq();
}

QString frmPaint::getSavingPath() const {
    return frameFile(currentFrame);
}
