// Transport: play, pause, stop, back, step, slider and go-to on the working-file player, the position
// display with its level bars, and the volume knob.
#include <QComboBox>
#include <QDial>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/frmWriteWave.h"

namespace soundloft {

namespace {

constexpr int64_t kBackMs = 2000;
constexpr int64_t kStepMs = 1000;
// The knob's value in thousandths of the mixer's full scale.
constexpr uint32_t kKnobScale = 1000;

}  // namespace

void frmWriteWave::enableAfterPlay() {
    setEnabled({CmdBack, CmdPause, cmdStop, CmdSetin, CmdOut, CmdSetNew, CmdGoto}, true);
}

void frmWriteWave::playFrom(int64_t from) {
    // Back near the start and a step near the end would fall outside the file: play from its edge.
    const int64_t length = m_sound->length(PlayerId::MMaudio);
    m_sound->setFrom(PlayerId::MMaudio, std::clamp<int64_t>(from, 0, std::max<int64_t>(length, 0)));
    m_sound->command(PlayerId::MMaudio, "Play");
}

void frmWriteWave::cmdPlay_Click() {
    m_sound->command(PlayerId::MMaudio, "Play");
    enableAfterPlay();
}

void frmWriteWave::CmdPause_Click() {
    m_sound->command(PlayerId::MMaudio, "Pause");
}

void frmWriteWave::cmdStop_Click() {
    m_sound->command(PlayerId::MMaudio, "Prev");
    m_sound->command(PlayerId::MMaudio, "Stop");
}

void frmWriteWave::CmdBack_Click() {
    playFrom(m_sound->position(PlayerId::MMaudio) - kBackMs);
}

void frmWriteWave::CmdStep_Click() {
    playFrom(m_sound->position(PlayerId::MMaudio) + kStepMs);
    enableAfterPlay();
}

void frmWriteWave::Slider1_Click() {
    playFrom(static_cast<int64_t>(Slider1->value()) * 1000);
    enableAfterPlay();
}

void frmWriteWave::Slider1_Scroll() {
    playFrom(static_cast<int64_t>(Slider1->value()) * 1000);
    lblAudio->setText(timeText(m_sound->position(PlayerId::MMaudio)) + " / " +
                      timeText(m_sound->length(PlayerId::MMaudio)));
}

void frmWriteWave::CmdGoto_Click() {
    const int64_t target = goToTarget(cmbHH->currentText(), CmbMM->currentText(), CmbSS->currentText());
    if (target > m_sound->length(PlayerId::MMaudio)) {
        msgBox(m_texts.B(1), dlg::OKOnly, kShortTitle);
        return;
    }
    m_sound->setFrom(PlayerId::MMaudio, target);
    m_sound->command(PlayerId::MMaudio, "Play");
}

void frmWriteWave::MMaudio_StatusUpdate() {
    const int64_t position = m_sound->position(PlayerId::MMaudio);
    const int64_t length = m_sound->length(PlayerId::MMaudio);
    lblAudio->setText(timeText(position) + " / " + timeText(length));
    {
        // The slider follows the player without asking it to play again.
        const QSignalBlocker block(Slider1);
        Slider1->setValue(static_cast<int>(roundedSeconds(position)));
    }
    if (length == position) return;
    for (QFrame* bar : Shape1) bar->hide();
    // The bars only show that the player is alive; they do not measure the sound.
    const int n = static_cast<int>(m_random.generateDouble() * 17);
    const int s = static_cast<int>(m_random.generateDouble() * 5);
    for (int i = s; i <= n; ++i) Shape1[i]->show();
}

void frmWriteWave::Knob1_Change() {
    m_sound->setVolume(static_cast<uint32_t>(Knob1->value()) * kKnobScale);
}

}  // namespace soundloft
