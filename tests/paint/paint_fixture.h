// A shown, active main window whose canvas is ready for painting: frames count as extracted and a small
// picture (white, with a grey band on the right) is on the canvas as the undo ring's starting state.
#pragma once

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include "platform/picturebox.h"
#include "tests/workspace/window_fixture.h"

class PaintFixture {
public:
    static constexpr int kGreyFrom = 200;  // x where the grey band starts
    static QRgb grey() { return qRgb(128, 128, 128); }

    PaintFixture() : w(f.open()) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = kGreyFrom; x < picture.width(); ++x) picture.setPixel(x, y, grey());
        w.conversion().setFramesReady(true);
        w.ui().picPaint->surface().setPicture(picture);
        w.ResetUndo();
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
        w.ui().picPaint->setFocus();
        QApplication::processEvents();
    }

    Surface& canvas() { return w.ui().picPaint->surface(); }
    QImage image() { return canvas().image(); }
    QRgb px(int x, int y) { return image().pixel(x, y) & 0xffffff; }

    // Canvas pixels to widget positions (the canvas may have a border).
    QPoint at(int x, int y) const { return QPoint(x, y) + w.ui().picPaint->contentsRect().topLeft(); }

    void chooseTool(int index) {
        QTest::mouseClick(w.ui().optTools[index], Qt::LeftButton);
        QApplication::processEvents();
    }
    void press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(w.ui().picPaint, b, mods, at(p.x(), p.y()));
    }
    void move(QPoint p, Qt::KeyboardModifiers mods = {}) {
        // QTest's move carries the button state of its last press.
        QMouseEvent e(QEvent::MouseMove, at(p.x(), p.y()), w.ui().picPaint->mapToGlobal(at(p.x(), p.y())),
                      Qt::NoButton, m_held, mods);
        QApplication::sendEvent(w.ui().picPaint, &e);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(w.ui().picPaint, b, mods, at(p.x(), p.y()));
    }
    // Press, moves through every point, release at the last one.
    void stroke(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = {}) {
        m_held = Qt::LeftButton;
        press(points.front(), mods);
        for (size_t i = 1; i < points.size(); ++i) move(points[i], mods);
        release(points.back(), mods);
        m_held = Qt::NoButton;
        QApplication::processEvents();
    }
    // A real double-click: QTest's double-click sends only the second click's event.
    void doubleClick(QPoint p) {
        QTest::mouseClick(w.ui().picPaint, Qt::LeftButton, {}, at(p.x(), p.y()));
        QTest::mouseDClick(w.ui().picPaint, Qt::LeftButton, {}, at(p.x(), p.y()));
        QApplication::processEvents();
    }
    void holdButtons(Qt::MouseButtons b) { m_held = b; }

    WindowFixture f;
    frmPaint& w;

private:
    Qt::MouseButtons m_held = Qt::NoButton;
};
