// The progress window and the main window's side of it: step captions and showing the window. Its
// Cancel button kills the running tool.
#include "moviedit/convert/frmConverting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "moviedit/TextIds.h"
#include "moviedit/convert/StepCaptions.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/twips.h"

namespace {

constexpr int kBarMaximum = 100;

// Design geometry in twips; the width grows when a caption needs more.
constexpr int kDesignWidth = 3405;
constexpr int kDesignHeight = 1110;
constexpr int kMargin = 120;
constexpr int kCancelWidth = 1695;

// The step in both captions: the progress window's and the main window's.
void writeStepCaptions(frmConverting& form, frmPaint& w) {
    const Conversion& c = w.conversion();
    const bool extracting = c.isGettingFrames();
    form.setWindowTitle(captions::progressCaption(extracting, c.stepCounter(), c.extractStepTotal(),
                                                  c.convertStepTotal(), c.extractLabel(), c.convertLabel()));
    w.setWindowTitle(captions::mainCaption(extracting, c.stepCounter(), c.extractStepTotal(),
                                           c.convertStepTotal(), w.getInterfaceStr(kTextMainTitle),
                                           c.extractLabel()));
}

}  // namespace

frmConverting::frmConverting(frmPaint& owner) : QDialog(nullptr), m_owner(&owner) {
    setObjectName("frmConverting");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Converting..."));
    pb = new QProgressBar(this);
    pb->setObjectName("pb");
    pb->setRange(0, kBarMaximum);
    pb->setTextVisible(false);
    cmdCCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCCancel->setObjectName("cmdCCancel");
    cmdCCancel->setAutoDefault(false);
    setWidth(toPixels(kDesignWidth));
    tmr = new QTimer(this);
    tmr->setInterval(kTickMs);
    connect(tmr, &QTimer::timeout, this, &frmConverting::tmr_Timer);
    connect(cmdCCancel, &QPushButton::clicked, this, &frmConverting::cmdCCancel_Click);
}

frmConverting::~frmConverting() {
    if (m_owner) m_owner->progressFormDestroyed(this);
}

void frmConverting::Form_Load() {
    m_loaded = true;
    pb->setValue(0);
    m_progressStep = kBarStep;
    tmr->start();
    if (!m_owner) return;
    frmPaint& w = *m_owner;
    cmdCCancel->setText(w.getInterfaceStr(kTextProgressCancel));
    fitCaptions(w.conversion());
    writeStepCaptions(*this, w);
}

QFont frmConverting::captionFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);  // many window managers draw the active title in bold
    return font;
}

int frmConverting::widthForCaption(const QString& caption) {
    const QFontMetrics metrics(captionFont());
    // The title bar also holds the window's icon and its close button, each about as wide as the bar is
    // high, and the manager's own margins.
    const int barHeight = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 3 * barHeight;
}

void frmConverting::fitCaptions(const Conversion& c) {
    // Wide enough for the longest caption of either chain, so the window keeps its width between steps.
    const QString extract = captions::stepText(c.extractLabel(), c.extractStepTotal(), c.extractStepTotal());
    const QString convert = captions::stepText(c.convertLabel(), c.convertStepTotal(), c.convertStepTotal());
    setWidth(std::max({toPixels(kDesignWidth), widthForCaption(extract), widthForCaption(convert)}));
}

void frmConverting::setWidth(int width) {
    setFixedSize(width, toPixels(kDesignHeight));
    const int margin = toPixels(kMargin);
    pb->setGeometry(margin, margin, width - 2 * margin, toPixels(375));
    const int cancelWidth = toPixels(kCancelWidth);
    cmdCCancel->setGeometry((width - cancelWidth) / 2, toPixels(600), cancelWidth, toPixels(375));
}

void frmConverting::Form_Unload() {
    tmr->stop();
    if (!isVisible() && m_owner) m_owner->setWindowTitle(m_owner->getInterfaceStr(kTextMainTitle));
    m_loaded = false;
}

void frmConverting::tmr_Timer() {
    pb->setValue(captions::nextBarValue(pb->value(), m_progressStep, kBarMaximum));
}

void frmConverting::cmdCCancel_Click() {
    if (!m_owner) return;
    Conversion& c = m_owner->conversion();
    if (c.KillProcess() || c.stopMeasuring()) close();
}

void frmConverting::closeEvent(QCloseEvent* event) {
    if (m_loaded) Form_Unload();
    event->accept();
}

void frmConverting::reject() {
    close();  // Escape unloads like the close box
}

bool frmConverting::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        // Another window of the program took the focus: take it back, unless a question is open.
        QTimer::singleShot(0, this, [this] {
            QWidget* active = QApplication::activeWindow();
            if (isVisible() && active && active != this && !QApplication::activeModalWidget()) {
                raise();
                activateWindow();
            }
        });
    }
    return QDialog::event(e);
}

// ---- the main window's side ----

void frmPaint::showProgressWindow() {
    frmConverting& form = m_conversion.loadProgressForm();
    if (form.isVisible()) return;
    form.winId();
    if (form.windowHandle() && windowHandle()) form.windowHandle()->setTransientParent(windowHandle());
    form.move(frameGeometry().center() - form.rect().center());
    form.show();
    form.raise();
    form.activateWindow();
}

void frmPaint::progressFormDestroyed(frmConverting* form) {
    m_conversion.progressFormDestroyed(form);
    if (IsGettingFrames()) showProgressWindow();
}

void frmPaint::StepProgress() {
    m_conversion.nextStep();
    writeStepCaptions(m_conversion.loadProgressForm(), *this);
}
