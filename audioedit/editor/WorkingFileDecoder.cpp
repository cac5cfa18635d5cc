// Opening a sound file: a WAV file is copied to the working file, MP3, Ogg Vorbis and AIFF files are
// decoded into it block by block while the window stays usable.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmWriteWave.h"
#include "platform/fileio.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/wavefile.h"
#include "shared/samplerates.h"

namespace soundloft {

namespace {

// Explorer style, file must exist, read-only box hidden.
constexpr uint32_t kOpenFlags = 0x81004;
const QString kWaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const QString kCaptionStart = QStringLiteral("Orvane MP3 Editor -");

}  // namespace

bool frmWriteWave::FileExists(const QString& path) {
    return paths::fileExists(path);
}

QString frmWriteWave::RPP(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

void frmWriteWave::Error_(const QString& text) {
    // The code alone tells the user nothing: the library's own words name the file and the cause.
    const QString reason = m_sound->audio.errorText();
    msgBox(text + (reason.isEmpty() ? QString() : "\n\n" + reason) +
               "\n\nError Code : " + QString::number(m_sound->audio.errorCode()),
           dlg::OKOnly + dlg::Exclamation, "Error");
}

// Why the player cannot take a WAV file as it is; empty when it plays it. *convertible: the file holds
// sound in a form the decoding library can turn into the working format (24-bit, float, compressed).
// file is the chosen file, open; through is its descriptor's name, for the readers that take a name.
QString frmWriteWave::checkWaveFile(QFile& file, const QString& through, bool* convertible) const {
    // Sound below the lowest rate is refused in any sample format: no conversion makes it playable.
    wav::Header declared;
    wav::Samples samples;
    const wav::ReadError read =
        file.seek(0) ? wav::readHeader(file, &declared, &samples) : wav::ReadError::NotWave;
    if (declared.sampleRate > 0 && !samplerates::reachesFloor(declared.sampleRate)) {
        *convertible = false;
        return m_texts.A(kMessageRateTooLow).arg(declared.sampleRate).arg(samplerates::kMinSampleRate);
    }
    // A file that is no WAV file is not read whole: it may be large, and only the decoding library can
    // still make sound of it.
    if (read == wav::ReadError::NotWave) {
        *convertible = true;
        return wav::errorText(read, declared);
    }
    mci::WaveFormat format;
    QByteArray data;
    const int e = mci::loadWaveFile(through, &format, &data);
    *convertible = e == mci::InvalidFile;
    if (e != 0) return mci::errorString(e);
    return data.isEmpty() ? QStringLiteral("The file holds no sound.") : QString();
}

// The opens touch nothing before a file is chosen and found usable: a cancelled dialog or a refused file
// leaves the players, the working file and the segment as they were.
void frmWriteWave::cmdwav_Click() {
    if (m_transport->converting()) return;  // the Open menu is off during a decode; a queued click is dropped
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.flags = kOpenFlags;
    cmd.filter = kWaveFilter;
    cmd.filterIndex = 1;
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    const QString chosen = cmd.fileName;
    // What is not a file is never read: a FIFO would hold the window until someone writes to it, a device
    // such as /dev/zero would fill the memory or the disk. The file is opened once and judged on that
    // descriptor; every read below reads it, through the descriptor's name where a reader takes a name, so
    // whatever is put in the file's place meanwhile is never read.
    QFile source;
    QString reason;
    if (const fileio::ReadError opened = fileio::openRegular(source, paths::resolve(chosen), &reason);
        opened != fileio::ReadError::None) {
        reportFailure("Can't play the file",
                      opened == fileio::ReadError::NotRegular ? chosen + ": not a regular file"
                      : opened == fileio::ReadError::Missing  ? chosen + ": the file is missing"
                                                              : reason);
        return;
    }
    const QString through = QStringLiteral("/proc/self/fd/%1").arg(source.handle());
    bool convertible = false;
    if (const QString why = checkWaveFile(source, through, &convertible); !why.isEmpty()) {
        // Samples the player cannot take (24-bit, float, compressed) are converted through the decoding
        // library; a file with no sound at all is refused and the previous file stays as it was.
        const AudioLibStream stream = convertible ? m_sound->audio.openStream(through) : 0;
        if (stream == 0 || !m_transport->decodable(stream)) {
            if (stream != 0) m_sound->audio.freeStream(stream);
            reportFailure("Can't play the file", chosen + ": " + why);
            return;
        }
        openDecoded(chosen, stream, true);
        return;
    }
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    showWait();
    // The copy takes the working file's place only once it is whole, so that a full disk leaves the file
    // open before, and its segment, as they were.
    if (QString why; !fileio::copyWhole(source.handle(), chosen, m_files.WorkingWave, &why)) {
        hideWait();
        reopenPlayers();
        reportFailure("Can't play the file", chosen + ": " + why);
        return;
    }
    removeSegmentFile();
    m_sound->setFileName(PlayerId::MMaudio, chosen);
    m_sound->command(PlayerId::MMaudio, "Open");
    displaySetUp();
    hideWait();
    setEnabled({cmdPlay, CmdBack, CmdPause, cmdStop, CmdStep, CmdSetin, CmdOut, CmdSetNew, Slider1}, true);
    setWindowTitle(kCaptionStart + chosen);
    m_transport->setSource(chosen);
}

void frmWriteWave::btnLoadFile_Click() {
    if (m_transport->converting()) return;
    dlg::CommonDialogState& cmd = m_transport->fileDialog();
    cmd.flags = kOpenFlags;
    cmd.filter = m_transport->compressedFilter();
    cmd.filterIndex = 1;
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    const QString chosen = cmd.fileName;
    const AudioLibStream stream = m_sound->audio.openStream(chosen);
    if (stream == 0) {
        Error_("Can't play the file");
        return;
    }
    if (!m_transport->decodable(stream)) {
        m_sound->audio.freeStream(stream);
        reportFailure("Can't play the file", chosen + ": the sound's layout is out of range");
        return;
    }
    openDecoded(chosen, stream, false);
}

// Decodes beside the working file and puts the result in its place only once it is whole, so that a decode
// that fails leaves the file open before open and playable.
void frmWriteWave::openDecoded(const QString& chosen, AudioLibStream stream, bool allTransport) {
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    m_transport->CloseWaveFile();
    m_transport->setChannel(stream);
    showWait();
    const bool decoded = btnConvert_Click();
    if (m_ending) {
        QFile::remove(m_files.DecodeStaging);
        return;
    }
    const QString failure = decoded ? moveOver(m_files.DecodeStaging, m_files.WorkingWave)
                                    : m_files.DecodeStaging + ": the decoded sound cannot be written";
    if (!failure.isEmpty()) {
        QFile::remove(m_files.DecodeStaging);
        hideWait();
        reopenPlayers();
        reportFailure("Can't play the file", chosen + ": " + failure);
        return;
    }
    removeSegmentFile();
    m_sound->setFileName(PlayerId::MMaudio, m_files.WorkingWave);
    m_sound->command(PlayerId::MMaudio, "Open");
    displaySetUp();
    setEnabled({cmdPlay, CmdStep, Slider1}, true);
    if (allTransport) setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew}, true);
    setWindowTitle(kCaptionStart + chosen);
    m_transport->setSource(chosen);
    hideWait();
}

// Opens the players again on the files they had, after an open that failed.
void frmWriteWave::reopenPlayers() {
    if (QFile::exists(m_sound->fileName(PlayerId::MMaudio))) m_sound->command(PlayerId::MMaudio, "Open");
    if (CmdPlayTemp->isEnabled()) m_sound->command(PlayerId::MMControl1, "Open");
}

// Every open deletes the segment, so nothing that works on it stays enabled.
void frmWriteWave::removeSegmentFile() {
    m_segment.removeFile();
    enableSegmentButtons();
}

void frmWriteWave::enableSegmentButtons() {
    setEnabled({CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3, CmdaddList}, QFile::exists(m_segment.file()));
}

bool frmWriteWave::btnConvert_Click() {
    // Opens are refused until the decode ends, so the staging file is written by one decode only.
    Fopen->setEnabled(false);
    const bool decoded = m_transport->convert(m_files.DecodeStaging, [] { QApplication::processEvents(); });
    Fopen->setEnabled(true);
    return decoded;
}

void frmWriteWave::displaySetUp() {
    const int64_t length = m_transport->length();
    m_segment.markAll(length);
    Slider1->setMaximum(static_cast<int>(roundedSeconds(length)));
    lblAudio->setText(timeText(m_transport->position()) + " / " + timeText(length));
    Txtin->setText("00:00:00");
    TxtOut->setText(timeText(length));
    m_sound->setNotify(PlayerId::MMaudio, true);
}

}  // namespace soundloft
