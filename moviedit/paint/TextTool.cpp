// The text tool's floating box: sized by its measuring label as the user types, committed onto the
// canvas by Enter, a double-click or a focus loss, dropped by Escape.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "moviedit/paint/CanvasPen.h"
#include "moviedit/paint/PaintWiring.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"

namespace {

constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

// The box takes the label's size for its text and one spare letter.
void fitTextBox(frmPaint& w, const QString& spare) {
    w.ui().lblTextSize->setText(w.ui().txtText->text() + spare);
    w.ui().lblTextSize->adjustSize();
    w.ui().txtText->resize(w.ui().lblTextSize->size());
}

}  // namespace

namespace paint {

void connectTextBox(frmPaint& w) {
    new EventHook(w.ui().txtText, [&w](QEvent* event) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                w.txtText_KeyDown(keyCodeOf(key->key()), shiftMask(key->modifiers()));
                return false;  // the box still gets the key
            }
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) w.txtText_KeyUp(keyCodeOf(key->key()), shiftMask(key->modifiers()));
                return true;
            }
            case QEvent::MouseButtonDblClick:
                w.CommitText();
                return true;
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // Switching windows or opening a menu hands the focus back later: the text stays open.
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
                // A click on the canvas takes the focus before the press is reported. Decide once the
                // press has run, so that a press which moves the box (and tags it) does not commit it.
                if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == w.ui().picPaint) {
                    QTimer::singleShot(0, &w, [&w] { w.txtText_LostFocus(); });
                } else {
                    w.txtText_LostFocus();
                }
                return false;
            }
            default:
                return false;
        }
    });
}

}  // namespace paint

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
    handler::quietly([&] { fitTextBox(*this, QStringLiteral("M")); });
}

void frmPaint::txtText_KeyUp(int keyCode, int) {
    handler::quietly([&] {
        if (keyCode == kEnterKey) {
            CommitText();
        } else if (keyCode == kEscapeKey) {
            txtText->hide();
        } else {
            fitTextBox(*this, QStringLiteral("O"));
        }
        if (txtText->isHidden()) picPaint->setFocus(Qt::OtherFocusReason);
    });
}

void frmPaint::txtText_LostFocus() {
    handler::quietly([&] {
        if (!txtText->isHidden() && txtTextTag != QLatin1String("moving")) txtText_KeyUp(kEnterKey, 0);
    });
    txtTextTag.clear();
}
