// A widget showing a Surface: the drawing persists in the surface's image and the widget only copies the
// changed part to the screen. Mouse and key input is reported with classic button and shift masks.
#pragma once

#include <QFrame>

#include "platform/surface.h"

// Mouse button mask: 1 left, 2 right, 4 middle.
int buttonMask(Qt::MouseButtons buttons);
// Shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers modifiers);
// Classic virtual key code of a Qt key (Enter 13, Escape 27, letters as capitals, ...); 0 when unknown.
int keyCodeOf(int qtKey);

class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Always the size of the area inside the border, also before the box is first shown.
    Surface& surface() { return syncedSurface(); }
    const Surface& surface() const { return syncedSurface(); }

    // A two-pixel sunken border; the surface is the area inside it.
    void setBorder(bool on);
    bool hasBorder() const { return frameShape() != QFrame::NoFrame; }

signals:
    // Positions are surface pixels; they may lie outside the surface while a button is held.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    // Stands in for the second press of a double-click, which is not reported as a mouse-down.
    void doubleClicked();
    void keyDown(int keyCode, int shift);
    void keyUp(int keyCode, int shift);
    void focusGained();
    void focusLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointF surfacePos(const QMouseEvent* event) const;
    Surface& syncedSurface() const;

    // Mutable so that reading the surface can first catch up with a resize still pending delivery.
    mutable Surface m_surface;
};
