// Sound calls of the editor, forwarded to the platform's sound libraries.
#include "audioedit/editor/SoundServices.h"

#include <QTimer>
#include <array>
#include <optional>

#include "platform/audio/mixer.h"
#include "platform/audio/mp3enc.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"

namespace soundloft {

namespace {

// How often an open player reports its position.
constexpr int kStatusIntervalMs = 1000;

// A hidden player: one wave-audio device of the command interpreter under a fixed alias.
struct Player {
    QString alias;
    QString fileName;
    // A one-shot start for the next "Play": only setFrom fills it and that play clears it, so a
    // later play carries no "from".
    std::optional<int64_t> from;
    bool notify = false;
    QTimer* status = nullptr;  // child of the services object
};

}  // namespace

// Holds the players in PlayerId order, so at() can index the array by the enum's value.
struct SoundServices::Impl {
    Mixer mixer;
    std::array<Player, 3> players;
    Player& at(PlayerId id) { return players[static_cast<size_t>(id)]; }
    const Player& at(PlayerId id) const { return players[static_cast<size_t>(id)]; }
};

SoundServices::SoundServices(QObject* parent)
    : QObject(parent),
      m_impl(std::make_unique<Impl>()),
      m_interpreter(new mci::CommandInterpreter(this)),
      m_encoder(new Mp3Enc(this)) {
    // The encoder's status becomes a plain bool: only Ok counts as success, and the message goes
    // through unchanged.
    connect(m_encoder, &Mp3Enc::EncodeFinished, this, [this](Mp3Enc::Status status, const QString& message) {
        emit encodeFinished(status == Mp3Enc::Status::Ok, message);
    });
    // In PlayerId order (MMaudio, MMControl1, MMCPlayList); index i gets alias i, so reordering
    // either list gives a player the wrong alias.
    const std::array<const char*, 3> aliases = {"mmaudio", "mmcontrol1", "mmcplaylist"};
    for (size_t i = 0; i < aliases.size(); ++i) {
        Player& p = m_impl->players[i];
        p.alias = QString::fromLatin1(aliases[i]);
        // One timer per player, owned by this object; "open" starts it and "close" stops it, so
        // statusUpdate comes once a second only while the player is open.
        p.status = new QTimer(this);
        p.status->setInterval(kStatusIntervalMs);
        const auto id = static_cast<PlayerId>(i);
        // The lambda captures the id and looks the player up on each tick.
        connect(p.status, &QTimer::timeout, this, [this, id] {
            if (m_interpreter->isOpen(m_impl->at(id).alias)) {
                emit statusUpdate(id);
            } else {
                m_impl->at(id).status->stop();  // closed behind our back ("close all")
            }
        });
    }
    // Only a play that ran to its end is a Done: the stop and close before the next item end the previous
    // play too, and must not move the list on.
    connect(m_interpreter, &mci::CommandInterpreter::notified, this,
            [this](const QString& alias, int status) {
                if (status != mci::NotifySuccessful) return;
                for (size_t i = 0; i < m_impl->players.size(); ++i) {
                    // Compared ignoring case, so the interpreter may report the alias in any case;
                    // a match emits done for that player only.
                    if (m_impl->players[i].alias.compare(alias, Qt::CaseInsensitive) == 0) {
                        emit done(static_cast<PlayerId>(i));
                    }
                }
            });
}
SoundServices::~SoundServices() = default;

void SoundServices::setFileName(PlayerId player, const QString& fileName) {
    m_impl->at(player).fileName = fileName;
}

QString SoundServices::fileName(PlayerId player) const {
    return m_impl->at(player).fileName;
}

int SoundServices::command(PlayerId player, const QString& command) {
    Player& p = m_impl->at(player);
    // Lower-cased, so "Open" and "open" are the same verb; any other verb sends nothing and
    // returns UnrecognizedCommand.
    const QString verb = command.toLower();
    if (verb == "open") {
        // A reopen first closes the alias so the open can claim it again.
        if (m_interpreter->isOpen(p.alias)) m_interpreter->sendString("close " + p.alias);
        const int e = openWave(p.fileName, p.alias);
        // On a failed open the timer stays stopped and the time format is not set.
        if (e != 0) return e;
        p.status->start();
        // From here on position, length and "from" are all in milliseconds.
        return m_interpreter->sendString("set " + p.alias + " time format ms");
    }
    if (verb == "close") {
        p.status->stop();
        return m_interpreter->sendString("close " + p.alias);
    }
    if (verb == "play") {
        QString text = "play " + p.alias;
        // After setFrom(player, 3000) this sends "play mmaudio from 3000 notify"; without it the
        // play goes on from the current position.
        if (p.from) text += " from " + QString::number(*p.from);
        p.from.reset();
        // Every play asks for notification, which is what the notified handler turns into done.
        return m_interpreter->sendString(text + " notify");
    }
    if (verb == "pause") {
        QString mode;
        m_interpreter->sendString("status " + p.alias + " mode", &mode);
        // A toggle: when the mode reply is "paused" it resumes, and any other reply, including
        // none, pauses.
        return m_interpreter->sendString((mode == "paused" ? "resume " : "pause ") + p.alias);
    }
    if (verb == "stop") return m_interpreter->sendString("stop " + p.alias);
    if (verb == "prev") return m_interpreter->sendString("seek " + p.alias + " to start");
    return mci::UnrecognizedCommand;
}

void SoundServices::setFrom(PlayerId player, int64_t ms) {
    m_impl->at(player).from = ms;
}

namespace {

int64_t statusNumber(mci::CommandInterpreter* interpreter, const QString& alias, const char* item) {
    QString reply;
    // A failed status command or a reply that is not a whole number gives 0.
    if (interpreter->sendString("status " + alias + " " + item, &reply) != 0) return 0;
    bool ok = false;
    const qlonglong value = reply.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

int64_t SoundServices::aliasLength(const QString& alias) const {
    return statusNumber(m_interpreter, alias, "length");
}

QString SoundServices::errorText(int code) {
    return mci::errorString(code);
}

QString SoundServices::failureText(const QString& path, int code) const {
    const QString& file = m_interpreter->fileFailure();
    // The interpreter's own account of a file read or write failure takes precedence over the
    // generic sentence for the code.
    return file.isEmpty() ? path + ": " + errorText(code) : file;
}

int64_t SoundServices::position(PlayerId player) const {
    return statusNumber(m_interpreter, m_impl->at(player).alias, "position");
}

int64_t SoundServices::length(PlayerId player) const {
    return statusNumber(m_interpreter, m_impl->at(player).alias, "length");
}

void SoundServices::setNotify(PlayerId player, bool notify) {
    m_impl->at(player).notify = notify;
}

bool SoundServices::isOpen(PlayerId player) const {
    return m_interpreter->isOpen(m_impl->at(player).alias);
}

bool SoundServices::isPlaying(PlayerId player) const {
    QString mode;
    m_interpreter->sendString("status " + m_impl->at(player).alias + " mode", &mode);
    // Only the exact reply "playing" counts; a failed status leaves mode empty and gives false.
    return mode == "playing";
}
int SoundServices::openWave(const QString& path, const QString& alias) {
    // Path and alias go into separate fields of the command, so the path never has to be parsed as
    // part of a string.
    mci::Command cmd;
    cmd.verb = "open";
    cmd.device = path;
    cmd.type = "waveaudio";
    cmd.alias = alias;
    return m_interpreter->execute(cmd);
}

int SoundServices::saveWave(const QString& alias, const QString& path) {
    mci::Command cmd;
    cmd.verb = "save";
    cmd.device = alias;
    cmd.fileName = path;
    return m_interpreter->execute(cmd);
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
