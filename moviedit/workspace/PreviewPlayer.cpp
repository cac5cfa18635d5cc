// The preview of the frame sequence on the "Preview Output" page: a timer paints the store's frames
// once through, reading each file anew at its tick.
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

// A period of 0 stops the clock. Ticks do nothing unless the preview plays, so the clock only runs then.
void setPreviewPeriod(frmPaint& w, int milliseconds) {
    w.ui().Timer1->setInterval(milliseconds);
    if (milliseconds > 0 && w.previewPlaying)
        w.ui().Timer1->start();
    else
        w.ui().Timer1->stop();
}

// Back to the stopped state, which always shows frame 0.
void stopPreview(frmPaint& w) {
    w.previewPlaying = false;
    setPreviewPeriod(w, 0);
    w.previewFrameIndex = 0;
    w.PreviewOutput();  // a frame 0 that cannot be painted leaves the box as it is
    w.ui().cmbPreviewOutput->setText(w.getInterfaceStr(kTextStart));
}

}  // namespace

QString frmPaint::frameFile(int n) const {
    return m_services.paths.workDir() + "/f" + QString::number(n) + ".bmp";
}

bool frmPaint::paintPreviewFrame(int n) {
    if (paths::fileExists(frameFile(n)) && !picFrame->surface().loadPicture(frameFile(n))) return false;
    const QImage& picture = picFrame->surface().picture();
    if (picture.isNull() || picture.height() == 0) return false;
    previewAspect = double(picture.width()) / picture.height();
    previewWidth = previewHeight * previewAspect;
    const double k = twipsunit::TwipsPerPixel;
    picPreviewOutput->surface().paintPicture(picture, QRectF(0, 0, previewWidth / k, previewHeight / k));
    return true;
}

void frmPaint::showFirstFramePreview() {
    paintPreviewFrame(0);
}

bool frmPaint::PreviewOutput() {
    if (frameCount < 1) return true;
    return paintPreviewFrame(previewFrameIndex);
}

void frmPaint::connectPreviewHandlers() {
    connect(cmbPreviewOutput, &QPushButton::clicked, this, &frmPaint::cmbPreviewOutput_Click);
    connect(Timer1, &QTimer::timeout, this, &frmPaint::Timer1_Timer);
    connect(sldTimerSpeed, &QSlider::valueChanged, this, &frmPaint::sldTimerSpeed_Change);
    connect(cmbSpeedReset, &QPushButton::clicked, this, &frmPaint::cmbSpeedReset_Click);
}

void frmPaint::cmbPreviewOutput_Click() {
    if (previewPlaying) {
        stopPreview(*this);
        return;
    }
    previewPlaying = true;
    setPreviewPeriod(*this, sldTimerSpeed->value());
    cmbPreviewOutput->setText(getInterfaceStr(kTextStop));
}

void frmPaint::Timer1_Timer() {
    if (!previewPlaying) return;
    if (frameCount < 1 || previewFrameIndex > frameCount - 1) {
        stopPreview(*this);
        return;
    }
    if (!PreviewOutput()) {
        stopPreview(*this);
        return;
    }
    ++previewFrameIndex;
}

void frmPaint::sldTimerSpeed_Change() {
    setPreviewPeriod(*this, sldTimerSpeed->value());
}

void frmPaint::cmbSpeedReset_Click() {
    sldTimerSpeed->setValue(DefaultPreviewSpeed);
}
