// The progress window and the main window's side of it: step captions, loading, showing and closing
// the window, and KillProcess, which its Cancel button calls.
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
    fitCaptions(w);
    const bool extracting = w.IsGettingFrames();
    setWindowTitle(captions::progressCaption(extracting, w.stepCounter, w.extractStepTotal,
                                             w.convertStepTotal, w.getInterfaceStr(kTextExtracting),
                                             w.getInterfaceStr(kTextConverting)));
    w.setWindowTitle(captions::mainCaption(extracting, w.stepCounter, w.extractStepTotal, w.convertStepTotal,
                                           w.getInterfaceStr(kTextMainTitle),
                                           w.getInterfaceStr(kTextExtracting)));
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

void frmConverting::fitCaptions(const frmPaint& w) {
    // Wide enough for the longest caption of either chain, so the window keeps its width between steps.
    const QString extract =
        captions::stepText(w.getInterfaceStr(kTextExtracting), w.extractStepTotal, w.extractStepTotal);
    const QString convert =
        captions::stepText(w.getInterfaceStr(kTextConverting), w.convertStepTotal, w.convertStepTotal);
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
    if (m_owner && m_owner->KillProcess()) close();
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

void frmPaint::ProgressFormDeleter::operator()(frmConverting* form) const {
    if (!form) return;
    form->detachOwner();
    delete form;
}

bool frmPaint::KillProcess() {
    return TerminateShellProcess(processRecord);
}

bool frmPaint::runTool(const QString& toolCommand) {
    processRecord.commandLine = shellCommandLine(toolCommand);
    ShellAndWait(processRecord);
    if (toolSucceeded(processRecord)) return true;
    if (processRecord.killed) return false;
    const bool extracting = IsGettingFrames();
    const QString step = captions::stepName(getInterfaceStr(extracting ? kTextExtracting : kTextConverting),
                                            stepCounter, extracting ? extractStepTotal : convertStepTotal);
    toolFailure = step + ", " + toolNameOf(toolCommand) + ":\n" + toolFailureReason(processRecord);
    return false;
}

QString frmPaint::errorWithToolFailure(int index) {
    return toolFailure.isEmpty() ? getErrorMsg(index) : getErrorMsg(index) + "\n\n" + toolFailure;
}

frmConverting& frmPaint::loadProgressForm() {
    if (!m_progressForm) {
        m_progressForm.reset(new frmConverting(*this));
        progressWindow = m_progressForm.get();
    }
    if (!m_progressForm->isLoaded()) m_progressForm->Form_Load();
    return *m_progressForm;
}

void frmPaint::showProgressWindow() {
    frmConverting& form = loadProgressForm();
    if (form.isVisible()) return;
    form.winId();
    if (form.windowHandle() && windowHandle()) form.windowHandle()->setTransientParent(windowHandle());
    form.move(frameGeometry().center() - form.rect().center());
    form.show();
    form.raise();
    form.activateWindow();
}

void frmPaint::closeProgressWindow() {
    if (m_progressForm && m_progressForm->isLoaded()) m_progressForm->close();
}

void frmPaint::progressFormDestroyed(frmConverting* form) {
    if (m_progressForm.get() == form) (void)m_progressForm.release();  // it is being deleted already
    if (progressWindow == form) progressWindow = nullptr;
    if (IsGettingFrames()) showProgressWindow();
}

void frmPaint::StepProgress() {
    ++stepCounter;
    const bool extracting = IsGettingFrames();
    frmConverting& form = loadProgressForm();
    form.setWindowTitle(captions::progressCaption(extracting, stepCounter, extractStepTotal, convertStepTotal,
                                                  getInterfaceStr(kTextExtracting),
                                                  getInterfaceStr(kTextConverting)));
    setWindowTitle(captions::mainCaption(extracting, stepCounter, extractStepTotal, convertStepTotal,
                                         getInterfaceStr(kTextMainTitle), getInterfaceStr(kTextExtracting)));
}
