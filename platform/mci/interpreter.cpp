// Dispatch of command strings to the open devices, with aliases and notifications.
#include "platform/mci/interpreter.h"

#include <QFileInfo>
#include <QTimer>

#include "platform/mci/device.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/sequencer.h"
#include "platform/mci/wavedevice.h"
#include "platform/paths.h"

namespace mci {

namespace {

// Both names are lower case. The parser lower-cases a "type" word, so open compares against these
// directly.
const QString kWaveAudio = QStringLiteral("waveaudio");
const QString kSequencer = QStringLiteral("sequencer");

// The device type a file's extension stands for, when the command names none.
QString typeOfFile(const QString& fileName) {
    // The suffix is lower-cased, so "SONG.MID" stands for the sequencer. A name with no suffix or
    // any other suffix gives an empty type, and open then refuses it.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "wav") return kWaveAudio;
    if (suffix == "mid" || suffix == "midi" || suffix == "rmi") return kSequencer;
    return QString();
}

}  // namespace

QString localPath(const QString& fileName) {
    return paths::resolve(paths::fromWindowsPath(fileName));
}

// When a device failed on this very file, m_fileFailure begins with its local path and ": ". For
// "/home/u/a.wav: No space left on device" and a path mapping to /home/u/a.wav, only "No space
// left on device" is returned. Another file's failure comes back whole. With no file failure, the
// code's sentence is used.
QString CommandInterpreter::failureReason(const QString& path, int code) const {
    const QString file = localPath(path) + QStringLiteral(": ");
    if (m_fileFailure.startsWith(file)) return m_fileFailure.mid(file.size());
    return m_fileFailure.isEmpty() ? errorString(code) : m_fileFailure;
}

CommandInterpreter::CommandInterpreter(QObject* parent)
    : QObject(parent), m_soundFont(QStringLiteral(ORVANE_GM_SOUNDFONT)) {}

CommandInterpreter::~CommandInterpreter() = default;

bool CommandInterpreter::isOpen(const QString& alias) const {
    return m_devices.count(alias.toLower()) > 0;
}

int CommandInterpreter::sendString(const QString& command, QString* reply) {
    // The reply is cleared before parsing, so a command that fails to parse leaves it empty.
    if (reply) reply->clear();
    const ParseResult parsed = parseCommand(command);
    if (parsed.error) return parsed.error;
    return execute(parsed.cmd, reply);
}

void CommandInterpreter::post(const QString& alias, int status) {
    // The zero-delay single shot queues the signal on the event loop, so notified() never fires
    // inside the command that caused it. With this as the context object, a queued call is dropped
    // if the interpreter is destroyed first.
    QTimer::singleShot(0, this, [this, alias, status] { emit notified(alias, status); });
}

// Only a device with an outstanding notify posts. The flag is cleared before posting, so each
// notify is reported exactly once. The alias is given back in the case it was opened with.
void CommandInterpreter::settle(const QString& key, int status) {
    auto it = m_devices.find(key);
    if (it == m_devices.end() || !it->second.notifyPending) return;
    it->second.notifyPending = false;
    post(m_aliasCase[key], status);
}

// The order of checks decides the code. "open all" gives InvalidDeviceName, and "open new alias x"
// gives DeviceTypeRequired. "open new type waveaudio alias rec" makes an empty wave device, while
// "open song.mid" opens a sequencer under the alias "song.mid".
int CommandInterpreter::open(const Command& cmd) {
    const bool isNew = cmd.device.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0;
    if (cmd.device.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return InvalidDeviceName;
    if (isNew && cmd.alias.isEmpty()) return NewRequiresAlias;
    const QString type = cmd.type.isEmpty() ? typeOfFile(cmd.device) : cmd.type;
    if (type.isEmpty()) return isNew ? DeviceTypeRequired : InvalidDeviceName;
    if (type != kWaveAudio && type != kSequencer) return InvalidDeviceName;
    const QString alias = cmd.alias.isEmpty() ? cmd.device : cmd.alias;
    const QString key = alias.toLower();
    // A clash is caught before any file is opened, so a duplicate alias never reads a file.
    if (m_devices.count(key)) return DuplicateAlias;

    std::unique_ptr<Device> device;
    if (type == kWaveAudio) {
        auto wave = std::make_unique<WaveDevice>();
        if (!isNew) {
            // The failure text is copied out before the device is destroyed on return.
            if (const int e = wave->openFile(localPath(cmd.device))) {
                m_fileFailure = wave->fileFailure();
                return e;
            }
        }
        device = std::move(wave);
    } else {
        // Only a wave device can be opened empty; a new sequencer is refused.
        if (isNew) return UnsupportedFunction;
        auto seq = std::make_unique<SequencerDevice>();
        if (const int e = seq->openFile(localPath(cmd.device), m_soundFont)) {
            m_fileFailure = seq->fileFailure();
            return e;
        }
        device = std::move(seq);
    }
    // The lambda captures the key, not an iterator. If the device is already gone, settle finds no
    // entry and does nothing.
    connect(device.get(), &Device::ended, this, [this, key] { settle(key, NotifySuccessful); });
    m_devices[key] = Entry{std::move(device), false};
    m_aliasCase[key] = alias;
    // open completes within the call, so its own notify is posted at once as successful.
    if (cmd.notify) post(alias, NotifySuccessful);
    return NoError;
}

int CommandInterpreter::close(QString key) {
    auto it = m_devices.find(key);
    if (it == m_devices.end()) return InvalidDeviceName;
    // An outstanding play or record notify is reported as aborted before the device is stopped and
    // destroyed.
    settle(key, NotifyAborted);
    it->second.device->stop();
    m_devices.erase(it);
    m_aliasCase.erase(key);
    return NoError;
}

int CommandInterpreter::execute(const Command& cmd, QString* reply) {
    if (reply) reply->clear();
    // Cleared on every command, so fileFailure() only ever describes the last one.
    m_fileFailure.clear();
    if (cmd.verb == "open") return open(cmd);

    const bool all = cmd.device.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    if (all) {
        // Only close takes "all", so "play all" gives InvalidDeviceName. The loop closes whatever
        // entry is first until the map is empty.
        if (cmd.verb != "close") return InvalidDeviceName;
        while (!m_devices.empty()) close(m_devices.begin()->first);
        // The notification of a "close all" carries the device word as typed, such as "ALL".
        if (cmd.notify) post(cmd.device, NotifySuccessful);
        return NoError;
    }
    const QString key = cmd.device.toLower();
    auto it = m_devices.find(key);
    if (it == m_devices.end()) return InvalidDeviceName;
    if (cmd.verb == "close") {
        // The alias is copied before close erases its entry in m_aliasCase, because the
        // notification still needs it.
        const QString alias = m_aliasCase[key];
        const int e = close(key);
        if (!e && cmd.notify) post(alias, NotifySuccessful);
        return e;
    }

    Device& device = *it->second.device;
    const QString alias = m_aliasCase[key];
    int e = NoError;
    QString text;
    if (cmd.verb == "play" || cmd.verb == "record") {
        // The new command takes the place of any outstanding one, whether or not it starts.
        settle(key, NotifySuperseded);
        e = cmd.verb == "play" ? device.play(cmd.from, cmd.to) : device.record(cmd.from, cmd.to);
        // The notify is held only for a command that started. It is settled later by ended, or by
        // a stop, seek, delete, close or newer play or record.
        if (!e && cmd.notify) it->second.notifyPending = true;
        return e;
    }
    if (cmd.verb == "stop") {
        settle(key, NotifyAborted);
        e = device.stop();
    } else if (cmd.verb == "pause") {
        e = device.pause();
    } else if (cmd.verb == "resume") {
        e = device.resume();
    } else if (cmd.verb == "seek") {
        e = device.seek(cmd.seek, cmd.seekTo);
        // A seek or delete that failed leaves the playing notify outstanding. Only one that
        // succeeded aborts it.
        if (!e) settle(key, NotifyAborted);
    } else if (cmd.verb == "delete") {
        e = device.cut(cmd.from, cmd.to);
        if (!e) settle(key, NotifyAborted);
    } else if (cmd.verb == "save") {
        // An empty file name is passed on as an empty path, so the device saves to the file it was
        // opened from.
        e = device.save(cmd.fileName.isEmpty() ? QString() : localPath(cmd.fileName));
        if (e) m_fileFailure = device.fileFailure();
    } else if (cmd.verb == "set") {
        e = device.set(cmd);
    } else if (cmd.verb == "status") {
        e = device.status(cmd.item, &text);
        if (!e && reply) *reply = text;
    } else {
        e = UnrecognizedCommand;
    }
    // Play and record returned earlier. For every other verb, a success with notify is reported at
    // once.
    if (!e && cmd.notify) post(alias, NotifySuccessful);
    return e;
}

}  // namespace mci
