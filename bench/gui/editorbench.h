// What soundloft's bench programs share: the audio editor on Qt's offscreen platform with private data,
// settings and registry folders, and scripted dialogs.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "audioedit/editor/frmWriteWave.h"

struct EditorBench {
    // The environment is set before the application object reads it.
    static int& prepare(int& argc, const QTemporaryDir& home) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        return argc;
    }

    EditorBench(int& argc, char** argv)
        : app(prepare(argc, home), argv), registry(home.filePath("registry.ini")) {}

    // The editor over the application folder given; null when it did not start.
    soundloft::frmWriteWave* open(const char* appFolder) {
        const QString appDir = QFileInfo(QString::fromLocal8Bit(appFolder)).absoluteFilePath();
        window =
            std::make_unique<soundloft::frmWriteWave>(Services{paths::AppPaths(appDir), registry, dialogs});
        return window->startupFailed() ? nullptr : window.get();
    }

    QTemporaryDir home;
    QApplication app;
    reg::Registry registry;
    dlg::ScriptedDialogs dialogs;
    std::unique_ptr<soundloft::frmWriteWave> window;
};
