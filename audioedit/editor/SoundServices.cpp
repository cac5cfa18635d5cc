// Sound calls of the editor, forwarded to the platform's sound libraries.
#include "audioedit/editor/SoundServices.h"

#include "platform/audio/mixer.h"
#include "platform/audio/mp3enc.h"
#include "platform/mci/interpreter.h"

namespace soundloft {

struct SoundServices::Impl {
    Mixer mixer;
};

SoundServices::SoundServices(QObject* parent)
    : QObject(parent),
      m_impl(std::make_unique<Impl>()),
      m_interpreter(new mci::CommandInterpreter(this)),
      m_encoder(new Mp3Enc(this)) {
    connect(m_encoder, &Mp3Enc::EncodeFinished, this, [this] { emit encodeFinished(); });
}
SoundServices::~SoundServices() = default;

void SoundServices::setFileName(PlayerId, const QString&) {}
void SoundServices::command(PlayerId, const QString&) {}
void SoundServices::setFrom(PlayerId, int64_t) {}
int64_t SoundServices::position(PlayerId) const {
    return 0;
}
int64_t SoundServices::length(PlayerId) const {
    return 0;
}
void SoundServices::setNotify(PlayerId, bool) {}
bool SoundServices::isPlaying(PlayerId) const {
    return false;
}
int SoundServices::sendString(const QString& command) {
    return m_interpreter->sendString(command);
}

void SoundServices::setBitrate(int kbps) {
    m_encoder->setBitrate(kbps);
}

void SoundServices::setSampleRate(int hz) {
    m_encoder->setSampleRate(hz);
}

bool SoundServices::encode(const QString& wavePath, const QString& mp3Path) {
    return m_encoder->Encode(wavePath, mp3Path);
}

bool SoundServices::isEncoding() const {
    return m_encoder->isEncoding();
}

bool SoundServices::openMixer() {
    return m_impl->mixer.open();
}

bool SoundServices::findVolumeControl() {
    // The default output's volume is the one control the mixer offers.
    return m_impl->mixer.isOpen();
}

bool SoundServices::setVolume(uint32_t value) {
    return m_impl->mixer.setVolume(value);
}

}  // namespace soundloft
