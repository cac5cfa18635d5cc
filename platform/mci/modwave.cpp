// The capture wrapper's command sequences and the recorder settings.
#include "platform/mci/modwave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "platform/dialogs.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {
const QString kTitle = QStringLiteral("Orvane MP3 Editor");
// The cap on CaptureStatus.
constexpr int kStatusLength = 255;
const QString kCrLf = QStringLiteral("\r\n");

// A whole number from a stored text, or the default's value when the text is not one or does not fit.
template <typename T>
T storedNumber(const QString& text, const char* def) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // A value out of the target type's range, such as "70000" for an int16_t, falls back to the
    // default rather than being truncated.
    if (!ok || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        return T(QString(def).toLongLong());
    }
    return T(v);
}
}  // namespace

// -0.5 becomes "0.5", then ".5", then "-.5"; 15 significant digits keep whole byte counts exact.
QString Str(double value) {
    QString digits = QString::number(std::abs(value), 'g', 15);
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

modWave::modWave(mci::CommandInterpreter& mci, dlg::Dialogs& dialogs, QWidget* boxParent)
    : m_mci(mci), m_dialogs(dialogs), m_boxParent(boxParent) {}

// A counter rather than a flag, so a box opened while another is still open keeps isShowingMessage
// true until both close.
void modWave::message(const QString& text) {
    ++m_boxesOpen;
    m_dialogs.msgBox(m_boxParent, text, dlg::OKOnly, kTitle);
    --m_boxesOpen;
}

// Each failure text gets its own box, one after another, before false is returned.
bool modWave::send(const QString& command, const QStringList& failureTexts, QString* reply) {
    if (m_mci.sendString(command, reply) == 0) return true;
    for (const QString& text : failureTexts) message(text);
    return false;
}

// The key joins command and text, so the same command with another text is remembered apart;
// success erases the key so the next failure is shown again.
bool modWave::query(const QString& command, const QString& failureText, QString* reply) {
    if (m_mci.sendString(command, reply) == 0) {
        m_failedQueries.erase(command + '\n' + failureText);
        return true;
    }
    if (m_failedQueries.insert(command + '\n' + failureText).second) message(failureText);
    return false;
}

void modWave::OpenCaptureDevice() {
    // Closing everything first frees the aliases capture and midi from any earlier run, so the
    // opens below do not clash with them.
    send("close all", {"Closing all MCI operations failed!"});
    send("open new type waveaudio alias capture", {"Opening new wave failed!"});
}

void modWave::SetCaptureFormat() {
    send("seek capture to start", {"Starting recording failed!"});
    // The values agree with each other: 2 channels * 16 bits / 8 = 4 bytes per block, and 44100 *
    // 4 = 176400 bytes per second.
    send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400",
         {"Settings for recording not consistent"});
}

void modWave::StartCapture() {
    // The backing track is opened and started before recording begins; a failed open is reported
    // and the sequence goes on to record anyway.
    if (!MidiFile.isEmpty()) {
        message("Midi file " + MidiFile + " will be recorded");
        // Quoted so that a path with blanks (which has no blank-free short form here) still opens.
        send("open \"" + MidiFile + "\" type sequencer alias midi", {"Opening midi file failed!"});
        send("play midi", {"Playing midi file failed!"});
    }
    send("record capture", {"Recording not possible, please restart your computer..."});
}

bool modWave::SaveCapture(const QString& path, QString* failure) {
    if (WaveFileExists(path)) {
        QFile existing(mci::localPath(path));
        if (!existing.remove()) {
            if (failure) *failure = existing.fileName() + ": " + existing.errorString();
            return false;
        }
    }
    const QString command = "save capture \"" + path + "\"";
    // Without a failure pointer the answer is true even when the save failed, because that failure
    // has already been shown in a box.
    if (!failure) {
        send(command, {"Saving file failed, file name was: " + path});
        return true;
    }
    const int e = m_mci.sendString(command);
    if (e == 0) return true;
    // The reason alone: the caller names the file the user chose.
    *failure = m_mci.failureReason(path, e);
    return false;
}

void modWave::StopCapture() {
    send("stop capture", {"Stopping recording failed!"});
    if (!MidiFile.isEmpty()) send("stop midi", {"Stopping playing midi file failed!"});
}

void modWave::GetCaptureMode() {
    QString mode;
    query("status capture mode", "Failure getting wave status...", &mode);
    // A failed query leaves mode empty, giving "AudioRecorder: " alone.
    CaptureStatus = ("AudioRecorder: " + mode).left(kStatusLength);
}

void modWave::GetCaptureStatistics() {
    QString reply;
    // The length is read twice under two time formats; the device is left in bytes afterwards,
    // which is why position and play set milliseconds again.
    query("set capture time format ms", "Setting time format in milliseconds failed!");
    const double seconds =
        query("status capture length", "Finding length recording in milliseconds failed!", &reply)
            ? reply.toLongLong() / 1000.0
            : 0;
    QString text = "Length recording " + Str(seconds) + " s";
    query("set capture time format bytes", "Setting time format in bytes failed!");
    const qint64 bytes = query("status capture length", "Finding length recording in bytes failed!", &reply)
                             ? reply.toLongLong()
                             : 0;
    text += " (" + Str(double(bytes)) + " bytes)" + kCrLf;
    const qint64 channels = query("status capture channels", "Finding number of channels failed!", &reply)
                                ? reply.toLongLong()
                                : 0;
    // Channel counts other than 1 or 2 add no word.
    if (channels == 1) text += "Mono - ";
    if (channels == 2) text += "Stereo - ";
    const qint64 bits =
        query("status capture bitspersample", "Finding resolution failed!", &reply) ? reply.toLongLong() : 0;
    text += Str(double(bits)) + " bits - ";
    const qint64 rate =
        query("status capture samplespersec", "Finding sample rate failed!", &reply) ? reply.toLongLong() : 0;
    text += Str(double(rate)) + " samples per second " + kCrLf + kCrLf;
    CaptureStatistics = text;
}

void modWave::CloseCaptureDevice() {
    send("close capture", {"Closing MCI failed!"});
}

int32_t modWave::GetCapturePosition() {
    // Milliseconds are set first because GetCaptureStatistics leaves the format in bytes.
    send("set capture time format ms", {"Setting format in milliseconds failed!"});
    QString reply;
    if (!send("status capture position", {"Finding position failed!", "Error in position"}, &reply)) return 0;
    return reply.toInt();  // not a number reads as 0, which the recorder takes as an empty recording
}

void modWave::PlayCaptureFrom(int32_t position) {
    send("set capture time format ms", {"Setting format in milliseconds failed!"});
    send("play capture from " + QString::number(position),
         {"Playing from indicated position failed!", "Play from position doesn't work...."});
}

std::optional<QString> modWave::GetShortName(const QString& path) {
    const QString local = mci::localPath(path);
    QString shortName = paths::shortPath(local);
    if (shortName.isEmpty()) {
        // Ask again with a scratch file in place, so the answer is the name a file there would have.
        QFile scratch(local);
        // NewOnly never overwrites: if something already exists at the path, no short form can be
        // had and none is returned.
        if (!scratch.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::nullopt;
        scratch.close();
        shortName = paths::shortPath(local);
        // The scratch file is removed, so the query leaves nothing behind.
        QFile::remove(local);
    }
    return shortName;
}

bool modWave::WaveFileExists(const QString& path) {
    const QString local = paths::fromWindowsPath(path);
    const QFileInfo info(local);
    const QString name = info.fileName();
    // A wildcard in the last path part counts as existing when any file in that folder matches it.
    if (name.contains('*') || name.contains('?')) return !paths::matchingFiles(info.path(), name).isEmpty();
    // An empty path never counts as existing.
    return !local.isEmpty() && QFileInfo::exists(paths::resolve(local));
}

void modWave::readRecorderSettings(const QString& appName, const QString& rateDefault) {
    using S = RecorderSettings;
    auto get = [&](const char* key, const QString& def) {
        return settings::GetSetting(appName, S::kSection, key, def);
    };
    // The rate default comes from the caller, so load and reset can use different rates through
    // the same reader.
    RecordRate = storedNumber<int32_t>(get("Rate", rateDefault), rateDefault.toUtf8().constData());
    RecordChannels = storedNumber<int16_t>(get("Channels", S::kChannels), S::kChannels);
    RecordBits = storedNumber<int16_t>(get("Resolution", S::kResolution), S::kResolution);
    AutoSaveFileName = get("WaveFileName", S::kWaveFileName);
    const QString flag = get("WaveAutomaticSave", S::kAutoSave).trimmed();
    // True or False is accepted in any case and with surrounding blanks; anything else takes the
    // default's value.
    if (flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        AutoSave = true;
    } else if (flag.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        AutoSave = false;
    } else {
        AutoSave = QString(S::kAutoSave) == "True";
    }
}

bool modWave::writeRecorderSettings(const QString& appName) const {
    using S = RecorderSettings;
    bool ok = settings::SaveSetting(appName, S::kSection, "Rate", QString::number(RecordRate));
    // The save is written before && ok, so every setting is still written after an earlier one
    // failed.
    ok = settings::SaveSetting(appName, S::kSection, "Channels", QString::number(RecordChannels)) && ok;
    ok = settings::SaveSetting(appName, S::kSection, "Resolution", QString::number(RecordBits)) && ok;
    ok = settings::SaveSetting(appName, S::kSection, "WaveFileName", AutoSaveFileName) && ok;
    return settings::SaveSetting(appName, S::kSection, "WaveAutomaticSave", AutoSave ? "True" : "False") &&
           ok;
}
