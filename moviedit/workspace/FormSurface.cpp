// The main window's own drawing surface.
#include "moviedit/workspace/FormSurface.h"

#include "platform/twips.h"

FormSurface::FormSurface(QWidget* parent) : PictureBox(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    surface().setBackColor(palette().color(QPalette::Window));
    surface().setForeColor(palette().color(QPalette::WindowText));
    surface().setFont(font());
    // The pixel position of each release is scaled by twips(1) and re-emitted. SelectFrameAt in
    // the strip code receives this twips form.
    connect(this, &PictureBox::mouseUp, this, [this](int button, int shift, double x, double y) {
        emit mouseUpTwips(button, shift, twips(1) * x, twips(1) * y);
    });
}

void FormSurface::cls() {
    surface().cls();
}

void FormSurface::printText(int xTwips, int yTwips, const QString& text) {
    // The surface's current position is in pixels, so twips are divided by TwipsPerPixel.
    surface().setCurrentX(double(xTwips) / twipsunit::TwipsPerPixel);
    surface().setCurrentY(double(yTwips) / twipsunit::TwipsPerPixel);
    surface().print(text);
}

void FormSurface::paintPicture(const QImage& picture, double xTwips, double yTwips, double wTwips,
                               double hTwips) {
    const double k = twipsunit::TwipsPerPixel;
    surface().paintPicture(picture, QRectF(xTwips / k, yTwips / k, wTwips / k, hTwips / k));
}

void FormSurface::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first, so the strip is redrawn by listeners on the resized
    // surface.
    PictureBox::resizeEvent(event);
    emit resized();
}
