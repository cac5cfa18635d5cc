// The press/drag/release protocol of the canvas tools on the canvas surface: XOR rubber bands, the shape
// tools, pencil, eraser and the polygon outline.
#include "moviedit/paint/PaintState.h"

#include "moviedit/paint/CanvasPen.h"
#include "platform/surface.h"

namespace {

constexpr int kRoundCorner = 10;  // width and height of the rounded rectangle's corner ellipse

bool isShapeTool(int tool) {
    return tool == paint::Line || tool == paint::Arrow || tool == paint::Rectangle ||
           tool == paint::Ellipse || tool == paint::RoundedRectangle;
}

// Ctrl makes horizontal and vertical lines; the boxes and the ellipse only know Shift.
bool allowsAxis(int tool) {
    return tool == paint::Line || tool == paint::Arrow;
}

// Strokes that end with an undo step, the edited mark and the caption when the button is released.
bool takesReleaseTail(int tool) {
    return tool != paint::Text && tool != paint::Polygon;
}

QPoint pointerAt(double x, double y) {
    return {paint::roundHalfEven(x), paint::roundHalfEven(y)};
}

void drawEraserBox(Surface& canvas, double x, double y) {
    // The sums are single precision, as the pointer position is.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float width = static_cast<float>(canvas.drawWidth());
    canvas.box(fx, fy, fx + width, fy - width);
}

}  // namespace

void PaintState::beginStroke(Surface& canvas, QColor fore, double x, double y) {
    m_mouseIsDown = true;
    m_shapeStart = pointerAt(x, y);
    canvas.setDrawStyle(static_cast<DrawStyle>(m_drawStyleIndex));
    canvas.setDrawWidth(penWidth());
    pressTool(canvas, fore, x, y);
}

// The tool's own part of a press, after the common steps.
void PaintState::pressTool(Surface& canvas, QColor fore, double x, double y) {
    switch (m_currentTool) {
        case paint::Pencil:
            paint::setCopyPen(canvas, fore);
            canvas.box(m_shapeStart.x(), m_shapeStart.y(), m_shapeStart.x(), m_shapeStart.y());  // a dot
            return;
        case paint::Eraser:
            paint::setCopyPen(canvas, canvas.backColor());
            drawEraserBox(canvas, x, y);
            return;
        case paint::Polygon:
            if (!m_polygonActive) {
                m_polygonActive = true;
                m_polygonPoints = {m_shapeStart};
            } else {
                m_polygonPoints.append(m_shapeStart);
                DrawPolygon(canvas, true);
            }
            paint::setRubberBandPen(canvas, fore);
            return;
        default:
            break;
    }
    if (!isShapeTool(m_currentTool)) return;
    if (m_currentTool == paint::Line || m_currentTool == paint::Arrow)
        canvas.line(m_shapeStart.x(), m_shapeStart.y(), m_shapeStart.x(), m_shapeStart.y());
    paint::setRubberBandPen(canvas, fore);
    m_shapeEnd = m_shapeStart;
}

void PaintState::continueStroke(Surface& canvas, double x, double y, int shift) {
    switch (m_currentTool) {
        case paint::Pencil:
            m_shapeEnd = m_shapeStart;
            m_shapeStart = pointerAt(x, y);
            canvas.line(m_shapeStart.x(), m_shapeStart.y(), m_shapeEnd.x(), m_shapeEnd.y());
            return;
        case paint::Eraser:
            drawEraserBox(canvas, x, y);
            return;
        case paint::Polygon:
            if (m_polygonPoints.size() == 1) {
                m_polygonPoints.append(m_polygonPoints.last());
            } else {
                DrawPolygon(canvas, true);
            }
            m_polygonPoints.last() = pointerAt(x, y);
            DrawPolygon(canvas, true);
            return;
        default:
            break;
    }
    if (!isShapeTool(m_currentTool)) return;
    drawShape(canvas);
    ConstrainEndPoint(x, y, shift, allowsAxis(m_currentTool));
    drawShape(canvas);
}

bool PaintState::endStroke(Surface& canvas, QColor fore, double x, double y, int shift) {
    m_shapeEnd = pointerAt(x, y);
    if (isShapeTool(m_currentTool)) {
        paint::setCopyPen(canvas, fore);
        ConstrainEndPoint(x, y, shift, allowsAxis(m_currentTool));
        drawShape(canvas);
    }
    m_mouseIsDown = false;
    return takesReleaseTail(m_currentTool);
}

void PaintState::ConstrainEndPoint(double x, double y, int shift, bool allowAxis) {
    m_shapeEnd = paint::constrainEndPoint(m_shapeStart, x, y, shift, allowAxis);
}

// One shape between start and end. Previews and the final shape use this alike, so a preview drawn
// twice in XOR vanishes and the final shape covers it.
void PaintState::drawShape(Surface& canvas) const {
    const QPoint start = m_shapeStart;
    const QPoint end = m_shapeEnd;
    switch (m_currentTool) {
        case paint::Line:
            canvas.line(start.x(), start.y(), end.x(), end.y());
            break;
        case paint::Arrow:
            DrawArrow(canvas, start.x(), start.y(), end.x(), end.y());
            break;
        case paint::Rectangle:
            if (end != start) canvas.box(start.x(), start.y(), end.x(), end.y());
            break;
        case paint::Ellipse:
            if (end.x() != start.x()) {
                const paint::CircleWithAspect c = paint::ellipseInBox(start.x(), start.y(), end.x(), end.y());
                canvas.circle(c.cx, c.cy, c.radius, c.aspect);
            }
            break;
        case paint::RoundedRectangle:
            canvas.drawRoundedRect(start.x(), start.y(), end.x(), end.y(), kRoundCorner, kRoundCorner);
            break;
        default:
            break;
    }
}

void PaintState::DrawArrow(Surface& canvas, int x1, int y1, int x2, int y2) {
    canvas.line(x1, y1, x2, y2);
    const auto [first, second] = paint::arrowHead(x1, y1, x2, y2);
    canvas.line(x2, y2, first.x(), first.y());
    canvas.line(x2, y2, second.x(), second.y());
}

void PaintState::DrawPolygon(Surface& canvas, bool lastEdgeOnly) const {
    const QVector<QPoint>& points = m_polygonPoints;
    if (points.size() < 2) return;
    const int first = lastEdgeOnly ? points.size() - 1 : 1;
    for (int i = first; i < points.size(); ++i)
        canvas.line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

bool PaintState::closePolygon(Surface& canvas, QColor fore) {
    if (!polygonOpen()) return false;
    DrawPolygon(canvas, true);
    paint::setCopyPen(canvas, fore);
    // The closed outline is drawn as the same line-to chain as the XOR edges, so it covers every pixel
    // they touched and no trace of them is left beside it.
    const QVector<QPoint>& points = m_polygonPoints;
    canvas.moveTo(points.first().x(), points.first().y());
    for (int i = 1; i < points.size(); ++i) canvas.lineTo(points[i].x(), points[i].y());
    canvas.lineTo(points.first().x(), points.first().y());
    m_polygonActive = false;
    return true;
}

void PaintState::dropPolygon() {
    m_polygonActive = false;
    m_polygonPoints = {QPoint()};
}

void PaintState::RedrawOpenShape(Surface& canvas) const {
    if (polygonOpen()) DrawPolygon(canvas, false);
}
