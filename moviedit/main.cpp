// cinemill: the movie frame editor.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "moviedit/workspace/WorkFolderLock.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/fileio.h"
#include "platform/mediaplayer.h"
#include "platform/quickexit.h"

int main(int argc, char** argv) {
    fileio::ignoreFileSizeSignal();
    selectMediaBackend();
    QApplication app(argc, argv);
    app.setApplicationName("cinemill");
    reg::Registry registry;
    dlg::QtDialogs dialogs;
    const Services services{paths::AppPaths(paths::programDir()), registry, dialogs};
    WorkFolderLock lock(services.paths.workDir());
    auto window = openMainWindow(services, lock);
    if (!window) return 1;
    window->show();
    const int code = app.exec();
    window.reset();
    lock.unlock();  // _Exit runs no destructors
    // The program ends at once once its window is gone: every file is written and closed by now, and
    // Qt's sound-server client can abort while the application object is torn down.
    quickExit(code);
}
