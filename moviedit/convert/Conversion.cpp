// The conversion's state and the tool runner over its record.
#include "moviedit/convert/Conversion.h"

#include <QEventLoop>
#include <thread>

#include "moviedit/TextIds.h"
#include "moviedit/convert/StepCaptions.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/convert/frmSetting.h"

namespace {

// Filter in "caption|patterns" form; each extension is listed in lower and upper case so that
// case-sensitive file systems match both.
constexpr char kSourceFilter[] = "MPEG (*.mpg,*.mpeg)|*.mpg;*.mpeg;*.MPG;*.MPEG";
// How a decoder ends its words when a damaged stream decoded only in part: what it kept is whole.
constexpr char kKeptWhatCould[] = "kept what could";

}  // namespace

// The tables are held by reference, so they must outlive this object.
Conversion::Conversion(const lang::Tables& tables, std::function<frmConverting*()> makeProgressForm)
    : m_tables(tables), m_makeProgressForm(std::move(makeProgressForm)) {}

Conversion::~Conversion() = default;

void Conversion::ProgressFormDeleter::operator()(frmConverting* form) const {
    if (!form) return;
    form->detachOwner();
    delete form;
}

// The step counter is left as it is; callers reset it with resetSteps when an operation ends.
void Conversion::beginOperation(bool extracting) {
    m_toolFailure.clear();
    m_isGettingFrames = extracting;
}

QString Conversion::extractLabel() const {
    return lang::item(m_tables.interfaceStrings, kTextExtracting);
}

QString Conversion::convertLabel() const {
    return lang::item(m_tables.interfaceStrings, kTextConverting);
}

// Turns the older log off each time, so enableLog must be called after this to take effect.
void Conversion::setUpRunner(int waitSliceMs, const QString& workingFolder, const QString& runLogFile) {
    m_record.waitSliceMs = waitSliceMs;
    m_record.logEnabled = false;
    m_record.workingFolder = workingFolder;
    m_record.runLogFile = runLogFile;
}

void Conversion::enableLog(const QString& logFile) {
    m_record.logEnabled = true;
    m_record.logFile = logFile;
}

// A success leaves toolFailure untouched. A Cancel returns false with toolFailure still empty from
// beginOperation. Any other failure names the current step: for example, step 2 of a rebuild reads
// as the convert caption with 2 of 8, then the tool's name and its reason.
bool Conversion::runTool(const QString& toolCommand) {
    m_record.commandLine = shellCommandLine(toolCommand);
    ShellAndWait(m_record);
    if (toolSucceeded(m_record)) return true;
    if (m_record.killed) return false;
    const QString step =
        captions::stepName(m_isGettingFrames ? extractLabel() : convertLabel(), m_stepCounter,
                           m_isGettingFrames ? kExtractStepTotal : kConvertStepTotal);
    m_toolFailure = step + ", " + toolNameOf(toolCommand) + ":\n" + toolFailureReason(m_record);
    return false;
}

// The check runs on the composed failure text, so it holds only when the tool's reason is the last
// part of that text.
bool Conversion::toolKeptWhatItCould() const {
    return m_toolFailure.endsWith(QLatin1String(kKeptWhatCould));
}

bool Conversion::KillProcess() {
    return TerminateShellProcess(m_record);
}

// The stop flag lives on this stack frame and is published through m_measureStop while the nested
// loop runs. A Cancel handled inside the loop reaches it through stopMeasuring. The queued quit
// waits in the queue until exec runs, so a worker that finishes early cannot leave the loop
// waiting.
std::optional<streamrate::VideoStream> Conversion::measureMovie(const QString& path) {
    std::atomic<bool> stop{false};
    m_measureStop = &stop;
    std::optional<streamrate::VideoStream> measured;
    QEventLoop waiting;
    // The loop quits once it runs, also when the worker is done before it starts.
    std::thread worker([&] {
        measured = streamrate::measureMovie(path, &stop);
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec();
    worker.join();
    m_measureStop = nullptr;
    // A stop discards the result, even one the worker had already finished.
    return stop ? std::nullopt : measured;
}

bool Conversion::stopMeasuring() {
    // This only raises the flag; measureMovie clears the pointer once its worker has joined.
    if (!m_measureStop) return false;
    *m_measureStop = true;
    return true;
}

QString Conversion::errorWithToolFailure(int index) const {
    const QString message = lang::item(m_tables.errorMessages, index);
    return m_toolFailure.isEmpty() ? message : message + "\n\n" + m_toolFailure;
}

std::optional<QString> Conversion::askSourceMovie(dlg::Dialogs& dialogs, QWidget* parent,
                                                  const QString& title) {
    // The title and filter are set again on every call; the last chosen name stays in the dialog
    // state.
    m_sourceDialog.dialogTitle = title;
    m_sourceDialog.filter = QString::fromLatin1(kSourceFilter);
    // A cancelled dialog keeps its last name but changes nothing else.
    const bool chosen = dialogs.showOpen(parent, m_sourceDialog);
    if (!chosen || m_sourceDialog.fileName.isEmpty()) return std::nullopt;
    return m_sourceDialog.fileName;
}

frmConverting& Conversion::loadProgressForm() {
    // The form is created once. A closed form is only loaded again, not created anew.
    if (!m_progressForm) m_progressForm.reset(m_makeProgressForm());
    if (!m_progressForm->isLoaded()) m_progressForm->Form_Load();
    return *m_progressForm;
}

void Conversion::closeProgressWindow() {
    // Closing unloads the window but keeps the object, so loadProgressForm can reuse it.
    if (m_progressForm && m_progressForm->isLoaded()) m_progressForm->close();
}

void Conversion::progressFormDestroyed(frmConverting* form) {
    // The form is released without deleting it because it is already being deleted, which keeps
    // the deleter from deleting it a second time.
    if (m_progressForm.get() == form) (void)m_progressForm.release();
}

frmSetting* Conversion::settingWindow() const {
    return m_settingWindow;
}

void Conversion::setSettingWindow(frmSetting* window) {
    m_settingWindow = window;
}
