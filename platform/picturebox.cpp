// PictureBox: repaints only what the surface reports as changed, and translates input for its owner.
#include "platform/picturebox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Press and release pass the single button that changed, moves pass every held button; any button
// other than these three adds nothing.
int buttonMask(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// The Meta key is not part of the mask.
int shiftMask(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int keyCodeOf(int qtKey) {
    // Qt's codes for A–Z and 0–9 equal the ASCII capitals and digits, which are also the classic
    // codes, so they pass unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // F1 to F12 are consecutive in both sets: F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    // StrongFocus lets the box take focus by click or Tab, without which no key events arrive.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // moves without a button are reported too
    // Opaque because paintEvent covers every pixel it is asked for, either from the image or with
    // the back colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.setChangeHandler(
        [this](const QRect& rect) { update(rect.translated(contentsRect().topLeft())); });
}

void PictureBox::setBorder(bool on) {
    setFrameStyle(on ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    setLineWidth(on ? 2 : 0);
    // Turning the border on or off changes the contents rect, e.g. a 100x100 box has a 96x96
    // surface with the border on, so the surface is resized at once.
    syncedSurface();
}

Surface& PictureBox::syncedSurface() const {
    // A hidden widget gets its resize event only when shown; drawing before that must not be lost.
    m_surface.resize(contentsRect().size());
    return m_surface;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect contents = contentsRect();
    const QRect target = event->rect().intersected(contents);
    // The source rectangle is the target moved back into surface coordinates.
    painter.drawImage(target, m_surface.image(), target.translated(-contents.topLeft()));
    // Outside the surface (only while it lags a resize) show the back colour rather than stale pixels.
    const QRect shown = QRect(contents.topLeft(), m_surface.size()).intersected(target);
    if (shown != target) {
        const QRegion rest = QRegion(target).subtracted(shown);
        for (const QRect& r : rest) painter.fillRect(r, m_surface.backColor());
    }
    // The painter is ended before QFrame paints the border with its own painter on the same
    // widget.
    painter.end();
    QFrame::paintEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    syncedSurface();
}

QPointF PictureBox::surfacePos(const QMouseEvent* event) const {
    // Taken relative to the contents rect, so x = 0 is the first surface pixel inside the border.
    return event->position() - QPointF(contentsRect().topLeft());
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = surfacePos(event);
    emit mouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), pos.x(), pos.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = surfacePos(event);
    emit mouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), pos.x(), pos.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = surfacePos(event);
    emit mouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), pos.x(), pos.y());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double-click arrives here instead of in mousePressEvent, so no
    // mouseDown is sent for it.
    emit doubleClicked();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(keyCodeOf(event->key()), shiftMask(event->modifiers()));
}

void PictureBox::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its key-down only; key-up comes once, when it is really let go.
    if (event->isAutoRepeat()) return;
    emit keyUp(keyCodeOf(event->key()), shiftMask(event->modifiers()));
}

void PictureBox::focusInEvent(QFocusEvent* event) {
    // The base class handles the focus change before the owner hears of it.
    QFrame::focusInEvent(event);
    emit focusGained();
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    emit focusLost();
}
