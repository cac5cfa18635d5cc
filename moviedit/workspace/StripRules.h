// The thumbnail strip's fixed geometry, how its navigation buttons scroll it and which cell a point hits.
// All positions are twips on the main window's own surface.
#pragma once

#include <QSize>
#include <optional>

namespace strip {

constexpr int CellCount = 6;
constexpr int Left = 5040;        // left edge of the leftmost cell
constexpr int Top = 450;          // top edge of every thumbnail
constexpr int ThumbHeight = 800;  // height of every thumbnail
constexpr int Gap = 100;          // gap between two cells
constexpr int LabelTop = Top - 200;

enum class Button { First, JumpBack, Back, Forward, JumpForward, Last };

// The frame shown in the leftmost cell after a press, or nothing when the strip does not move.
// The result stays within 0 .. frameCount - CellCount.
std::optional<int> scrollTarget(Button button, int first, int frameCount);

// Width of a thumbnail of a picture of this size; 0 for an empty picture.
double thumbWidth(QSize picture);
// Left edge of a cell.
double cellLeft(int cell, double thumbWidth);
// The cell strictly inside which the point lies (borders belong to no cell), or -1.
int cellAt(double x, double y, double thumbWidth);

}  // namespace strip
