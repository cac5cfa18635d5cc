// The canvas's wiring: the tool palette, the canvas's mouse and key handlers, the text box's placement and
// the canvas cursor. What a stroke draws is the paint state's.
#include <QGroupBox>
#include <QMouseEvent>
#include <QToolButton>

#include "moviedit/TextIds.h"
#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/CursorFile.h"
#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"

namespace {

constexpr int kLeftButton = 1;
constexpr int kEnterKey = 13;

}  // namespace

// Wires the canvas's mouse and key signals to their handlers. Each tool button gets an event hook,
// owned by the button, that reports left presses to optTools_MouseDown. Then come the text box,
// the drawing options and the saving handlers.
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
        // The hook returns false, so the press still reaches the button: it toggles as usual and
        // takes the focus.
        new paint::EventHook(button, [this, index](QEvent* event) {
            if (event->type() != QEvent::MouseButtonPress) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            optTools_MouseDown(index, buttonMask(mouse->button()), shiftMask(mouse->modifiers()),
                               mouse->position().x(), mouse->position().y());
            return false;
        });
    }
    connectTextBox();
    connectDrawingOptions();
    connectSavingHandlers();
}

// The cursor file is read again from the Cursors folder each time this runs; a file that will not
// load leaves the default pointer.
void frmPaint::SetToolCursor() {
    const auto cursor = paint::loadCursorFile(
        m_services.paths.file("Cursors/" + paint::cursorFileName(m_paint.currentTool())));
    if (cursor) {
        picPaint->setCursor(*cursor);
    } else {
        picPaint->unsetCursor();  // no cursor file: the ordinary pointer
    }
}

// Only the left button chooses a tool.
void frmPaint::optTools_MouseDown(int index, int button, int, double, double) {
    if (button != kLeftButton) return;
    handler::quietly([&] {
        // An open polygon is closed before the tool changes, because polygonOpen holds only while
        // the polygon tool is current; after chooseTool the outline could no longer be closed.
        picPaint_DblClick();
        m_paint.chooseTool(index);
        SetToolCursor();
    });
}

// Presses are ignored until frames are ready.
void frmPaint::picPaint_MouseDown(int button, int, double x, double y) {
    if (!m_conversion.framesReady() || button != kLeftButton) return;
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeDrawingFailed, text); };
    // Unlike the other handlers, a failure here is reported under kCodeDrawingFailed rather than
    // dropped.
    handler::guarded(failed, [&] {
        m_paint.beginStroke(picPaint->surface(), foreColor(), x, y);
        if (m_paint.currentTool() == paint::Text) placeTextBox(x, y);
    });
}

void frmPaint::picPaint_MouseMove(int button, int shift, double x, double y) {
    // mouseIsDown stays false unless a press began the stroke, so drags that started elsewhere, or
    // before frames were ready, draw nothing.
    if (!m_conversion.framesReady() || button != kLeftButton || !m_paint.mouseIsDown()) return;
    handler::quietly([&] { m_paint.continueStroke(picPaint->surface(), x, y, shift); });
}

void frmPaint::picPaint_MouseUp(int button, int shift, double x, double y) {
    if (!m_conversion.framesReady() || button != kLeftButton || !m_paint.mouseIsDown()) return;
    handler::quietly([&] {
        // endStroke returns false for the text and polygon tools, whose undo step comes when they
        // are committed or closed.
        if (m_paint.endStroke(picPaint->surface(), foreColor(), x, y, shift)) {
            SetImageBuffer();
            SetEdit(true);
            setFrameEditorCaption();
        }
    });
}

void frmPaint::setFrameEditorCaption() {
    // With a current frame of 12, the title reads as the frame editor text, " - ", the frame text,
    // then " 12".
    fraFrameEdittor->setTitle(getInterfaceStr(kTextFrameEditor) + " - " + getInterfaceStr(kTextFrame) + " " +
                              QString::number(m_frames.current()));
}

void frmPaint::picPaint_DblClick() {
    if (!m_paint.polygonOpen()) return;
    handler::quietly([&] {
        m_paint.closePolygon(picPaint->surface(), foreColor());
        // The closed outline becomes one undo step.
        SetImageBuffer();
    });
}

void frmPaint::picPaint_KeyUp(int keyCode, int) {
    // Releasing Enter closes the polygon just as a double click does.
    if (keyCode == kEnterKey) picPaint_DblClick();
}
