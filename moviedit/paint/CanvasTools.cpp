// The canvas and its drawing tools: the tool palette, the press/drag/release protocol, XOR rubber bands,
// the shape tools, pencil, eraser and polygon, and the canvas cursor.
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/CursorFile.h"
#include "moviedit/paint/PaintWiring.h"
#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"

namespace {

constexpr int kLeftButton = 1;
constexpr int kEnterKey = 13;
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

// One shape between start and end. Previews and the final shape use this alike, so a preview drawn
// twice in XOR vanishes and the final shape covers it.
void drawShape(frmPaint& w, QPoint start, QPoint end) {
    Surface& canvas = w.ui().picPaint->surface();
    switch (w.currentTool) {
        case paint::Line:
            canvas.line(start.x(), start.y(), end.x(), end.y());
            break;
        case paint::Arrow:
            w.DrawArrow(start.x(), start.y(), end.x(), end.y());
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

QPoint shapeStart(const frmPaint& w) {
    return {w.shapeStartX, w.shapeStartY};
}

QPoint shapeEnd(const frmPaint& w) {
    return {w.shapeEndX, w.shapeEndY};
}

void drawEraserBox(Surface& canvas, double x, double y) {
    // The sums are single precision, as the pointer position is.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float width = static_cast<float>(canvas.drawWidth());
    canvas.box(fx, fy, fx + width, fy - width);
}

// The tool's own part of a press, after the common steps.
void pressTool(frmPaint& w, double x, double y) {
    Surface& canvas = w.ui().picPaint->surface();
    switch (w.currentTool) {
        case paint::Pencil:
            paint::setCopyPen(canvas, w.foreColor());
            canvas.box(w.shapeStartX, w.shapeStartY, w.shapeStartX, w.shapeStartY);  // a click leaves a dot
            return;
        case paint::Eraser:
            paint::setCopyPen(canvas, canvas.backColor());
            drawEraserBox(canvas, x, y);
            return;
        case paint::Polygon:
            if (!w.polygonActive) {
                w.polygonActive = true;
                w.polygonPoints = {shapeStart(w)};
            } else {
                w.polygonPoints.append(shapeStart(w));
                w.DrawPolygon(false, true);
            }
            paint::setRubberBandPen(canvas, w.foreColor());
            return;
        case paint::Text: {
            QLineEdit* box = w.ui().txtText;
            const QPoint at = QPoint(paint::roundHalfEven(x), paint::roundHalfEven(y)) +
                              w.ui().picPaint->contentsRect().topLeft();
            if (box->isHidden()) {
                QPalette colours = box->palette();
                colours.setColor(QPalette::Base, canvas.backColor());
                colours.setColor(QPalette::Text, w.foreColor());
                box->setPalette(colours);
                box->move(at);
                box->setText(QString());
                box->show();
            } else {
                w.txtTextTag = QStringLiteral("moving");
                box->move(at);
            }
            box->setFocus(Qt::MouseFocusReason);
            return;
        }
        default:
            break;
    }
    if (!isShapeTool(w.currentTool)) return;
    if (w.currentTool == paint::Line || w.currentTool == paint::Arrow)
        canvas.line(w.shapeStartX, w.shapeStartY, w.shapeStartX, w.shapeStartY);
    paint::setRubberBandPen(canvas, w.foreColor());
    w.shapeEndX = w.shapeStartX;
    w.shapeEndY = w.shapeStartY;
}

}  // namespace

void frmPaint::connectPaintHandlers() {
    connect(picPaint, &PictureBox::mouseDown, this, &frmPaint::picPaint_MouseDown);
    connect(picPaint, &PictureBox::mouseMove, this, &frmPaint::picPaint_MouseMove);
    connect(picPaint, &PictureBox::mouseUp, this, &frmPaint::picPaint_MouseUp);
    connect(picPaint, &PictureBox::doubleClicked, this, &frmPaint::picPaint_DblClick);
    connect(picPaint, &PictureBox::keyUp, this, &frmPaint::picPaint_KeyUp);
    for (int index : paint::kToolIndices) {
        QToolButton* button = optTools[index];
        // Like any option button, a tool button takes the focus when clicked: that commits open text.
        button->setFocusPolicy(Qt::StrongFocus);
        new paint::EventHook(button, [this, index](QEvent* event) {
            if (event->type() != QEvent::MouseButtonPress) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            optTools_MouseDown(index, buttonMask(mouse->button()), shiftMask(mouse->modifiers()),
                               mouse->position().x(), mouse->position().y());
            return false;
        });
    }
    paint::connectTextBox(*this);
    paint::connectDrawingOptions(*this);
    connectSavingHandlers();
}

void frmPaint::SetToolCursor() {
    const auto cursor =
        paint::loadCursorFile(m_services.paths.file("Cursors/" + paint::cursorFileName(currentTool)));
    if (cursor) {
        picPaint->setCursor(*cursor);
    } else {
        picPaint->unsetCursor();  // no cursor file: the ordinary pointer
    }
}

void frmPaint::optTools_MouseDown(int index, int button, int, double, double) {
    if (button != kLeftButton) return;
    handler::quietly([&] {
        picPaint_DblClick();
        currentTool = index;
        SetToolCursor();
    });
}

void frmPaint::picPaint_MouseDown(int button, int, double x, double y) {
    if (!framesReady || button != kLeftButton) return;
    const auto failed = [this](const QString&) { ShowErrorCode(4); };
    handler::guarded(failed, [&] {
        mouseIsDown = true;
        shapeStartX = paint::roundHalfEven(x);
        shapeStartY = paint::roundHalfEven(y);
        Surface& canvas = picPaint->surface();
        canvas.setDrawStyle(static_cast<DrawStyle>(drawStyleIndex));
        canvas.setDrawWidth(brushSize + 1);
        pressTool(*this, x, y);
    });
}

void frmPaint::picPaint_MouseMove(int button, int shift, double x, double y) {
    if (!framesReady || button != kLeftButton || !mouseIsDown) return;
    handler::quietly([&] {
        Surface& canvas = picPaint->surface();
        switch (currentTool) {
            case paint::Pencil:
                shapeEndX = shapeStartX;
                shapeEndY = shapeStartY;
                shapeStartX = paint::roundHalfEven(x);
                shapeStartY = paint::roundHalfEven(y);
                canvas.line(shapeStartX, shapeStartY, shapeEndX, shapeEndY);
                return;
            case paint::Eraser:
                drawEraserBox(canvas, x, y);
                return;
            case paint::Polygon:
                if (polygonPoints.size() == 1) {
                    polygonPoints.append(polygonPoints.last());
                } else {
                    DrawPolygon(false, true);
                }
                polygonPoints.last() = QPoint(paint::roundHalfEven(x), paint::roundHalfEven(y));
                DrawPolygon(false, true);
                return;
            default:
                break;
        }
        if (!isShapeTool(currentTool)) return;
        drawShape(*this, shapeStart(*this), shapeEnd(*this));
        ConstrainEndPoint(x, y, shift, allowsAxis(currentTool));
        drawShape(*this, shapeStart(*this), shapeEnd(*this));
    });
}

void frmPaint::picPaint_MouseUp(int button, int shift, double x, double y) {
    if (!framesReady || button != kLeftButton || !mouseIsDown) return;
    handler::quietly([&] {
        shapeEndX = paint::roundHalfEven(x);
        shapeEndY = paint::roundHalfEven(y);
        if (isShapeTool(currentTool)) {
            paint::setCopyPen(picPaint->surface(), foreColor());
            ConstrainEndPoint(x, y, shift, allowsAxis(currentTool));
            drawShape(*this, shapeStart(*this), shapeEnd(*this));
        }
        mouseIsDown = false;
        if (takesReleaseTail(currentTool)) {
            SetImageBuffer();
            SetEdit(true);
            setFrameEditorCaption();
        }
    });
}

void frmPaint::setFrameEditorCaption() {
    fraFrameEdittor->setTitle(getInterfaceStr(29) + " - " + getInterfaceStr(30) + " " +
                              QString::number(currentFrame));
}

void frmPaint::ConstrainEndPoint(double x, double y, int shift, bool allowAxis) {
    const QPoint end = paint::constrainEndPoint(shapeStart(*this), x, y, shift, allowAxis);
    shapeEndX = end.x();
    shapeEndY = end.y();
}

void frmPaint::DrawArrow(int x1, int y1, int x2, int y2) {
    Surface& canvas = picPaint->surface();
    canvas.line(x1, y1, x2, y2);
    const auto [first, second] = paint::arrowHead(x1, y1, x2, y2);
    canvas.line(x2, y2, first.x(), first.y());
    canvas.line(x2, y2, second.x(), second.y());
}

void frmPaint::DrawPolygon(bool close, bool lastEdgeOnly) {
    Surface& canvas = picPaint->surface();
    const QVector<QPoint>& points = polygonPoints;
    if (close) {
        paint::setCopyPen(canvas, foreColor());
        // The closed outline is drawn as the same line-to chain as the XOR edges, so it covers every
        // pixel they touched and no trace of them is left beside it.
        canvas.moveTo(points.first().x(), points.first().y());
        for (int i = 1; i < points.size(); ++i) canvas.lineTo(points[i].x(), points[i].y());
        canvas.lineTo(points.first().x(), points.first().y());
        return;
    }
    if (points.size() < 2) return;
    const int first = lastEdgeOnly ? points.size() - 1 : 1;
    for (int i = first; i < points.size(); ++i)
        canvas.line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

void frmPaint::RedrawOpenShape() {
    if (currentTool == paint::Polygon && polygonActive) DrawPolygon(false, false);
}

void frmPaint::picPaint_DblClick() {
    if (currentTool != paint::Polygon || !polygonActive) return;
    handler::quietly([&] {
        DrawPolygon(false, true);
        DrawPolygon(true, false);
        polygonActive = false;
        SetImageBuffer();
    });
}

void frmPaint::picPaint_KeyUp(int keyCode, int) {
    if (keyCode == kEnterKey) picPaint_DblClick();
}
