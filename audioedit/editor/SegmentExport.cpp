// Segments: marks, the cut into the segment file with command strings, segment playback, and saving the
// segment as WAV or encoding it to MP3.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

const QString kWaveSaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const QString kMp3Filter = QStringLiteral("MP3(*.mp3)|*.mp3");
constexpr int kEncodeSampleRate = 44100;

}  // namespace

void frmWriteWave::CmdSetin_Click() {
    MarkIn = static_cast<int32_t>(sound->position(PlayerId::MMaudio));
    Txtin->setText(secondsText(Slider1->value()));
}

void frmWriteWave::CmdOut_Click() {
    MarkOut = static_cast<int32_t>(sound->position(PlayerId::MMaudio));
    TxtOut->setText(secondsText(Slider1->value()));
}

void frmWriteWave::CmdSetNew_Click() {
    if (MarkIn >= MarkOut) {
        msgBox(m_texts.A(40), dlg::OKOnly);
        return;
    }
    sound->command(PlayerId::MMaudio, "Stop");
    const int64_t length = sound->length(PlayerId::MMaudio);
    const CutRange first = firstCut(MarkIn);
    const CutRange second = secondCut(MarkIn, MarkOut, length);
    sound->command(PlayerId::MMControl1, "Close");
    setEnabled({CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3}, false);
    sound->openWave(m_files.WorkingWave, kVoiceAlias);
    sound->sendString(QString("delete voice1 from %1 to %2").arg(first.from).arg(first.to));
    sound->sendString(QString("delete voice1 from %1 to %2").arg(second.from).arg(second.to));
    sound->saveWave(kVoiceAlias, m_files.SegmentWave);
    sound->sendString("close voice1");
    sound->setFileName(PlayerId::MMControl1, m_files.SegmentWave);
    sound->command(PlayerId::MMControl1, "Open");
    setEnabled({CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3, CmdaddList}, true);
}

void frmWriteWave::CmdPlayTemp_Click() {
    sound->command(PlayerId::MMaudio, "Stop");
    sound->command(PlayerId::MMControl1, "Play");
    setEnabled({cmdPlay, CmdBack, cmdStop, CmdPause, CmdStep, CmdSetin, CmdOut}, false);
}

void frmWriteWave::CmdStopTemp_Click() {
    sound->command(PlayerId::MMaudio, "Open");
    sound->command(PlayerId::MMControl1, "Prev");
    sound->command(PlayerId::MMControl1, "Stop");
    setEnabled({cmdPlay, CmdBack, CmdPause, cmdStop, CmdStep, CmdSetin, CmdOut, CmdSetNew}, true);
}

void frmWriteWave::Command3_Click() {
    sound->command(PlayerId::MMControl1, "Close");
    sound->openWave(m_files.SegmentWave, kVoiceAlias);
    cmd.initDir = m_services.paths.appDir();
    cmd.filter = kWaveSaveFilter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    if (!m_services.dialogs.showSave(this, cmd)) {
        sound->sendString("close voice1");
        return;
    }
    showWait();
    sound->saveWave(kVoiceAlias, m_files.SaveStaging);
    copySegmentAs(cmd.fileName);
    hideWait();
    msgBox(m_texts.P(3), dlg::OKOnly, kShortTitle);
    sound->sendString("close voice1");
    QFile::remove(m_files.SaveStaging);
}

// Replaces the chosen file with the staging copy; the chosen file stays as it was when there is no copy.
void frmWriteWave::copySegmentAs(const QString& target) {
    if (!QFile::exists(m_files.SaveStaging)) return;
    const QString part = target + ".part";
    QFile::remove(part);
    if (!QFile::copy(m_files.SaveStaging, part)) return;
    QFile::remove(target);
    if (!QFile::rename(part, target)) QFile::remove(part);
}

void frmWriteWave::CmdSaveas_Click() {
    cmd.initDir = m_services.paths.appDir() + "/UserData";
    cmd.filter = kMp3Filter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    if (!m_services.dialogs.showSave(this, cmd)) return;
    showWait();
    sound->setBitrate(Mp3Bitrate);
    sound->setSampleRate(kEncodeSampleRate);
    // A refused start brings no finish, so the wait window goes at once.
    if (!sound->encode(m_files.SegmentWave, cmd.fileName)) hideWait();
}

void frmWriteWave::MMControl1_StatusUpdate() {
    Label4->setText(timeText(sound->position(PlayerId::MMControl1)) + " / " +
                    timeText(sound->length(PlayerId::MMControl1)));
}

void frmWriteWave::Mp3Enc1_EncodeFinished() {
    if (QFile::exists(m_files.ConcatWave)) QFile::remove(m_files.ConcatWave);
    hideWait();
    msgBox(m_texts.P(3), dlg::OKOnly, kShortTitle);
    if (List1->count() < 2) return;
    if (msgBox(m_texts.P(4), dlg::YesNo, "Deleting") != dlg::Yes) return;
    for (int i = List1->count() - 1; i >= 0; --i) {
        QFile::remove(listFilePath(m_files.ListFolder, List1->item(i)->text()));
        QApplication::processEvents();
        if (i < List1->count()) delete List1->takeItem(i);
    }
}

}  // namespace soundloft
