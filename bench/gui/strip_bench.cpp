// Times the thumbnail strip's redraw over six 720x576 frames and one undo push of a 720x576 canvas.
// Usage: strip_bench [rounds]; prints the median and worst time of each.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "moviedit/workspace/frmPaint.h"
#include "platform/mediaplayer.h"
#include "platform/picturebox.h"

namespace {

constexpr QSize kFrameSize(720, 576);
constexpr double kRedrawGoalMs = 50.0;
constexpr double kPushGoalMs = 5.0;

bool writeFrames(const QString& workDir, int count) {
    for (int n = 0; n < count; ++n) {
        QImage frame(kFrameSize, QImage::Format_RGB32);
        // Hues 47° apart give each of the six frames its own colour.
        frame.fill(QColor::fromHsv((n * 47) % 360, 200, 220));
        // The frames are written as f0.bmp to f5.bmp in the application folder's tmp folder.
        if (!frame.save(workDir + QString("/f%1.bmp").arg(n), "BMP")) return false;
    }
    return true;
}

template <typename F>
std::vector<double> timeRounds(int rounds, F&& action) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        // nsecsElapsed gives finer than millisecond resolution for the short undo pushes.
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // Sorting lets report take the middle value as median and the last as worst.
    std::sort(ms.begin(), ms.end());
    return ms;
}

void report(const char* what, const std::vector<double>& ms, double goal) {
    const double median = ms[ms.size() / 2];
    // Here the goal is judged on the median, not the worst time.
    std::printf("%-40s median %7.2f ms  worst %7.2f ms  (goal %.0f ms: %s)\n", what, median, ms.back(), goal,
                median < goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    // The platform variable is set before the QApplication object is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    selectMediaBackend();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QTemporaryDir appDir;
    QTemporaryDir config;
    if (!appDir.isValid() || !config.isValid() || !QDir().mkpath(appDir.filePath("tmp"))) {
        std::fprintf(stderr, "strip_bench: cannot make a temporary application folder\n");
        return 1;
    }
    if (!writeFrames(appDir.filePath("tmp"), 6)) {
        std::fprintf(stderr, "strip_bench: %s: cannot write the frames\n",
                     qPrintable(appDir.filePath("tmp")));
        return 1;
    }
    reg::Registry registry(config.filePath("registry.ini"));
    dlg::ScriptedDialogs dialogs;  // no question is expected; any would be cancelled
    frmPaint window(Services{paths::AppPaths(appDir.path()), registry, dialogs});
    window.show();
    // A sequence of six, matching the six frames written above.
    window.frames().newSequence(6);

    report("strip redraw, six 720x576 frames", timeRounds(rounds, [&] { window.drawFrameStrip(); }),
           kRedrawGoalMs);

    if (!window.loadCanvasPicture(appDir.filePath("tmp/f0.bmp"))) {
        std::fprintf(stderr, "strip_bench: cannot load a frame onto the canvas\n");
        return 1;
    }
    // Each timed push starts from a cleared undo history.
    window.ResetUndo();
    report("undo push, 720x576 canvas",
           timeRounds(rounds,
                      [&] {
                          // each snapshot differs, as after a stroke
                          window.ui().picPaint->surface().line(0, 0, 719, 575);
                          window.SetImageBuffer();
                      }),
           kPushGoalMs);
    return 0;
}
