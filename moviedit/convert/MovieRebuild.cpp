// The movie rebuild behind the Convert button: the video from the edited frames or straight from the
// source, decoded, resized and re-encoded, the source's sound re-encoded, both multiplexed, copied to the
// target and played. Every tool runs through the runner; every failure and a Cancel end in CancelConvert.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <cstdio>

#include "convkit/common/ckoutput.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/convert/ShellAndWait.h"
#include "moviedit/convert/SourcePaths.h"
#include "moviedit/convert/ToolCommands.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/mediaplayer.h"
#include "platform/twips.h"

namespace {

constexpr char kOutputCaption[] = "Output";
constexpr int kOutOfRangeError = 31;
constexpr int kRateTooLowError = 32;
// Interface strings naming the four boxes.
constexpr int kAudioRateLabel = 54, kVideoRateLabel = 55, kWidthLabel = 58, kHeightLabel = 59;
constexpr int kPixelsLabel = 57;
const QString kKbps = QStringLiteral("kbps");  // as the bit-rate frame's caption writes it
constexpr char kMovieExtension[] = ".mpg";
constexpr int kOutputPlayerWidthTwips = 3375;
constexpr int kOutputPlayerHeightTwips = 3015;
// Error messages by index.
constexpr int kVideoFailed = 4;
constexpr int kEncoderFailed = 5;
constexpr int kMovieFailed = 6;

// Work files of an earlier conversion, cleared before a new one starts.
const char* const kStaleWorkFiles[] = {"*.y",   "*.u",   "*.v",   "*.m1v", "*.mp2",
                                       "*.out", "*.dec", "*.jar", "*.txt"};
// Intermediate files a failed or cancelled conversion leaves nothing of, with the unfinished outputs
// (*.part) of a tool stopped in the middle.
const char* const kCancelledWorkFiles[] = {"*.m1v", "*.txt",      "*.y",   "*.u",   "*.v",   "*.mp2",
                                           "*.out", "output.mpg", "*.dec", "*.jar", "*.part"};
const char* const kCancelledToolFiles[] = {"*.part"};

QString q(const QString& path) {
    return paths::shellQuote(path);
}

// Deletes the matching files of a folder. A file that cannot be deleted is reported on the console and
// skipped: the conversion goes on, and the next clean-up tries again.
template <size_t N>
void deleteMatching(const QString& folder, const char* const (&patterns)[N]) {
    for (const char* pattern : patterns)
        for (const QString& name : paths::matchingFiles(folder, QString::fromLatin1(pattern)))
            if (!QFile::remove(folder + "/" + name))
                qWarning("cinemill: cannot delete %s/%s", qUtf8Printable(folder), qUtf8Printable(name));
}

// Copies a file over an existing one of the same name (ignoring case). False when the copy is not there.
// The copy is made beside the target first and then renamed over it, so that a failed copy (a full disk)
// leaves the old file as it was.
bool copyReplacing(const QString& from, const QString& to) {
    const QString target = paths::resolve(to);
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target))
        return true;
    const QString part = target + ".part";
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        return false;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool moveReplacing(const QString& from, const QString& to) {
    return copyReplacing(from, to) && QFile::remove(from);
}

// The rebuild's tool commands (what follows the interpreter prefix). Every path, file name, pattern and
// setting is quoted for the shell, so nothing typed or stored can change what a command does. The tools
// lie in the application folder S; the work folder is where the files of the run are.
class RebuildCommands {
public:
    RebuildCommands(QString shortApp, QString work, QString W)
        : S(std::move(shortApp)), work(std::move(work)), W(std::move(W)) {}

    QString c1() const { return q(S + "/tmp/imgconvert") + "  -a " + q("f*.bmp") + " -o"; }
    QString c2() const {
        return tool("tgaencode") + "-v1 -t0 " + q(toolcmd::kEncoderControlFile) + " " + q("f%d.tga") + " " +
               q(W + ".m1v");
    }
    QString c3() const {
        return tool("streamsplit") + q(work + "/" + W + ".mpg") + " 0xe0  " + q(W + ".m1v");
    }
    QString c4() const {
        return tool("mpvdecode") + "-b " + q(W + ".m1v") + " -f -o0 " + q("f%d") + " >> debug.txt";
    }
    QString c5(const QString& width, const QString& height, const QString& videoRate,
               const QString& audioRate) const {
        // The numbers come from editable boxes and from video.ini: quoted like the paths, they can never
        // be more than one argument.
        return tool("framescale") + q("f%d") + " " + q(W) + " " + q(width) + " " + q(height) + " " +
               q(videoRate) + " " + q(audioRate);
    }
    QString c6(const QString& parameterFile) const {
        return tool("mpvencode") + q(parameterFile) + " " + q("output.m1v");
    }
    QString c7() const {
        return tool("streamsplit") + q(work + "/" + W + ".mpg") + " 0xc0  " + q(W + ".mp2") + " >> debug.txt";
    }
    QString c8() const {
        return tool("mp2decode") + "-A " + q(work + "/" + W + ".mp2") + " " + q("temp.dec");
    }
    QString c9(const QString& audioRate) const {
        return tool("mp2encode") + "-l 2 -b " + q(audioRate) + " " + q("temp.dec") + " " + q("output.mp2");
    }
    QString c10(bool withAudio) const {
        return tool("sysmux") + (withAudio ? q("output.mp2") + " " : QString()) + q("output.m1v") + " " +
               q("output.mpg");
    }

private:
    QString tool(const char* name) const { return q(S + "/convkit/" + QString::fromLatin1(name)) + " "; }
    QString S, work, W;
};

}  // namespace

// ---- the rebuild ----

namespace {

// One conversion in progress: the handler's steps over the main window's controls and fields.
class Rebuild {
public:
    explicit Rebuild(frmPaint& w) : m_w(w), m_app(w.services().paths) {}

    void run();

private:
    // Runs one tool command in the folder; false when it failed or the user cancelled it.
    bool tool(const QString& command, const QString& folder) {
        m_w.processRecord.workingFolder = folder;
        return m_w.runTool(command);
    }
    // After a failed tool: its error (with the step and the tool's reason) unless it was cancelled.
    void endAfterTool(int message) {
        if (m_w.processRecord.killed) return m_w.CancelConvert();
        endWithError(message, dlg::Critical);
    }
    void step() {
        m_w.StepProgress();
        m_w.showProgressWindow();
    }
    bool workFileExists(const QString& name) const { return paths::fileExists(m_shortWork + "/" + name); }
    void endWithError(int message, int icon) {
        m_w.msgBox(m_w.errorWithToolFailure(message), dlg::OKOnly + icon, m_w.appTitle());
        m_w.CancelConvert();
    }
    void enableWindow() {
        m_w.setEnabled(true);
        m_w.activateWindow();
    }
    QString target() const {
        return m_w.ui().txtOutput->text() + "/" + m_w.ui().txtOutputName->text() +
               QString::fromLatin1(kMovieExtension);
    }
    bool buildVideo();
    bool buildSoundAndMultiplex(const RebuildCommands& c, const QString& audioRate);
    void deliver();

    frmPaint& m_w;
    const paths::AppPaths& m_app;
    QString m_S;
    QString m_shortWork;
    QString m_W;
};

void Rebuild::run() {
    if (m_w.frameCount <= 0) return;
    m_w.toolFailure.clear();
    m_w.processRecord.workingFolder = m_app.workDir();
    if (m_w.ui().txtOutput->text().isEmpty() || m_w.ui().txtOutputName->text().isEmpty()) {
        m_w.msgBox(m_w.getErrorMsg(2), dlg::OKOnly + dlg::Critical, m_w.appTitle());
        return;
    }
    if (m_w.sourceKind == QLatin1String("open")) {
        m_W = m_w.sourceCopyName;
    } else {
        m_W = QStringLiteral("nothing");
        m_w.isEditted = true;
    }
    m_w.workBaseName = m_W;
    // The settings are checked before the long operation is offered and before anything is deleted.
    if (m_w.ui().cmbOutputWidth->currentText().isEmpty() ||
        m_w.ui().cmbOutputHeight->currentText().isEmpty() || m_w.ui().cmbVideoRate->currentText().isEmpty() ||
        m_w.ui().cmbAudioRate->currentText().isEmpty()) {
        m_w.msgBox(m_w.getErrorMsg(3), dlg::OKOnly + dlg::Exclamation, m_w.appTitle());
        return;
    }
    // The tools take whole numbers in plain decimal form within their ranges: a value from a box, a preset
    // or video.ini outside them is refused with the range it must lie in, and a video rate below what the
    // picture size needs with that minimum.
    QString width, height, videoRate, audioRate;
    const struct {
        QComboBox* box;
        int label;
        long long lo, hi;
        QString unit;
        QString* value;
    } numbers[] = {{m_w.ui().cmbAudioRate, kAudioRateLabel, convkit::kMinAudioKbps, convkit::kMaxAudioKbps,
                    kKbps, &audioRate},
                   {m_w.ui().cmbVideoRate, kVideoRateLabel, convkit::kMinVideoKbps, convkit::kMaxVideoKbps,
                    kKbps, &videoRate},
                   {m_w.ui().cmbOutputWidth, kWidthLabel, convkit::kMinOutputSide, convkit::kMaxOutputSide,
                    m_w.getInterfaceStr(kPixelsLabel), &width},
                   {m_w.ui().cmbOutputHeight, kHeightLabel, convkit::kMinOutputSide, convkit::kMaxOutputSide,
                    m_w.getInterfaceStr(kPixelsLabel), &height}};
    for (const auto& n : numbers) {
        const std::optional<long long> v = settings::wholeValueIn(n.box->currentText(), n.lo, n.hi);
        if (!v) {
            const QString range = m_w.getInterfaceStr(n.label) + ": " + QString::number(n.lo) + " - " +
                                  QString::number(n.hi) + " " + n.unit;
            m_w.msgBox(m_w.getErrorMsg(kOutOfRangeError) + "\n\n" + range, dlg::OKOnly + dlg::Exclamation,
                       m_w.appTitle());
            return;
        }
        *n.value = QString::number(*v);
    }
    const long long needed = convkit::minVideoKbps(width.toLongLong(), height.toLongLong());
    if (videoRate.toLongLong() < needed) {
        m_w.msgBox(m_w.getErrorMsg(kRateTooLowError) + "\n\n" + width + " x " + height + ": " +
                       QString::number(needed) + " " + kKbps,
                   dlg::OKOnly + dlg::Exclamation, m_w.appTitle());
        return;
    }

    m_w.setEnabled(false);
    if (m_w.msgBox(m_w.getPrompt(4), dlg::YesNo, m_w.appTitle()) != dlg::Yes) return enableWindow();
    const QString source = m_w.ui().txtSourceFile->text();
    if (paths::fileExists(target())) {
        if (m_w.msgBox(m_w.getPrompt(5), dlg::YesNo, m_w.appTitle()) != dlg::Yes) return enableWindow();
        if (QFileInfo(paths::resolve(target())).canonicalFilePath() ==
            QFileInfo(paths::resolve(source)).canonicalFilePath()) {
            // The target is the source itself: it is replaced once the result is there, not before it
            // has been copied to the work folder.
            m_w.ui().outputMediaPlayer->stop();
            m_w.ui().outputMediaPlayer->setFileName(QString());
        } else {
            m_w.KillOutput();
        }
    }

    const QString work = m_app.workDir();
    deleteMatching(work, kStaleWorkFiles);
    if (!paths::fileExists(source)) return endWithError(kMovieFailed, dlg::Critical);
    const QString workCopy = work + "/" + m_w.sourceCopyName + QString::fromLatin1(kMovieExtension);
    if (!sourcepath::isAvi(source)) {
        if (!copyReplacing(paths::resolve(source), workCopy)) return endWithError(kMovieFailed, dlg::Critical);
    } else if (!paths::fileExists(workCopy)) {
        // The AVI itself holds no MPEG streams to take: the copy its extraction converted is needed.
        return endWithError(kMovieFailed, dlg::Critical);
    }

    m_S = m_w.GetShortPath(m_app.appDir());
    m_shortWork = m_w.GetShortPath(work);
    const RebuildCommands c(m_S, m_shortWork, m_W);

    // The video at source size: from the frames when they were edited, else straight from the source.
    // A failed tool ends the conversion with the message of its part: the video steps with error 4 (error
    // 5 for the encoder), the sound and the multiplexer with error 6.
    step();
    if (m_w.isEditted) {
        if (!tool(c.c1(), work)) return endAfterTool(kVideoFailed);
        m_w.showProgressWindow();
        if (!tool(c.c2(), work)) return endAfterTool(kVideoFailed);
    } else {
        if (!tool(c.c3(), work)) return endAfterTool(kVideoFailed);
    }
    if (!workFileExists(m_W + ".m1v")) return m_w.CancelConvert();

    step();
    if (!tool(c.c4(), work)) return endAfterTool(kVideoFailed);
    if (!workFileExists("f0.Y") || !workFileExists("f0.U") || !workFileExists("f0.V"))
        return m_w.CancelConvert();

    step();
    if (!tool(c.c5(width, height, videoRate, audioRate), work)) return endAfterTool(kVideoFailed);

    step();
    const QString parameterFile = m_w.GetShortPath(work + "/" + m_W + ".txt");
    if (!tool(c.c6(parameterFile.mid(m_w.FindLastChar(parameterFile, "/"))), work))
        return endAfterTool(kEncoderFailed);
    if (!workFileExists("output.m1v")) return endWithError(kEncoderFailed, dlg::Exclamation);

    step();
    // A source without sound makes the sound split fail: the audio test below decides, not its status.
    tool(c.c7(), work);
    if (m_w.processRecord.killed) return m_w.CancelConvert();
    m_w.toolFailure.clear();

    if (!buildSoundAndMultiplex(c, audioRate)) return endAfterTool(kMovieFailed);
    deliver();
}

bool Rebuild::buildSoundAndMultiplex(const RebuildCommands& c, const QString& audioRate) {
    const QString work = m_app.workDir(), tools = m_app.toolsWorkDir();
    const QFileInfo sound(paths::resolve(work + "/" + m_W + ".mp2"));
    const bool hasAudio = m_w.sourceKind == QLatin1String("open") && sound.isFile() && sound.size() > 0;
    if (!hasAudio) {
        for (int i = 0; i < 3; ++i) m_w.StepProgress();
        m_w.showProgressWindow();
        return tool(c.c10(false), work);
    }
    step();
    if (!tool(c.c8(), tools)) return false;
    step();
    if (!tool(c.c9(audioRate), tools)) return false;
    // A sound file that cannot be moved leaves the multiplexer without sound; the copy test reports it.
    if (!moveReplacing(tools + "/output.mp2", work + "/output.mp2"))
        qWarning("cinemill: cannot move output.mp2 to %s", qUtf8Printable(work));
    for (const QString& name : paths::matchingFiles(tools, "temp.dec"))
        if (!QFile::remove(tools + "/" + name))
            qWarning("cinemill: cannot delete %s/%s", qUtf8Printable(tools), qUtf8Printable(name));
    step();
    return tool(c.c10(true), work);
}

void Rebuild::deliver() {
    const QString work = m_app.workDir();
    const QString name = m_w.ui().txtOutputName->text();
    // The work folder's own movies (output, vfsrc) must never be taken for the result of another name.
    if (paths::fileExists(work + "/" + name + QString::fromLatin1(kMovieExtension)))
        return endWithError(kMovieFailed, dlg::Critical);
    if (!copyReplacing(work + "/output.mpg", target()) || !paths::fileExists(target()))
        return endWithError(kMovieFailed, dlg::Critical);

    m_w.closeProgressWindow();
    enableWindow();
    if (m_w.ui().LightTab1->ActiveTab() != frmPaint::PreviewTab)
        m_w.ui().LightTab1->setActiveTab(frmPaint::PreviewTab);
    const QString full = paths::resolve(target());
    m_w.ui().outputMediaPlayer->setFileName(m_w.GetShortPath(full));
    m_w.ui().outputMediaPlayer->resize(toPixels(kOutputPlayerWidthTwips), toPixels(kOutputPlayerHeightTwips));
    m_w.ui().fraOutputMediaPlayer->setTitle(QString::fromLatin1(kOutputCaption) + " - " + name +
                                            QString::fromLatin1(kMovieExtension));
    m_w.ui().fraOutputMediaPlayer->setToolTip(full);
    m_w.ui().outputMediaPlayer->play();

    // A folder typed with a closing separator loses it; the root keeps its only one.
    const QString folder = m_w.ui().txtOutput->text();
    if (folder.endsWith('/') && folder != QLatin1String("/")) m_w.ui().txtOutput->setText(folder.chopped(1));
    if (!paths::fileExists(target())) return m_w.CancelConvert();

    m_w.closeProgressWindow();
    enableWindow();
    m_w.stepCounter = 0;
    m_w.setWindowTitle(m_w.getInterfaceStr(23));
}

}  // namespace

void frmPaint::cmdConvert_Click() {
    const auto failed = [this](const QString& text) {
        CancelConvert();
        ShowErrorCode(0, text);
    };
    handler::guarded(failed, [&] { Rebuild(*this).run(); });
}

void frmPaint::CancelConvert() {
    deleteMatching(m_services.paths.workDir(), kCancelledWorkFiles);
    deleteMatching(m_services.paths.toolsWorkDir(), kCancelledToolFiles);
    closeProgressWindow();
    setEnabled(true);
    activateWindow();
    outputMediaPlayer->stop();
    outputMediaPlayer->setFileName(QString());
    outputMediaPlayer->resize(toPixels(kOutputPlayerWidthTwips), toPixels(kOutputPlayerHeightTwips));
    fraOutputMediaPlayer->setTitle(QString::fromLatin1(kOutputCaption));
    fraOutputMediaPlayer->setToolTip(QString());
    stepCounter = 0;
    setWindowTitle(getInterfaceStr(23));
}
