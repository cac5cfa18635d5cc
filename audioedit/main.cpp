// soundloft: the audio editor.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "audioedit/editor/frmWriteWave.h"
#include "platform/fileio.h"
#include "platform/mediaplayer.h"
#include "platform/quickexit.h"

int main(int argc, char** argv) {
    fileio::ignoreFileSizeSignal();
    selectMediaBackend();
    QApplication app(argc, argv);
    app.setApplicationName("soundloft");
    reg::Registry registry;
    dlg::QtDialogs dialogs;
    const Services services{paths::AppPaths(paths::programDir()), registry, dialogs};
    auto window = std::make_unique<soundloft::frmWriteWave>(services);
    int code = 0;
    if (!window->startupFailed()) {
        window->show();
        code = app.exec();
    }
    window.reset();
    // The program ends at once once its window is gone: every file is written and closed by now, and
    // Qt's sound-server client can abort while the application object is torn down.
    quickExit(code);
}
