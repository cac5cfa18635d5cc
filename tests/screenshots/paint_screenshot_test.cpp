// The frame editor with a frame painted on by every kind of tool: checks that the screen shows the canvas
// image and, when ORVANE_SCREENSHOT_DIR names a folder, writes the picture there as paint.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QtTest/QTest>

#include "moviedit/paint/ShapeGeometry.h"
#include "platform/picturebox.h"
#include "platform/twips.h"
#include "tests/workspace/window_fixture.h"

namespace {

// Fills a 320x240 image with a vertical gradient whose stops at 0.6 and 0.61 make a hard edge
// about 144 pixels down, then writes it as BMP. The result is whether the save succeeded, so
// callers can ASSERT on it.
bool writeFrame(const QString& path) {
    QImage frame(320, 240, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient sky(0, 0, 0, frame.height());
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.6, QColor(200, 220, 245));
    sky.setColorAt(0.61, QColor(80, 150, 70));
    sky.setColorAt(1, QColor(40, 90, 40));
    p.fillRect(frame.rect(), sky);
    p.end();
    return frame.save(path, "BMP");
}

// Points are in canvas image coordinates and are shifted by the top-left of picPaint's
// contentsRect, so they land on the same image pixel whatever frame the widget draws. The list
// must hold at least one point, because the first is dereferenced unconditionally. A single point
// gives a press and a release at the same place, with no moves.
void drag(frmPaint& w, std::initializer_list<QPoint> points, Qt::KeyboardModifiers mods = {}) {
    const QPoint offset = w.ui().picPaint->contentsRect().topLeft();
    auto it = points.begin();
    QTest::mousePress(w.ui().picPaint, Qt::LeftButton, mods, *it + offset);
    for (++it; it != points.end(); ++it) {
        // The move is built by hand so that its buttons field says LeftButton is held, as in a
        // real drag. The button that changed is NoButton, as for any move.
        QMouseEvent move(QEvent::MouseMove, *it + offset, w.ui().picPaint->mapToGlobal(*it + offset),
                         Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w.ui().picPaint, &move);
    }
    QTest::mouseRelease(w.ui().picPaint, Qt::LeftButton, mods, *(points.end() - 1) + offset);
}

}  // namespace

TEST(Screenshot, AFramePaintedWithEveryKindOfTool) {
    WindowFixture f;
    QDir().mkpath(f.app.path("tmp"));
    // Three frames go into the work folder before the editor is opened with a count of 3. A failed
    // save stops the test at once.
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(writeFrame(f.workFile(QString("f%1.bmp").arg(n))));
    frmPaint& w = f.openWithFrames(3);
    w.conversion().setFramesReady(true);
    ASSERT_TRUE(w.loadCanvasPicture(f.workFile("f0.bmp")));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // Tools and colours are picked by clicking their widgets, as a user would. The pen width is
    // picked by clicking the line-width frame at a point given in twips and converted with
    // toPixels.
    auto tool = [&](int index) { QTest::mouseClick(w.ui().optTools[index], Qt::LeftButton); };
    auto colour = [&](int swatch) { QTest::mouseClick(w.ui().lblColor[swatch], Qt::LeftButton); };
    auto penWidth = [&](int xTwips, int yTwips) {
        QTest::mouseClick(w.ui().fraLineWidth, Qt::LeftButton, {},
                          QPoint(toPixels(xTwips), toPixels(yTwips)));
    };

    colour(5);
    penWidth(100, 420);  // 3 pixels
    tool(paint::Rectangle);
    drag(w, {{20, 20}, {90, 60}, {120, 80}});
    colour(25);
    tool(paint::Ellipse);
    drag(w, {{140, 20}, {200, 70}, {220, 90}});
    colour(13);
    tool(paint::Arrow);
    drag(w, {{30, 200}, {150, 120}, {180, 110}});
    colour(0);
    penWidth(100, 180);  // 1 pixel
    tool(paint::RoundedRectangle);
    drag(w, {{230, 20}, {300, 80}});
    colour(14);
    tool(paint::Polygon);
    // The polygon takes its vertices from a drag and then a one-point drag, and Return finishes
    // it.
    drag(w, {{220, 150}, {300, 150}});
    drag(w, {{280, 220}});
    QTest::keyClick(w.ui().picPaint, Qt::Key_Return);
    colour(1);
    tool(paint::Pencil);
    drag(w, {{40, 140}, {60, 150}, {80, 140}, {100, 155}});
    colour(7);
    tool(paint::Text);
    // The text tool is placed by a single click in contents coordinates. The words are then typed
    // into txtText and ended with Return.
    QTest::mouseClick(w.ui().picPaint, Qt::LeftButton, {},
                      QPoint(30, 95) + w.ui().picPaint->contentsRect().topLeft());
    QTest::keyClicks(w.ui().txtText, "Frame 0");
    QTest::keyClick(w.ui().txtText, Qt::Key_Return);
    // Gives pending paint events time to run before the window is grabbed.
    QTest::qWait(50);

    const QImage shot = w.grab().toImage();
    // Each image point is mapped through contentsRect and then into window coordinates. Equal
    // colours show that the window displays the canvas image unscaled and unshifted at that pixel.
    for (const QPoint at : {QPoint(20, 40), QPoint(170, 20), QPoint(100, 150), QPoint(300, 50)}) {
        const QPoint onScreen = w.ui().picPaint->mapTo(&w, at + w.ui().picPaint->contentsRect().topLeft());
        EXPECT_EQ(shot.pixelColor(onScreen), w.ui().picPaint->surface().image().pixelColor(at));
    }
    // (20,40) lies on the left edge of the rectangle dragged from (20,20) with swatch 5, so the
    // canvas must hold that swatch's colour there, which is pure red.
    EXPECT_EQ(w.ui().picPaint->surface().image().pixelColor(20, 40), QColor(255, 0, 0));

    // The picture is written only when the variable names a folder. The folder is created if
    // needed.
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(shot.save(dir + "/paint.png", "PNG"));
    }
}
