// The strip's navigation table and hit test.
#include "moviedit/workspace/StripRules.h"

#include <algorithm>

namespace strip {

// Example with 20 frames: the last page starts at 14; JumpForward from 10 would reach 16, so it
// stops at 14; JumpBack from 3 goes to 0. With fewer than 6 frames the last page is negative and
// no forward button moves.
std::optional<int> scrollTarget(Button button, int first, int frameCount) {
    const int lastPage = frameCount - CellCount;
    switch (button) {
        case Button::First:
            if (first >= 1) return 0;
            break;
        case Button::JumpBack:
            if (first >= CellCount) return first - CellCount;
            if (first >= 1) return 0;
            break;
        case Button::Back:
            if (first >= 1) return first - 1;
            break;
        case Button::Forward:
            if (first < lastPage) return first + 1;
            break;
        case Button::JumpForward:
            if (first + CellCount <= lastPage) return first + CellCount;
            if (first < lastPage) return lastPage;
            break;
        case Button::Last:
            if (first < lastPage) return lastPage;
            break;
    }
    return std::nullopt;
}

// Example: MaxThumbWidth is (6975 - 500) / 6, about 1079.2. A 640 by 480 picture gives 800 × 4/3,
// about 1066.7; a 16:9 picture would be 1422.2 and is capped at 1079.2.
double thumbWidth(QSize picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return 0.0;
    return std::min(ThumbHeight * (double(picture.width()) / picture.height()), MaxThumbWidth);
}

QRectF thumbRect(QSize picture, int cell) {
    const double width = thumbWidth(picture);
    if (width <= 0) return QRectF();
    // Example: 16:9 capped at 1079.2 gives a height of about 607, drawn about 96.5 below Top.
    const double height = std::min(double(ThumbHeight), width * picture.height() / picture.width());
    return QRectF(cellLeft(cell, width), Top + (ThumbHeight - height) / 2, width, height);
}

double cellLeft(int cell, double thumbWidth) {
    return Left + cell * (Gap + thumbWidth);
}

int cellAt(double x, double y, double thumbWidth) {
    // Strict comparisons: a point on a thumbnail's top or bottom edge, or in a gap, hits nothing.
    if (thumbWidth <= 0 || !(y > Top && y < Top + ThumbHeight)) return -1;
    for (int i = 0; i < CellCount; ++i) {
        const double left = cellLeft(i, thumbWidth);
        if (x > left && x < left + thumbWidth) return i;
    }
    return -1;
}

}  // namespace strip
