// Opening a sound file: a WAV file is copied to the working file, MP3, Ogg Vorbis and AIFF files are
// decoded into it block by block while the window stays usable.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/frmWriteWave.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/wavefile.h"

namespace soundloft {

namespace {

constexpr int kDecodeBlock = 20000;
// Explorer style, file must exist, read-only box hidden.
constexpr uint32_t kOpenFlags = 0x81004;
const QString kWaveFilter = QStringLiteral("Wav File(*.wav)|*.wav");
const std::array<QString, 3> kCompressedFilters = {QStringLiteral("Mp3 (*.mp3)|*.mp3"),
                                                   QStringLiteral("0GG (*.ogg)|*.ogg"),
                                                   QStringLiteral("AIFF (*.AIFF)|*.AIFF")};
const QString kCaptionStart = QStringLiteral("Orvane MP3 Editor -");

}  // namespace

bool frmWriteWave::FileExists(const QString& path) {
    return paths::fileExists(path);
}

QString frmWriteWave::RPP(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

void frmWriteWave::Error_(const QString& text) {
    msgBox(text + "\n\nError Code : " + QString::number(m_sound->audio.errorCode()),
           dlg::OKOnly + dlg::Exclamation, "Error");
}

// Why the player cannot take a WAV file as it is; empty when it plays it. *convertible: the file holds
// sound in a form the decoding library can turn into the working format (24-bit, float, compressed).
QString frmWriteWave::checkWaveFile(const QString& path, bool* convertible) {
    mci::WaveFormat format;
    QByteArray data;
    const int e = mci::loadWaveFile(paths::resolve(path), &format, &data);
    *convertible = e == mci::InvalidFile;
    if (e != 0) return mci::errorString(e);
    return data.isEmpty() ? QStringLiteral("The file holds no sound.") : QString();
}

void frmWriteWave::cmdwav_Click() {
    if (Converting) return;  // the Open menu is off during a decode; a queued click is dropped
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    cmd.flags = kOpenFlags;
    cmd.filter = kWaveFilter;
    cmd.filterIndex = 1;
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    const QString chosen = cmd.fileName;
    bool convertible = false;
    if (const QString why = checkWaveFile(chosen, &convertible); !why.isEmpty()) {
        // Samples the player cannot take (24-bit, float, compressed) are converted through the decoding
        // library; a file with no sound at all is refused and the previous file stays as it was.
        const AudioLibStream stream = convertible ? m_sound->audio.openStream(chosen) : 0;
        if (stream == 0 || !decodableLayout(stream)) {
            if (stream != 0) m_sound->audio.freeStream(stream);
            reopenPlayers();
            reportFailure("Can't play the file", chosen + ": " + why);
            return;
        }
        openDecoded(chosen, stream, true);
        return;
    }
    showWait();
    QFile::remove(m_files.WorkingWave);
    removeSegmentFile();
    if (!QFile::copy(chosen, m_files.WorkingWave)) {
        // The player still plays the chosen file; only the cuts need the copy, and they report it missing.
        qWarning("soundloft: %s: cannot copy to the working file", qUtf8Printable(chosen));
    }
    m_sound->setFileName(PlayerId::MMaudio, chosen);
    m_sound->command(PlayerId::MMaudio, "Open");
    displaySetUp();
    hideWait();
    setEnabled({cmdPlay, CmdBack, CmdPause, cmdStop, CmdStep, CmdSetin, CmdOut, CmdSetNew, Slider1}, true);
    setWindowTitle(kCaptionStart + chosen);
}

void frmWriteWave::btnLoadFile_Click() {
    if (Converting) return;
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    QFile::remove(m_files.WorkingWave);
    removeSegmentFile();
    CloseWaveFile();
    cmd.flags = kOpenFlags;
    cmd.filter = kCompressedFilters[std::clamp<int>(OpenFilter, 0, 2)];
    cmd.filterIndex = 1;
    if (!m_services.dialogs.showOpen(this, cmd)) return;
    const QString chosen = cmd.fileName;
    const AudioLibStream stream = m_sound->audio.openStream(chosen);
    if (stream == 0) {
        Error_("Can't play the file");
        return;
    }
    if (!decodableLayout(stream)) {
        m_sound->audio.freeStream(stream);
        reportFailure("Can't play the file", chosen + ": the sound's layout is out of range");
        return;
    }
    openDecoded(chosen, stream, false);
}

bool frmWriteWave::decodableLayout(AudioLibStream stream) {
    AudioLibInfo info{};
    return m_sound->audio.streamInfo(stream, &info) &&
           waveLayoutFits(info.channels, info.rate, info.bits == 8);
}

void frmWriteWave::openDecoded(const QString& chosen, AudioLibStream stream, bool allTransport) {
    QFile::remove(m_files.WorkingWave);
    removeSegmentFile();
    CloseWaveFile();
    BassChannel = stream;
    showWait();
    btnConvert_Click();
    if (m_ending) return;
    m_sound->setFileName(PlayerId::MMaudio, m_files.WorkingWave);
    m_sound->command(PlayerId::MMaudio, "Open");
    displaySetUp();
    setEnabled({cmdPlay, CmdStep, Slider1}, true);
    if (allTransport) setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew}, true);
    setWindowTitle(kCaptionStart + chosen);
    hideWait();
}

// Opens the players again on the files they had, after an open that was refused.
void frmWriteWave::reopenPlayers() {
    if (QFile::exists(m_sound->fileName(PlayerId::MMaudio))) m_sound->command(PlayerId::MMaudio, "Open");
    if (CmdPlayTemp->isEnabled()) m_sound->command(PlayerId::MMControl1, "Open");
}

// Every open deletes the segment, so nothing that works on it stays enabled.
void frmWriteWave::removeSegmentFile() {
    QFile::remove(m_files.SegmentWave);
    setEnabled({CmdPlayTemp, CmdStopTemp, CmdSaveas, Command3, CmdaddList}, false);
}

void frmWriteWave::btnConvert_Click() {
    Converting = !Converting;
    if (Converting) {
        AudioLibInfo info{};
        if (!m_sound->audio.streamInfo(BassChannel, &info)) info = AudioLibInfo{44100, 2, 16, 4};
        WaveHeader = makeWaveHeader(info.channels, info.rate, info.bits == 8);
        QFile::remove(m_files.WorkingWave);
        m_waveFile = std::make_unique<QFile>(m_files.WorkingWave);
        if (!m_waveFile->open(QIODevice::WriteOnly) ||
            m_waveFile->write(waveHeaderBytes(WaveHeader)) != kWaveHeaderSize) {
            qWarning("soundloft: %s: cannot write the working file", qUtf8Printable(m_files.WorkingWave));
            m_waveFile.reset();
            Converting = false;
        }
        // Opens are refused until the decode ends, so the working file is written by one decode only.
        Fopen->setEnabled(false);
        DecodeBuffer.resize(kDecodeBlock);
        while (Converting && m_waveFile && m_sound->audio.isActive(BassChannel)) {
            const int got = m_sound->audio.read(BassChannel, DecodeBuffer.data(), kDecodeBlock);
            if (got > 0 && m_waveFile->write(DecodeBuffer.constData(), got) != got) break;
            const qint64 position = m_sound->audio.position(BassChannel);
            // A WAV file counts its data in 32 bits; stop before the count would overflow.
            if (position > INT32_MAX - kRiffOverhead) break;
            if (position >= 0) DecodedBytes = static_cast<int32_t>(position);
            QApplication::processEvents();
        }
        Fopen->setEnabled(true);
    }
    Converting = false;
    CloseWaveFile();
    DecodedBytes = 0;
    // The working file holds everything now: the decoder and its hold on the user's file go at once, so
    // that opens do not pile up open files until the program ends.
    m_sound->audio.freeStream(BassChannel);
    BassChannel = 0;
}

void frmWriteWave::CloseWaveFile() {
    if (!m_waveFile) return;
    setDataSize(&WaveHeader, DecodedBytes);
    if (m_waveFile->seek(kRiffSizeOffset)) m_waveFile->write(le32(WaveHeader.riffSize));
    if (m_waveFile->seek(kDataSizeOffset)) m_waveFile->write(le32(WaveHeader.dataSize));
    m_waveFile->close();
    m_waveFile.reset();
}

void frmWriteWave::displaySetUp() {
    const int64_t length = m_sound->length(PlayerId::MMaudio);
    MarkIn = 0;
    MarkOut = static_cast<int32_t>(length);
    Slider1->setMaximum(static_cast<int>(roundedSeconds(length)));
    lblAudio->setText(timeText(m_sound->position(PlayerId::MMaudio)) + " / " + timeText(length));
    Txtin->setText("00:00:00");
    TxtOut->setText(timeText(length));
    m_sound->setNotify(PlayerId::MMaudio, true);
}

}  // namespace soundloft
