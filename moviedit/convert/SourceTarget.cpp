// The source movie and the output target: the open dialog and a typed source, the folder and name
// derived from the source, the source player and the output folder browser.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "moviedit/TextIds.h"
#include "moviedit/convert/SourcePaths.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/mediaplayer.h"
#include "platform/twips.h"

namespace {

// The player's design size.
void resizePlayer(MediaPlayerCtl* player) {
    player->resize(toPixels(3615), toPixels(3135));
}

}  // namespace

bool frmPaint::cmdBrowseSource_Click() {
    const std::optional<QString> chosen =
        m_conversion.askSourceMovie(m_services.dialogs, this, getInterfaceStr(kTextOpenSourceMovie));
    if (m_frames.count() > 0) cmdSaveFrame->setEnabled(true);
    if (!chosen) return false;
    const QString file = *chosen;

    txtSourceFile->setText(file);
    // A name that cannot be split still counts as a chosen source: the box shows it.
    auto fallBack = [this] {
        cmdExtractFrames->setEnabled(true);
        cmdConvert->setEnabled(true);
        cmdSaveFrame->setEnabled(false);
        return true;
    };
    if (chkSameFolder->isChecked()) {
        const std::optional<QString> folder = sourcepath::folderOf(file);
        if (!folder) return fallBack();
        txtOutput->setText(*folder);
    } else {
        txtOutput->clear();
    }
    if (chkSameName->isChecked()) {
        const std::optional<QString> name = sourcepath::baseNameOf(file);
        if (!name) return fallBack();
        txtOutputName->setText(*name);
    } else {
        txtOutputName->clear();
    }
    if (chkPlayerEnable->isChecked()) {
        MediaPlayer->stop();
        MediaPlayer->setFileName(QString());
        if (sourcepath::isMovieFile(file)) {
            MediaPlayer->setFileName(paths::resolve(file));
            resizePlayer(MediaPlayer);
            MediaPlayer->stop();
        }
    }
    cmdExtractFrames->setEnabled(true);
    cmdConvert->setEnabled(true);
    cmdSaveFrame->setEnabled(m_frames.count() >= 1);
    m_conversion.setSourceKind(QString::fromLatin1(Conversion::kSourceOpened));
    return true;
}

void frmPaint::txtSourceFile_LostFocus() {
    const QString s = txtSourceFile->text();
    if (s.isEmpty()) return;
    // What is not a regular file is no movie: the player would wait on a FIFO or a device for good.
    if (sourcepath::isMovieFile(s)) {
        if (chkPlayerEnable->isChecked()) MediaPlayer->setFileName(paths::resolve(s));
        // A path that cannot be cut leaves the derived boxes as they are.
        if (chkSameFolder->isChecked())
            txtOutput->setText(sourcepath::folderOf(s).value_or(txtOutput->text()));
        if (chkSameName->isChecked())
            txtOutputName->setText(sourcepath::baseNameOf(s).value_or(txtOutputName->text()));
        // A typed movie is as much the source as a chosen one: the rebuild takes its sound too.
        m_conversion.setSourceKind(QString::fromLatin1(Conversion::kSourceOpened));
        return;
    }
    msgBox(getErrorMsg(kErrorSourceMissing), dlg::OKOnly + dlg::Critical, appTitle());
    MediaPlayer->stop();
    MediaPlayer->setFileName(QString());
    if (chkSameFolder->isChecked()) txtOutput->clear();
    if (chkSameName->isChecked()) txtOutputName->clear();
}

namespace {

// The rule of both "same as source" boxes: the derived text follows an existing source while the box is
// on, and the target box cannot be typed in then.
void deriveTarget(QCheckBox* option, QLineEdit* target, const QString& source,
                  std::optional<QString> (*derive)(const QString&)) {
    if (option->isChecked() && !source.isEmpty() && paths::fileExists(source)) {
        if (const std::optional<QString> text = derive(source)) target->setText(*text);
    }
    if (option->isChecked()) {
        target->setEnabled(false);
        if (source.isEmpty()) target->clear();
    } else {
        target->setEnabled(true);
    }
}

}  // namespace

void frmPaint::chkSameFolder_Click() {
    deriveTarget(chkSameFolder, txtOutput, txtSourceFile->text(), &sourcepath::folderOf);
}

void frmPaint::chkSameName_Click() {
    deriveTarget(chkSameName, txtOutputName, txtSourceFile->text(), &sourcepath::baseNameOf);
}

void frmPaint::chkPlayerEnable_Click() {
    if (!chkPlayerEnable->isChecked()) {
        MediaPlayer->stop();
        MediaPlayer->setFileName(QString());
        resizePlayer(MediaPlayer);
        MediaPlayer->setEnabled(false);
        return;
    }
    MediaPlayer->setEnabled(true);
    MediaPlayer->stop();
    const QString s = txtSourceFile->text();
    if (sourcepath::isMovieFile(s)) {
        MediaPlayer->setFileName(paths::resolve(s));
        resizePlayer(MediaPlayer);
        MediaPlayer->stop();
    }
}

void frmPaint::cmdBrowseOutput_Click() {
    txtOutput->setText(BrowseForFolder(this, getInterfaceStr(kTextChooseOutputFolder)));
}

QString frmPaint::BrowseForFolder(QWidget* owner, const QString& title) {
    QString folder;
    if (!m_services.dialogs.browseForFolder(owner, title, &folder)) return QString();
    return folder;
}
