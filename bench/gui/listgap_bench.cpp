// Measures the silence between the items of soundloft's list playback as it reaches the sound server: the
// editor plays a list of tones while a second command layer records the server's monitor, and the gaps
// between the recorded tones are printed. Run beside a null-sink server (scripts/with-sound-server.sh).
// Usage: listgap_bench <application folder> [items] [ms per item]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audioedit/editor/frmWriteWave.h"
#include "bench/gui/editorbench.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/wavefile.h"

namespace {

// The same rate is written into each tone's header and set on the recording.
constexpr int kRate = 44100;
constexpr double kGoalMs = 100.0;
// A window of 5 ms whose loudness stays below this is silence.
constexpr int kWindowFrames = kRate / 200;
constexpr double kSilentRms = 0.02;

QByteArray tone(int ms) {
    // For example 700 ms gives 30870 frames, each of 4 bytes (16-bit stereo), 123480 bytes in all.
    const int frames = kRate * ms / 1000;
    QByteArray pcm(frames * 4, '\0');
    auto* s = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz sine at 16000 of 32768 has an RMS of about 0.345, far above kSilentRms.
        const auto v = static_cast<qint16>(std::lround(16000 * std::sin(2 * M_PI * 440.0 * i / kRate)));
        s[2 * i] = qToLittleEndian(v);
        s[2 * i + 1] = qToLittleEndian(v);
    }
    return pcm;
}

// Runs of silent windows between sounding stretches, in ms; the silence before the first and after the
// last tone does not count.
std::vector<double> gapsBetweenTones(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    // kWindowFrames is 220 frames, about 4.99 ms; a partial window at the end is dropped.
    const qsizetype windows = pcm.size() / 4 / kWindowFrames;
    std::vector<bool> loud(static_cast<size_t>(windows));
    for (qsizetype w = 0; w < windows; ++w) {
        double sum = 0;
        for (int i = 0; i < kWindowFrames; ++i) {
            // Only the left channel (even samples) is measured.
            const double v = qFromLittleEndian(s[2 * (w * kWindowFrames + i)]) / 32768.0;
            sum += v * v;
        }
        loud[size_t(w)] = std::sqrt(sum / kWindowFrames) > kSilentRms;
    }
    std::vector<double> gaps;
    // -1 means no silent run is open.
    qsizetype silentSince = -1;
    bool heardOne = false;
    for (qsizetype w = 0; w < windows; ++w) {
        if (loud[size_t(w)]) {
            // A gap is counted only when a loud window closes a silent run that began after some
            // sound. For example, silent windows 100 to 119 followed by a loud window 120 give 20
            // × 220 × 1000 / 44100 ≈ 99.8 ms.
            if (heardOne && silentSince >= 0)
                gaps.push_back((w - silentSince) * 1000.0 * kWindowFrames / kRate);
            heardOne = true;
            silentSince = -1;
        } else if (heardOne && silentSince < 0) {
            silentSince = w;
        }
    }
    return gaps;
}

// Polls the predicate while keeping Qt's events moving; returns false once ms have passed without
// it holding.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    EditorBench bench(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: listgap_bench <application folder> [items] [ms per item]\n");
        return 2;
    }
    // At least two items, so at least one gap can be measured.
    const int items = argc > 2 ? std::max(2, std::atoi(argv[2])) : 5;
    const int toneMs = argc > 3 ? std::max(50, std::atoi(argv[3])) : 700;

    soundloft::frmWriteWave* opened = bench.open(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "listgap_bench: the editor did not start\n");
        return 1;
    }
    soundloft::frmWriteWave& window = *opened;
    const QByteArray pcm = tone(toneMs);
    const QByteArray file = mci::waveHeader(mci::WaveFormat{2, kRate, 16}, uint32_t(pcm.size())) + pcm;
    for (int i = 0; i < items; ++i) {
        const QString name = QString("tone%1").arg(i);
        // Each tone is written as a file in the list folder under the name the list then shows.
        QFile out(soundloft::listFilePath(window.files().ListFolder, name));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            std::fprintf(stderr, "listgap_bench: %s: cannot write\n", qPrintable(out.fileName()));
            return 1;
        }
        window.ui().List1->addItem(name);
    }

    mci::CommandInterpreter recorder;
    const QString recording = bench.home.filePath("heard.wav");
    // A separate interpreter starts recording before playback begins, so the first tone is not
    // missed.
    if (recorder.sendString("open new type waveaudio alias heard") != 0 ||
        recorder.sendString("set heard bitspersample 16 samplespersec 44100 channels 2") != 0 ||
        recorder.sendString("record heard") != 0) {
        std::fprintf(stderr, "listgap_bench: cannot record from the sound server\n");
        return 1;
    }
    window.ui().List1->setCurrentRow(0);
    window.CmdPlayList_Click();
    // The list playback counts as over when CmdPlayList shows again; the time allowed is 10 s plus
    // 5 s per item.
    const bool ended = waitUntil([&] { return !window.ui().CmdPlayList->isHidden(); }, 10000 + items * 5000);
    // A predicate that never holds turns waitUntil into a 300 ms pause that keeps events running.
    waitUntil([] { return false; }, 300);  // the last tone's tail reaches the monitor
    recorder.sendString("stop heard");
    if (!ended || recorder.sendString("save heard \"" + recording + "\"") != 0) {
        std::fprintf(stderr, "listgap_bench: the list playback did not end\n");
        return 1;
    }
    mci::WaveFormat format;
    QByteArray heard;
    if (mci::loadWaveFile(recording, &format, &heard) != 0) return 1;
    std::vector<double> gaps = gapsBetweenTones(heard);
    // Five items should give four gaps; any other count means tones ran together or went unheard.
    if (gaps.size() + 1 != size_t(items)) {
        std::fprintf(stderr, "listgap_bench: heard %zu tones of %d\n", gaps.size() + 1, items);
        return 1;
    }
    std::sort(gaps.begin(), gaps.end());
    // With an even count this takes the upper of the two middle values.
    const double median = gaps[gaps.size() / 2];
    std::printf("%-40s median %7.1f ms  worst %7.1f ms  (goal %.0f ms: %s)\n",
                "list playback, gap between items", median, gaps.back(), kGoalMs,
                gaps.back() < kGoalMs ? "met" : "MISSED");
    return 0;
}
