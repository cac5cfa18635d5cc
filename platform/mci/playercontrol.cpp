// The audio editor's player control over the command interpreter. Commands are built as records, not
// strings, so any file name (blanks, quotes) reaches the device as it is.
#include "platform/mci/playercontrol.h"

#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"

namespace mci {

namespace {
// StatusUpdate fires at this period while a device is open; setUpdateInterval can change it.
constexpr int kUpdateIntervalMs = 1000;

// Builds a record with only the verb and the device name set; callers fill in the fields their
// verb needs before passing it to execute.
mci::Command simple(const QString& verb, const QString& alias) {
    mci::Command c;
    c.verb = verb;
    c.device = alias;
    return c;
}
}  // namespace

PlayerControl::PlayerControl(CommandInterpreter& mci, const QString& alias, QObject* parent)
    : QObject(parent), m_mci(mci), m_alias(alias) {
    m_update.setInterval(kUpdateIntervalMs);
    connect(&m_update, &QTimer::timeout, this, &PlayerControl::onUpdate);
    // Every notification from the interpreter arrives here. Only those whose alias matches this
    // control's, compared without regard to case, become Done, so several controls sharing one
    // interpreter each see only their own plays end.
    connect(&m_mci, &CommandInterpreter::notified, this, [this](const QString& alias, int status) {
        if (alias.compare(m_alias, Qt::CaseInsensitive) == 0) emit Done(status);
    });
}

PlayerControl::~PlayerControl() {
    if (isOpen()) close();
}

bool PlayerControl::isOpen() const {
    return m_mci.isOpen(m_alias);
}

void PlayerControl::setFrom(int ms) {
    m_from = ms;
    m_fromSet = true;
}

void PlayerControl::setCommand(const QString& command) {
    m_command = command;
    // Blanks around the word and its case are ignored, so " Play" and "PLAY" both reach play().
    // Any other word sends nothing and records UnrecognizedCommand.
    const QString word = command.trimmed().toLower();
    if (word == "open") {
        m_lastError = open();
    } else if (word == "close") {
        m_lastError = close();
    } else if (word == "play") {
        m_lastError = play();
    } else if (word == "pause") {
        m_lastError = pause();
    } else if (word == "stop") {
        m_lastError = m_mci.execute(simple("stop", m_alias));
    } else if (word == "prev") {
        // "Prev" returns the device to the start of its element without playing.
        mci::Command c = simple("seek", m_alias);
        c.seek = SeekTarget::Start;
        m_lastError = m_mci.execute(c);
    } else {
        m_lastError = UnrecognizedCommand;
    }
}

int PlayerControl::open() {
    // Opening again starts afresh on the (possibly new) file.
    if (isOpen()) close();
    // The file name travels in the device field of the open record and the alias names the opened
    // device; every later command addresses it by alias alone.
    mci::Command c = simple("open", m_fileName);
    c.type = QStringLiteral("waveaudio");
    c.alias = m_alias;
    // The name is checked after any earlier device has been closed, so an Open with no file name
    // leaves nothing open.
    if (m_fileName.isEmpty()) return FilenameRequired;
    if (const int e = m_mci.execute(c)) return e;
    // Asks for positions and lengths in milliseconds, whatever time format the device starts in.
    mci::Command ms = simple("set", m_alias);
    ms.timeFormat = TimeFormat::Milliseconds;
    m_update.start();
    return m_mci.execute(ms);
}

int PlayerControl::close() {
    m_update.stop();
    return m_mci.execute(simple("close", m_alias));
}

int PlayerControl::play() {
    mci::Command c = simple("play", m_alias);
    // From is used only once: the flag is cleared here. After setFrom(2000), the first Play starts
    // at 2000 ms and a second Play starts wherever the device's position then is.
    if (m_fromSet) c.from = m_from < 0 ? -1 : m_from;
    m_fromSet = false;
    c.notify = m_notify;
    // A negative From arrives here as -1 and is refused with OutOfRange before any command is
    // sent.
    if (c.from && *c.from < 0) return OutOfRange;
    return m_mci.execute(c);
}

int PlayerControl::pause() {
    QString mode;
    mci::Command s = simple("status", m_alias);
    s.item = QStringLiteral("mode");
    if (const int e = m_mci.execute(s, &mode)) return e;
    // Pause toggles: a paused device resumes and a playing one pauses. Any other mode is left
    // alone and counts as success.
    if (mode == "paused") return m_mci.execute(simple("resume", m_alias));
    if (mode == "playing") return m_mci.execute(simple("pause", m_alias));
    return NoError;
}

int PlayerControl::statusNumber(const QString& item) const {
    QString reply;
    mci::Command s = simple("status", m_alias);
    s.item = item;
    // A failed status query reads as 0, so Position and Length are 0 while nothing is open. A
    // reply that is not a number also gives 0 through toInt.
    if (m_mci.execute(s, &reply)) return 0;
    return reply.toInt();
}

int PlayerControl::Position() const {
    return statusNumber(QStringLiteral("position"));
}

int PlayerControl::Length() const {
    return statusNumber(QStringLiteral("length"));
}

void PlayerControl::onUpdate() {
    // Another user may have closed every device ("close all"); the updates end with the device.
    if (!isOpen()) {
        m_update.stop();
        return;
    }
    emit StatusUpdate();
}

}  // namespace mci
