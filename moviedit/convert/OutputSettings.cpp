// The output settings panel: checks and rules of the four boxes, the 4:3 box, and video.ini's record 0
// loaded at start-up and stored by "Set as default".
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "moviedit/TextIds.h"
#include "moviedit/convert/OutputBoxes.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/convert/ToolCommands.h"
#include "moviedit/convert/VideoIni.h"
#include "moviedit/workspace/frmPaint.h"

namespace {

constexpr int kToolWaitSliceMs = 100;
constexpr char kToolRunLogName[] = "orvane/cinemill-tools.log";

// Puts a list into a box without touching the text typed in it.
void fillList(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    QStringList present;
    for (int i = 0; i < box->count(); ++i) present << box->itemText(i);
    if (present == items) return;
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

bool flagOf(const QString& text) {
    const std::optional<int> v = settings::wholeValue(text);
    return v && *v != 0;
}

QString flagText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Creates the work folder. An installed suite's lies in the user's data folder, with a folder of its own
// for the sound tools, and takes the encoder control file shipped in the application's work folder (a
// fresh copy each time, so that an updated installation is followed).
void makeWorkFolders(const paths::AppPaths& app) {
    QDir().mkpath(app.workDir());
    if (!app.inUserData()) return;
    QDir().mkpath(app.toolsWorkDir());
    const QString name = QString::fromLatin1(toolcmd::kEncoderControlFile);
    const QString copy = app.workDir() + "/" + name;
    QFile::remove(copy);
    if (!QFile::copy(app.file("tmp/" + name), copy))
        qWarning("cinemill: cannot copy %s into %s", qUtf8Printable(name), qUtf8Printable(app.workDir()));
}

}  // namespace

QString frmPaint::settingsFile() const {
    return m_services.paths.dataFile(videoini::kFileName);
}

void frmPaint::reportDamagedSettings() {
    msgBox(getErrorMsg(kErrorSettingsDamaged) + "\n\n" + QDir::toNativeSeparators(settingsFile()),
           dlg::OKOnly + dlg::Exclamation, appTitle());
}

bool frmPaint::IsPositive(QComboBox* box) {
    if (settings::isAcceptable(box->currentText())) return true;
    msgBox(getErrorMsg(kErrorNotPositive), dlg::OKOnly + dlg::Exclamation, appTitle());
    box->setEditText(QString());
    return false;
}

void frmPaint::cmbAudioRate_LostFocus() {
    cmbAudioRate->setEditText(settings::listedAudioRate(cmbAudioRate->currentText()));
}

void frmPaint::leaveField(QComboBox* box) {
    if (box == cmbAudioRate) {
        cmbAudioRate_LostFocus();
        return;
    }
    const bool width = box == cmbOutputWidth;
    if (!width && box != cmbOutputHeight) return;  // the video rate has no rule
    MakeOutputSizeEven();
    if (chkAspectRatio->isChecked() && !box->currentText().isEmpty()) {
        if (width)
            cmbOutputHeight->setEditText(settings::heightForWidth(cmbOutputWidth->currentText()));
        else
            cmbOutputWidth->setEditText(settings::widthForHeight(cmbOutputHeight->currentText()));
    }
    MakeOutputSizeEven();
}

void frmPaint::MakeOutputSizeEven() {
    cmbOutputWidth->setEditText(settings::madeEven(cmbOutputWidth->currentText()));
    cmbOutputHeight->setEditText(settings::madeEven(cmbOutputHeight->currentText()));
}

void frmPaint::chkAspectRatio_Click() {
    if (chkAspectRatio->isChecked()) {
        if (!cmbOutputWidth->currentText().isEmpty())
            cmbOutputHeight->setEditText(settings::heightForWidth(cmbOutputWidth->currentText()));
        else if (!cmbOutputHeight->currentText().isEmpty())
            cmbOutputWidth->setEditText(settings::widthForHeight(cmbOutputHeight->currentText()));
        else
            return;
    }
    MakeOutputSizeEven();
}

videoini::Record frmPaint::outputRecord() const {
    videoini::Record r;
    r.audioRate = cmbAudioRate->currentText();
    r.videoRate = cmbVideoRate->currentText();
    r.width = cmbOutputWidth->currentText();
    r.height = cmbOutputHeight->currentText();
    r.sameFolder = flagText(chkSameFolder);
    r.outputFolder = txtOutput->text();
    r.sameName = flagText(chkSameName);
    r.aspect = flagText(chkAspectRatio);
    return r;
}

void frmPaint::cmdSaveDefaults_Click() {
    using State = videoini::FileContents::State;
    const QString path = settingsFile();
    const videoini::FileContents file = videoini::readFile(path);
    // Only record 0 is replaced and every line after it is kept as it stands, so damage further on loses
    // nothing. Without a whole record 0 there is no telling where the presets begin.
    if (file.state == State::Damaged && file.soundLines == 0) return reportDamagedSettings();
    // A file that exists but cannot be read is left alone, so its presets are not lost.
    if (file.state == State::Unreadable ||
        !videoini::writeLines(path, videoini::replaceRecord0(file.lines, outputRecord())))
        msgBox(getErrorMsg(kErrorSettingsNotSaved) + "\n\n" + QDir::toNativeSeparators(path),
               dlg::OKOnly + dlg::Exclamation, appTitle());
}

void frmPaint::cmdSetting_Click() {
    showPresetsWindow();
}

void frmPaint::InitConvertSettings() {
    makeWorkFolders(m_services.paths);

    // Where a user finds what each tool said; the README names it.
    m_conversion.setUpRunner(
        kToolWaitSliceMs, m_services.paths.workDir(),
        paths::userFolder(paths::UserFolder::Data, QString::fromLatin1(kToolRunLogName)));

    using State = videoini::FileContents::State;
    const QString path = settingsFile();
    const videoini::FileContents file = videoini::readFile(path);
    if (file.state == State::Missing || (file.state == State::Sound && file.lines.isEmpty())) {
        videoini::writeLines(path, {QString::fromLatin1(videoini::kNoDefaults)});
    } else if (!file.lines.isEmpty() && !videoini::isNoDefaults(file.lines.value(0))) {
        // Each value goes in as soon as it is read; a record cut short leaves the later boxes as they are.
        videoini::LineReader in(file.lines);
        for (const OutputBox& b : kOutputBoxes) {
            if (in.atEnd()) break;
            (ui().*b.box)->setEditText(in.next());
        }
        if (!in.atEnd()) {
            const QString sameFolder = in.next();
            chkSameFolder->setChecked(flagOf(sameFolder));
            if (videoini::hasFolderLine(sameFolder) && !in.atEnd()) txtOutput->setText(in.next());
            if (!in.atEnd()) chkSameName->setChecked(flagOf(in.next()));
            if (!in.atEnd()) chkAspectRatio->setChecked(flagOf(in.next()));
        }
    }

    // Told now, while the panel shows what could be read, rather than first by a refusal to store it.
    if (file.state == State::Damaged) reportDamagedSettings();

    for (const OutputBox& b : kOutputBoxes) fillList(ui().*b.box, b.listed());

    m_frames.reset();
}
