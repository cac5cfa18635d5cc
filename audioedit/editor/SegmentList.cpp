// The segment list's handlers: adding the current segment under a name, reordering, deleting, playing the
// list from the selected item, and joining the list into one WAV or MP3 file.
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

// Explorer style, read-only box hidden; the file need not exist.
constexpr uint32_t kJoinWaveFlags = 0x80004;
const QString kWaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const QString kMp3Filter = QStringLiteral("MP3(*.mp3)|*.mp3");

// The message that tells why a name is refused outright.
int refusedNameMessage(NameCheck check) {
    switch (check) {
        case NameCheck::Reserved:
            return kMessageReservedName;
        case NameCheck::NotAFileName:
            return kMessageNameNotAFile;
        case NameCheck::TooLong:
            return kMessageNameTooLong;
        default:
            return kMessageInvalidEntry;
    }
}

}  // namespace

QStringList frmWriteWave::listNames() const {
    return m_playList->names();
}

void frmWriteWave::CmdaddList_Click() {
    QString answer;
    for (;;) {
        answer.clear();
        if (!m_services.dialogs.inputBox(this, m_texts.P(kPromptSegmentName), kShortTitle, " ", &answer))
            answer.clear();
        const NameCheck check = m_playList->checkName(answer);
        if (check == NameCheck::Empty) return;
        if (check == NameCheck::Duplicate) {
            msgBox(m_texts.P(kPromptNameListed), dlg::OKOnly);
            continue;
        }
        if (check != NameCheck::Accept) {
            msgBox(m_texts.B(refusedNameMessage(check)), dlg::OKOnly);
            return;
        }
        break;
    }
    // An item is its list file: without one written there is nothing to list.
    const QString target = m_playList->fileOf(answer);
    const int opened = m_sound->openWave(m_segment.file(), kVoiceAlias);
    const int saved = opened == 0 ? m_sound->saveWave(kVoiceAlias, target) : opened;
    // Taken before the close, which has its own answer.
    const QString failure = saved != 0 ? m_sound->failureText(opened != 0 ? m_segment.file() : target, saved)
                                       : QString();
    m_sound->sendString("close voice1");
    if (saved != 0) {
        reportFailure(m_texts.B(kMessageNotAdded), failure);
        return;
    }
    m_playList->add(answer);
}

void frmWriteWave::CmdUp_Click() {
    m_playList->moveSelected(true);
}

void frmWriteWave::CmdDown_Click() {
    m_playList->moveSelected(false);
}

void frmWriteWave::Command5_Click() {
    const int row = m_playList->selected();
    if (row < 0) return;
    // The item is held by its number: while the question is open, the end of a join may remove items
    // before it, so that another one stands in its row by the time the user answers.
    const uint64_t id = m_playList->selectedId();
    const QString name = m_playList->nameAt(row);
    if (msgBox("Are you sure you want to delete\n" + name, dlg::YesNo + dlg::DefaultButton2, "Deleting") !=
        dlg::Yes)
        return;
    m_playList->remove(id);
}

void frmWriteWave::Command4_Click() {
    if (m_playList->count() == 0) return;
    if (msgBox(m_texts.P(kPromptDeleteList), dlg::YesNo + dlg::DefaultButton2, "Deleting") != dlg::Yes)
        return;
    m_sound->command(PlayerId::MMCPlayList, "Stop");
    m_sound->command(PlayerId::MMCPlayList, "Close");
    m_playList->clear();
}

void frmWriteWave::CmdPlayList_Click() {
    m_sound->command(PlayerId::MMControl1, "Stop");
    if (m_playList->selected() < 0) {
        msgBox(m_texts.A(kMessageSelectListItem), dlg::OKOnly);
        return;
    }
    CmdPlayList->hide();
    CmdStopList->show();
    // The controls go before the first item starts: a playback that plays nothing ends within that start
    // and gives them back, which must not be undone afterwards.
    setEnabled({cmdPlay, CmdBack, cmdStop, CmdPause, CmdStep, CmdSetin, CmdOut, CmdSetNew, CmdPlayTemp,
                CmdStopTemp, CmdSaveas, Command3, CmdaddList, CmdGoto},
               false);
    m_playList->startPlaying();
    PlayNextListItem();
}

void frmWriteWave::PlayNextListItem() {
    // An item that cannot be played brings no Done: it is skipped with a message, and a player that
    // cannot play at all ends the list playback, so that the list never waits for ever.
    for (int row = m_playList->takeNext(); row >= 0; row = m_playList->takeNext()) {
        const QString name = m_playList->nameAt(row);
        m_sound->setFileName(PlayerId::MMCPlayList, m_playList->fileOf(name));
        m_sound->command(PlayerId::MMCPlayList, "stop");
        m_sound->command(PlayerId::MMCPlayList, "close");
        if (const int e = m_sound->command(PlayerId::MMCPlayList, "Open"); e != 0) {
            reportFailure("This list item cannot be played; it is skipped.",
                          name + ": " + m_sound->errorText(e));
            continue;
        }
        if (const int e = m_sound->command(PlayerId::MMCPlayList, "play"); e != 0) {
            reportFailure("The list cannot be played.", name + ": " + m_sound->errorText(e));
            break;
        }
        return;
    }
    m_sound->command(PlayerId::MMCPlayList, "Stop");
    m_sound->command(PlayerId::MMCPlayList, "Close");
    CmdStopList_Click();
}

void frmWriteWave::CmdStopList_Click() {
    m_sound->command(PlayerId::MMCPlayList, "Stop");
    m_sound->command(PlayerId::MMCPlayList, "Close");
    m_playList->stopPlaying();
    CmdStopList->hide();
    CmdPlayList->show();
    // Each button comes back only where its file is there: the transport's with the file the player opened,
    // the segment's with the segment file that an open deletes.
    const QString playerFile = m_sound->fileName(PlayerId::MMaudio);
    setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew, CmdGoto, cmdPlay, Slider1, CmdStep},
               !playerFile.isEmpty() && QFile::exists(playerFile));
    enableSegmentButtons();
}

void frmWriteWave::Command2_Click() {
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.initDir = userDataFolder();
    cmd.flags = kJoinWaveFlags;
    cmd.dialogTitle = "Select a file to Save";
    cmd.filter = kWaveFilter;
    cmd.filterIndex = 1;
    // The dialog is the one the opens use: the name it still holds is the user's source, never a target.
    cmd.fileName.clear();
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    const QString target = cmd.fileName;
    // A list that plays on through a cancelled dialog: the list player closes only for the join itself.
    if (!mayReplace(target)) return;
    m_sound->command(PlayerId::MMCPlayList, "Close");
    if (const QString failure = m_playList->join(target); !failure.isEmpty()) {
        reportFailure(kNotSaved, failure);
        return;
    }
    // The joined file may itself lie where a list file was: it is the result now, and stays.
    m_playList->clear(target);
    msgBox(m_texts.P(kPromptDone), dlg::OKOnly, kShortTitle);
}

void frmWriteWave::CmdCreate_Click() {
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.filter = kMp3Filter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    cmd.initDir = m_services.paths.appDir();
    if (!m_services.dialogs.showSave(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    if (!mayReplace(cmd.fileName)) return;
    m_sound->command(PlayerId::MMCPlayList, "Close");
    showWait();
    QFile::remove(m_files.ConcatWave);
    if (const QString failure = m_playList->join(m_files.ConcatWave); !failure.isEmpty()) {
        hideWait();
        reportFailure(kNotSaved, asFailureOf(cmd.fileName, m_files.ConcatWave, failure));
        return;
    }
    if (startEncode(m_files.ConcatWave, cmd.fileName)) m_playList->setJoinEncoding(m_playList->itemIds());
}

void frmWriteWave::Timer1_Timer() {
    const ListButtonStates s = m_playList->buttonStates();
    setEnabled({CmdCreate, Command2, Command4}, s.join);
    setEnabled({CmdPlayList, Command5}, s.playOrDelete);
    CmdUp->setEnabled(s.up);
    CmdDown->setEnabled(s.down);
}

}  // namespace soundloft
