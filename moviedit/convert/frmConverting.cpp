// The progress window and the main window's side of it: step captions, loading, showing and closing
// the window, and KillProcess, which its Cancel button calls.
#include "moviedit/convert/frmConverting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "moviedit/convert/StepCaptions.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/twips.h"

namespace {

// Interface strings of the progress texts.
constexpr int kMainTitle = 23;
constexpr int kExtractLabel = 76;
constexpr int kConvertLabel = 77;
constexpr int kCancelCaption = 78;

constexpr int kBarMaximum = 100;

}  // namespace

frmConverting::frmConverting(frmPaint& owner) : QDialog(nullptr), m_owner(&owner) {
    setObjectName("frmConverting");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Converting..."));
    setFixedSize(toPixels(3405), toPixels(1110));
    pb = new QProgressBar(this);
    pb->setObjectName("pb");
    pb->setRange(0, kBarMaximum);
    pb->setTextVisible(false);
    pb->setGeometry(toPixels(120), toPixels(120), toPixels(3210), toPixels(375));
    cmdCCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCCancel->setObjectName("cmdCCancel");
    cmdCCancel->setGeometry(toPixels(855), toPixels(600), toPixels(1695), toPixels(375));
    cmdCCancel->setAutoDefault(false);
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
    progressStep = kBarStep;
    tmr->start();
    if (!m_owner) return;
    frmPaint& w = *m_owner;
    cmdCCancel->setText(w.getInterfaceStr(kCancelCaption));
    const bool extracting = w.IsGettingFrames();
    setWindowTitle(captions::progressCaption(extracting, w.stepCounter, w.extractStepTotal,
                                             w.convertStepTotal, w.getInterfaceStr(kExtractLabel),
                                             w.getInterfaceStr(kConvertLabel)));
    w.setWindowTitle(captions::mainCaption(extracting, w.stepCounter, w.extractStepTotal, w.convertStepTotal,
                                           w.getInterfaceStr(kMainTitle), w.getInterfaceStr(kExtractLabel)));
}

void frmConverting::Form_Unload() {
    tmr->stop();
    if (!isVisible() && m_owner) m_owner->setWindowTitle(m_owner->getInterfaceStr(kMainTitle));
    m_loaded = false;
}

void frmConverting::tmr_Timer() {
    pb->setValue(captions::nextBarValue(pb->value(), progressStep, kBarMaximum));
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
                                                  getInterfaceStr(kExtractLabel),
                                                  getInterfaceStr(kConvertLabel)));
    setWindowTitle(captions::mainCaption(extracting, stepCounter, extractStepTotal, convertStepTotal,
                                         getInterfaceStr(kMainTitle), getInterfaceStr(kExtractLabel)));
}
