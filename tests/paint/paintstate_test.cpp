// The canvas tools' state on a bare surface, without a window: which end a stroke takes under Shift and
// Ctrl for each tool, which strokes end with an undo step, the polygon's vertices from press to close,
// and the pen a press takes from the chosen style and width.
#include "moviedit/paint/PaintState.h"

#include <gtest/gtest.h>

#include "platform/surface.h"

namespace {

constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;

// Masks off the alpha byte so that a pixel compares against the plain RGB constants above; opaque
// black, 0xff000000, becomes 0x000000.
QRgb px(const Surface& s, QPoint p) {
    return s.image().pixel(p) & 0xffffff;
}

}  // namespace

// Each case presses at (100,100), drags to the pointer and releases there with the same keys. The
// expected ends keep the smaller offset on both axes under Shift, as in a line to (130,110) giving
// (110,110) or an ellipse to (80,130) giving (80,120). Under Ctrl, lines and arrows keep the
// longer axis: (130,110) becomes (130,100) and (105,60) becomes (100,60).
TEST(PaintStateStroke, TheEndFollowsTheToolsConstraint) {
    const struct {
        const char* name;
        int tool;
        QPointF pointer;
        // A bit mask of the key flags, so both keys together are written as kShiftKey | kCtrlKey.
        int shift;
        QPoint end;
    } cases[] = {
        {"line, no key: the pointer, rounded", paint::Line, {130.5, 110.5}, 0, {130, 110}},
        {"line, shift: 45 degrees", paint::Line, {130, 110}, paint::kShiftKey, {110, 110}},
        {"arrow, ctrl: horizontal", paint::Arrow, {130, 110}, paint::kCtrlKey, {130, 100}},
        {"arrow, ctrl: vertical", paint::Arrow, {105, 60}, paint::kCtrlKey, {100, 60}},
        {"rectangle, shift: square", paint::Rectangle, {160, 120}, paint::kShiftKey, {120, 120}},
        {"rectangle, ctrl: no axis for boxes", paint::Rectangle, {130, 110}, paint::kCtrlKey, {130, 110}},
        {"ellipse, shift: circle", paint::Ellipse, {80, 130}, paint::kShiftKey, {80, 120}},
        {"rounded rectangle, ctrl: none", paint::RoundedRectangle, {130, 110}, paint::kCtrlKey, {130, 110}},
        {"line, shift and ctrl: the pointer",
         paint::Line,
         {130, 110},
         paint::kShiftKey | paint::kCtrlKey,
         {130, 110}},
    };
    for (const auto& c : cases) {
        Surface canvas(QSize(200, 200));
        PaintState state;
        state.chooseTool(c.tool);
        // The press colour is black and the release colour below is red, so the check on foreColor
        // after endStroke shows which colour the finished shape takes.
        state.beginStroke(canvas, Qt::black, 100, 100);
        EXPECT_TRUE(state.mouseIsDown()) << c.name;
        // Before any move, the end is the press point itself.
        EXPECT_EQ(state.shapeEnd(), QPoint(100, 100)) << c.name;
        state.continueStroke(canvas, c.pointer.x(), c.pointer.y(), c.shift);
        EXPECT_EQ(state.shapeStart(), QPoint(100, 100)) << c.name;
        EXPECT_EQ(state.shapeEnd(), c.end) << c.name;
        // The preview is drawn in XOR, so drawing the same band again at the next move erases it.
        EXPECT_EQ(canvas.drawMode(), DrawMode::Xor) << c.name;  // the preview is a rubber band
        // endStroke returning true means the release ends with an undo step.
        EXPECT_TRUE(state.endStroke(canvas, Qt::red, c.pointer.x(), c.pointer.y(), c.shift)) << c.name;
        EXPECT_FALSE(state.mouseIsDown()) << c.name;
        EXPECT_EQ(state.shapeEnd(), c.end) << c.name;
        EXPECT_EQ(canvas.drawMode(), DrawMode::Copy) << c.name;
        EXPECT_EQ(canvas.foreColor(), QColor(Qt::red)) << c.name;
    }
}

TEST(PaintStateStroke, AClickWithoutMovementByTool) {
    const struct {
        const char* name;
        int tool;
        bool undoStep;  // the release itself ends with an undo step
        QRgb at;        // the pixel under the click afterwards, on a white canvas
    } cases[] = {
        {"pencil leaves a dot", paint::Pencil, true, kBlack},
        {"eraser paints the background", paint::Eraser, true, kWhite},
        {"line", paint::Line, true, kWhite},
        {"arrow", paint::Arrow, true, kWhite},
        {"rectangle", paint::Rectangle, true, kWhite},
        {"rounded rectangle", paint::RoundedRectangle, true, kWhite},
        {"ellipse", paint::Ellipse, true, kWhite},
        {"polygon: its step comes when it closes", paint::Polygon, false, kWhite},
        {"text: its step comes when it is committed", paint::Text, false, kWhite},
    };
    for (const auto& c : cases) {
        Surface canvas(QSize(50, 50));
        PaintState state;
        state.chooseTool(c.tool);
        state.beginStroke(canvas, Qt::black, 20, 20);
        // Press and release at the same point with no keys: a click with no movement in between.
        EXPECT_EQ(state.endStroke(canvas, Qt::black, 20, 20, 0), c.undoStep) << c.name;
        EXPECT_EQ(px(canvas, {20, 20}), c.at) << c.name;
        EXPECT_FALSE(state.mouseIsDown()) << c.name;
    }
}

// No tool is chosen, so this runs with the default Pencil, as the check in the next test confirms.
TEST(PaintStateStroke, ThePencilJoinsEachPointerPositionToTheLast) {
    Surface canvas(QSize(60, 60));
    PaintState state;
    state.beginStroke(canvas, Qt::black, 10, 10);
    state.continueStroke(canvas, 30.4, 10, 0);
    // For the pencil, shapeStart holds the newest position and shapeEnd the previous one, which is
    // the segment just drawn.
    EXPECT_EQ(state.shapeStart(), QPoint(30, 10));
    EXPECT_EQ(state.shapeEnd(), QPoint(10, 10));
    state.continueStroke(canvas, 30, 40, 0);
    EXPECT_EQ(state.shapeStart(), QPoint(30, 40));
    EXPECT_EQ(state.shapeEnd(), QPoint(30, 10));
    for (QPoint q : {QPoint(10, 10), QPoint(20, 10), QPoint(30, 25), QPoint(30, 40)})
        EXPECT_EQ(px(canvas, q), kBlack) << q.x() << "," << q.y();
    // (20,25) lies on the straight diagonal from (10,10) to (30,40), so a white pixel there shows
    // the stroke went through (30,10) and took no shortcut.
    EXPECT_EQ(px(canvas, {20, 25}), kWhite);
}

TEST(PaintStateStroke, APressTakesTheChosenStyleAndWidth) {
    Surface canvas(QSize(50, 50));
    PaintState state;
    EXPECT_EQ(state.currentTool(), paint::Pencil);
    state.beginStroke(canvas, Qt::black, 5, 5);
    EXPECT_EQ(canvas.drawWidth(), 1);
    EXPECT_EQ(canvas.drawStyle(), DrawStyle::Solid);
    state.endStroke(canvas, Qt::black, 5, 5, 0);

    // The pen width is the brush size plus one: size 7 gives 8, and the default size 0 gives 1.
    state.setBrushSize(7);
    state.setDrawStyleIndex(int(DrawStyle::DashDot));
    EXPECT_EQ(state.penWidth(), 8);
    // The pen is applied to the canvas at the press, not when the size or style is set.
    state.beginStroke(canvas, Qt::black, 5, 5);
    EXPECT_EQ(canvas.drawWidth(), 8);
    EXPECT_EQ(canvas.drawStyle(), DrawStyle::DashDot);
}

TEST(PaintStatePolygon, VerticesFromPressToClose) {
    Surface canvas(QSize(100, 100));
    const QImage blank = canvas.image();
    PaintState state;
    state.chooseTool(paint::Polygon);
    EXPECT_FALSE(state.polygonOpen());
    EXPECT_FALSE(state.closePolygon(canvas, Qt::black));  // nothing open: nothing drawn
    EXPECT_EQ(canvas.image(), blank);

    // The first edge by press, drag and release; its far end follows the pointer.
    state.beginStroke(canvas, Qt::black, 20, 20);
    EXPECT_TRUE(state.polygonOpen());
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({{20, 20}}));
    state.continueStroke(canvas, 40, 20, 0);
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({{20, 20}, {40, 20}}));
    state.continueStroke(canvas, 60.4, 19.6, 0);
    // Later drags replace the far end instead of appending; (60.4,19.6) is expected at (60,20).
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({{20, 20}, {60, 20}}));
    // (30,20) lies on both bands. It is black because the XOR band to (40,20) was erased and the
    // band to (60,20) was drawn.
    EXPECT_EQ(px(canvas, {30, 20}), kBlack);  // the first drag's band erased itself, the second shows
    state.endStroke(canvas, Qt::black, 60, 20, 0);
    // A click adds the next vertex.
    state.beginStroke(canvas, Qt::black, 60, 60);
    state.endStroke(canvas, Qt::black, 60, 60, 0);
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({{20, 20}, {60, 20}, {60, 60}}));

    // The open edges drawn again vanish, and once more come back.
    const QImage open = canvas.image();
    // The open edges are XOR bands, so drawing them again removes them, and a second call restores
    // the previous image exactly.
    state.RedrawOpenShape(canvas);
    EXPECT_EQ(canvas.image(), blank);
    state.RedrawOpenShape(canvas);
    EXPECT_EQ(canvas.image(), open);

    // Closing draws the whole outline in copy mode, adding the edge from the last vertex back to
    // the first, and returns true only when an outline was open.
    EXPECT_TRUE(state.closePolygon(canvas, Qt::black));
    EXPECT_FALSE(state.polygonActive());
    EXPECT_EQ(canvas.drawMode(), DrawMode::Copy);
    Surface expected(QSize(100, 100));
    expected.moveTo(20, 20);
    expected.lineTo(60, 20);
    expected.lineTo(60, 60);
    expected.lineTo(20, 20);
    EXPECT_EQ(canvas.image(), expected.image());
    EXPECT_FALSE(state.closePolygon(canvas, Qt::black));

    // The next press starts a new outline.
    state.beginStroke(canvas, Qt::black, 80, 80);
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({{80, 80}}));
}

TEST(PaintStatePolygon, AnotherToolOrANewCanvasLeavesNothingToClose) {
    Surface canvas(QSize(50, 50));
    PaintState state;
    state.chooseTool(paint::Polygon);
    state.beginStroke(canvas, Qt::black, 10, 10);
    state.continueStroke(canvas, 30, 10, 0);
    state.endStroke(canvas, Qt::black, 30, 10, 0);

    // With another tool chosen, the points are still held (polygonActive) but the outline no
    // longer counts as open, so redrawing and closing do nothing.
    state.chooseTool(paint::Line);
    EXPECT_TRUE(state.polygonActive());
    EXPECT_FALSE(state.polygonOpen());
    const QImage before = canvas.image();
    state.RedrawOpenShape(canvas);
    EXPECT_FALSE(state.closePolygon(canvas, Qt::black));
    EXPECT_EQ(canvas.image(), before);

    state.chooseTool(paint::Polygon);
    // After dropPolygon the points hold one default QPoint, (0,0), and nothing is open.
    state.dropPolygon();
    EXPECT_FALSE(state.polygonOpen());
    EXPECT_EQ(state.polygonPoints(), QVector<QPoint>({QPoint()}));
}
