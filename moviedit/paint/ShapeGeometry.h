// Pure rules of the paint tools: rounding, the Shift/Ctrl end-point constraint, the arrow head, the
// ellipse as a circle with aspect, the pen-width picker's cells and each tool's cursor file.
#pragma once

#include <QPoint>
#include <QString>
#include <optional>
#include <utility>

namespace paint {

// Tool indices of the tool buttons.
enum Tool : int {
    Eraser = 2,
    Pencil = 4,
    Line = 5,
    Rectangle = 6,
    Ellipse = 7,
    Text = 8,
    Arrow = 9,
    RoundedRectangle = 11,
    Polygon = 12
};
// All tools, in the order of the tool box.
constexpr int kToolIndices[] = {Pencil,           Eraser,  Line,    Arrow, Rectangle,
                                RoundedRectangle, Ellipse, Polygon, Text};

// Shift mask bits as the canvas reports them.
constexpr int kShiftKey = 1;
constexpr int kCtrlKey = 2;

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int roundHalfEven(double value);

// The end point of a shape from the pointer: Shift alone makes squares, circles and 45-degree lines;
// Ctrl alone (when allowAxis) makes the line horizontal or vertical; anything else keeps the pointer.
QPoint constrainEndPoint(QPoint start, double x, double y, int shift, bool allowAxis);

// The two ends of the arrow head legs at (x2, y2), ten pixels long at 45 degrees either side of the shaft.
std::pair<QPoint, QPoint> arrowHead(int x1, int y1, int x2, int y2);

// The ellipse inscribed in the box (x0, y0)-(x1, y1) as a circle with aspect (vertical over horizontal).
struct CircleWithAspect {
    float cx = 0;
    float cy = 0;
    float radius = 0;
    float aspect = 0;
};
CircleWithAspect ellipseInBox(int x0, int y0, int x1, int y1);

// Pen-width picker cells, in twips relative to the picker: four rows and two columns of 250 twips
// starting at (75, 150). The lower bound of a cell belongs to it.
constexpr int kPenCellLeft = 75;
constexpr int kPenCellTop = 150;
constexpr int kPenCellSize = 250;
constexpr int kPenRows = 4;
constexpr int kPenColumns = 2;
// The pen-width index (row * 2 + column) of the cell under a point, or none outside the grid.
std::optional<int> penCellAt(int xTwips, int yTwips);
// Top-left corner (twips) of the highlight square for a pen-width index.
QPoint penCellCorner(int index);

// The cursor file of a tool, under the application folder's "Cursors" folder.
QString cursorFileName(int tool);

}  // namespace paint
