// Shape geometry of the paint tools, kept free of widgets so the rules can be tested directly.
#include "moviedit/paint/ShapeGeometry.h"

#include <cmath>

namespace paint {

namespace {
// Used to turn the arrow angle from radians to degrees and back.
constexpr double kPi = 3.14159265358979;
// Each arrow-head leg is this many pixels long.
constexpr double kArrowLeg = 10;
}  // namespace

// Works from the floor and the fractional part: 2.5 gives floor 2 and fraction 0.5, and 2 is even,
// so 2; 3.5 gives 4; -0.5 gives floor -1, which is odd, so 0.
int roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double result = lower;
    if (fraction > 0.5) {
        result = lower + 1;
    } else if (fraction == 0.5) {
        // fmod keeps the sign, so an odd negative floor gives -1, not 1; the test is against 0 so
        // both signs work.
        result = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    }
    return static_cast<int>(result);
}

QPoint constrainEndPoint(QPoint start, double x, double y, int shift, bool allowAxis) {
    // Distances are single precision, as the pointer position is.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float dx = std::fabs(fx - static_cast<float>(start.x()));
    const float dy = std::fabs(fy - static_cast<float>(start.y()));
    // Shift keeps the pointer's coordinate on the longer side and sets the other to the start plus
    // or minus the shorter distance. From start (0, 0) to pointer (3, 5): dx is 3 and dy is 5, so
    // the end is (3, 3). A mask of Shift with Ctrl (3) matches neither branch and keeps the
    // pointer.
    if (shift == kShiftKey) {
        if (dy >= dx) {
            const double endY = fy <= start.y() ? start.y() - dx : start.y() + dx;
            return {roundHalfEven(fx), roundHalfEven(endY)};
        }
        const double endX = fx <= start.x() ? start.x() - dy : start.x() + dy;
        return {roundHalfEven(endX), roundHalfEven(fy)};
    }
    if (shift == kCtrlKey && allowAxis) {
        // Ctrl snaps to the axis of the larger move; a tie (dx equal to dy) goes vertical.
        if (dy < dx) return {roundHalfEven(fx), start.y()};
        return {start.x(), roundHalfEven(fy)};
    }
    return {roundHalfEven(fx), roundHalfEven(fy)};
}

std::pair<QPoint, QPoint> arrowHead(int x1, int y1, int x2, int y2) {
    // The angle is kept in single precision; the trigonometry around it runs in double.
    float angle = 90;
    // atan only gives -90 to 90 degrees, so it loses the direction; sign restores it below. A
    // vertical shaft skips the division and uses 90.
    if (x2 != x1) angle = static_cast<float>(std::atan(double(y2 - y1) / double(x2 - x1)) * 180 / kPi);
    int sign = 0;
    if (x2 > x1) {
        sign = 1;
    } else if (x2 < x1) {
        sign = -1;
    } else if (y2 > y1) {
        sign = 1;
    } else if (y2 < y1) {
        sign = -1;
    }
    const double a = angle;
    // Shaft (0, 0) to (10, 0): angle 0, leg 10, and the legs end at (3, -7) and (3, 7). Equal ends
    // give sign 0, so both legs collapse onto (x2, y2).
    const double leg = kArrowLeg * sign;
    const QPoint first(roundHalfEven(x2 - leg * std::cos((a + 45) * kPi / 180)),
                       roundHalfEven(y2 - leg * std::sin((a + 45) * kPi / 180)));
    const QPoint second(roundHalfEven(x2 - leg * std::cos((45 - a) * kPi / 180)),
                        roundHalfEven(y2 + leg * std::sin((45 - a) * kPi / 180)));
    return {first, second};
}

CircleWithAspect ellipseInBox(int x0, int y0, int x1, int y1) {
    CircleWithAspect c;
    const float width = static_cast<float>(std::abs(x1 - x0));
    const float height = static_cast<float>(std::abs(y1 - y0));
    c.cx = static_cast<float>(x0 + x1) / 2;
    c.cy = static_cast<float>(y0 + y1) / 2;
    // The box from (0, 0) to (20, 10) gives centre (10, 5), radius 10 and aspect 0.5. A zero width
    // gives aspect 0 instead of dividing by zero.
    c.radius = (width > height ? width : height) / 2;
    c.aspect = width == 0 ? 0 : height / width;
    return c;
}

std::optional<int> penCellAt(int xTwips, int yTwips) {
    // The lower bounds are tested first because integer division truncates toward zero. Without
    // this, x = -100 would give column 0.
    if (xTwips < kPenCellLeft || yTwips < kPenCellTop) return std::nullopt;
    const int column = (xTwips - kPenCellLeft) / kPenCellSize;
    const int row = (yTwips - kPenCellTop) / kPenCellSize;
    if (column >= kPenColumns || row >= kPenRows) return std::nullopt;
    // The point (335, 160) gives column 1 and row 0, so index 1.
    return row * kPenColumns + column;
}

QPoint penCellCorner(int index) {
    // This is the inverse of penCellAt: index 5 is column 1, row 2, at (325, 650). The index is
    // not range-checked.
    return {kPenCellLeft + kPenCellSize * (index % kPenColumns),
            kPenCellTop + kPenCellSize * (index / kPenColumns)};
}

QString cursorFileName(int tool) {
    switch (tool) {
        case Eraser:
            return QStringLiteral("eraser.cur");
        case Pencil:
            return QStringLiteral("pencil.cur");
        case Text:
            return QStringLiteral("text.cur");
        default:
            // Line, Rectangle, Ellipse, Arrow, the rounded rectangle, Polygon and unknown indices
            // all use the cross.
            return QStringLiteral("cross.cur");
    }
}

}  // namespace paint
