// Segments: marks, the cut into the segment file with command strings, segment playback, and saving the
// segment as WAV or encoding it to MP3.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

const QString kWaveSaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const QString kMp3Filter = QStringLiteral("MP3(*.mp3)|*.mp3");
constexpr int kEncodeSampleRate = 44100;

}  // namespace

void frmWriteWave::CmdSetin_Click() {
    m_segment.setIn(m_transport->position());
    Txtin->setText(secondsText(Slider1->value()));
}

void frmWriteWave::CmdOut_Click() {
    m_segment.setOut(m_transport->position());
    TxtOut->setText(secondsText(Slider1->value()));
}

void frmWriteWave::CmdSetNew_Click() {
    if (!m_segment.canCut()) {
        msgBox(m_texts.A(kMessageInBeforeOut), dlg::OKOnly);
        return;
    }
    // A cut that fails gives back the segment set before: its player and its buttons as they were.
    const bool segmentOpen = m_sound->isOpen(PlayerId::MMControl1);
    const QList<QPushButton*> segmentButtons = {CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3};
    QList<bool> segmentEnabled;
    for (QPushButton* b : segmentButtons) segmentEnabled << b->isEnabled();
    m_sound->command(PlayerId::MMaudio, "Stop");
    m_sound->command(PlayerId::MMControl1, "Close");
    for (QPushButton* b : segmentButtons) b->setEnabled(false);
    // The cuts work on the working file's own element, so its own length is the end they reach.
    int e = m_sound->openWave(m_files.WorkingWave, kVoiceAlias);
    const int64_t length = e == 0 ? m_sound->aliasLength(kVoiceAlias) : 0;
    for (const CutRange& cut : m_segment.cuts(length)) {
        if (e == 0) e = m_sound->sendString(QString("delete voice1 from %1 to %2").arg(cut.from).arg(cut.to));
    }
    if (e == 0) e = m_sound->saveWave(kVoiceAlias, m_segment.file());
    // Taken before the close, which has its own answer.
    const QString failure = e != 0 ? m_sound->failureText(m_files.WorkingWave, e) : QString();
    m_sound->sendString("close voice1");
    if (e != 0) {
        // The segment file is replaced only once the new one is whole, so the segment set before is still
        // there as it was.
        if (segmentOpen) m_sound->command(PlayerId::MMControl1, "Open");
        for (int i = 0; i < segmentButtons.size(); ++i) segmentButtons[i]->setEnabled(segmentEnabled[i]);
        reportFailure("The segment was not cut.", failure);
        return;
    }
    m_sound->setFileName(PlayerId::MMControl1, m_segment.file());
    m_sound->command(PlayerId::MMControl1, "Open");
    setEnabled({CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3, CmdaddList}, true);
}

void frmWriteWave::CmdPlayTemp_Click() {
    m_sound->command(PlayerId::MMaudio, "Stop");
    m_sound->command(PlayerId::MMControl1, "Play");
    setEnabled({cmdPlay, CmdBack, cmdStop, CmdPause, CmdStep, CmdSetin, CmdOut}, false);
}

void frmWriteWave::CmdStopTemp_Click() {
    m_sound->command(PlayerId::MMaudio, "Open");
    m_sound->command(PlayerId::MMControl1, "Prev");
    m_sound->command(PlayerId::MMControl1, "Stop");
    setEnabled({cmdPlay, CmdBack, CmdPause, cmdStop, CmdStep, CmdSetin, CmdOut, CmdSetNew}, true);
}

void frmWriteWave::Command3_Click() {
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.initDir = m_services.paths.appDir();
    cmd.filter = kWaveSaveFilter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    if (!m_services.dialogs.showSave(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    // The segment player stays open until the user has named a file and may write it: a cancel changes
    // nothing.
    if (!mayReplace(cmd.fileName)) return;
    m_sound->command(PlayerId::MMControl1, "Close");
    const int opened = m_sound->openWave(m_segment.file(), kVoiceAlias);
    showWait();
    const int e = opened != 0 ? opened : m_sound->saveWave(kVoiceAlias, m_files.SaveStaging);
    // The staging copy is the program's own: a failure to write it is told as the user's file and why.
    const QString failure = opened != 0 ? m_sound->failureText(m_segment.file(), opened)
                            : e != 0    ? asFailureOf(cmd.fileName, m_files.SaveStaging,
                                                      m_sound->failureText(m_files.SaveStaging, e))
                                        : replaceFile(m_files.SaveStaging, cmd.fileName);
    hideWait();
    if (failure.isEmpty()) {
        msgBox(m_texts.P(kPromptDone), dlg::OKOnly, kShortTitle);
    } else {
        reportFailure(kNotSaved, failure);
    }
    m_sound->sendString("close voice1");
    QFile::remove(m_files.SaveStaging);
}

void frmWriteWave::CmdSaveas_Click() {
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.initDir = userDataFolder();
    cmd.filter = kMp3Filter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    if (!m_services.dialogs.showSave(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    if (!mayReplace(cmd.fileName)) return;
    showWait();
    m_sound->setBitrate(m_segment.bitrate());
    m_sound->setSampleRate(kEncodeSampleRate);
    // A segment's encode never offers to delete the list.
    if (startEncode(m_segment.file(), cmd.fileName)) m_playList->setJoinEncoding({});
}

// A refused start brings no finish, so the wait window goes at once and the refusal is told.
bool frmWriteWave::startEncode(const QString& wave, const QString& mp3) {
    if (m_sound->encode(wave, mp3)) return true;
    hideWait();
    reportFailure(kNotSaved, mp3 + ": another file is still being encoded");
    return false;
}

bool frmWriteWave::mayReplace(const QString& target) {
    const QString note =
        isSameFile(target, m_transport->source()) ? m_texts.B(kMessageOpenSource) : QString();
    return soundloft::mayReplace(m_services.dialogs, this, kProgramTitle, target,
                                 m_texts.B(kMessageReplaceFile), note);
}

QString frmWriteWave::userDataFolder() const {
    // Beside the program's files, or in the user's copy of them when the program's folder is read-only.
    const QString folder = m_services.paths.dataFile("UserData");
    return QDir().mkpath(folder) ? folder : m_services.paths.dataDir();
}

void frmWriteWave::reportFailure(const QString& what, const QString& reason) {
    msgBox(what + "\n\n" + reason, dlg::OKOnly + dlg::Exclamation, "Error");
}

void frmWriteWave::MMControl1_StatusUpdate() {
    Label4->setText(timeText(m_sound->position(PlayerId::MMControl1)) + " / " +
                    timeText(m_sound->length(PlayerId::MMControl1)));
}

void frmWriteWave::Mp3Enc1_EncodeFinished(bool ok, const QString& failure) {
    const QList<uint64_t> joined = m_playList->takeJoinEncoding();
    if (QFile::exists(m_files.ConcatWave)) QFile::remove(m_files.ConcatWave);
    hideWait();
    if (!ok) {
        // Nothing was written, so the list stays: its segments are all there is of the sound.
        reportFailure(kNotSaved, failure);
        return;
    }
    msgBox(m_texts.P(kPromptDone), dlg::OKOnly, kShortTitle);
    // Only a join's end offers to delete, and only the items that went into the MP3: items added while it
    // was encoded are in no file but their own. A saved segment has nothing to do with the list.
    if (joined.isEmpty() || m_playList->count() < 2) return;
    const QStringList names = m_playList->namesOf(joined);
    if (names.isEmpty()) return;
    const QString question = names.size() == m_playList->count()
                                 ? m_texts.P(kPromptDeleteList)
                                 : m_texts.B(kMessageDeleteJoined) + "\n\n" + names.join('\n');
    if (msgBox(question, dlg::YesNo + dlg::DefaultButton2, "Deleting") != dlg::Yes) return;
    m_playList->removeItems(joined);
}

}  // namespace soundloft
