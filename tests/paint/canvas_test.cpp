// The canvas protocol and the shape tools, driven with real mouse events: the gate, left button only,
// XOR rubber bands that leave no trace, the constraints, clicks without movement and the release tail.
#include <gtest/gtest.h>

#include <QAction>

#include "moviedit/paint/ShapeGeometry.h"
#include "paint_fixture.h"

namespace {

constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;

// The same shape drawn once, in copy mode and black, on a copy of the picture: what a finished stroke
// must leave when every preview erased itself.
QImage expectedShape(const QImage& before, int tool, QPoint s, QPoint e) {
    Surface expected(before.size());
    expected.setPicture(before);
    switch (tool) {
        case paint::Line:
            expected.line(s.x(), s.y(), e.x(), e.y());
            break;
        case paint::Rectangle:
            expected.box(s.x(), s.y(), e.x(), e.y());
            break;
        case paint::Ellipse: {
            const paint::CircleWithAspect c = paint::ellipseInBox(s.x(), s.y(), e.x(), e.y());
            expected.circle(c.cx, c.cy, c.radius, c.aspect);
            break;
        }
        case paint::Arrow: {
            expected.line(s.x(), s.y(), e.x(), e.y());
            const auto [a, b] = paint::arrowHead(s.x(), s.y(), e.x(), e.y());
            expected.line(e.x(), e.y(), a.x(), a.y());
            expected.line(e.x(), e.y(), b.x(), b.y());
            break;
        }
        case paint::RoundedRectangle:
            expected.drawRoundedRect(s.x(), s.y(), e.x(), e.y(), 10, 10);
            break;
    }
    return expected.image();
}

int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) ++count;
    return count;
}

}  // namespace

TEST(CanvasGate, NothingHappensBeforeFramesExistOrWithOtherButtons) {
    PaintFixture p;
    p.chooseTool(paint::Line);
    const QImage before = p.image();
    p.w.conversion().setFramesReady(false);
    p.stroke({{10, 10}, {60, 40}});
    EXPECT_EQ(p.image(), before);
    EXPECT_FALSE(p.w.ui().mnuEditUndo->isEnabled());

    p.w.conversion().setFramesReady(true);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        p.holdButtons(b);
        p.press({10, 10}, {}, b);
        p.move({60, 40});
        p.release({60, 40}, {}, b);
        EXPECT_EQ(p.image(), before);
        EXPECT_FALSE(p.w.paint().mouseIsDown());
    }
    // Moves with left and right held together do nothing, even during a left stroke.
    p.holdButtons(Qt::LeftButton);
    p.press({10, 10});
    p.holdButtons(Qt::LeftButton | Qt::RightButton);
    p.move({60, 40});
    EXPECT_EQ(p.image(), before);
    p.holdButtons(Qt::LeftButton);
    p.release({10, 10});
    EXPECT_FALSE(p.w.paint().mouseIsDown());
    EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled());
}

TEST(ShapeTools, PreviewsEraseThemselvesAndTheFinalShapeStays) {
    const int tools[] = {paint::Line, paint::Rectangle, paint::Ellipse, paint::Arrow,
                         paint::RoundedRectangle};
    for (int tool : tools) {
        PaintFixture p;
        p.chooseTool(tool);
        const QImage before = p.image();
        // The drag crosses the grey band, where previews show mixed colours.
        const QPoint start(150, 60);
        const QPoint end(185, 130);
        p.stroke({start, {260, 150}, {230, 20}, {40, 180}, {170, 90}, end});
        EXPECT_EQ(differingPixels(p.image(), expectedShape(before, tool, start, end)), 0) << "tool " << tool;
        EXPECT_NE(p.image(), before) << "tool " << tool;
        EXPECT_EQ(p.canvas().drawMode(), DrawMode::Copy);
        EXPECT_EQ(p.canvas().foreColor(), QColor(Qt::black));
    }
}

TEST(ShapeTools, EachShapeHasItsOutline) {
    struct Case {
        int tool;
        QPoint from, to;
        std::vector<QPoint> drawn, clear;
    };
    const Case cases[] = {
        {paint::Line, {10, 10}, {50, 10}, {{10, 10}, {30, 10}, {49, 10}}, {{50, 10}, {30, 11}}},
        {paint::Rectangle,
         {10, 10},
         {50, 40},
         {{10, 10}, {50, 40}, {30, 10}, {10, 25}, {50, 25}, {30, 40}},
         {{30, 25}, {11, 11}}},
        {paint::Arrow, {20, 50}, {120, 50}, {{60, 50}, {116, 46}, {116, 54}}, {{116, 51}, {125, 50}}},
        {paint::RoundedRectangle, {10, 10}, {50, 40}, {{30, 10}, {10, 25}}, {{10, 10}, {30, 25}}},
        {paint::Ellipse, {10, 10}, {50, 40}, {}, {{30, 25}, {10, 10}, {50, 40}}},
        // A box of no width draws no ellipse; one of no height draws it flat, as a line.
        {paint::Ellipse, {30, 10}, {30, 50}, {}, {{30, 10}, {30, 30}, {30, 50}}},
        {paint::Ellipse, {10, 30}, {50, 30}, {{20, 30}, {30, 30}, {40, 30}}, {{30, 29}, {30, 31}}},
    };
    for (const Case& c : cases) {
        PaintFixture p;
        p.chooseTool(c.tool);
        p.stroke({c.from, c.to});
        for (QPoint q : c.drawn)
            EXPECT_EQ(p.px(q.x(), q.y()), kBlack) << c.tool << " " << q.x() << "," << q.y();
        for (QPoint q : c.clear)
            EXPECT_EQ(p.px(q.x(), q.y()), kWhite) << c.tool << " " << q.x() << "," << q.y();
    }
    // The ellipse touches its box at the middle of each side.
    PaintFixture p;
    p.chooseTool(paint::Ellipse);
    p.stroke({{10, 10}, {50, 40}});
    auto blackNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (p.px(x + dx, y + dy) == kBlack) return true;
        return false;
    };
    EXPECT_TRUE(blackNear(10, 25));
    EXPECT_TRUE(blackNear(50, 25));
    EXPECT_TRUE(blackNear(30, 10));
    EXPECT_TRUE(blackNear(30, 40));
}

TEST(ShapeTools, ShiftAndCtrlConstrainAndTheKeysAtReleaseDecide) {
    {  // Shift: a 45-degree line.
        PaintFixture p;
        p.chooseTool(paint::Line);
        p.stroke({{100, 100}, {130, 110}}, Qt::ShiftModifier);
        EXPECT_EQ(p.px(105, 105), kBlack);
        EXPECT_EQ(p.px(120, 107), kWhite);
        EXPECT_EQ(p.w.paint().shapeEnd(), QPoint(110, 110));
    }
    {  // Ctrl: horizontal.
        PaintFixture p;
        p.chooseTool(paint::Arrow);
        p.stroke({{100, 100}, {130, 110}}, Qt::ControlModifier);
        EXPECT_EQ(p.px(125, 100), kBlack);
        EXPECT_EQ(p.w.paint().shapeEnd(), QPoint(130, 100));
    }
    {  // Ctrl with a box: no constraint. Shift with Ctrl: none either.
        PaintFixture p;
        p.chooseTool(paint::Rectangle);
        p.stroke({{100, 100}, {130, 110}}, Qt::ControlModifier);
        EXPECT_EQ(p.w.paint().shapeEnd(), QPoint(130, 110));
        p.stroke({{10, 10}, {40, 20}}, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(p.w.paint().shapeEnd(), QPoint(40, 20));
    }
    {  // Shift with the pointer level with the start: the rectangle collapses and draws nothing.
        PaintFixture p;
        p.chooseTool(paint::Rectangle);
        const QImage before = p.image();
        p.stroke({{100, 100}, {140, 100}}, Qt::ShiftModifier);
        EXPECT_EQ(p.image(), before);
    }
    {  // Shift let go before the release: the final box is unconstrained, the last square preview stays
       // where the box does not cover it.
        PaintFixture p;
        p.chooseTool(paint::Rectangle);
        p.holdButtons(Qt::LeftButton);
        p.press({20, 20});
        p.move({60, 40}, Qt::ShiftModifier);  // preview square 20,20 - 40,40
        p.release({60, 40});
        EXPECT_EQ(p.px(60, 30), kBlack);  // final box edge
        EXPECT_EQ(p.px(40, 30), kBlack);  // the square preview's right edge stays
    }
}

TEST(ShapeTools, AClickWithoutMovementStillTakesAnUndoStepAndSetsTheCaption) {
    const int tools[] = {paint::Line,  paint::Rectangle,        paint::Ellipse,
                         paint::Arrow, paint::RoundedRectangle, paint::Pencil,
                         paint::Eraser};
    for (int tool : tools) {
        PaintFixture p;
        p.w.frames().select(3);
        p.chooseTool(tool);
        const QImage before = p.image();
        p.stroke({{40, 40}});
        if (tool == paint::Pencil) {
            EXPECT_EQ(p.px(40, 40), kBlack);
            EXPECT_EQ(differingPixels(p.image(), before), 1);
        } else {
            EXPECT_EQ(p.image(), before) << "tool " << tool;  // nothing visible on white
        }
        EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled()) << "tool " << tool;
        EXPECT_TRUE(p.w.frames().dirty());
        EXPECT_TRUE(p.w.frames().edited());
        EXPECT_EQ(p.w.ui().fraFrameEdittor->title(),
                  p.w.getInterfaceStr(29) + " - " + p.w.getInterfaceStr(30) + " 3");
    }
}

TEST(FreehandTools, PencilFollowsThePointerAndEraserPaintsTheBackground) {
    PaintFixture p;
    p.chooseTool(paint::Pencil);
    p.stroke({{10, 10}, {30, 10}, {30, 30}});
    for (QPoint q : {QPoint(10, 10), QPoint(20, 10), QPoint(30, 20), QPoint(30, 30)})
        EXPECT_EQ(p.px(q.x(), q.y()), kBlack) << q.x() << "," << q.y();

    // Eraser with width 1 at (220, 100) on the grey band: the rectangle (220,100)-(221,99).
    p.chooseTool(paint::Eraser);
    p.stroke({{220, 100}});
    for (QPoint q : {QPoint(220, 100), QPoint(221, 100), QPoint(220, 99), QPoint(221, 99)})
        EXPECT_EQ(p.px(q.x(), q.y()), kWhite) << q.x() << "," << q.y();
    EXPECT_EQ(p.px(222, 100), PaintFixture::grey() & 0xffffff);
    EXPECT_EQ(p.px(220, 101), PaintFixture::grey() & 0xffffff);
    // A drag leaves one such rectangle at each reported position, not joined.
    p.stroke({{230, 50}, {260, 50}});
    EXPECT_EQ(p.px(260, 50), kWhite);
    EXPECT_EQ(p.px(245, 50), PaintFixture::grey() & 0xffffff);
}

TEST(ToolPalette, OnlyALeftPressChoosesAndTheCursorFollows) {
    PaintFixture p;
    EXPECT_EQ(p.w.ui().picPaint->cursor().shape(), Qt::BitmapCursor);  // pencil.cur from the start
    QTest::mouseClick(p.w.ui().optTools[paint::Line], Qt::RightButton);
    EXPECT_EQ(p.w.paint().currentTool(), paint::Pencil);
    // Selecting a button from the keyboard leaves the active tool as it is.
    p.w.ui().optTools[paint::Rectangle]->setFocus();
    QTest::keyClick(p.w.ui().optTools[paint::Rectangle], Qt::Key_Space);
    EXPECT_EQ(p.w.paint().currentTool(), paint::Pencil);
    p.chooseTool(paint::Line);
    EXPECT_EQ(p.w.paint().currentTool(), paint::Line);
    EXPECT_EQ(p.w.ui().picPaint->cursor().shape(), Qt::BitmapCursor);
    // A missing cursor file leaves the ordinary pointer.
    ASSERT_TRUE(QFile::remove(p.f.app.path("Cursors/text.cur")));
    p.chooseTool(paint::Text);
    EXPECT_EQ(p.w.ui().picPaint->cursor().shape(), Qt::ArrowCursor);
}
