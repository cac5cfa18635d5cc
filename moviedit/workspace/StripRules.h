// The thumbnail strip's fixed geometry, how its navigation buttons scroll it and which cell a point hits.
// All positions are twips on the main window's own surface.
#pragma once

#include <QRectF>
#include <QSize>
#include <optional>

namespace strip {

constexpr int CellCount = 6;
constexpr int Left = 5040;        // left edge of the leftmost cell
constexpr int Top = 450;          // top edge of every thumbnail
constexpr int ThumbHeight = 800;  // height of every thumbnail
constexpr int Gap = 100;          // gap between two cells
constexpr int LabelTop = Top - 200;
constexpr int Width = 6975;  // the strip under its caption, up to the tool box
// The widest cell that lets six cells and their gaps fit the strip.
constexpr double MaxThumbWidth = double(Width - (CellCount - 1) * Gap) / CellCount;

enum class Button { First, JumpBack, Back, Forward, JumpForward, Last };

// The frame shown in the leftmost cell after a press, or nothing when the strip does not move.
// The result stays within 0 .. frameCount - CellCount.
std::optional<int> scrollTarget(Button button, int first, int frameCount);

// Width of a cell for pictures of this size: the picture at ThumbHeight, or MaxThumbWidth for a picture
// wider than that (a 16:9 frame); 0 for an empty picture.
double thumbWidth(QSize picture);
// Where a picture is drawn in a cell: the whole cell, or, for a picture narrowed to MaxThumbWidth, that
// width at the picture's own shape, centred in the cell's height.
QRectF thumbRect(QSize picture, int cell);
// Left edge of a cell.
double cellLeft(int cell, double thumbWidth);
// The cell strictly inside which the point lies (borders belong to no cell), or -1.
int cellAt(double x, double y, double thumbWidth);

}  // namespace strip
