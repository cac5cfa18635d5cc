// Drawing options outside the canvas: the palette with its fore and fill colour boxes, the colour and font
// dialogs, the pen-width picker, the border styles, and the menu items File > Exit and About.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <array>

#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/workspace/frmAbout.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

// A colour box or swatch keeps its colour as its background.
QColor labelColor(const QLabel* label) {
    return label->palette().color(QPalette::Window);
}

void setLabelColor(QLabel* label, QColor color) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, color);
    label->setPalette(colours);
}

// The sample dots are round labels; the chosen one is white.
template <size_t N>
void markPenSample(const std::array<QLabel*, N>& dots, int chosen) {
    for (int i = 0; i < int(dots.size()); ++i) {
        QLabel* dot = dots[i];
        dot->setStyleSheet(QString("background:%1; border-radius:%2px;")
                               .arg(i == chosen ? "white" : "black")
                               .arg(dot->width() / 2));
    }
}

// Press position in twips relative to the control.
QPoint twipsOf(const QMouseEvent* mouse) {
    return {twips(qRound(mouse->position().x())), twips(qRound(mouse->position().y()))};
}

}  // namespace

void frmPaint::connectDrawingOptions() {
    for (int i = 0; i < int(lblColor.size()); ++i) {
        new paint::EventHook(lblColor[i], [this, i](QEvent* event) {
            if (event->type() != QEvent::MouseButtonPress) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = twipsOf(mouse);
            lblColor_MouseDown(i, buttonMask(mouse->button()), shiftMask(mouse->modifiers()), at.x(), at.y());
            return true;
        });
    }
    new paint::EventHook(lblForeColor, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        lblForeColor_DblClick();
        return true;
    });
    new paint::EventHook(lblFillColor, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        lblFillColor_DblClick();
        return true;
    });
    // Presses on the highlight square count as presses on the picker.
    lblDot->setAttribute(Qt::WA_TransparentForMouseEvents);
    new paint::EventHook(fraLineWidth, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = twipsOf(mouse);
        fraLineWidth_MouseDown(buttonMask(mouse->button()), shiftMask(mouse->modifiers()), at.x(), at.y());
        return true;
    });
    for (int i = 0; i < int(mnuBorderStyleItem.size()); ++i)
        connect(mnuBorderStyleItem[i], &QAction::triggered, this, [this, i] { mnuBorderStyleItem_Click(i); });
    connect(mnuForeColor, &QAction::triggered, this, &frmPaint::lblForeColor_DblClick);
    connect(mnuFillColor, &QAction::triggered, this, &frmPaint::lblFillColor_DblClick);
    connect(mnuFont, &QAction::triggered, this, &frmPaint::mnuFont_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmPaint::mnuFileExit_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmPaint::mnuHelpAbout_Click);
}

QColor frmPaint::foreColor() const {
    return labelColor(lblForeColor);
}

QColor frmPaint::fillColor() const {
    return labelColor(lblFillColor);
}

// The fore colour becomes the canvas's rubber-band pen, so previews show it.
void frmPaint::takeForeColor(QColor color) {
    Surface& canvas = picPaint->surface();
    m_paint.RedrawOpenShape(canvas);
    setLabelColor(lblForeColor, color);
    paint::setRubberBandPen(canvas, color);
    m_paint.RedrawOpenShape(canvas);
}

void frmPaint::lblColor_MouseDown(int index, int button, int, double, double) {
    handler::quietly([&] {
        const QColor swatch = labelColor(lblColor[index]);
        if (button == kLeftButton) {
            takeForeColor(swatch);
        } else if (button == kRightButton) {
            setLabelColor(lblFillColor, swatch);
        }
    });
}

// A cancelled colour dialog changes nothing: the colour it reports then is only the last one chosen in
// it, for either box, or black before any.
void frmPaint::lblForeColor_DblClick() {
    handler::quietly([&] {
        dlg::CommonDialogState& colorDialog = m_paint.colorDialog();
        if (!m_services.dialogs.showColor(this, colorDialog)) return;
        takeForeColor(colorDialog.color);
    });
}

void frmPaint::lblFillColor_DblClick() {
    handler::quietly([&] {
        dlg::CommonDialogState& colorDialog = m_paint.colorDialog();
        if (!m_services.dialogs.showColor(this, colorDialog)) return;
        setLabelColor(lblFillColor, colorDialog.color);
    });
}

void frmPaint::fraLineWidth_MouseDown(int button, int, double x, double y) {
    if (button != kLeftButton) return;
    handler::quietly([&] {
        if (const auto cell = paint::penCellAt(int(x), int(y))) {
            m_paint.setBrushSize(*cell);
            const QPoint corner = paint::penCellCorner(*cell);
            lblDot->move(toPixels(corner.x()), toPixels(corner.y()));
        }
        markPenSample(shpDot, m_paint.brushSize());
        Surface& canvas = picPaint->surface();
        m_paint.RedrawOpenShape(canvas);
        canvas.setDrawWidth(m_paint.penWidth());
        m_paint.RedrawOpenShape(canvas);
    });
}

void frmPaint::mnuBorderStyleItem_Click(int index) {
    for (QAction* item : mnuBorderStyleItem) item->setChecked(false);
    m_paint.setDrawStyleIndex(index);
    mnuBorderStyleItem[index]->setChecked(true);
}

void frmPaint::mnuFont_Click() {
    handler::quietly([&] {
        Surface& canvas = picPaint->surface();
        dlg::CommonDialogState& fontDialog = m_paint.fontDialog();
        fontDialog.font = picPaint->font();
        // Seeded with the fore colour rather than the pen, which may hold the XOR rubber-band colour:
        // a cancelled dialog then leaves the fore colour as it was.
        fontDialog.color = foreColor();
        m_services.dialogs.showFont(this, fontDialog);
        picPaint->setFont(fontDialog.font);
        canvas.setForeColor(canvas.drawMode() == DrawMode::Xor
                                ? paint::xorColor(canvas.backColor(), fontDialog.color)
                                : fontDialog.color);
        txtText->setFont(fontDialog.font);
        QPalette colours = txtText->palette();
        colours.setColor(QPalette::Text, fontDialog.color);
        txtText->setPalette(colours);
        lblTextSize->setFont(fontDialog.font);
        setLabelColor(lblForeColor, fontDialog.color);
        txtText_KeyDown(0, 0);
    });
}

void frmPaint::mnuFileExit_Click() {
    close();  // the closing rules ask about an edited frame
}

void frmPaint::mnuHelpAbout_Click() {
    frmAbout about(*this, this);
    m_aboutWindow = &about;
    about.exec();
}
