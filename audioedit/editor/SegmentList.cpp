// The segment list: adding the current segment under a name, reordering, deleting, playing the list
// from the selected item, and joining the list into one WAV or MP3 file.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

// Explorer style, read-only box hidden; the file need not exist.
constexpr uint32_t kJoinWaveFlags = 0x80004;
const QString kWaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const QString kMp3Filter = QStringLiteral("MP3(*.mp3)|*.mp3");

void removeFile(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

QStringList frmWriteWave::listNames() const {
    QStringList names;
    for (int i = 0; i < List1->count(); ++i) names << List1->item(i)->text();
    return names;
}

void frmWriteWave::CmdaddList_Click() {
    QString answer;
    for (;;) {
        answer.clear();
        if (!m_services.dialogs.inputBox(this, m_texts.P(1), kShortTitle, " ", &answer)) answer.clear();
        switch (checkSegmentName(answer, listNames(), reservedSegmentNames(m_files))) {
            case NameCheck::HasBlank:
            case NameCheck::Reserved:
                msgBox(m_texts.B(1), dlg::OKOnly);
                return;
            case NameCheck::Empty:
                return;
            case NameCheck::Duplicate:
                msgBox(m_texts.P(7), dlg::OKOnly);
                continue;
            case NameCheck::Accept:
                break;
        }
        break;
    }
    const QString target = listFilePath(m_files.ListFolder, answer);
    m_sound->openWave(m_files.SegmentWave, kVoiceAlias);
    // A name that is no plain file name gets no list file, as its save could not succeed.
    if (!target.isEmpty()) m_sound->saveWave(kVoiceAlias, target);
    m_sound->sendString("close voice1");
    List1->addItem(answer);
}

void frmWriteWave::moveSelectedItem(bool up) {
    QStringList names = listNames();
    const int row = List1->currentRow();
    const int moved = up ? moveItemUp(&names, row) : moveItemDown(&names, row);
    if (moved == row) return;
    delete List1->takeItem(row);
    List1->insertItem(moved, names[moved]);
    List1->setCurrentRow(moved);
}

void frmWriteWave::CmdUp_Click() {
    moveSelectedItem(true);
}

void frmWriteWave::CmdDown_Click() {
    moveSelectedItem(false);
}

void frmWriteWave::Command5_Click() {
    const int row = List1->currentRow();
    if (row < 0) return;
    const QString name = List1->item(row)->text();
    if (msgBox("Are you sure you want to delete\n" + name, dlg::YesNo, "Deleting") != dlg::Yes) return;
    removeFile(listFilePath(m_files.ListFolder, name));
    if (row < List1->count() && List1->item(row)->text() == name) delete List1->takeItem(row);
}

void frmWriteWave::deleteListFiles(bool onlyExisting, const QString& keep) {
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    for (int i = List1->count() - 1; i >= 0; --i) {
        const QString path = listFilePath(m_files.ListFolder, List1->item(i)->text());
        const bool isKept = !kept.isEmpty() && !path.isEmpty() && QFileInfo(path).absoluteFilePath() == kept;
        if ((!onlyExisting || QFile::exists(path)) && !isKept) removeFile(path);
        QApplication::processEvents();
        if (i < List1->count()) delete List1->takeItem(i);
    }
}

void frmWriteWave::Command4_Click() {
    if (List1->count() == 0) return;
    if (msgBox(m_texts.P(4), dlg::YesNo, "Deleting") != dlg::Yes) return;
    m_sound->command(PlayerId::MMCPlayList, "Stop");
    m_sound->command(PlayerId::MMCPlayList, "Close");
    deleteListFiles(true);
}

void frmWriteWave::CmdPlayList_Click() {
    m_sound->command(PlayerId::MMControl1, "Stop");
    if (List1->currentRow() < 0) {
        msgBox(m_texts.A(19), dlg::OKOnly);
        return;
    }
    CmdPlayList->hide();
    CmdStopList->show();
    ListPlayIndex = List1->currentRow();
    PlayNextListItem();
    setEnabled({cmdPlay, CmdBack, cmdStop, CmdPause, CmdStep, CmdSetin, CmdOut, CmdSetNew, CmdPlayTemp,
                CmdStopTemp, CmdSaveas, Command3, CmdaddList, CmdGoto},
               false);
}

void frmWriteWave::PlayNextListItem() {
    // An item that cannot be played brings no Done: it is skipped with a message, and a player that
    // cannot play at all ends the list playback, so that the list never waits for ever.
    while (ListPlayIndex < List1->count()) {
        const QString name = List1->item(ListPlayIndex)->text();
        m_sound->setFileName(PlayerId::MMCPlayList, listFilePath(m_files.ListFolder, name));
        m_sound->command(PlayerId::MMCPlayList, "stop");
        m_sound->command(PlayerId::MMCPlayList, "close");
        List1->setCurrentRow(ListPlayIndex);
        ++ListPlayIndex;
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
    ListPlayIndex = List1->count();
    CmdStopList->hide();
    CmdPlayList->show();
    setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew, CmdGoto, CmdPlayTemp, CmdStopTemp,
                cmdPlay, Slider1, CmdStep, CmdSaveas, Command3, CmdaddList},
               true);
}

// Joins every list file in list order into target, through a staging file beside it, so that a target that
// is itself a list file is not read while it is being written, and the target stays as it was unless every
// item went in. Empty when done, else which item failed and why; nothing is written then.
QString frmWriteWave::joinList(const QString& target) {
    const QStringList names = listNames();
    if (names.isEmpty()) return "the list is empty";
    QStringList sources;
    soundloft::WaveHeader first;  // the member of that name is the working file's header
    for (const QString& name : names) {
        const QString source = listFilePath(m_files.ListFolder, name);
        if (source.isEmpty() || !QFile::exists(source)) return name + ": the segment's file is missing";
        // The joined file keeps the first item's format; samples of another rate or layout appended under it
        // would play at the wrong speed or as noise.
        QFile file(source);
        soundloft::WaveHeader header;
        if (!file.open(QIODevice::ReadOnly) || !parseWaveHeader(file.read(kWaveHeaderSize), &header))
            return name + ": the segment's file is no sound of the list";
        if (sources.isEmpty()) {
            first = header;
        } else if (header.channels != first.channels || header.sampleRate != first.sampleRate ||
                   header.bitsPerSample != first.bitsPerSample) {
            return name + QString(
                              ": %1 Hz, %2 channels, %3 bits differ from the first segment's %4 Hz, %5 "
                              "channels, %6 bits")
                              .arg(header.sampleRate)
                              .arg(header.channels)
                              .arg(header.bitsPerSample)
                              .arg(first.sampleRate)
                              .arg(first.channels)
                              .arg(first.bitsPerSample);
        }
        sources << source;
    }
    const QString part = target + ".part";
    QFile::remove(part);
    QFile firstFile(sources.first());
    QString failure = firstFile.copy(part) ? QString() : target + ": " + firstFile.errorString();
    for (int i = 1; i < sources.size() && failure.isEmpty(); ++i) {
        if (!joinWaveFiles(part, sources[i])) failure = names[i] + ": cannot be added";
    }
    if (failure.isEmpty()) failure = moveOver(part, target);
    QFile::remove(part);
    return failure;
}

void frmWriteWave::Command2_Click() {
    m_sound->command(PlayerId::MMCPlayList, "Close");
    cmd.initDir = m_services.paths.appDir() + "/UserData";
    cmd.flags = kJoinWaveFlags;
    cmd.dialogTitle = "Select a file to Save";
    cmd.filter = kWaveFilter;
    cmd.filterIndex = 1;
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    const QString target = cmd.fileName;
    if (const QString failure = joinList(target); !failure.isEmpty()) {
        reportFailure(kNotSaved, failure);
        return;
    }
    // The joined file may itself lie where a list file was: it is the result now, and stays.
    deleteListFiles(true, target);
    msgBox(m_texts.P(3), dlg::OKOnly, kShortTitle);
}

void frmWriteWave::CmdCreate_Click() {
    cmd.filter = kMp3Filter;
    cmd.filterIndex = 1;
    cmd.fileName.clear();
    cmd.initDir = m_services.paths.appDir();
    if (!m_services.dialogs.showSave(this, cmd)) return;
    cmd.fileName = dlg::withFilterExtension(cmd.fileName, cmd.filter, cmd.filterIndex);
    m_sound->command(PlayerId::MMCPlayList, "Close");
    showWait();
    QFile::remove(m_files.ConcatWave);
    if (const QString failure = joinList(m_files.ConcatWave); !failure.isEmpty()) {
        hideWait();
        reportFailure(kNotSaved, failure);
        return;
    }
    startEncode(m_files.ConcatWave, cmd.fileName);
}

void frmWriteWave::Timer1_Timer() {
    const ListButtonStates s = listButtonStates(List1->count(), List1->currentRow());
    setEnabled({CmdCreate, Command2, Command4}, s.join);
    setEnabled({CmdPlayList, Command5}, s.playOrDelete);
    CmdUp->setEnabled(s.up);
    CmdDown->setEnabled(s.down);
}

}  // namespace soundloft
