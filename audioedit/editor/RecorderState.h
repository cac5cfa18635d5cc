// State that the editor's start-up and the recorder window share: the stored recorder settings, the
// capture status texts, the playback flag and the backing track. The main window owns one and hands it on.
#pragma once

#include <QString>
#include <cstdint>

namespace soundloft {

// Settings store names under which the recorder settings are read at start-up.
inline const QString kRecorderSettingsApp = QStringLiteral("AudioRecorder");
inline const QString kRecorderSettingsSection = QStringLiteral("StartUp");

struct RecorderState {
    int32_t RecordRate = 0;
    int16_t RecordChannels = 0;
    int16_t RecordBits = 0;
    QString CaptureStatus;
    QString CaptureStatistics;
    bool CapturePlaying = false;
    bool AutoSave = false;
    QString AutoSaveFileName;
    QString MidiFile;
};

// Reads the five recorder settings of an application name; a value that is not a number (or not a truth
// value) counts as its default.
struct RecorderDefaults {
    QString rate;
    QString channels;
    QString resolution;
    QString waveFileName;
    QString autoSave;
};
void readRecorderSettings(const QString& appName, const RecorderDefaults& defaults, RecorderState* state);

}  // namespace soundloft
