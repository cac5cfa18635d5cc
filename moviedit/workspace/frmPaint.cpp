// The main window's life: start-up, focus rules, minimum size, closing and error reporting.
#include "moviedit/workspace/frmPaint.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include "moviedit/TextIds.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/convert/frmSetting.h"
#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmAbout.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

// These are the minimum window size in twips; Form_Resize converts them to pixels each time it
// checks.
constexpr int kMinWidthTwips = 7000;
constexpr int kMinHeightTwips = 2800;

// The tab strip reads its default captions from the language file while the window is built.
QStringList readTabCaptions(const Services& services) {
    // Reads the language file straight from the registry's choice, because the window's own tables
    // are loaded later, in Form_Load.
    const int number = frmPaint::registryLanguageNumber(services.registry);
    const QStringList strings =
        lang::loadLanguageFile(services.paths.file(lang::languageFileName(number))).items(3, 2);
    return {lang::item(strings, kTextFirstTab), lang::item(strings, kTextFirstTab + 1),
            lang::item(strings, kTextFirstTab + 2)};
}

}  // namespace

// The steps run in a fixed order. The captions are read before buildWindow builds the tab strip,
// the handlers are connected, and only then does start-up run. The progress window is created on
// demand through the lambda, with this window as its owner.
frmPaint::frmPaint(const Services& services, QWidget* parent)
    : QMainWindow(parent),
      m_services(services),
      m_conversion(m_tables, [this] { return new frmConverting(*this); }) {
    m_tabCaptions = readTabCaptions(m_services);
    buildWindow();
    connectHandlers();
    Form_Load();
}

frmPaint::~frmPaint() = default;

// Static, so the start-up code can choose the language before any window exists.
int frmPaint::registryLanguageNumber(reg::Registry& registry) {
    return lang::languageNumber(RegReadString(registry, kLanguageKey, kLanguageValue));
}

// ---- start-up ----

void frmPaint::Form_Load() {
    // A failure reports kCodeDescribed, which ShowErrorCode sends to stderr only, without a
    // message box.
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeDescribed, text); };
    handler::guarded(failed, [&] {
        // The language steps come first because the later steps read its tables through
        // getInterfaceStr, for example the window title and the tab captions.
        m_languageNumber = registryLanguageNumber(m_services.registry);
        const QString languageProblem = ApplyInterfaceTexts(m_languageNumber);
        lang::useQtTextsFor(lang::languageFileName(m_languageNumber));
        m_appTitle = QString::fromLatin1(kAppTitle);
        ResetCanvas();
        m_paint.chooseTool(paint::Pencil);
        m_paint.setBrushSize(0);
        m_frames.saveDialog().flags = 0x806;
        m_paint.fontDialog().flags = 0x10103;
        picPaint->setFont(txtText->font());
        // The canvas starts at 5000 x 4000 twips.
        picPaint->resize(toPixels(5000), toPixels(4000));
        SetToolCursor();
        InitConvertSettings();
        setWindowTitle(getInterfaceStr(kTextMainTitle));
        m_conversion.setFramesReady(false);
        mnuFileSaveFrameAs->setEnabled(false);
        cmdSaveFrame->setEnabled(false);
        m_conversion.stopGettingFrames();
        cmdConvert->setEnabled(true);
        // InitTabs shows page 0 before the captions are set from the loaded tables.
        InitTabs();
        SetTabCaptions();
        m_frames.stopPreview();
        // The slider holds milliseconds per frame, from 1 to 200. A page step equal to the default
        // moves it by 30.
        sldTimerSpeed->setRange(1, 200);
        sldTimerSpeed->setValue(DefaultPreviewSpeed);
        sldTimerSpeed->setPageStep(DefaultPreviewSpeed);
        // The preview box size is stored in twips, not pixels.
        m_frames.setPreviewBox(QSize(twips(picPreviewOutput->width()), twips(picPreviewOutput->height())));
        m_conversion.resetSteps();
        // A language-file problem is reported last, once the window is fully set up; start-up
        // carries on with whatever texts were loaded.
        if (!languageProblem.isEmpty()) msgBox(languageProblem, dlg::OKOnly + dlg::Exclamation);
    });
}

void frmPaint::connectHandlers() {
    connect(LightTab1, &LightTab::AfterTabChange, this, &frmPaint::LightTab1_AfterTabChange);
    connect(mnuEditUndo, &QAction::triggered, this, &frmPaint::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &frmPaint::mnuEditRedo_Click);
    connectStripHandlers();
    connectConvertHandlers();
    connectPaintHandlers();
}

// ---- window events ----

void frmPaint::Form_Resize() {
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeDescribed, text); };
    handler::guarded(failed, [&] {
        // A minimized window is left alone so that minimizing is not undone.
        if (isMinimized()) return;
        QSize s = size();
        // For example, a height of 2000 twips is raised to toPixels(2800).
        if (twips(s.height()) < kMinHeightTwips) s.setHeight(toPixels(kMinHeightTwips));
        if (twips(s.width()) < kMinWidthTwips) s.setWidth(toPixels(kMinWidthTwips));
        // The resize comes back here through resizeEvent, but the second time s equals size(), so
        // the loop stops.
        if (s != size()) resize(s);
    });
}

void frmPaint::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// When neither a text box nor a combo box has the focus, the visible canvas takes it.
void frmPaint::Form_Activate() {
    // The click that activated the window may already have put the caret into a text box; taking the
    // focus away from it would send the user's typing to the canvas.
    if (qobject_cast<QLineEdit*>(focusWidget()) || qobject_cast<QComboBox*>(focusWidget())) return;
    if (picPaint && picPaint->isVisible()) picPaint->setFocus();
}

// An open progress window takes priority over the presets window. With neither visible, a hidden
// progress window is closed and this window is enabled again.
void frmPaint::Form_GotFocus() {
    QWidget* const progressWindow = m_conversion.progressForm();
    frmSetting* const settingWindow = m_conversion.settingWindow();
    if (progressWindow && progressWindow->isVisible()) {
        setEnabled(false);
        progressWindow->show();
        progressWindow->raise();
        progressWindow->activateWindow();
    } else if (settingWindow && settingWindow->isVisible()) {
        // The presets window stands for a modal dialog: the main window waits behind it.
        setEnabled(false);
        settingWindow->setEnabled(true);
        settingWindow->raise();
        settingWindow->activateWindow();
    } else {
        if (progressWindow) progressWindow->close();
        setEnabled(true);
    }
}

// Keeps a visible progress window in front when this window loses activation.
void frmPaint::Form_LostFocus() {
    QWidget* const progressWindow = m_conversion.progressForm();
    if (progressWindow && progressWindow->isVisible()) {
        progressWindow->show();
        progressWindow->raise();
        progressWindow->activateWindow();
    }
}

// Activation runs Form_Activate and then Form_GotFocus; every event still reaches the base class.
bool frmPaint::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        Form_Activate();
        Form_GotFocus();
    } else if (e->type() == QEvent::WindowDeactivate) {
        Form_LostFocus();
    }
    return QMainWindow::event(e);
}

void frmPaint::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
}

// The title has the form "appTitle - save-frame title".
int frmPaint::askSaveQuestion() {
    return msgBox(getPrompt(kPromptSaveChanges), dlg::YesNoCancel,
                  appTitle() + " - " + title(kTitleSaveFrame));
}

void frmPaint::setAboutWindow(frmAbout* about) {
    m_aboutWindow = about;
}

// m_aboutWindow is a QPointer, so it reads as null once that dialog has been deleted.
void frmPaint::closeOwnedWindows() {
    if (m_aboutWindow) m_aboutWindow->close();
    if (frmSetting* presets = m_conversion.settingWindow()) presets->close();
    if (frmConverting* progress = m_conversion.progressForm()) progress->close();
}

bool frmPaint::Form_Unload() {
    // If a handler step throws, the result is false, so the window stays open.
    const auto failed = [this](const QString& text) {
        ShowErrorCode(kCodeDescribed, text);
        return false;
    };
    return handler::guarded(failed, [&] {
        // Closing while a tool runs cancels that tool first; its chain then cleans up as after Cancel.
        // The window stays open so no tool outlives it and no chain runs on behind a closed window. The
        // measure of a movie just made stops the same way.
        if (m_conversion.toolRunning() || m_conversion.measuring()) {
            m_conversion.KillProcess();
            m_conversion.stopMeasuring();
            return false;
        }
        if (m_frames.dirty()) {
            const int answer = askSaveQuestion();
            if (answer == dlg::Cancel) return false;
            if (answer == dlg::Yes) SaveCurrentFrame();
            // Choosing Yes when the save left the frame dirty keeps the window open, and choosing
            // No discards the edits. Either way the owned windows are closed first.
            const bool keepOpen = answer == dlg::Yes && m_frames.dirty();
            closeOwnedWindows();
            return !keepOpen;
        }
        closeOwnedWindows();
        return true;
    });
}

// The temporary files are deleted only after the closing has been accepted.
void frmPaint::closeEvent(QCloseEvent* event) {
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Terminate();
}

void frmPaint::Form_Terminate() {
    // The guard makes KillFile and quit run at most once; KillFile's result is ignored here.
    if (m_terminated) return;
    m_terminated = true;
    KillFile();
    QCoreApplication::quit();
}

// ---- error reporting and helpers ----

int frmPaint::msgBox(const QString& text, int style, const QString& title) {
    return m_services.dialogs.msgBox(this, text, style, title.isNull() ? appTitle() : title);
}

void frmPaint::ShowErrorCode(int code, const QString& description) {
    // The window shows one message per code and none for a described failure; what went wrong in detail
    // goes to stderr.
    if (code == kCodeDescribed || !description.isEmpty())
        qWarning("cinemill: %s",
                 qUtf8Printable(description.isEmpty() ? QStringLiteral("a failure without a description")
                                                      : description));
    // For example, kCodeSaveFailed with a description writes one stderr line and then shows
    // kErrorFrameNotSaved. Any code not listed here, described or not, shows no box.
    int message = -1;
    switch (code) {
        case kCodeSaveFailed:
            message = kErrorFrameNotSaved;
            break;
        case kCodeOpenFailed:
            message = kErrorSourceNotOpened;
            break;
        case kCodeDrawingFailed:
            message = kErrorDrawingFailed;
            break;
        default:
            return;
    }
    msgBox(getErrorMsg(message), dlg::OKOnly + dlg::Critical, appTitle());
}

QString frmPaint::GetShortPath(const QString& path) const {
    // Long paths stay whole: the short form here is the existing path itself.
    return paths::shortPath(path);
}

// Returns the 1-based position of the last occurrence: for "a/b/c" and "/", the last slash is at
// index 3, so the result is 4. The result is -1 when ch is not exactly one character or does not
// occur, and it is never 0.
int frmPaint::FindLastChar(const QString& text, const QString& ch) {
    if (ch.size() != 1) return -1;
    int found = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == ch[0]) found = i + 1;
    return found;
}
