// The preview of the frame sequence on the "Preview Output" page.
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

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
