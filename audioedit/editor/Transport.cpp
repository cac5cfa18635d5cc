// Transport: play, pause, stop, back, step, slider and go-to on the working-file player, the position
// display with its level bars, the volume knob, and the decode of an opened input into the working file.
#include "audioedit/editor/Transport.h"

#include <QComboBox>
#include <QDial>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <array>

#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

constexpr int64_t kBackMs = 2000;
constexpr int64_t kStepMs = 1000;
// The knob's value in thousandths of the mixer's full scale.
constexpr uint32_t kKnobScale = 1000;
constexpr int kDecodeBlock = 20000;

}  // namespace

// ---- the part ----

Transport::Transport(SoundServices& sound) : m_sound(sound) {}

Transport::~Transport() {
    stopConverting();
}

int64_t Transport::position() const {
    return m_sound.position(PlayerId::MMaudio);
}

int64_t Transport::length() const {
    return m_sound.length(PlayerId::MMaudio);
}

void Transport::play() {
    m_sound.command(PlayerId::MMaudio, "Play");
}

void Transport::pause() {
    m_sound.command(PlayerId::MMaudio, "Pause");
}

void Transport::stop() {
    m_sound.command(PlayerId::MMaudio, "Prev");
    m_sound.command(PlayerId::MMaudio, "Stop");
}

int64_t Transport::playStart(int64_t ms, int64_t length) {
    // Back near the start and a step near the end would fall outside the file: play from its edge.
    return std::clamp<int64_t>(ms, 0, std::max<int64_t>(length, 0));
}

void Transport::playFrom(int64_t ms) {
    m_sound.setFrom(PlayerId::MMaudio, playStart(ms, length()));
    play();
}

bool Transport::goTo(int64_t ms) {
    if (ms > length()) return false;
    m_sound.setFrom(PlayerId::MMaudio, ms);
    play();
    return true;
}

void Transport::setVolume(int knobValue) {
    m_sound.setVolume(static_cast<uint32_t>(knobValue) * kKnobScale);
}

bool Transport::decodable(AudioLibStream stream) const {
    AudioLibInfo info{};
    return m_sound.audio.streamInfo(stream, &info) &&
           waveLayoutFits(info.channels, info.rate, info.bits == 8);
}

bool Transport::convert(const QString& path, const std::function<void()>& pump) {
    m_converting = !m_converting;
    bool written = false;
    if (m_converting) {
        AudioLibInfo info{};
        if (!m_sound.audio.streamInfo(m_channel, &info)) info = AudioLibInfo{44100, 2, 16, 4};
        m_header = makeWaveHeader(info.channels, info.rate, info.bits == 8);
        QFile::remove(path);
        m_waveFile = std::make_unique<QFile>(path);
        if (!m_waveFile->open(QIODevice::WriteOnly) ||
            m_waveFile->write(waveHeaderBytes(m_header)) != kWaveHeaderSize) {
            qWarning("soundloft: %s: cannot write the working file", qUtf8Printable(path));
            m_waveFile.reset();
            m_converting = false;
        }
        written = m_waveFile != nullptr;
        m_decodeBuffer.resize(kDecodeBlock);
        while (m_converting && m_waveFile && m_sound.audio.isActive(m_channel)) {
            const int got = m_sound.audio.read(m_channel, m_decodeBuffer.data(), kDecodeBlock);
            if (got > 0 && m_waveFile->write(m_decodeBuffer.constData(), got) != got) {
                qWarning("soundloft: %s: %s", qUtf8Printable(path),
                         qUtf8Printable(m_waveFile->errorString()));
                written = false;
                break;
            }
            const qint64 position = m_sound.audio.position(m_channel);
            // A WAV file counts its data in 32 bits; stop before the count would overflow.
            if (position > INT32_MAX - kRiffOverhead) break;
            if (position >= 0) m_decodedBytes = static_cast<int32_t>(position);
            pump();
        }
    }
    // The last block and the sizes reach the disk only as the file is finished.
    if (!stopConverting()) written = false;
    m_decodedBytes = 0;
    // The working file holds everything now: the decoder and its hold on the user's file go at once, so
    // that opens do not pile up open files until the program ends.
    m_sound.audio.freeStream(m_channel);
    m_channel = 0;
    return written;
}

bool Transport::stopConverting() {
    m_converting = false;
    return CloseWaveFile();
}

bool Transport::CloseWaveFile() {
    if (!m_waveFile) return true;
    setDataSize(&m_header, m_decodedBytes);
    bool ok = m_waveFile->seek(kRiffSizeOffset) && m_waveFile->write(le32(m_header.riffSize)) == 4 &&
              m_waveFile->seek(kDataSizeOffset) && m_waveFile->write(le32(m_header.dataSize)) == 4 &&
              m_waveFile->flush();
    m_waveFile->close();
    ok = ok && m_waveFile->error() == QFileDevice::NoError;
    if (!ok)
        qWarning("soundloft: %s: %s", qUtf8Printable(m_waveFile->fileName()),
                 qUtf8Printable(m_waveFile->errorString()));
    m_waveFile.reset();
    return ok;
}

QString Transport::compressedFilter() const {
    const int last = static_cast<int>(std::size(kCompressedFilters)) - 1;
    return QString::fromLatin1(kCompressedFilters[std::clamp<int>(m_openFilter, 0, last)]);
}

// ---- the window's transport handlers ----

void frmWriteWave::enableAfterPlay() {
    setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew, CmdGoto}, true);
}

void frmWriteWave::cmdPlay_Click() {
    m_transport->play();
    enableAfterPlay();
}

void frmWriteWave::CmdPause_Click() {
    m_transport->pause();
}

void frmWriteWave::cmdStop_Click() {
    m_transport->stop();
}

void frmWriteWave::CmdBack_Click() {
    m_transport->playFrom(m_transport->position() - kBackMs);
}

void frmWriteWave::CmdStep_Click() {
    m_transport->playFrom(m_transport->position() + kStepMs);
    enableAfterPlay();
}

void frmWriteWave::Slider1_Click() {
    m_transport->playFrom(static_cast<int64_t>(Slider1->value()) * 1000);
    enableAfterPlay();
}

void frmWriteWave::Slider1_Scroll() {
    m_transport->playFrom(static_cast<int64_t>(Slider1->value()) * 1000);
    lblAudio->setText(timeText(m_transport->position()) + " / " + timeText(m_transport->length()));
}

void frmWriteWave::CmdGoto_Click() {
    const int64_t target = goToTarget(cmbHH->currentText(), CmbMM->currentText(), CmbSS->currentText());
    if (!m_transport->goTo(target)) msgBox(m_texts.B(kMessageInvalidEntry), dlg::OKOnly, kShortTitle);
}

void frmWriteWave::MMaudio_StatusUpdate() {
    const int64_t position = m_transport->position();
    const int64_t length = m_transport->length();
    lblAudio->setText(timeText(position) + " / " + timeText(length));
    {
        // The slider follows the player without asking it to play again.
        const QSignalBlocker block(Slider1);
        Slider1->setValue(static_cast<int>(roundedSeconds(position)));
    }
    for (QFrame* bar : Shape1) bar->hide();
    // The bars only show that the player is sounding; they do not measure the sound. Stopped, paused or at
    // the end, they show nothing.
    if (length == position || !m_sound->isPlaying(PlayerId::MMaudio)) return;
    const int n = static_cast<int>(m_random.generateDouble() * 17);
    const int s = static_cast<int>(m_random.generateDouble() * 5);
    for (int i = s; i <= n; ++i) Shape1[i]->show();
}

void frmWriteWave::Knob1_Change() {
    m_transport->setVolume(Knob1->value());
}

}  // namespace soundloft
