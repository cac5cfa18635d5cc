// A main window over a fresh copy of the application folder, a private registry and scripted dialogs.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "moviedit/workspace/frmPaint.h"
#include "testenv.h"

class WindowFixture {
public:
    WindowFixture() : registry(regDir.filePath("registry.ini")) {}

    // Writes the registry's language value as text.
    void setLanguage(const QString& code) {
        reg::Key key = 0;
        registry.createKey(reg::Root::LocalMachine, "SOFTWARE\\Orvane", &key);
        registry.setString(key, "Language", code);
        registry.closeKey(key);
    }

    frmPaint& open() {
        window = std::make_unique<frmPaint>(Services{paths::AppPaths(app.dir()), registry, dialogs});
        return *window;
    }

    QString workFile(const QString& name) const { return app.path("tmp/" + name); }

    testenv::AppCopy app;
    QTemporaryDir regDir;
    reg::Registry registry;
    dlg::ScriptedDialogs dialogs;
    std::unique_ptr<frmPaint> window;
};
