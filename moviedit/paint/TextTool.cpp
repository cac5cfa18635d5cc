// The text tool's floating box: sized by its measuring label as the user types, committed onto the
// canvas by Enter, a double-click or a focus loss, dropped by Escape.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"

namespace {

constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

// The box takes the label's size for its text and one spare letter.
void fitTextBox(QLineEdit* box, QLabel* measure, const QString& spare) {
    measure->setText(box->text() + spare);
    measure->adjustSize();
    box->resize(measure->size());
}

}  // namespace

void frmPaint::connectTextBox() {
    new paint::EventHook(txtText, [this](QEvent* event) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                txtText_KeyDown(keyCodeOf(key->key()), shiftMask(key->modifiers()));
                return false;  // the box still gets the key
            }
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) txtText_KeyUp(keyCodeOf(key->key()), shiftMask(key->modifiers()));
                return true;
            }
            case QEvent::MouseButtonDblClick:
                CommitText();
                return true;
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // Switching windows or opening a menu hands the focus back later: the text stays open.
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
                // A click on the canvas takes the focus before the press is reported. Decide once the
                // press has run, so that a press which moves the box (and marks it) does not commit it.
                if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == picPaint) {
                    QTimer::singleShot(0, this, [this] { txtText_LostFocus(); });
                } else {
                    txtText_LostFocus();
                }
                return false;
            }
            default:
                return false;
        }
    });
}

// A text tool press: a hidden box opens empty at the pointer in the canvas's colours; an open one moves
// there with its text.
void frmPaint::placeTextBox(double x, double y) {
    QLineEdit* box = txtText;
    const QPoint at =
        QPoint(paint::roundHalfEven(x), paint::roundHalfEven(y)) + picPaint->contentsRect().topLeft();
    if (box->isHidden()) {
        QPalette colours = box->palette();
        colours.setColor(QPalette::Base, picPaint->surface().backColor());
        colours.setColor(QPalette::Text, foreColor());
        box->setPalette(colours);
        box->move(at);
        box->setText(QString());
        box->show();
    } else {
        m_paint.markTextBoxMoving();
        box->move(at);
    }
    box->setFocus(Qt::MouseFocusReason);
}

void frmPaint::CommitText() {
    if (txtText->isHidden()) return;  // already committed or dropped (a focus loss may follow a commit)
    handler::quietly([&] {
        Surface& canvas = picPaint->surface();
        const QPoint at = txtText->pos() - picPaint->contentsRect().topLeft();
        canvas.setCurrentX(at.x());
        canvas.setCurrentY(at.y());
        canvas.setForeColor(foreColor());
        canvas.setFont(picPaint->font());
        canvas.print(txtText->text());
        txtText->hide();
        SetImageBuffer();
    });
}

void frmPaint::txtText_KeyDown(int, int) {
    handler::quietly([&] { fitTextBox(txtText, lblTextSize, QStringLiteral("M")); });
}

void frmPaint::txtText_KeyUp(int keyCode, int) {
    handler::quietly([&] {
        if (keyCode == kEnterKey) {
            CommitText();
        } else if (keyCode == kEscapeKey) {
            txtText->hide();
        } else {
            fitTextBox(txtText, lblTextSize, QStringLiteral("O"));
        }
        if (txtText->isHidden()) picPaint->setFocus(Qt::OtherFocusReason);
    });
}

void frmPaint::txtText_LostFocus() {
    handler::quietly([&] {
        if (!txtText->isHidden() && !m_paint.textBoxMoving()) txtText_KeyUp(kEnterKey, 0);
    });
    m_paint.clearTextBoxMoving();
}
