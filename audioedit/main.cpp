// soundloft: the audio editor.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "audioedit/editor/ProgramVersion.h"
#include "audioedit/editor/frmWriteWave.h"
#include "platform/fileio.h"
#include "platform/mediaplayer.h"
#include "platform/quickexit.h"
#include "shared/programinfo.h"

int main(int argc, char** argv) {
    fileio::ignoreFileSizeSignal();
    using namespace soundloft;
    const programinfo::About about{
        "soundloft",
        std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
            std::to_string(kVersionRevision),
        "[--help | --version]",
        "The audio editor: cuts segments out of MP3, Ogg Vorbis, AIFF and WAV files, joins them, records\n"
        "from the sound card and saves as WAV or MP3."};
    if (programinfo::answer({argv + 1, argv + argc}, about, std::cout)) return 0;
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
