// cinemill: the movie frame editor.
#include <QApplication>

#include "moviedit/workspace/frmPaint.h"
#include "platform/mediaplayer.h"

int main(int argc, char** argv) {
    selectMediaBackend();
    QApplication app(argc, argv);
    app.setApplicationName("cinemill");
    reg::Registry registry;
    dlg::QtDialogs dialogs;
    const Services services{paths::AppPaths(paths::programDir()), registry, dialogs};
    auto window = std::make_unique<frmPaint>(services);
    window->show();
    return app.exec();
}
