// Drawing options outside the canvas: the palette with its fore and fill colour boxes, the colour and font
// dialogs, the pen-width picker, the border styles, and the menu items File > Exit and About.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/PaintWiring.h"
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
void markPenSample(frmPaint& w) {
    for (int i = 0; i < int(w.ui().shpDot.size()); ++i) {
        QLabel* dot = w.ui().shpDot[i];
        dot->setStyleSheet(QString("background:%1; border-radius:%2px;")
                               .arg(i == w.brushSize ? "white" : "black")
                               .arg(dot->width() / 2));
    }
}

// The fore colour becomes the canvas's rubber-band pen, so previews show it.
void takeForeColor(frmPaint& w, QColor color) {
    w.RedrawOpenShape();
    setLabelColor(w.ui().lblForeColor, color);
    paint::setRubberBandPen(w.ui().picPaint->surface(), color);
    w.RedrawOpenShape();
}

// Press position in twips relative to the control.
QPoint twipsOf(const QMouseEvent* mouse) {
    return {twips(qRound(mouse->position().x())), twips(qRound(mouse->position().y()))};
}

}  // namespace

namespace paint {

void connectDrawingOptions(frmPaint& w) {
    for (int i = 0; i < int(w.ui().lblColor.size()); ++i) {
        new EventHook(w.ui().lblColor[i], [&w, i](QEvent* event) {
            if (event->type() != QEvent::MouseButtonPress) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = twipsOf(mouse);
            w.lblColor_MouseDown(i, buttonMask(mouse->button()), shiftMask(mouse->modifiers()), at.x(),
                                 at.y());
            return true;
        });
    }
    new EventHook(w.ui().lblForeColor, [&w](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        w.lblForeColor_DblClick();
        return true;
    });
    new EventHook(w.ui().lblFillColor, [&w](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        w.lblFillColor_DblClick();
        return true;
    });
    // Presses on the highlight square count as presses on the picker.
    w.ui().lblDot->setAttribute(Qt::WA_TransparentForMouseEvents);
    new EventHook(w.ui().fraLineWidth, [&w](QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = twipsOf(mouse);
        w.fraLineWidth_MouseDown(buttonMask(mouse->button()), shiftMask(mouse->modifiers()), at.x(), at.y());
        return true;
    });
    for (int i = 0; i < int(w.ui().mnuBorderStyleItem.size()); ++i)
        QObject::connect(w.ui().mnuBorderStyleItem[i], &QAction::triggered, &w,
                         [&w, i] { w.mnuBorderStyleItem_Click(i); });
    QObject::connect(w.ui().mnuForeColor, &QAction::triggered, &w, &frmPaint::lblForeColor_DblClick);
    QObject::connect(w.ui().mnuFillColor, &QAction::triggered, &w, &frmPaint::lblFillColor_DblClick);
    QObject::connect(w.ui().mnuFont, &QAction::triggered, &w, &frmPaint::mnuFont_Click);
    QObject::connect(w.ui().mnuFileExit, &QAction::triggered, &w, &frmPaint::mnuFileExit_Click);
    QObject::connect(w.ui().mnuHelpAbout, &QAction::triggered, &w, &frmPaint::mnuHelpAbout_Click);
}

}  // namespace paint

QColor frmPaint::foreColor() const {
    return labelColor(lblForeColor);
}

QColor frmPaint::fillColor() const {
    return labelColor(lblFillColor);
}

void frmPaint::lblColor_MouseDown(int index, int button, int, double, double) {
    handler::quietly([&] {
        const QColor swatch = labelColor(lblColor[index]);
        if (button == kLeftButton) {
            takeForeColor(*this, swatch);
        } else if (button == kRightButton) {
            setLabelColor(lblFillColor, swatch);
        }
    });
}

// A cancelled colour dialog changes nothing: the colour it reports then is only the last one chosen in
// it, for either box, or black before any.
void frmPaint::lblForeColor_DblClick() {
    handler::quietly([&] {
        if (!m_services.dialogs.showColor(this, colorDialog)) return;
        takeForeColor(*this, colorDialog.color);
    });
}

void frmPaint::lblFillColor_DblClick() {
    handler::quietly([&] {
        if (!m_services.dialogs.showColor(this, colorDialog)) return;
        setLabelColor(lblFillColor, colorDialog.color);
    });
}

void frmPaint::fraLineWidth_MouseDown(int button, int, double x, double y) {
    if (button != kLeftButton) return;
    handler::quietly([&] {
        if (const auto cell = paint::penCellAt(int(x), int(y))) {
            brushSize = *cell;
            const QPoint corner = paint::penCellCorner(brushSize);
            lblDot->move(toPixels(corner.x()), toPixels(corner.y()));
        }
        markPenSample(*this);
        RedrawOpenShape();
        picPaint->surface().setDrawWidth(brushSize + 1);
        RedrawOpenShape();
    });
}

void frmPaint::mnuBorderStyleItem_Click(int index) {
    for (QAction* item : mnuBorderStyleItem) item->setChecked(false);
    drawStyleIndex = index;
    mnuBorderStyleItem[index]->setChecked(true);
}

void frmPaint::mnuFont_Click() {
    handler::quietly([&] {
        Surface& canvas = picPaint->surface();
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
