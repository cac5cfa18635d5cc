// The audio editor's main window over a fresh copy of the application folder, a private registry and
// scripted dialogs; its endings are recorded instead of quitting the test.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

#include "audioedit/editor/frmWriteWave.h"
#include "platform/paths.h"
#include "testenv.h"

// The PCM data of a WAV file with the editor's 44-byte header, and the header; empty for any other file.
inline QByteArray pcmOf(const QString& path, soundloft::WaveHeader* header = nullptr) {
    const QByteArray bytes = testenv::readFile(path);
    soundloft::WaveHeader h;
    if (!soundloft::parseWaveHeader(bytes, &h)) return {};
    if (header) *header = h;
    return bytes.mid(soundloft::kWaveHeaderSize);
}

// Scripted dialogs that can run a step while a message box is open, as a modal box lets queued events in
// (the encoder's end, a timer) before the user answers.
class EditorDialogs : public dlg::ScriptedDialogs {
public:
    // Runs once, at the next message box, before it is answered.
    std::function<void()> whileNextMessageIsOpen;

    int msgBox(QWidget* parent, const QString& text, int style, const QString& title) override {
        if (whileNextMessageIsOpen) std::exchange(whileNextMessageIsOpen, nullptr)();
        return ScriptedDialogs::msgBox(parent, text, style, title);
    }
};

class EditorFixture {
public:
    EditorFixture() : registry(regDir.filePath("registry.ini")) {}

    void setLanguage(const QString& code) {
        reg::Key key = 0;
        registry.createKey(reg::Root::LocalMachine, "SOFTWARE\\Orvane", &key);
        registry.setString(key, "Language", code);
        registry.closeKey(key);
    }

    QString languageValue() {
        reg::Key key = 0;
        QString value;
        if (registry.openKey(reg::Root::LocalMachine, "SOFTWARE\\Orvane", reg::kQueryValue, &key) != 0)
            return {};
        registry.queryString(key, "Language", 1024, &value);
        registry.closeKey(key);
        return value;
    }

    soundloft::frmWriteWave& open() {
        window = std::make_unique<soundloft::frmWriteWave>(
            Services{paths::AppPaths(app.dir()), registry, dialogs});
        window->setOnEndProgram([this] { ++ends; });
        return *window;
    }

    // Makes a sound file with ffmpeg: a sine of the given length in a temporary folder.
    QString makeSound(const QString& name, double seconds, const QStringList& extra = {}) {
        const QString path = media.filePath(name);
        QStringList args = {"-loglevel",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                            "-ac",
                            "2"};
        args << extra << path;
        if (testenv::runProgram("ffmpeg", args) != 0) return QString();
        return path;
    }

    testenv::AppCopy app;
    QTemporaryDir regDir;
    QTemporaryDir media;
    reg::Registry registry;
    EditorDialogs dialogs;
    std::unique_ptr<soundloft::frmWriteWave> window;
    int ends = 0;
};
