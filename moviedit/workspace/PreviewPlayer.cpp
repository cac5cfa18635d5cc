// The preview of the frame sequence on the "Preview Output" page: a timer paints the store's frames
// once through, reading each file anew at its tick.
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

// A period of 0 stops the clock. Ticks do nothing unless the preview plays, so the clock only runs then.
void frmPaint::setPreviewPeriod(int milliseconds) {
    Timer1->setInterval(milliseconds);
    if (milliseconds > 0 && m_frames.previewPlaying())
        Timer1->start();
    else
        Timer1->stop();
}

// Back to the stopped state, which always shows frame 0.
void frmPaint::stopPreview() {
    m_frames.stopPreview();
    setPreviewPeriod(0);
    PreviewOutput();  // a frame 0 that cannot be painted leaves the box as it is
    cmbPreviewOutput->setText(getInterfaceStr(kTextStart));
}

QString frmPaint::frameFile(int n) const {
    return m_services.paths.workDir() + "/f" + QString::number(n) + ".bmp";
}

bool frmPaint::paintPreviewFrame(int n) {
    if (paths::fileExists(frameFile(n)) && !picFrame->surface().loadPicture(frameFile(n))) return false;
    const QImage& picture = picFrame->surface().picture();
    if (picture.isNull() || picture.height() == 0) return false;
    const QSizeF shown = m_frames.fitPreview(picture.size()) / twipsunit::TwipsPerPixel;
    // A narrower picture than the last one (another movie's) must not leave the last one's edge showing.
    picPreviewOutput->surface().cls();
    picPreviewOutput->surface().paintPicture(picture, QRectF(QPointF(0, 0), shown));
    return true;
}

void frmPaint::showFirstFramePreview() {
    paintPreviewFrame(0);
}

bool frmPaint::PreviewOutput() {
    if (m_frames.count() < 1) return true;
    return paintPreviewFrame(m_frames.previewFrame());
}

void frmPaint::connectPreviewHandlers() {
    connect(cmbPreviewOutput, &QPushButton::clicked, this, &frmPaint::cmbPreviewOutput_Click);
    connect(Timer1, &QTimer::timeout, this, &frmPaint::Timer1_Timer);
    connect(sldTimerSpeed, &QSlider::valueChanged, this, &frmPaint::sldTimerSpeed_Change);
    connect(cmbSpeedReset, &QPushButton::clicked, this, &frmPaint::cmbSpeedReset_Click);
}

void frmPaint::cmbPreviewOutput_Click() {
    if (m_frames.previewPlaying()) {
        stopPreview();
        return;
    }
    m_frames.startPreview();
    setPreviewPeriod(sldTimerSpeed->value());
    cmbPreviewOutput->setText(getInterfaceStr(kTextStop));
}

void frmPaint::Timer1_Timer() {
    if (!m_frames.previewPlaying()) return;
    if (m_frames.previewAtEnd() || !PreviewOutput()) {
        stopPreview();
        return;
    }
    m_frames.nextPreviewFrame();
}

void frmPaint::sldTimerSpeed_Change() {
    setPreviewPeriod(sldTimerSpeed->value());
}

void frmPaint::cmbSpeedReset_Click() {
    sldTimerSpeed->setValue(DefaultPreviewSpeed);
}
