// The frame store and its six-thumbnail strip: redraw, navigation and frame selection.
#include <QGroupBox>
#include <QPushButton>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/StripRules.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"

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

void frmPaint::scrollStrip(strip::Button button) {
    if (m_frames.scroll(button)) drawFrameStrip();
}

bool frmPaint::drawFrameStrip() {
    surface->cls();
    const int count = m_frames.count(), first = m_frames.firstThumb();
    // The caption shows the count held, also when the strip stops early (a store of fewer than six frames).
    fraFrameSequence->setTitle(getInterfaceStr(kTextFrameSequence) + " - " + getInterfaceStr(kTextFrames) +
                               ": " + QString::number(count));
    if (count >= 1 && first >= 0) {
        for (int i = 0; i < strip::CellCount; ++i) {
            const int n = first + i;
            const QString file = frameFile(n);
            // The store has no list: the first missing (or unreadable) file ends the sequence.
            if (!paths::fileExists(file) || !picFrame->surface().loadPicture(file)) {
                m_frames.stripDrawn();
                return false;
            }
            const QImage& picture = picFrame->surface().picture();
            const QRectF thumb = strip::thumbRect(picture.size(), i);
            surface->printText(qRound(thumb.left()), strip::LabelTop,
                               getInterfaceStr(kTextFrame) + " " + QString::number(n));
            surface->paintPicture(picture, thumb.left(), thumb.top(), thumb.width(), thumb.height());
        }
    }
    m_frames.stripDrawn();
    return true;
}

void frmPaint::surfaceResized() {
    layoutForSize();
    // Only the strip: the canvas, its undo ring and the dirty flag stay as they are.
    if (m_frames.count() >= 1) drawFrameStrip();
}

void frmPaint::ResizeAndDisplayFrameSeq() {
    if (!drawFrameStrip()) return;
    ResetUndo();
    SetImageBuffer();
    m_frames.markClean();
}

void frmPaint::cmdFirstFrame_Click() {
    scrollStrip(strip::Button::First);
}

void frmPaint::cmdJumpBack_Click() {
    scrollStrip(strip::Button::JumpBack);
}

void frmPaint::cmdBackFrame_Click() {
    scrollStrip(strip::Button::Back);
}

void frmPaint::cmdForwardFrame_Click() {
    scrollStrip(strip::Button::Forward);
}

void frmPaint::cmdJumpForward_Click() {
    scrollStrip(strip::Button::JumpForward);
}

void frmPaint::cmdLastFrame_Click() {
    scrollStrip(strip::Button::Last);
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
    if (m_frames.count() < 1) return;
    const int cell = strip::cellAt(x, y, strip::thumbWidth(picFrame->surface().picture().size()));
    const std::optional<int> picked = m_frames.frameInCell(cell);
    if (!picked || !paths::fileExists(frameFile(*picked))) return;
    const int n = *picked;

    if (m_frames.dirty()) {
        const int answer = askSaveQuestion();
        if (answer == dlg::Yes) {
            if (!picPaint->surface().saveBmp(getSavingPath())) {
                ShowErrorCode(kCodeSaveFailed);
                return;
            }
            m_frames.savedIntoStore();
            ResizeAndDisplayFrameSeq();
        } else if (answer == dlg::No) {
            m_frames.markClean();
        } else {
            return;
        }
    }

    if (!loadCanvasPicture(frameFile(n))) {
        msgBox(getErrorMsg(kErrorPictureNotLoaded) + "\n" + frameFile(n), dlg::OKOnly + dlg::Critical);
        return;
    }
    m_frames.select(n);
    setFrameEditorCaption();
    ResizeAndDisplayFrameSeq();
}

QString frmPaint::getSavingPath() const {
    return frameFile(m_frames.current());
}
