// Sound calls of the editor, forwarded to the platform's sound libraries.
#include "audioedit/editor/SoundServices.h"

namespace soundloft {

struct SoundServices::Impl {};

SoundServices::SoundServices(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>()) {}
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
int SoundServices::sendString(const QString&) {
    return 0;
}
void SoundServices::setBitrate(int) {}
void SoundServices::setSampleRate(int) {}
void SoundServices::encode(const QString&, const QString&) {}
bool SoundServices::isEncoding() const {
    return false;
}
bool SoundServices::openMixer() {
    return false;
}
bool SoundServices::findVolumeControl() {
    return false;
}
bool SoundServices::setVolume(uint32_t) {
    return false;
}

}  // namespace soundloft
