// Measures how long soundloft's recorder takes are against the time they were recorded: the recorder window
// records from the sound server's default source (Record answered No: no backing track), stops after a
// given time, and the take's length is compared with the time between the two clicks. Every take is saved
// and read back: a file that does not hold the length the window states stops the run with no figures.
// Run beside a null-sink server (scripts/with-sound-server.sh).
// Usage: recordlength_bench <application folder> [runs per length]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audioedit/editor/frmWriteWave.h"
#include "audioedit/recorder/AudioRecorder.h"
#include "bench/gui/editorbench.h"
#include "platform/mci/modwave.h"
#include "platform/mci/wavefile.h"

namespace {

constexpr double kGoalMs = 100.0;
constexpr double kBytesPerMs = 176.4;  // the recorder's fixed 44.1 kHz 16-bit stereo

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double loadAverage() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readLine().split(' ').value(0).toDouble();
}

int fail(const char* what) {
    std::fprintf(stderr, "recordlength_bench: %s; no figures\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    EditorBench bench(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: recordlength_bench <application folder> [runs per length]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    soundloft::frmWriteWave* opened = bench.open(argv[1]);
    if (!opened) return fail("the editor did not start");
    soundloft::frmWriteWave& window = *opened;
    dlg::ScriptedDialogs& dialogs = bench.dialogs;
    window.ui().Mic->trigger();
    soundloft::AudioRecorder* recorder = window.recorderWindow();
    if (!recorder) return fail("Mic in showed no recorder");
    const QString saved = bench.home.filePath("take.wav");

    const double loadBefore = loadAverage();
    std::printf("-- recorder takes against the time recorded, %d runs a length; load average %.2f\n", runs,
                loadBefore);
    bool met = true;
    for (const int ms : {1000, 3000, 10000}) {
        std::vector<double> errors;
        for (int run = 0; run < runs; ++run) {
            // Each take after the first needs Reset, as for the user.
            recorder->ui().cmdReset->click();
            dialogs.msgAnswers.push_back(dlg::No);
            QElapsedTimer wall;
            wall.start();
            recorder->ui().cmdRecord->click();
            waitMs(ms);
            const qint64 recorded = wall.elapsed();
            recorder->ui().cmdStop->click();
            const int length = recorder->ui().Slider1->maximum();
            if (!window.recorderState().SaveCapture(saved)) return fail("the take could not be saved");
            mci::WaveFormat format;
            QByteArray pcm;
            if (mci::loadWaveFile(saved, &format, &pcm) != 0) return fail("the saved take does not read");
            if (format != mci::WaveFormat{2, 44100, 16}) return fail("the saved take has another format");
            if (std::abs(pcm.size() / kBytesPerMs - length) > 1.0)
                return fail("the saved take does not hold the length the window states");
            if (dialogs.unexpected != 0) return fail("the recorder showed a message");
            errors.push_back(std::abs(double(length) - double(recorded)));
        }
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        met = met && errors.back() < kGoalMs;
        std::printf("%-40s median %7.1f ms  worst %7.1f ms  (goal %.0f ms: %s)\n",
                    qPrintable(QString("recording of %1 s, length off the time").arg(ms / 1000)), median,
                    errors.back(), kGoalMs, errors.back() < kGoalMs ? "met" : "MISSED");
    }
    std::printf("load average at end: %.2f\n", loadAverage());
    return 0;
}
