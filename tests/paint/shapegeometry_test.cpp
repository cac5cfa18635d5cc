// The paint tools' pure rules: rounding ties, the end-point constraint, the arrow head, the ellipse as a
// circle with aspect, the pen-width cells, and the cursor files the build ships.
#include "moviedit/paint/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>
#include <QTemporaryDir>

#include "moviedit/paint/CursorFile.h"
#include "testenv.h"

using namespace paint;

// Exact .5 ties go to the even neighbour on both sides of zero. Values just off a tie, such as
// 2.4999 and 2.5001, round to the nearer integer.
TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    const struct {
        double in;
        int out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},    {99.5, 100}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

// With Shift, the coordinate of the shorter offset is kept and the other is cut to that length in
// its own direction: pointer 110,140 has dx 10 and dy 40, so the end is 110,110. A zero offset on
// either axis therefore collapses the end onto the start. Ctrl snaps to the axis of the longer
// offset, with ties going vertical, and only when allowAxis is set. Any other modifier mix returns
// the rounded pointer.
TEST(ConstrainEndPoint, ShiftCtrlAndOtherModifierStates) {
    const QPoint start(100, 100);
    const struct {
        const char* name;
        double x, y;
        int shift;
        bool allowAxis;
        QPoint end;
    } cases[] = {
        {"no modifier keeps the pointer", 130.4, 87.6, 0, true, {130, 88}},
        {"pointer rounds ties to even", 130.5, 87.5, 0, true, {130, 88}},
        {"shift, taller: x kept, y cut to dx, downwards", 110, 140, kShiftKey, true, {110, 110}},
        {"shift, taller: upwards", 110, 60, kShiftKey, false, {110, 90}},
        {"shift, wider: y kept, x cut to dy, right", 140, 110, kShiftKey, true, {110, 110}},
        {"shift, wider: left", 60, 90, kShiftKey, false, {90, 90}},
        {"shift, square ties count as taller", 120, 120, kShiftKey, true, {120, 120}},
        {"shift, level pointer collapses onto start", 140, 100, kShiftKey, false, {100, 100}},
        {"shift, straight below collapses onto start", 100, 160, kShiftKey, false, {100, 100}},
        {"ctrl, wider: horizontal", 140, 110, kCtrlKey, true, {140, 100}},
        {"ctrl, taller: vertical", 110, 140, kCtrlKey, true, {100, 140}},
        {"ctrl, tie: vertical", 120, 80, kCtrlKey, true, {100, 80}},
        {"ctrl without axis (boxes): pointer", 140, 110, kCtrlKey, false, {140, 110}},
        {"shift with ctrl: pointer", 140, 110, kShiftKey | kCtrlKey, true, {140, 110}},
        {"shift with alt: pointer", 140, 110, kShiftKey | 4, true, {140, 110}},
        {"alt alone: pointer", 140, 110, 4, true, {140, 110}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(constrainEndPoint(start, c.x, c.y, c.shift, c.allowAxis), c.end) << c.name;
}

// The legs sit 7 pixels back along the shaft and 7 to either side of it: 0,0 to 100,0 gives 93,-7
// and 93,7. A zero-length shaft puts both legs on the point.
TEST(ArrowHead, LegsPointBackAlongTheShaft) {
    const struct {
        int x1, y1, x2, y2;
        QPoint a, b;
    } cases[] = {
        {0, 0, 100, 0, {93, -7}, {93, 7}},   {0, 0, 0, 100, {7, 93}, {-7, 93}},
        {0, 0, 100, 50, {97, 41}, {91, 53}}, {100, 0, 0, 0, {7, 7}, {7, -7}},  // leftwards
        {0, 100, 0, 0, {-7, 7}, {7, 7}},                                       // upwards
        {5, 5, 5, 5, {5, 5}, {5, 5}},                                          // coinciding points
    };
    for (const auto& c : cases) {
        const auto [a, b] = arrowHead(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(a, c.a) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(b, c.b) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

// Box 10,10 to 51,30 is 41 wide and 20 high, so its centre is 30.5,20, its radius is the longer
// half 20.5, and its aspect is 20/41. A zero-height box gives aspect 0.
TEST(EllipseInBox, RadiusIsTheLongerHalfAndAspectIsHeightOverWidth) {
    const CircleWithAspect wide = ellipseInBox(10, 10, 51, 30);
    EXPECT_FLOAT_EQ(wide.cx, 30.5f);  // halves kept
    EXPECT_FLOAT_EQ(wide.cy, 20);
    EXPECT_FLOAT_EQ(wide.radius, 20.5f);
    EXPECT_FLOAT_EQ(wide.aspect, 20.0f / 41);
    // The corners come in reverse order here, and the result is still 20 wide and 80 high.
    const CircleWithAspect tall = ellipseInBox(50, 90, 30, 10);
    EXPECT_FLOAT_EQ(tall.radius, 40);
    EXPECT_FLOAT_EQ(tall.aspect, 4);
    const CircleWithAspect flat = ellipseInBox(0, 5, 20, 5);
    EXPECT_FLOAT_EQ(flat.radius, 10);
    EXPECT_FLOAT_EQ(flat.aspect, 0);
}

// The cells are 250 pixels square, in two columns from 75,150, numbered row by row: 325,650 is
// column 1 of row 2, which is cell 5. A coordinate on a lower bound belongs to that cell, and any
// x from 575 or y from 1150 onward gives no cell.
TEST(PenCells, LowerBoundsBelongToTheCellAndOutsideKeepsTheChoice) {
    const struct {
        int x, y;
        std::optional<int> cell;
    } cases[] = {
        {400, 700, 5},  {75, 150, 0},    {324, 399, 0}, {325, 150, 1},  {75, 400, 2},   {574, 1149, 7},
        {600, 700, {}}, {400, 1200, {}}, {74, 700, {}}, {400, 149, {}}, {575, 150, {}}, {75, 1150, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(penCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    EXPECT_EQ(penCellCorner(0), QPoint(75, 150));
    EXPECT_EQ(penCellCorner(5), QPoint(325, 650));
    EXPECT_EQ(penCellCorner(6), QPoint(75, 900));
}

TEST(CursorFiles, EveryToolHasALoadableCursorWithItsHotSpot) {
    // Each tool index must name a file in the built application's Cursors folder that loads as a
    // 32 by 32 bitmap cursor.
    for (int tool : kToolIndices) {
        const QString path = testenv::builtAppDir() + "/Cursors/" + cursorFileName(tool);
        const auto cursor = loadCursorFile(path);
        ASSERT_TRUE(cursor.has_value()) << path.toStdString();
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
        // Every hot spot lies on a drawn (opaque) pixel of its picture.
        const QImage image = cursor->pixmap().toImage();
        EXPECT_GT(qAlpha(image.pixel(cursor->hotSpot())), 0) << path.toStdString();
    }
    // Names follow the tool, except that the rounded rectangle maps to cross.cur.
    EXPECT_EQ(cursorFileName(Pencil), "pencil.cur");
    EXPECT_EQ(cursorFileName(Eraser), "eraser.cur");
    EXPECT_EQ(cursorFileName(Text), "text.cur");
    EXPECT_EQ(cursorFileName(RoundedRectangle), "cross.cur");
    // A file that does not exist yields an empty optional.
    EXPECT_FALSE(loadCursorFile(testenv::builtAppDir() + "/Cursors/missing.cur").has_value());
}

// A cursor file that is not one (a FIFO, a device, a folder, a file far too large) gives no cursor at
// once, so the tool keeps the ordinary pointer.
TEST(CursorFiles, WhatIsNotACursorFileGivesNoneAtOnce) {
    // Each kind is made at the same path in one temporary folder, and SCOPED_TRACE names the kind
    // in any failure.
    QTemporaryDir dir;
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        const QString path = dir.filePath("pencil.cur");
        ASSERT_TRUE(testenv::makeNotAFile(path, kind));
        EXPECT_FALSE(loadCursorFile(path).has_value());
    }
}
