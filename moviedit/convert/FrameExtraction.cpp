// "Extract Frames": the source movie becomes the frame store. A work copy vfsrc.mpg (an AVI is converted
// first), decoded to f0.tga, f1.tga, ... and converted to f0.bmp, f1.bmp, ...; then the strip and frame 0
// on the canvas. A tool that fails ends the extraction with its reason, unless it met a damaged movie and
// kept what it could: then the frames that could be decoded are kept, with a note of what the tools met.
// Cancel kills the running tool.
#include <sys/resource.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStorageInfo>

#include "moviedit/TextIds.h"
#include "moviedit/convert/SourcePaths.h"
#include "moviedit/convert/ToolCommands.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/fileio.h"
#include "platform/handlerguard.h"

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

enum class Room { Fits, NotOnTheDisk, OverTheFileSizeLimit };

// Whether a copy of the file fits in the folder: in the free space of its disk, and under the file-size
// limit this program runs with (ulimit -f), past which no write can go whatever the disk holds.
Room roomForCopy(const QString& file, const QString& folder) {
    const qint64 size = QFileInfo(file).size();
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && size > disk.bytesAvailable())
        return Room::NotOnTheDisk;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > qint64(limit.rlim_cur))
        return Room::OverTheFileSizeLimit;
    return Room::Fits;
}

struct Source {
    QString folder;
    QString baseName;
    QString extension;  // lower case
};

// One extraction from the deletion of earlier frames on, over the main window, which is disabled.
class Extraction {
public:
    Extraction(frmPaint& w, Source source)
        : m_w(w), m_c(w.conversion()), m_src(std::move(source)), m_workDir(w.services().paths.workDir()) {}

    Outcome run();

private:
    bool makeWorkCopy();
    bool replaceExisting();
    bool keptWhatItCould(bool ended, const QString& output);

    frmPaint& m_w;
    Conversion& m_c;
    const Source m_src;
    const QString m_workDir;
    QString m_appShort;
    QStringList m_damage;  // what the tools that met damage and kept what they could said
};

// A tool that says it met damage and kept what it could, and left its output, lets the extraction go on
// with that, which tells at its end. Any other failure (a full disk, a file it could not write, a Cancel)
// ends it with the tool's reason, whatever files the tool left.
bool Extraction::keptWhatItCould(bool ended, const QString& output) {
    if (ended) return true;
    const QFileInfo file(paths::resolve(output));
    if (m_c.toolCancelled() || !m_c.toolKeptWhatItCould() || !file.isFile() || file.size() == 0) return false;
    m_damage << m_c.toolFailure();
    m_c.clearToolFailure();
    return true;
}

// Asks before a tool overwrites files of an earlier run; true when the user chose to delete them.
bool Extraction::replaceExisting() {
    return m_w.msgBox(m_w.getPrompt(kPromptReplaceFiles), dlg::YesNoCancel) == dlg::Yes;
}

// Puts the work copy in place: the AVI converted straight into the work folder, or the movie copied.
// Nothing is written beside the source: the user's folder may be read-only, may hold a movie of the
// converted name, and must not keep what a failed or damaged conversion leaves.
bool Extraction::makeWorkCopy() {
    const QString target = paths::resolve(m_workDir + "/" + m_c.sourceCopyName() + kMpegExtension);
    // A copy left by an earlier run is ours and would stand in for this movie.
    if (QFileInfo::exists(target) && !QFile::remove(target)) return false;
    const QString sourceMovie = m_src.folder + "/" + m_src.baseName + "." + m_src.extension;
    m_w.StepProgress();
    if (sourcepath::isAvi(sourceMovie)) {
        m_w.showProgressWindow();
        const bool converted = m_c.runTool(toolcmd::aviConv(m_appShort, paths::resolve(sourceMovie), target));
        // What a cancelled conversion had not finished: the tool stages under "<target>.<unique>.part".
        deleteMatching(QFileInfo(target).path(), QFileInfo(target).fileName() + ".*.part");
        return keptWhatItCould(converted, target);
    }
    // Staged: a copy cut short (a full disk) never stands in place of the movie.
    QString why;
    if (fileio::copyWhole(paths::resolve(sourceMovie), target, &why)) return true;
    qWarning("cinemill: %s", qUtf8Printable(why));
    m_c.setFailure(why);
    return false;
}

// Steps from the deletion of earlier frames on; the main window is disabled.
Outcome Extraction::run() {
    if (!paths::matchingFiles(m_workDir, "*.bmp").isEmpty() ||
        !paths::matchingFiles(m_workDir, "*.tga").isEmpty()) {
        if (m_w.msgBox(m_w.getPrompt(kPromptDiscardFrames), dlg::YesNo) != dlg::Yes) {
            m_w.setEnabled(true);
            m_c.stopGettingFrames();
            return Outcome::Declined;
        }
        if (!m_w.KillFile()) {
            m_w.msgBox(m_w.getErrorMsg(kErrorCannotDelete) + "\n\n" + QDir::toNativeSeparators(m_workDir),
                       dlg::OKOnly + dlg::Critical);
            return Outcome::Failed;
        }
    }

    m_appShort = m_w.GetShortPath(m_w.services().paths.appDir());
    if (!makeWorkCopy()) return Outcome::Failed;
    m_c.setWorkBaseName(m_c.sourceCopyName());
    if (!paths::fileExists(m_workDir + "/" + m_c.workBaseName() + kMpegExtension)) return Outcome::Failed;

    m_w.StepProgress();
    m_w.showProgressWindow();
    if (!paths::matchingFiles(m_workDir, "*.tga").isEmpty() && replaceExisting() &&
        !deleteMatching(m_workDir, "*.tga"))
        return Outcome::Failed;
    if (!keptWhatItCould(m_c.runTool(toolcmd::mpvDecode(m_appShort, m_c.workBaseName())),
                         m_workDir + "/f0.tga"))
        return Outcome::Failed;

    m_w.frames().newSequence(0);
    m_w.StepProgress();
    m_w.showProgressWindow();
    bool overwrite = false;
    if (paths::fileExists(m_workDir + "/f0.bmp") && replaceExisting()) {
        if (!deleteMatching(m_workDir, "*.bmp")) return Outcome::Failed;
        overwrite = true;
    }
    if (!keptWhatItCould(m_c.runTool(toolcmd::imgConvert(m_appShort, overwrite)), m_workDir + "/f0.bmp"))
        return Outcome::Failed;

    const int frames = countFrames(m_workDir);
    if (frames > kMaxFrames) return Outcome::Failed;
    m_w.frames().newSequence(frames);

    m_c.closeProgressWindow();
    m_w.setEnabled(true);
    m_w.activateWindow();
    m_w.ResizeAndDisplayFrameSeq();
    if (!paths::fileExists(m_w.frameFile(0)) || !m_w.loadCanvasPicture(m_w.frameFile(0)))
        return Outcome::Failed;

    m_c.setFramesReady(true);
    m_w.ui().mnuFileSaveFrameAs->setEnabled(true);
    m_w.ui().cmdSaveFrame->setEnabled(true);
    m_w.setWindowTitle(m_w.getInterfaceStr(kTextMainTitle));
    m_c.stopGettingFrames();
    m_w.setFrameEditorCaption();
    m_w.ResizeAndDisplayFrameSeq();
    m_c.resetSteps();
    // Writing the active tab raises the tab change, which shows the page.
    if (m_w.ui().LightTab1->ActiveTab() != frmPaint::PreviewTab)
        m_w.ui().LightTab1->setActiveTab(frmPaint::PreviewTab);
    if (!m_damage.isEmpty())
        m_w.msgBox(m_w.getErrorMsg(kErrorMovieDamaged) + "\n\n" + m_damage.join("\n\n"),
                   dlg::OKOnly + dlg::Exclamation);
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
            m_conversion.stopGettingFrames();
            msgBox(getErrorMsg(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
        }
    };
    handler::guarded(failed, [&] {
        m_conversion.beginOperation(true);
        m_conversion.setWorkingFolder(m_services.paths.workDir());
        cmbAudioRate_LostFocus();

        // Only a regular file is a movie: a FIFO, a device or a folder would hold the copy or the tools
        // for good, so it is refused as no source at all.
        const QString typed = txtSourceFile->text();
        if (!sourcepath::isMovieFile(typed)) {
            msgBox(getErrorMsg(kErrorNoSource), dlg::OKOnly + dlg::Exclamation);
            m_conversion.stopGettingFrames();
            return;
        }
        if (txtOutput->text().isEmpty() || txtOutputName->text().isEmpty()) {
            msgBox(getErrorMsg(kErrorNoTarget), dlg::OKOnly + dlg::Exclamation);
            m_conversion.stopGettingFrames();
            return;
        }
        const QString workDir = m_services.paths.workDir();
        if (!QDir().mkpath(workDir) || !paths::canWriteIn(workDir)) {
            msgBox(getErrorMsg(kErrorWorkFolderNotWritable) + "\n\n" + QDir::toNativeSeparators(workDir),
                   dlg::OKOnly + dlg::Critical);
            m_conversion.stopGettingFrames();
            return;
        }
        // A copy that cannot fit is refused before anything is asked or deleted, rather than failing after
        // the old frames are gone and the disk has been filled. An AVI is converted, to a size not known yet.
        const Room room = sourcepath::isAvi(typed) ? Room::Fits : roomForCopy(paths::resolve(typed), workDir);
        if (room != Room::Fits) {
            const int message = room == Room::NotOnTheDisk ? kErrorNoRoomForSource : kErrorOverFileSizeLimit;
            msgBox(getErrorMsg(message) + "\n\n" + QDir::toNativeSeparators(workDir),
                   dlg::OKOnly + dlg::Exclamation);
            m_conversion.stopGettingFrames();
            return;
        }
        if (msgBox(getPrompt(kPromptLongOperation), dlg::YesNo) != dlg::Yes) {
            m_conversion.stopGettingFrames();
            return;
        }
        emptyOutputPlayer();

        const QString source = paths::resolve(typed);
        const std::optional<QString> folder = sourcepath::folderOf(source);
        const std::optional<QString> baseName = sourcepath::baseNameOf(source);
        const std::optional<QString> extension = sourcepath::extensionOf(source);
        if (!folder || !baseName || !extension) {
            setEnabled(true);
            m_conversion.stopGettingFrames();
            msgBox(getErrorMsg(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
            return;
        }
        m_conversion.setWorkBaseName(*baseName);
        m_conversion.setSourceFolder(*folder);

        setEnabled(false);
        started = true;
        if (Extraction(*this, Source{*folder, *baseName, *extension}).run() == Outcome::Failed) ErrorHandle();
    });
}

void frmPaint::ErrorHandle() {
    KillFile();
    mnuFileSaveFrameAs->setEnabled(false);
    cmdSaveFrame->setEnabled(false);
    m_conversion.closeProgressWindow();
    setEnabled(true);
    activateWindow();
    setWindowTitle(getInterfaceStr(kTextMainTitle));
    m_conversion.stopGettingFrames();
    msgBox(m_conversion.errorWithToolFailure(kErrorExtractionFailed), dlg::OKOnly + dlg::Critical);
    m_conversion.resetSteps();
}
