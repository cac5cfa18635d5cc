// The movie rebuild behind the Convert button: the video from the edited frames or straight from the
// source, decoded, resized and re-encoded, the source's sound re-encoded, both multiplexed, copied to the
// target and played. Every tool runs through the runner; every failure and a Cancel end in CancelConvert.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "moviedit/TextIds.h"
#include "moviedit/convert/OutputBoxes.h"
#include "moviedit/convert/RebuildPlan.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/convert/ShellAndWait.h"
#include "moviedit/convert/VideoStreamRate.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/fileio.h"
#include "platform/handlerguard.h"
#include "platform/mediaplayer.h"
#include "platform/twips.h"

namespace {

const QString kKbps = QStringLiteral("kbps");  // as the bit-rate frame's caption writes it
constexpr char kMovieExtension[] = ".mpg";
constexpr int kOutputPlayerWidthTwips = 3375;
constexpr int kOutputPlayerHeightTwips = 3015;

// Work files of an earlier conversion, cleared before a new one starts.
const char* const kStaleWorkFiles[] = {"*.y",   "*.u",   "*.v",   "*.m1v", "*.mp2",
                                       "*.out", "*.dec", "*.jar", "*.txt"};
// Intermediate files a failed or cancelled conversion leaves nothing of, with the unfinished outputs
// (*.part) of a tool stopped in the middle.
const char* const kCancelledWorkFiles[] = {"*.m1v", "*.txt",      "*.y",   "*.u",   "*.v",   "*.mp2",
                                           "*.out", "output.mpg", "*.dec", "*.jar", "*.part"};
const char* const kCancelledToolFiles[] = {"*.part"};

// Deletes the matching files of a folder. A file that cannot be deleted is reported on the console and
// skipped: the conversion goes on, and the next clean-up tries again.
template <size_t N>
void deleteMatching(const QString& folder, const char* const (&patterns)[N]) {
    for (const char* pattern : patterns)
        for (const QString& name : paths::matchingFiles(folder, QString::fromLatin1(pattern)))
            if (!QFile::remove(folder + "/" + name))
                qWarning("cinemill: cannot delete %s/%s", qUtf8Printable(folder), qUtf8Printable(name));
}

// Copies a file over an existing one of the same name (ignoring case). False when the copy is not there,
// with the reason (a full disk, say) in why. The copy is staged under a name of its own beside the target
// and renamed over it only once every byte is on disk, so a failed copy leaves the old file as it was and
// no file of the user's is ever taken for the staging file.
bool copyReplacing(const QString& from, const QString& to, QString* why = nullptr) {
    const QString target = paths::resolve(to);
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target))
        return true;
    QString reason;
    if (fileio::copyWhole(from, target, &reason)) return true;
    qWarning("cinemill: %s", qUtf8Printable(reason));
    if (why) *why = reason;
    return false;
}

bool moveReplacing(const QString& from, const QString& to) {
    return copyReplacing(from, to) && QFile::remove(from);
}

bool nonEmptyFile(const QString& path) {
    const QFileInfo file(paths::resolve(path));
    return file.isFile() && file.size() > 0;
}

}  // namespace

// ---- the rebuild ----

namespace {

const RebuildEnd kEndMovieFailed = RebuildEnd::critical(kErrorMovieFailed);

// One conversion in progress: reads the window once, checks the settings, asks, then runs the plan.
class Rebuild {
public:
    explicit Rebuild(frmPaint& w) : m_w(w), m_c(w.conversion()), m_app(w.services().paths) {}

    void run();

private:
    // The settings as the tools take them; false after the message that refuses them.
    bool readSettings(RebuildInputs& in);
    // Runs the plan's steps; false when one failed or was cancelled (the conversion has been ended).
    bool runSteps(const RebuildPlan& plan);
    // A copy of the conversion's own; a failed one ends it with error 6 and the copy's reason below.
    bool copyOrEnd(const QString& from, const QString& to) {
        QString why;
        if (copyReplacing(from, to, &why)) return true;
        m_c.setFailure(why);
        end(kEndMovieFailed);
        return false;
    }
    void end(const RebuildEnd& how) {
        if (how.message >= 0)
            m_w.msgBox(m_c.errorWithToolFailure(how.message), dlg::OKOnly + how.icon, m_w.appTitle());
        m_w.CancelConvert();
    }
    void enableWindow() {
        m_w.setEnabled(true);
        m_w.activateWindow();
    }
    void deliver(const RebuildPlan& plan);
    void noteRateReached(const std::optional<streamrate::VideoStream>& video);
    void noteDamage();

    frmPaint& m_w;
    Conversion& m_c;
    const paths::AppPaths& m_app;
    long long m_videoKbps = 0;  // the video rate asked for
    QStringList m_damage;       // what the decoders that met a damaged source and went on said
};

bool Rebuild::readSettings(RebuildInputs& in) {
    // The settings are checked before the long operation is offered and before anything is deleted.
    for (const OutputBox& b : kOutputBoxes) {
        if ((m_w.ui().*b.box)->currentText().isEmpty()) {
            m_w.msgBox(m_w.getErrorMsg(kErrorSettingsEmpty), dlg::OKOnly + dlg::Exclamation, m_w.appTitle());
            return false;
        }
    }
    // The tools take whole numbers in plain decimal form within their ranges: a value from a box, a preset
    // or video.ini outside them is refused with the range it must lie in.
    for (const OutputBox& b : kOutputBoxes) {
        const std::optional<long long> v =
            settings::wholeValueIn((m_w.ui().*b.box)->currentText(), b.lo, b.hi);
        if (!v) {
            const QString unit = b.pixels ? m_w.getInterfaceStr(kTextPixels) : kKbps;
            const QString range = m_w.getInterfaceStr(b.label) + ": " + QString::number(b.lo) + " - " +
                                  QString::number(b.hi) + " " + unit;
            m_w.msgBox(m_w.getErrorMsg(kErrorOutOfRange) + "\n\n" + range, dlg::OKOnly + dlg::Exclamation,
                       m_w.appTitle());
            return false;
        }
        in.*b.input = QString::number(*v);
    }
    m_videoKbps = in.videoRate.toLongLong();
    return true;
}

void Rebuild::run() {
    if (m_w.frames().count() <= 0) return;
    m_c.beginOperation(false);
    m_c.setWorkingFolder(m_app.workDir());
    if (m_w.ui().txtOutput->text().isEmpty() || m_w.ui().txtOutputName->text().isEmpty()) {
        m_w.msgBox(m_w.getErrorMsg(kErrorNoTarget), dlg::OKOnly + dlg::Critical, m_w.appTitle());
        return;
    }

    RebuildInputs in;
    in.openedSource = m_c.sourceOpened();
    if (!in.openedSource) m_w.SetEdit(true);
    in.edited = m_w.frames().edited();
    in.sourceFile = m_w.ui().txtSourceFile->text();
    in.sourceCopyName = m_c.sourceCopyName();
    in.appDir = m_w.GetShortPath(m_app.appDir());
    in.workDir = m_app.workDir();
    in.shortWorkDir = m_w.GetShortPath(in.workDir);
    in.toolsDir = m_app.toolsWorkDir();
    in.outputFolder = m_w.ui().txtOutput->text();
    in.outputName = m_w.ui().txtOutputName->text();
    in.stepLabel = m_c.convertLabel();
    in.stepTotal = m_c.convertStepTotal();
    const bool settingsRead = readSettings(in);
    const RebuildPlan plan = planRebuild(in);
    m_c.setWorkBaseName(plan.baseName);
    if (!settingsRead) return;

    m_w.setEnabled(false);
    if (m_w.msgBox(m_w.getPrompt(kPromptLongOperation), dlg::YesNo, m_w.appTitle()) != dlg::Yes)
        return enableWindow();
    if (paths::fileExists(plan.target)) {
        if (m_w.msgBox(m_w.getPrompt(kPromptReplaceFiles), dlg::YesNo, m_w.appTitle()) != dlg::Yes)
            return enableWindow();
        // The old movie is replaced only by the finished one: a Cancel, a failing tool or a full disk
        // leaves it as it was (and the target may be the source itself, still to be copied).
        m_w.emptyOutputPlayer();
    }

    deleteMatching(in.workDir, kStaleWorkFiles);
    if (!paths::fileExists(in.sourceFile)) {
        // A movie that is not there is said as the system says it, below error 6, as a failed copy of it
        // would be; a folder of that name is no movie at all.
        if (!QFileInfo::exists(paths::resolve(in.sourceFile)))
            m_c.setFailure(QDir::toNativeSeparators(in.sourceFile) + ": " +
                           QString::fromLocal8Bit(std::strerror(ENOENT)));
        return end(kEndMovieFailed);
    }
    if (plan.copySource) {
        if (!copyOrEnd(paths::resolve(in.sourceFile), plan.workCopy)) return;
    } else if (!paths::fileExists(plan.workCopy)) {
        // The AVI itself holds no MPEG streams to take: the copy its extraction converted is needed.
        return end(kEndMovieFailed);
    }
    if (runSteps(plan)) deliver(plan);
}

bool Rebuild::runSteps(const RebuildPlan& plan) {
    std::optional<bool> sound;  // decided once the sound split has run
    int progress = 0;
    for (const RebuildStep& step : plan.steps) {
        if (step.only != RebuildStep::Sound::Either) {
            if (!sound) sound = !plan.soundFile.isEmpty() && nonEmptyFile(plan.soundFile);
            if (*sound != (step.only == RebuildStep::Sound::With)) continue;
        }
        for (; progress < step.progressStep; ++progress) m_w.StepProgress();
        m_w.showProgressWindow();
        m_c.setWorkingFolder(step.folder);
        const bool ended = m_c.runTool(step.command);
        if (m_c.toolCancelled()) {
            m_w.CancelConvert();
            return false;
        }
        const auto outputsThere = [&] {
            return std::all_of(step.outputs.begin(), step.outputs.end(),
                               [&](const QString& output) { return nonEmptyFile(step.folder + "/" + output); });
        };
        if (!ended && step.keepsWhatItCould && m_c.toolKeptWhatItCould() && outputsThere()) {
            m_damage << m_c.toolFailure();
            m_c.clearToolFailure();
        } else if (!step.statusJudged) {
            m_c.clearToolFailure();
        } else if (!ended) {
            end(step.failed);
            return false;
        }
        for (const QString& output : step.outputs) {
            if (!nonEmptyFile(step.folder + "/" + output)) {
                end(step.missing);
                return false;
            }
        }
        // A file that cannot be moved or deleted is left: the next run's checks report what it lacks.
        for (const QString& name : step.movedToWork)
            if (!moveReplacing(step.folder + "/" + name, m_app.workDir() + "/" + name))
                qWarning("cinemill: cannot move %s to %s", qUtf8Printable(name),
                         qUtf8Printable(m_app.workDir()));
        for (const QString& name : step.removedAfter)
            for (const QString& found : paths::matchingFiles(step.folder, name))
                if (!QFile::remove(step.folder + "/" + found))
                    qWarning("cinemill: cannot delete %s/%s", qUtf8Printable(step.folder),
                             qUtf8Printable(found));
    }
    return true;
}

void Rebuild::deliver(const RebuildPlan& plan) {
    const QString work = m_app.workDir();
    const QString name = m_w.ui().txtOutputName->text();
    // The work folder's own movies (output, vfsrc) must never be taken for the result of another name.
    if (paths::fileExists(work + "/" + name + QString::fromLatin1(kMovieExtension)))
        return end(kEndMovieFailed);
    if (!copyOrEnd(work + "/output.mpg", plan.target)) return;
    if (!paths::fileExists(plan.target)) return end(kEndMovieFailed);
    // Measured while the progress window stands, as a last step; the window thread stays free meanwhile.
    const std::optional<streamrate::VideoStream> video = m_c.measureMovie(paths::resolve(plan.target));

    m_c.closeProgressWindow();
    enableWindow();
    if (m_w.ui().LightTab1->ActiveTab() != frmPaint::PreviewTab)
        m_w.ui().LightTab1->setActiveTab(frmPaint::PreviewTab);
    const QString full = paths::resolve(plan.target);
    m_w.ui().outputMediaPlayer->setFileName(m_w.GetShortPath(full));
    m_w.ui().outputMediaPlayer->resize(toPixels(kOutputPlayerWidthTwips), toPixels(kOutputPlayerHeightTwips));
    m_w.ui().fraOutputMediaPlayer->setTitle(m_w.getInterfaceStr(kTextOutput) + " - " + name +
                                            QString::fromLatin1(kMovieExtension));
    m_w.ui().fraOutputMediaPlayer->setToolTip(full);
    m_w.ui().outputMediaPlayer->play();

    // A folder typed with a closing separator loses it; the root keeps its only one.
    const QString folder = m_w.ui().txtOutput->text();
    if (folder.endsWith('/') && folder != QLatin1String("/")) m_w.ui().txtOutput->setText(folder.chopped(1));
    if (!paths::fileExists(plan.target)) return m_w.CancelConvert();

    m_c.closeProgressWindow();
    enableWindow();
    m_c.resetSteps();
    m_w.setWindowTitle(m_w.getInterfaceStr(kTextMainTitle));
    noteDamage();
    noteRateReached(video);
}

// A damaged source converts as far as it decodes, as its frames were extracted; the movie is kept, and what
// the decoders met is told.
void Rebuild::noteDamage() {
    if (m_damage.isEmpty()) return;
    m_w.msgBox(m_w.getErrorMsg(kErrorConvertedDamaged) + "\n\n" + m_damage.join("\n\n"),
               dlg::OKOnly + dlg::Exclamation, m_w.appTitle());
}

// A rate the encoder starts with is not always one it can hold: a movie of few pictures, or a very busy
// one, needs more. The movie is kept, and the rate its video stream reached is told.
void Rebuild::noteRateReached(const std::optional<streamrate::VideoStream>& video) {
    if (!video || !streamrate::aboveAsked(video->kbps(), m_videoKbps)) return;
    m_w.msgBox(m_w.getErrorMsg(kErrorRateReached) + "\n\n" + QString::number(std::lround(video->kbps())) +
                   " " + kKbps,
               dlg::OKOnly + dlg::Information, m_w.appTitle());
}

}  // namespace

void frmPaint::cmdConvert_Click() {
    const auto failed = [this](const QString& text) {
        CancelConvert();
        ShowErrorCode(kCodeDescribed, text);
    };
    handler::guarded(failed, [&] { Rebuild(*this).run(); });
}

void frmPaint::CancelConvert() {
    deleteMatching(m_services.paths.workDir(), kCancelledWorkFiles);
    deleteMatching(m_services.paths.toolsWorkDir(), kCancelledToolFiles);
    m_conversion.closeProgressWindow();
    setEnabled(true);
    activateWindow();
    emptyOutputPlayer();
    outputMediaPlayer->resize(toPixels(kOutputPlayerWidthTwips), toPixels(kOutputPlayerHeightTwips));
    m_conversion.resetSteps();
    setWindowTitle(getInterfaceStr(kTextMainTitle));
}

void frmPaint::emptyOutputPlayer() {
    outputMediaPlayer->stop();
    outputMediaPlayer->setFileName(QString());
    // The caption the window starts with, in the chosen language.
    fraOutputMediaPlayer->setTitle(getInterfaceStr(kTextOutput));
    fraOutputMediaPlayer->setToolTip(QString());
}
