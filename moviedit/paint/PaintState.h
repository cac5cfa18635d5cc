// The canvas tools' state and the drawing that needs nothing but that state and the canvas: the chosen
// tool and pen, the stroke in progress, the open polygon, the text box's move mark, the undo ring and what
// the font and colour dialogs remember. The window owns the controls and wires them to these operations.
#pragma once

#include <QColor>
#include <QPoint>
#include <QVector>

#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/paint/UndoRing.h"
#include "platform/dialogs.h"

class Surface;

class PaintState {
public:
    // ---- tool and pen ----
    int currentTool() const { return m_currentTool; }
    void chooseTool(int tool) { m_currentTool = tool; }
    // Pen-width index of the picker (0..7); the pen is one pixel wider.
    int brushSize() const { return m_brushSize; }
    void setBrushSize(int index) { m_brushSize = index; }
    int penWidth() const { return m_brushSize + 1; }
    // Index of the chosen border style, as the Format menu numbers them.
    int drawStyleIndex() const { return m_drawStyleIndex; }
    void setDrawStyleIndex(int index) { m_drawStyleIndex = index; }

    // ---- stroke: a left press on the canvas, its drags and its release ----
    bool mouseIsDown() const { return m_mouseIsDown; }
    QPoint shapeStart() const { return m_shapeStart; }
    // The (constrained) end of the shape being drawn.
    QPoint shapeEnd() const { return m_shapeEnd; }
    // The press: the stroke starts at the pointer with the chosen pen, and the tool makes its first mark
    // (a pencil dot, an eraser box, a polygon vertex, a shape's rubber band). The text tool's box is the
    // window's.
    void beginStroke(Surface& canvas, QColor fore, double x, double y);
    // A drag with the left button held; shift is the modifier mask at that moment.
    void continueStroke(Surface& canvas, double x, double y, int shift);
    // The release: a shape is drawn for good in the fore colour. True when the stroke ends with an undo
    // step (the polygon and the text tool take theirs when they are closed or committed).
    bool endStroke(Surface& canvas, QColor fore, double x, double y, int shift);
    // The shape's end from the pointer and the modifier keys (see paint::constrainEndPoint).
    void ConstrainEndPoint(double x, double y, int shift, bool allowAxis);

    // ---- polygon ----
    bool polygonActive() const { return m_polygonActive; }
    const QVector<QPoint>& polygonPoints() const { return m_polygonPoints; }
    // An outline is open with the polygon tool chosen: closing it has something to do.
    bool polygonOpen() const { return m_currentTool == paint::Polygon && m_polygonActive; }
    // Erases the last rubber-band edge and draws the closed outline in copy mode and the fore colour;
    // false when no outline was open.
    bool closePolygon(Surface& canvas, QColor fore);
    // The canvas was replaced: no outline is open any more.
    void dropPolygon();
    // The open outline once more with the canvas's pen (in XOR: erases it, or draws it back).
    void RedrawOpenShape(Surface& canvas) const;

    // ---- text box ----
    // A press moved the visible box: its next focus loss must not commit the text.
    bool textBoxMoving() const { return m_textBoxMoving; }
    void markTextBoxMoving() { m_textBoxMoving = true; }
    void clearTextBoxMoving() { m_textBoxMoving = false; }

    // ---- kept between uses ----
    UndoRing& undoRing() { return m_undoRing; }
    const UndoRing& undoRing() const { return m_undoRing; }
    dlg::CommonDialogState& fontDialog() { return m_fontDialog; }
    const dlg::CommonDialogState& fontDialog() const { return m_fontDialog; }
    dlg::CommonDialogState& colorDialog() { return m_colorDialog; }
    const dlg::CommonDialogState& colorDialog() const { return m_colorDialog; }

    static void DrawArrow(Surface& canvas, int x1, int y1, int x2, int y2);

private:
    void pressTool(Surface& canvas, QColor fore, double x, double y);
    void drawShape(Surface& canvas) const;
    // The open outline's rubber-band edges: all of them, or only the newest.
    void DrawPolygon(Surface& canvas, bool lastEdgeOnly) const;

    int m_currentTool = paint::Pencil;
    int m_brushSize = 0;
    int m_drawStyleIndex = 0;

    bool m_mouseIsDown = false;
    QPoint m_shapeStart;
    QPoint m_shapeEnd;

    bool m_polygonActive = false;
    QVector<QPoint> m_polygonPoints{QPoint()};

    bool m_textBoxMoving = false;

    UndoRing m_undoRing;
    dlg::CommonDialogState m_fontDialog;
    dlg::CommonDialogState m_colorDialog;
};
