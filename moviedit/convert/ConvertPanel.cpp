// Wiring of the conversion controls: source and target, output settings, extraction and rebuild.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "moviedit/convert/OutputBoxes.h"
#include "moviedit/workspace/frmPaint.h"

namespace {

// Reports a control losing the focus to another control of the program, and the Enter key typed in it.
// Focus lost to another application or to the control's own list is no leave.
class FieldWatcher : public QObject {
public:
    FieldWatcher(QWidget* field, std::function<void()> onLeave, std::function<void()> onEnter = {})
        : QObject(field), m_onLeave(std::move(onLeave)), m_onEnter(std::move(onEnter)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) m_onLeave();
        } else if (e->type() == QEvent::KeyPress && m_onEnter) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_onLeave;
    std::function<void()> m_onEnter;
};

}  // namespace

void frmPaint::connectConvertHandlers() {
    connect(cmdBrowseSource, &QPushButton::clicked, this, [this] { cmdBrowseSource_Click(); });
    connect(cmdBrowseOutput, &QPushButton::clicked, this, &frmPaint::cmdBrowseOutput_Click);
    // Toggled, not clicked: a value set by the program (the stored settings) runs the rule as well.
    connect(chkSameFolder, &QCheckBox::toggled, this, &frmPaint::chkSameFolder_Click);
    connect(chkSameName, &QCheckBox::toggled, this, &frmPaint::chkSameName_Click);
    connect(chkPlayerEnable, &QCheckBox::toggled, this, &frmPaint::chkPlayerEnable_Click);
    connect(chkAspectRatio, &QCheckBox::toggled, this, &frmPaint::chkAspectRatio_Click);
    connect(cmdSaveDefaults, &QPushButton::clicked, this, &frmPaint::cmdSaveDefaults_Click);
    connect(cmdSetting, &QPushButton::clicked, this, &frmPaint::cmdSetting_Click);
    connect(cmdExtractFrames, &QPushButton::clicked, this, &frmPaint::cmdExtractFrames_Click);
    connect(cmdConvert, &QPushButton::clicked, this, &frmPaint::cmdConvert_Click);

    new FieldWatcher(txtSourceFile, [this] { txtSourceFile_LostFocus(); });
    for (const OutputBox& b : kOutputBoxes) {
        QComboBox* const box = ui().*b.box;
        new FieldWatcher(
            box,
            [this, box] {
                IsPositive(box);  // the focus moves on whatever it answers
                leaveField(box);
            },
            [this, box] {
                if (IsPositive(box)) leaveField(box);
            });
    }
}
