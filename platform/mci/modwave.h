// The audio editor's capture wrapper: the recorder state both of its windows share and the short command
// sequences that record from the default input, optionally over a MIDI backing track, show statistics,
// play the recording back and save it. A failing command is reported in a message box and the sequence
// goes on; only the file steps of SaveCapture and GetShortName hand a failure back to the caller.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <set>

class QWidget;

namespace dlg {
class Dialogs;
}

namespace mci {
class CommandInterpreter;
}

// Where the recorder settings live and their defaults (all stored as text, section "StartUp").
struct RecorderSettings {
    static constexpr const char* kApp = "AudioRecorder";  // read at load and at the editor's start
    static constexpr const char* kResetApp = "Orvane AudioRecorder";  // read at reset, written at close
    static constexpr const char* kSection = "StartUp";
    static constexpr const char* kLoadRate = "8000";
    static constexpr const char* kResetRate = "110025";
    static constexpr const char* kChannels = "1";
    static constexpr const char* kResolution = "16";
    static constexpr const char* kWaveFileName = "C:\\Radio.wav";
    static constexpr const char* kAutoSave = "True";
};

class modWave {
public:
    // Message boxes go through dialogs, over the given window.
    modWave(mci::CommandInterpreter& mci, dlg::Dialogs& dialogs, QWidget* boxParent = nullptr);

    // Recorder state, in the order the recorder relies on.
    int32_t RecordRate = 0;
    int16_t RecordChannels = 0;
    int16_t RecordBits = 0;
    QString CaptureStatus;  // at most 255 characters
    QString CaptureStatistics;
    bool CapturePlaying = false;
    bool AutoSave = false;
    QString AutoSaveFileName;
    QString MidiFile;

    void OpenCaptureDevice();
    void SetCaptureFormat();
    void StartCapture();
    // False when an existing file at the path could not be deleted; nothing is saved then (with failure
    // given, it names that file and why). A failed save is shown in a box and the call goes on; with failure
    // given, it is handed back instead (the system's reason, such as a full disk) and the call answers false,
    // so that the caller can name its own target.
    bool SaveCapture(const QString& path, QString* failure = nullptr);
    void StopCapture();
    void GetCaptureMode();
    void GetCaptureStatistics();
    void CloseCaptureDevice();
    int32_t GetCapturePosition();
    void PlayCaptureFrom(int32_t position);
    // The short form of a path; none when a scratch file could not be made there.
    std::optional<QString> GetShortName(const QString& path);
    bool WaveFileExists(const QString& path);

    // Reads the five settings under an application name; a stored value that is not a number (or not
    // "True"/"False") counts as its default.
    void readRecorderSettings(const QString& appName, const QString& rateDefault);
    // Writes them; false when the store could not be written.
    bool writeRecorderSettings(const QString& appName) const;

    // True while one of this module's message boxes is open, so a periodic refresh can hold back.
    bool isShowingMessage() const { return m_boxesOpen > 0; }

private:
    // Sends a command; on failure shows the texts, one box each. Returns the reply of a status query.
    bool send(const QString& command, const QStringList& failureTexts, QString* reply = nullptr);
    // The same for the periodic queries: a failure is shown once until the query has succeeded again.
    bool query(const QString& command, const QString& failureText, QString* reply = nullptr);
    void message(const QString& text);

    mci::CommandInterpreter& m_mci;
    dlg::Dialogs& m_dialogs;
    QWidget* m_boxParent;
    std::set<QString> m_failedQueries;
    int m_boxesOpen = 0;
};

// A number as the classic number-to-text conversion writes it: a blank or minus sign, then the shortest
// decimal form with no zero before the point (" 2.5", " .25", "-.5", " 176400").
QString Str(double value);
