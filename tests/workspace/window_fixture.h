// A main window over a fresh copy of the application folder, a private registry and scripted dialogs.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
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

    // Each stored frame is a flat colour of its own, so a test can tell which frame it sees.
    static QColor frameColour(int n) { return QColor(QColor::fromHsv((n * 47) % 360, 220, 230).rgb()); }

    // Writes frames 0 .. count-1 into the work folder as BMP files.
    bool writeFrames(int count, QSize size = QSize(40, 30)) {
        QDir().mkpath(app.path("tmp"));
        for (int n = 0; n < count; ++n) {
            QImage frame(size, QImage::Format_RGB32);
            frame.fill(frameColour(n));
            if (!frame.save(workFile(QString("f%1.bmp").arg(n)), "BMP")) return false;
        }
        return true;
    }

    // Opens the window over a store of count frames (written before), as an extraction leaves it.
    frmPaint& openWithFrames(int count) {
        frmPaint& w = open();
        w.frames().newSequence(count);
        w.ResizeAndDisplayFrameSeq();
        return w;
    }

    testenv::AppCopy app;
    QTemporaryDir regDir;
    reg::Registry registry;
    dlg::ScriptedDialogs dialogs;
    std::unique_ptr<frmPaint> window;
};
