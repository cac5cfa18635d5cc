// "Extract Frames": the source movie becomes the frame store. A work copy vfsrc.mpg (an AVI is converted
// first), decoded to f0.tga, f1.tga, ... and converted to f0.bmp, f1.bmp, ...; then the strip and frame 0
// on the canvas. Tools are judged by the files they leave; Cancel kills the running tool.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "moviedit/TextIds.h"
#include "moviedit/convert/SourcePaths.h"
#include "moviedit/convert/ToolCommands.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/mediaplayer.h"

namespace {

constexpr int kMaxFrames = 32767;  // the frame count is a 16-bit number
constexpr char kMpegExtension[] = ".mpg";

enum class Outcome { Done, Declined, Failed };

bool deleteMatching(const QString& folder, const QString& pattern) {
    for (const QString& name : paths::matchingFiles(folder, pattern))
        if (!QFile::remove(folder + "/" + name)) return false;
    return true;
}

// Length of the unbroken run f0.bmp, f1.bmp, ... (names compared ignoring case); one more than the most a
// frame count can hold when the run is longer.
int countFrames(const QString& workDir) {
    QSet<QString> names;
    for (const QString& name : QDir(workDir).entryList(QDir::Files)) names.insert(name.toLower());
    int n = 0;
    while (n <= kMaxFrames && names.contains(QStringLiteral("f%1.bmp").arg(n))) ++n;
    return n;
}

// Asks before a tool overwrites files of an earlier run; true when the user chose to delete them.
bool replaceExisting(frmPaint& w) {
    return w.msgBox(w.getPrompt(kPromptReplaceFiles), dlg::YesNoCancel) == dlg::Yes;
}

struct Source {
    QString folder;
    QString baseName;
    QString extension;  // lower case
};

// Puts the work copy in place: the AVI converted beside the source and moved here, or the movie copied.
bool makeWorkCopy(frmPaint& w, const Source& src, const QString& appShort) {
    const QString workDir = w.services().paths.workDir();
    const QString target = paths::resolve(workDir + "/" + w.sourceCopyName + kMpegExtension);
    // A copy left by an earlier run is ours and would stand in for this movie.
    if (QFileInfo::exists(target) && !QFile::remove(target)) return false;
    const QString sourceMovie = src.folder + "/" + src.baseName + "." + src.extension;
    w.StepProgress();
    if (sourcepath::isAvi(sourceMovie)) {
        w.showProgressWindow();
        const bool conversionRan = w.runTool(toolcmd::aviConv(appShort, paths::resolve(sourceMovie)));
        const QString converted = paths::resolve(src.folder + "/" + src.baseName + kMpegExtension);
        // A cancelled conversion leaves its unfinished output beside the source: it is ours to remove.
        QFile::remove(converted + ".part");
        if (!conversionRan) return false;
        // Never leave the converted movie behind in the user's folder.
        if (QFileInfo::exists(converted) && !QFile::rename(converted, target)) QFile::remove(converted);
    } else if (!QFile::copy(paths::resolve(sourceMovie), target)) {
        QFile::remove(target);  // never a partial copy in place of the movie
        return false;
    }
    return true;
}

// Steps from the deletion of earlier frames on; the main window is disabled.
Outcome extract(frmPaint& w, const Source& src) {
    const QString workDir = w.services().paths.workDir();
    if (!paths::matchingFiles(workDir, "*.bmp").isEmpty() ||
        !paths::matchingFiles(workDir, "*.tga").isEmpty()) {
        if (w.msgBox(w.getPrompt(kPromptDiscardFrames), dlg::YesNo) != dlg::Yes) {
            w.setEnabled(true);
            w.isGettingFrames = false;
            return Outcome::Declined;
        }
        if (!w.KillFile()) {
            w.msgBox(w.getErrorMsg(kErrorCannotDelete) + "\n\n" + QDir::toNativeSeparators(workDir),
                     dlg::OKOnly + dlg::Critical);
            return Outcome::Failed;
        }
    }

    const QString appShort = w.GetShortPath(w.services().paths.appDir());
    if (!makeWorkCopy(w, src, appShort)) return Outcome::Failed;
    w.workBaseName = w.sourceCopyName;
    if (!paths::fileExists(workDir + "/" + w.workBaseName + kMpegExtension)) return Outcome::Failed;

    w.StepProgress();
    w.showProgressWindow();
    if (!paths::matchingFiles(workDir, "*.tga").isEmpty() && replaceExisting(w) &&
        !deleteMatching(workDir, "*.tga"))
        return Outcome::Failed;
    if (!w.runTool(toolcmd::mpvDecode(appShort, w.workBaseName))) return Outcome::Failed;

    w.frames().newSequence(0);
    w.StepProgress();
    w.showProgressWindow();
    bool overwrite = false;
    if (paths::fileExists(workDir + "/f0.bmp") && replaceExisting(w)) {
        if (!deleteMatching(workDir, "*.bmp")) return Outcome::Failed;
        overwrite = true;
    }
    if (!w.runTool(toolcmd::imgConvert(appShort, overwrite))) return Outcome::Failed;

    const int frames = countFrames(workDir);
    if (frames > kMaxFrames) return Outcome::Failed;
    w.frames().newSequence(frames);

    w.closeProgressWindow();
    w.setEnabled(true);
    w.activateWindow();
    w.ResizeAndDisplayFrameSeq();
    if (!paths::fileExists(w.frameFile(0)) || !w.loadCanvasPicture(w.frameFile(0))) return Outcome::Failed;

    w.framesReady = true;
    w.ui().mnuFileSaveFrameAs->setEnabled(true);
    w.ui().cmdSaveFrame->setEnabled(true);
    w.setWindowTitle(w.getInterfaceStr(kTextMainTitle));
    w.isGettingFrames = false;
    w.setFrameEditorCaption();
    w.ResizeAndDisplayFrameSeq();
    w.stepCounter = 0;
    // Writing the active tab raises the tab change, which shows the page.
    if (w.ui().LightTab1->ActiveTab() != frmPaint::PreviewTab)
        w.ui().LightTab1->setActiveTab(frmPaint::PreviewTab);
    return Outcome::Done;
}

}  // namespace

void frmPaint::cmdExtractFrames_Click() {
    bool started = false;  // from here on a failure discards the work files
    const auto failed = [&](const QString&) {
        if (started) {
            ErrorHandle();
        } else {
            setEnabled(true);
            isGettingFrames = false;
            msgBox(getErrorMsg(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
        }
    };
    handler::guarded(failed, [&] {
        toolFailure.clear();
        isGettingFrames = true;
        processRecord.workingFolder = m_services.paths.workDir();
        cmbAudioRate_LostFocus();

        const QString typed = txtSourceFile->text();
        if (typed.isEmpty() || !paths::fileExists(typed)) {
            msgBox(getErrorMsg(kErrorNoSource), dlg::OKOnly + dlg::Exclamation);
            isGettingFrames = false;
            return;
        }
        if (txtOutput->text().isEmpty() || txtOutputName->text().isEmpty()) {
            msgBox(getErrorMsg(kErrorNoTarget), dlg::OKOnly + dlg::Exclamation);
            isGettingFrames = false;
            return;
        }
        const QString workDir = m_services.paths.workDir();
        if (!QDir().mkpath(workDir) || !paths::canWriteIn(workDir)) {
            msgBox(getErrorMsg(kErrorWorkFolderNotWritable) + "\n\n" + QDir::toNativeSeparators(workDir),
                   dlg::OKOnly + dlg::Critical);
            isGettingFrames = false;
            return;
        }
        if (msgBox(getPrompt(kPromptLongOperation), dlg::YesNo) != dlg::Yes) {
            isGettingFrames = false;
            return;
        }
        outputMediaPlayer->stop();
        outputMediaPlayer->setFileName(QString());

        const QString source = paths::resolve(typed);
        const std::optional<QString> folder = sourcepath::folderOf(source);
        const std::optional<QString> baseName = sourcepath::baseNameOf(source);
        const std::optional<QString> extension = sourcepath::extensionOf(source);
        if (!folder || !baseName || !extension) {
            setEnabled(true);
            isGettingFrames = false;
            msgBox(getErrorMsg(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
            return;
        }
        // The AVI conversion writes <base>.mpg beside the source: an existing movie of that name is the
        // user's and must not be overwritten, so the user is told which file to move.
        const QString inTheWay = paths::resolve(*folder + "/" + *baseName + kMpegExtension);
        if (sourcepath::isAvi(source) && QFileInfo::exists(inTheWay)) {
            setEnabled(true);
            isGettingFrames = false;
            msgBox(getErrorMsg(kErrorFileInTheWay) + "\n\n" + QDir::toNativeSeparators(inTheWay),
                   dlg::OKOnly + dlg::Critical);
            return;
        }
        workBaseName = *baseName;
        sourceFolder = *folder;

        setEnabled(false);
        started = true;
        if (extract(*this, Source{*folder, *baseName, *extension}) == Outcome::Failed) ErrorHandle();
    });
}

void frmPaint::ErrorHandle() {
    KillFile();
    mnuFileSaveFrameAs->setEnabled(false);
    cmdSaveFrame->setEnabled(false);
    closeProgressWindow();
    setEnabled(true);
    activateWindow();
    setWindowTitle(getInterfaceStr(kTextMainTitle));
    isGettingFrames = false;
    msgBox(errorWithToolFailure(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
    stepCounter = 0;
}
